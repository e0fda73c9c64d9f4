/*
 * Inspects the calling thread's windows and message queue. The counting walks enumerate top-level
 * windows and pass a class-count map through LPARAM. FindThreadWindow passes a Search record
 * instead and stops at the first match. PumpMessages drains the queue without waiting.
 */
#include "thread_windows.h"

#include <tlhelp32.h>

namespace {

using ClassCounts = std::map<std::wstring, int>;

BOOL CALLBACK CountChild(HWND child, LPARAM counts) {
    ++(*reinterpret_cast<ClassCounts*>(counts))[WindowClassName(child)];
    return TRUE;
}

// EnumChildWindows walks all descendants, not only the direct children.
BOOL CALLBACK CountTopLevel(HWND window, LPARAM counts) {
    ++(*reinterpret_cast<ClassCounts*>(counts))[WindowClassName(window)];
    EnumChildWindows(window, &CountChild, counts);
    return TRUE;
}

struct Search {
    // Held by reference, so a Search must not outlive the matcher passed to FindThreadWindow.
    const std::function<bool(HWND)>& matches;
    HWND found = nullptr;
};

BOOL CALLBACK StopAtMatch(HWND window, LPARAM search) {
    auto& s = *reinterpret_cast<Search*>(search);
    if (!s.matches(window)) return TRUE;
    s.found = window;
    // Returning FALSE ends the enumeration, so later windows are not tested.
    return FALSE;
}

}  // namespace

void PumpMessages() {
    MSG msg;
    // PeekMessageW returns at once when the queue is empty, so this never blocks.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring WindowText(HWND window) {
    // Allows one extra slot for the terminator; the copied count, not the reported length, sets
    // the final size.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

std::wstring WindowClassName(HWND window) {
    wchar_t name[256] = {};  // the longest class name the platform allows
    GetClassNameW(window, name, 256);
    return name;
}

std::map<std::wstring, int> ThreadWindowsByClass() {
    ClassCounts counts;
    EnumThreadWindows(GetCurrentThreadId(), &CountTopLevel, reinterpret_cast<LPARAM>(&counts));
    return counts;
}

int CountThreadWindows() {
    int total = 0;
    // Sums the per-class counts, so each window of the thread, children included, adds one.
    for (const auto& entry : ThreadWindowsByClass()) total += entry.second;
    return total;
}

HWND FindThreadWindow(const std::function<bool(HWND)>& matches) {
    Search search{matches};
    EnumThreadWindows(GetCurrentThreadId(), &StopAtMatch, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int ThreadsOfProcess() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    CloseHandle(snapshot);
    return count;
}
