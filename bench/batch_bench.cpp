// batch_bench FOLDER [DROPS]: the real main dialog with FOLDER dropped on it
// DROPS times (default 3) from another apartment, as a file manager drops
// it; each drop opens the batch window, which reads every file. The time
// runs from the drop to the window's own sign that it is done: its button
// says "关闭" again and it says it has read every file (seen by polling on a
// thread timer, so within about one timer period). Prints per drop
//   batch_drop=<n> open_ms=<window up> filled_ms=<all rows read>
//     ui_cpu_ms=<window thread's CPU, the polling's left out>
//     process_cpu_ms=<all threads' CPU>
//     rows=<count> first=<cells> last=<cells>
// and then where one file's reading goes, on this thread, as the mean over
// the first kPartFiles files of FOLDER, in milliseconds a file:
//   read_ms=<ReadScanFile, as the batch window's worker reads>
//   factory_ms=<a new codec factory>
//   decoder_ms=<decoder, frame, size and resolution from one shared factory>
//   open_ms=<opening the file and reading its first 4 KiB>
// and what the window does once before its first row, over all of FOLDER,
// in milliseconds:
//   extensions_ms=<the codecs' file extensions, which the listing asks only
//     for files of kinds the header walker does not read> collect_ms=<the folder listed>
//   sort_ms=<the names put in natural order with StrCmpLogicalW>
// Row 2 holds 21 cm of width (A4 at 300 DPI: 2480 pixels).
#include <wincodec.h>
#include <windows.h>
// The list view's messages; after windows.h.
#include <commctrl.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "batch_files.h"
#include "calculator_dlg.h"
#include "com_ptr.h"
#include "foreign_file_list.h"
#include "resource.h"
#include "scan_file_reader.h"
#include "utf8_text.h"

namespace {

constexpr UINT kPollMs = 10;
constexpr UINT kStartDelayMs = 500;
constexpr size_t kPartFiles = 50;

class BenchDlg : public CCalculatorDlg {
   public:
    IDropTarget& DropTarget() { return m_fileDrop; }
};

BenchDlg* g_dialog = nullptr;
std::wstring g_folder;
int g_drops = 3;
int g_dropsDone = 0;
ForeignFileList* g_foreign = nullptr;
LARGE_INTEGER g_start{};
double g_openMs = -1;
ULONGLONG g_uiCpuStart = 0;
ULONGLONG g_processCpuStart = 0;
ULONGLONG g_pollCpu = 0;  // the polling's own share of the window thread's CPU

double MillisecondsSince(LARGE_INTEGER from) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - from.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

ULONGLONG Value(FILETIME time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// CPU time (user and kernel) of the calling thread, in 100 ns units.
ULONGLONG ThreadCpu() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    return Value(kernel) + Value(user);
}

// The same for the whole process: the window's thread, the worker and Wine's own.
ULONGLONG ProcessCpu() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return Value(kernel) + Value(user);
}

std::wstring Text(HWND dlg, int id) {
    wchar_t text[256] = {};
    GetDlgItemTextW(dlg, id, text, 256);
    return text;
}

