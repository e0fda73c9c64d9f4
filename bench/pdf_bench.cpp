// pdf_bench FOLDER DPI TARGET: the real batch window over FOLDER, opened over
// the main dialog as a dropped folder opens it. Once every file is read, DPI
// is put in its field, "生成PDF…" clicked and the save dialog answered with
// TARGET (found by polling on a thread timer, so within about one timer
// period). Prints
//   pdf_ms=<from the save dialog's answer to "PDF已生成"> pages=<in the PDF
//     as the summary says> peak_ws_kb=<the process's peak working set>
//     summary=<its first line>
#include <windows.h>
// The common dialogs' control ids and the memory counters; after windows.h.
#include <dlgs.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "batch_dlg.h"
#include "bench_dialogs.h"
#include "resource.h"
#include "utf8_text.h"

namespace {

constexpr UINT kPollMs = 5;

std::wstring g_folder;
std::wstring g_dpi;
std::wstring g_target;
LARGE_INTEGER g_answered{};
enum class Step { Reading, Asked, Making };
Step g_step = Step::Reading;

// The batch window (it has the list) or the save dialog (it has a name field).
HWND ThreadWindow(bool batch) {
    return ThreadDialog(
        g_mainDialog->m_hWnd,
        batch ? [](HWND window) { return GetDlgItem(window, IDC_BATCH_LIST) != nullptr; }
              : [](HWND window) {
                    return GetDlgItem(window, cmb13) != nullptr ||
                           GetDlgItem(window, edt1) != nullptr;
                });
}

void CALLBACK Poll(HWND, UINT, UINT_PTR timer, DWORD) {
    if (g_step == Step::Asked) {
        if (const HWND save = ThreadWindow(false)) {
            const HWND name =
                GetDlgItem(save, cmb13) ? GetDlgItem(save, cmb13) : GetDlgItem(save, edt1);
            SetWindowTextW(name, g_target.c_str());
            g_step = Step::Making;
            g_answered = Now();
            PostMessageW(save, WM_COMMAND, IDOK, 0);
        }
        return;
    }
    const HWND batch = ThreadWindow(true);
    if (batch == nullptr || Text(GetDlgItem(batch, IDCANCEL)) != L"关闭") return;
    if (g_step == Step::Reading) {
        SetDlgItemTextW(batch, IDC_BATCH_DPI, g_dpi.c_str());
        g_step = Step::Asked;
        PostMessageW(GetDlgItem(batch, IDC_BATCH_PDF), BM_CLICK, 0, 0);
        return;
    }
    const std::wstring summary = Text(GetDlgItem(batch, IDC_BATCH_SUMMARY));
    if (summary.rfind(L"PDF", 0) != 0) return;
    const double pdfMs = MillisecondsSince(g_answered);
    KillTimer(nullptr, timer);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    const std::wstring firstLine = summary.substr(0, summary.find(L'\r'));
    std::printf("pdf_ms=%.1f pages=%lu peak_ws_kb=%lu summary=%s\n", pdfMs,
                std::wcstoul(firstLine.c_str() + 7, nullptr, 10),
                static_cast<unsigned long>(memory.PeakWorkingSetSize / 1024),
                Utf8(firstLine).c_str());
    std::fflush(stdout);
    PostMessageW(batch, WM_COMMAND, IDCANCEL, 0);
}

class BenchApp : public CWinApp {
   public:
    BOOL InitInstance() override {
        int count = 0;
        LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
        if (count == 4) {
            g_folder = args[1];
            g_dpi = args[2];
            g_target = args[3];
        }
        LocalFree(args);
        if (g_folder.empty()) return FALSE;
        RunBatchWindowOverMainDialog(*this, g_folder, &Poll, kPollMs);
        return FALSE;
    }
};

BenchApp theApp;

}  // namespace
