#pragma once
// CTimer: one window timer (WM_TIMER with this id), killed when it goes.
#include <windows.h>

class CTimer {
   public:
    explicit CTimer(UINT_PTR id) : m_nId(id) {}
    ~CTimer() { Stop(); }
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    UINT_PTR GetId() const { return m_nId; }
    bool IsRunning() const { return m_hWnd != nullptr; }

    // (Re)starts the timer on `window`.
    void Start(HWND window, UINT milliseconds) {
        Stop();
        if (::SetTimer(window, m_nId, milliseconds, nullptr) != 0) m_hWnd = window;
    }
    // Nothing when not running; harmless once the window is gone.
    void Stop() {
        if (m_hWnd == nullptr) return;
        ::KillTimer(m_hWnd, m_nId);
        m_hWnd = nullptr;
    }

   private:
    UINT_PTR m_nId;
    HWND m_hWnd = nullptr;
};