BOOL CALLBACK FindBatch(HWND window, LPARAM found) {
    if (IsWindowVisible(window) && GetDlgItem(window, IDC_BATCH_LIST) != nullptr) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND BatchWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindBatch, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The cells of one row, separated by "|".
std::string RowText(HWND list, int row) {
    std::wstring line;
    for (int column = 0; column < 5; ++column) {
        wchar_t buffer[256] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer;
        item.cchTextMax = 256;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        if (column > 0) line += L'|';
        line += buffer;
    }
    return Utf8(line);
}

void CALLBACK StartDrop(HWND, UINT, UINT_PTR, DWORD);
void MeasureReading();

bool PollOnce(UINT_PTR timer);

void CALLBACK Poll(HWND, UINT, UINT_PTR timer, DWORD) {
    const ULONGLONG start = ThreadCpu();
    if (PollOnce(timer)) g_pollCpu += ThreadCpu() - start;
}

// True while the reading goes on.
bool PollOnce(UINT_PTR timer) {
    const HWND batch = BatchWindow();
    if (batch == nullptr) return true;
    if (g_openMs < 0) g_openMs = MillisecondsSince(g_start);
    const HWND list = GetDlgItem(batch, IDC_BATCH_LIST);
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    const std::wstring done = L"已读 " + std::to_wstring(rows) + L" / " + std::to_wstring(rows);
    if (Text(batch, IDCANCEL) != L"关闭" || Text(batch, IDC_BATCH_READ_COUNT) != done) return true;
    const double filledMs = MillisecondsSince(g_start);
    const double uiCpuMs = static_cast<double>(ThreadCpu() - g_uiCpuStart - g_pollCpu) / 10000.0;
    const double processCpuMs = static_cast<double>(ProcessCpu() - g_processCpuStart) / 10000.0;
    KillTimer(nullptr, timer);
    std::printf(
        "batch_drop=%d open_ms=%.1f filled_ms=%.1f ui_cpu_ms=%.1f process_cpu_ms=%.1f rows=%d "
        "first=%s last=%s\n",
        ++g_dropsDone, g_openMs, filledMs, uiCpuMs, processCpuMs, rows, RowText(list, 0).c_str(),
        RowText(list, rows - 1).c_str());
    std::fflush(stdout);
    if (g_dropsDone == g_drops) MeasureReading();
    PostMessageW(batch, WM_COMMAND, IDCANCEL, 0);
    SetTimer(nullptr, 0, kStartDelayMs, &StartDrop);
    return false;
}

void CALLBACK StartDrop(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    const HWND dlg = g_dialog->m_hWnd;
    if (g_dropsDone == g_drops) {
        g_dialog->EndDialog(IDCANCEL);
        return;
    }
    if (!IsWindowEnabled(dlg)) {  // the last batch window is still closing
        SetTimer(nullptr, 0, kPollMs, &StartDrop);
        return;
    }
    SetDlgItemTextW(dlg, IDC_SIZE2, L"21");
    g_openMs = -1;
    const POINTL point{10, 10};
    g_uiCpuStart = ThreadCpu();
    g_processCpuStart = ProcessCpu();
    g_pollCpu = 0;
    QueryPerformanceCounter(&g_start);
    DWORD effect = DROPEFFECT_COPY;
    g_dialog->DropTarget().DragEnter(g_foreign->Proxy(), MK_LBUTTON, point, &effect);
    effect = DROPEFFECT_COPY;
    g_dialog->DropTarget().Drop(g_foreign->Proxy(), 0, point, &effect);
    if (effect != DROPEFFECT_COPY) {
        std::printf("error: the drop was refused\n");
        g_dialog->EndDialog(IDCANCEL);
        return;
    }
    SetTimer(nullptr, 0, kPollMs, &Poll);
}

std::vector<std::wstring> FilesOf(const std::wstring& folder) {
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            files.push_back(folder + L"\\" + found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

// Times `read` over the files; prints "<name>_ms=<mean per file>".
template <typename Read>
void TimeEach(const char* name, const std::vector<std::wstring>& files, Read read) {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    int failures = 0;
    for (const std::wstring& file : files) {
        if (!read(file)) ++failures;
    }
    std::printf("%s_ms=%.3f failures=%d\n", name,
                MillisecondsSince(start) / static_cast<double>(files.size()), failures);
}

ComPtr<IWICImagingFactory> NewFactory() {
    ComPtr<IWICImagingFactory> factory;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     factory.ReceiveVoid());
    return factory;
}

// The parts of one file's reading, each alone, on the window's thread
// (the worker reads the same way on its own).
void MeasureReading() {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    DecoderExtensions();
    const double extensionsMs = MillisecondsSince(start);
    CListedExtensions extensions;
    CPathList dropped;
    dropped.Add(g_folder.c_str(), g_folder.size());
    QueryPerformanceCounter(&start);
    const ListingGate open{[](const void*) { return true; }, nullptr};
    const CollectedFiles collected = CollectDroppedFiles(dropped, extensions, open);
    const double collectMs = MillisecondsSince(start);
    std::vector<LPCWSTR> names;
    for (size_t i = 0; i < collected.names.GetCount(); ++i) names.push_back(collected.names[i]);
    QueryPerformanceCounter(&start);
    std::stable_sort(names.begin(), names.end(),
                     [](LPCWSTR a, LPCWSTR b) { return StrCmpLogicalW(a, b) < 0; });
    std::printf("extensions_ms=%.1f collect_ms=%.1f sort_ms=%.1f names=%zu\n", extensionsMs,
                collectMs, MillisecondsSince(start), names.size());

    std::vector<std::wstring> files = FilesOf(g_folder);
    if (files.size() > kPartFiles) files.resize(kPartFiles);
    if (files.empty()) return;
    TimeEach("read", files, [](const std::wstring& file) {
        return ReadScanFile(CString(file.c_str())).failure == ScanFailure::None;
    });
    TimeEach("factory", files, [](const std::wstring&) { return NewFactory().Get() != nullptr; });
    const ComPtr<IWICImagingFactory> factory = NewFactory();
    TimeEach("decoder", files, [&factory](const std::wstring& file) {
        ComPtr<IWICBitmapDecoder> decoder;
        if (FAILED(factory->CreateDecoderFromFilename(file.c_str(), nullptr, GENERIC_READ,
                                                      WICDecodeMetadataCacheOnDemand,
                                                      decoder.Receive()))) {
            return false;
        }
        ComPtr<IWICBitmapFrameDecode> frame;
        UINT width = 0, height = 0;
        double x = 0, y = 0;
        return SUCCEEDED(decoder->GetFrame(0, frame.Receive())) &&
               SUCCEEDED(frame->GetSize(&width, &height)) &&
               SUCCEEDED(frame->GetResolution(&x, &y));
    });
    TimeEach("open", files, [](const std::wstring& file) {
        const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        char head[4096];
        DWORD got = 0;
        const BOOL read = ReadFile(handle, head, sizeof head, &got, nullptr);
        CloseHandle(handle);
        return read && got > 0;
    });
    std::fflush(stdout);
}

class BenchApp : public CWinApp {
   public:
    BOOL InitInstance() override {
        int count = 0;
        LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
        if (count > 1) g_folder = args[1];
        if (count > 2) g_drops = _wtoi(args[2]);
        LocalFree(args);
        if (g_folder.empty() || g_drops < 1) {
            std::printf("usage: batch_bench FOLDER [DROPS]\n");
            return FALSE;
        }
        // OLE for the proxy, before the dialog starts its own.
        OleInitialize(nullptr);
        {
            ForeignFileList foreign({g_folder});
            g_foreign = &foreign;
            BenchDlg dlg;
            g_dialog = &dlg;
            m_pMainWnd = &dlg;
            // Well after the dialog's own start-up (its drop target included).
            SetTimer(nullptr, 0, kStartDelayMs, &StartDrop);
            dlg.DoModal();
            g_dialog = nullptr;
            g_foreign = nullptr;
        }
        OleUninitialize();
        return FALSE;
    }
};

BenchApp theApp;

}  // namespace
