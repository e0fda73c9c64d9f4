#pragma once
// What the benchmarks that drive the batch window share: a clock, a
// window's text and the visible standard dialogs of their own thread.
#include <windows.h>

#include <string>

inline LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

inline double MillisecondsSince(LARGE_INTEGER from) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(Now().QuadPart - from.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

inline std::wstring Text(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

struct DialogSearch {
    HWND except;
    bool (*wanted)(HWND);
    HWND found;
};

inline BOOL CALLBACK TakeDialogOfThread(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<DialogSearch*>(param);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (!IsWindowVisible(window) || lstrcmpW(name, L"#32770") != 0 || window == search->except ||
        !search->wanted(window)) {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

// The first visible standard dialog of this thread, other than `except`,
// that `wanted` takes; null when there is none.
inline HWND ThreadDialog(HWND except, bool (*wanted)(HWND)) {
    DialogSearch search{except, wanted, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &TakeDialogOfThread, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
