#pragma once
// What the benchmarks that drive the batch window share: a clock, a
// window's text and the visible standard dialogs of their own thread.
#include <windows.h>

#include <string>

#include "batch_dlg.h"
#include "calculator_dlg.h"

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

// The main dialog while RunBatchWindowOverMainDialog runs it.
inline CCalculatorDlg* g_mainDialog = nullptr;
inline std::wstring g_batchFolder;
inline TIMERPROC g_batchPoll = nullptr;
inline UINT g_batchPollMs = 0;

inline void CALLBACK OpenBatchWindow(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    CPathList paths;
    paths.Add(g_batchFolder.c_str(), g_batchFolder.size());
    CBatchDlg batch(paths, BatchBasis{21.0, 0}, g_mainDialog);
    SetTimer(nullptr, 0, g_batchPollMs, g_batchPoll);
    batch.DoModal();
    g_mainDialog->EndDialog(IDCANCEL);
}

// Runs the main dialog, and over it the batch window as a dropped `folder`
// opens it (row 2 holding 21 cm of width), once the dialog's own start-up
// is well past; `poll` runs every `pollMs` on a thread timer meanwhile.
// Returns once both have closed.
inline void RunBatchWindowOverMainDialog(CWinApp& app, const std::wstring& folder, TIMERPROC poll,
                                         UINT pollMs) {
    CCalculatorDlg dlg;
    g_mainDialog = &dlg;
    g_batchFolder = folder;
    g_batchPoll = poll;
    g_batchPollMs = pollMs;
    app.m_pMainWnd = &dlg;
    SetTimer(nullptr, 0, 500, &OpenBatchWindow);
    dlg.DoModal();
    g_mainDialog = nullptr;
}
