#pragma once
// CPathList: a list of file paths in one block of memory (CString holds
// its text by value and cannot live in a PlainArray).
#include <windows.h>

#include <cstddef>

#include "plain_array.h"
#include "wide_string.h"

class CPathList {
   public:
    void Add(LPCWSTR path, size_t length) {
        m_starts.push_back(m_chars.size());
        m_chars.append(path, length);
        m_chars.push_back(L'\0');
    }
    void Add(const CString& path) { Add(path.GetString(), static_cast<size_t>(path.GetLength())); }
    void RemoveAll() {
        m_chars.clear();
        m_starts.clear();
    }

    size_t GetCount() const { return m_starts.size(); }
    bool IsEmpty() const { return m_starts.empty(); }
    // Valid until the next Add.
    LPCWSTR operator[](size_t index) const { return m_chars.data() + m_starts[index]; }
    size_t LengthOf(size_t index) const {
        const size_t end = index + 1 < m_starts.size() ? m_starts[index + 1] : m_chars.size();
        return end - m_starts[index] - 1;
    }

   private:
    PlainArray<wchar_t> m_chars;
    PlainArray<size_t> m_starts;
};
