// drop_bench FILE...: the real main dialog with each FILE dropped on it many
// times; prints, per file, the median time from the drop to the filled
// pixel field, as "drop_ms=<file>:<ms>" lines, or, when a drop left the
// field empty, "drop_failed=<file>:<failed drops>" (a failure has no time).
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "calculator_dlg.h"
#include "file_data_object.h"
#include "resource.h"
#include "utf8_text.h"

namespace {

constexpr int kDropsPerFile = 21;

class BenchDlg : public CCalculatorDlg {
   public:
    IDropTarget& DropTarget() { return m_fileDrop; }
};

BenchDlg* g_dialog = nullptr;
std::vector<std::wstring> g_files;

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

// One drop: the time until the pixel field shows a count again; nothing
// when the file was not read.
std::optional<double> TimedDrop(const std::wstring& file) {
    const HWND dlg = g_dialog->m_hWnd;
    SetDlgItemTextW(dlg, IDC_PIXELS, L"");
    IDataObject* data = NewFileListData({file});
    const POINTL point{10, 10};
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    DWORD effect = DROPEFFECT_COPY;
    g_dialog->DropTarget().DragEnter(data, MK_LBUTTON, point, &effect);
    effect = DROPEFFECT_COPY;
    g_dialog->DropTarget().Drop(data, 0, point, &effect);
    QueryPerformanceCounter(&end);
    data->Release();
    if (GetWindowTextLengthW(GetDlgItem(dlg, IDC_PIXELS)) == 0) return std::nullopt;
    return Milliseconds(start, end);
}

void CALLBACK RunDrops(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    for (const std::wstring& file : g_files) {
        std::vector<double> times;
        for (int i = 0; i < kDropsPerFile; ++i) {
            if (const std::optional<double> time = TimedDrop(file)) times.push_back(*time);
        }
        if (times.size() != kDropsPerFile) {
            std::printf("drop_failed=%s:%zu\n", Utf8(file).c_str(), kDropsPerFile - times.size());
            continue;
        }
        std::sort(times.begin(), times.end());
        std::printf("drop_ms=%s:%.3f\n", Utf8(file).c_str(), times[times.size() / 2]);
    }
    std::fflush(stdout);
    g_dialog->EndDialog(IDCANCEL);
}

class BenchApp : public CWinApp {
   public:
    BOOL InitInstance() override {
        int count = 0;
        LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
        for (int i = 1; i < count; ++i) g_files.push_back(args[i]);
        LocalFree(args);
        BenchDlg dlg;
        g_dialog = &dlg;
        m_pMainWnd = &dlg;
        // Well after the dialog's own start-up (its drop target included).
        SetTimer(nullptr, 0, 500, &RunDrops);
        dlg.DoModal();
        g_dialog = nullptr;
        return FALSE;
    }
};

BenchApp theApp;

}  // namespace
