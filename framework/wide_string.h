/*
 * Holds UTF-16 text in a PlainArray of wchar_t. Every constructor and append treats a null pointer
 * as empty text, and comparisons are ordinal, unit by unit. AsUtf16 and FromUtf16 pass text to and
 * from char16_t views; they rely on wchar_t and char16_t having the same size, which the
 * static_assert enforces.
 */
#pragma once
// CString: a small UTF-16 string with value semantics, and the one
// conversion between it and the core's UTF-16 text.
#include <windows.h>

#include <string_view>

#include "plain_array.h"

class CString {
   public:
    CString() = default;
    // A null pointer gives an empty string rather than a read through null.
    CString(LPCWSTR text) : m_text(text ? text : L"") {}  // NOLINT: implicit like a literal
    // With null text the length is ignored and the string is empty, so `length` is read only for
    // real text.
    CString(LPCWSTR text, int length) : m_text(text, text ? static_cast<size_t>(length) : 0) {}

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    LPCWSTR GetString() const { return m_text.c_str(); }
    operator LPCWSTR() const { return m_text.c_str(); }

    // Ordinal comparison: <0, 0, >0.
    int Compare(LPCWSTR other) const {
        // The other side is read up to its first zero, and a null pointer compares as empty text,
        // so it equals an empty CString.
        return std::wstring_view(m_text).compare(other ? other : L"");
    }

    CString& operator+=(const CString& other) {
        m_text += other.m_text;
        return *this;
    }
    CString& operator+=(LPCWSTR text) {
        if (text) m_text += text;
        return *this;
    }
    CString& operator+=(wchar_t ch) {
        m_text += ch;
        return *this;
    }

    // The left operand arrives as a copy, and the result is that copy with the right side
    // appended.
    friend CString operator+(CString left, const CString& right) { return left += right; }
    friend CString operator+(CString left, LPCWSTR right) { return left += right; }
    friend CString operator+(LPCWSTR left, const CString& right) { return CString(left) += right; }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_text != b.m_text; }
    // These comparisons stop at the pointer's first zero, whereas CString == CString compares the
    // whole arrays, embedded zeros included.
    friend bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
    friend bool operator!=(const CString& a, LPCWSTR b) { return a.Compare(b) != 0; }
    friend bool operator==(LPCWSTR a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(LPCWSTR a, const CString& b) { return b.Compare(a) != 0; }
    // Text with embedded zeros compares whole here.
    friend bool operator==(const CString& a, std::wstring_view b) { return a.m_text == b; }
    friend bool operator!=(const CString& a, std::wstring_view b) { return a.m_text != b; }

   private:
    PlainArray<wchar_t> m_text;
};

// Windows' wchar_t is a UTF-16 code unit, so the conversions copy nothing
// but the units themselves.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t expected");

// The view points into this string's own buffer, so it is valid only while `text` lives and stays
// unchanged.
inline std::u16string_view AsUtf16(const CString& text) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.GetString()),
                               static_cast<size_t>(text.GetLength()));
}

inline CString FromUtf16(std::u16string_view text) {
    // The text is copied into the new string; a view of more than INT_MAX units would not fit the
    // int length.
    return CString(reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()));
}
