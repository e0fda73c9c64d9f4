/*
 * Owns one Win32 handle and closes it when destroyed, reassigned or closed. A move hands the
 * handle over and leaves the source holding INVALID_HANDLE_VALUE, so each handle is closed exactly
 * once.
 */
#pragma once
// CFileHandle: an open file, closed when it goes.
#include <windows.h>

#include <utility>

class CFileHandle {
   public:
    explicit CFileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~CFileHandle() { Close(); }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    CFileHandle(CFileHandle&& other) noexcept
        : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
    // Self-assignment is skipped because closing first would close the very handle about to be
    // kept.
    CFileHandle& operator=(CFileHandle&& other) noexcept {
        if (this != &other) {
            Close();
            m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        }
        return *this;
    }

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }
    void Close() {
        if (IsOpen()) ::CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE));
    }

   private:
    HANDLE m_handle;
};
