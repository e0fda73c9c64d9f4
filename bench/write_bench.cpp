// write_bench FOLDER DPI: the real batch window over FOLDER, opened over the
// main dialog as a dropped folder opens it. Once every file is read, DPI is
// put in its field, "写入" clicked and the question answered 是 (found by
// polling on a thread timer, so within about one timer period). Prints
//   write_ms=<from the answer to "写入完成"> click_ms=<from the click>
//     rows=<count> written=<rows saying 已写入> summary=<its first line>
// write_bench --direct FOLDER DPI: the batch window's own per-file call,
// WriteScanFile, over every file of FOLDER on this thread (each file's
// pixels read first, untimed). Prints
//   direct_ms=<all writes> files=<count> written=<written files>
//     read_back_ms=<the header reading alone, once more over the written files>
//     codec_open_ms=<the image codec's decoder, first frame and size, as a
//     grown file's check asks for them, over the same files> opened=<files it opened>
// write_bench --steps FOLDER DPI: as --direct, but each file goes through
// WriteScanFile's steps one by one, with the header walker's check alone
// (a grown file's codec check is what codec_open_ms shows), to show where
// the time goes; first it prints, in milliseconds over all files:
//   open_ms=<opened for writing> plan_ms=<header read, walked and planned>
//     apply_ms=<written, read back and checked (a grown file flushed), closed>
//     after_ms=<a grown file read once more after the swap>
//     flush_ms=<one flush after a one-byte write, once more over the files>
//     header_reads=<reads of the file the walks took, over all files>
#include <windows.h>
// The list view's messages; after windows.h.
#include <commctrl.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch_dlg.h"
#include "bench_dialogs.h"
#include "block_cache_source.h"
#include "com_ptr.h"
#include "file_byte_source.h"
#include "ole_library.h"
#include "plan_file_writer.h"
#include "resolution_writer.h"
#include "resource.h"
#include "scan_file_reader.h"
#include "scan_file_writer.h"
#include "utf8_text.h"
#include "write_check.h"

namespace {

constexpr UINT kPollMs = 5;

std::wstring g_folder;
std::wstring g_dpi;
LARGE_INTEGER g_clicked{};
LARGE_INTEGER g_answered{};
enum class Step { Reading, Asked, Writing };
Step g_step = Step::Reading;

// The batch window (it has the list) or the question (a dialog without it).
HWND ThreadWindow(bool batch) {
    return ThreadDialog(
        g_mainDialog->m_hWnd,
        batch ? [](HWND window) { return GetDlgItem(window, IDC_BATCH_LIST) != nullptr; }
              : [](HWND window) { return GetDlgItem(window, IDC_BATCH_LIST) == nullptr; });
}

bool StartsWith(const std::wstring& text, const wchar_t* start) {
    return text.rfind(start, 0) == 0;
}

void CALLBACK Poll(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND batch = ThreadWindow(true);
    if (batch == nullptr) return;
    switch (g_step) {
        case Step::Reading: {
            const HWND write = GetDlgItem(batch, IDC_BATCH_WRITE);
            if (Text(GetDlgItem(batch, IDCANCEL)) != L"关闭") return;
            SetDlgItemTextW(batch, IDC_BATCH_DPI, g_dpi.c_str());
            if (!IsWindowEnabled(write)) {
                std::printf("write_failed=the write button stays disabled\n");
                KillTimer(nullptr, timer);
                PostMessageW(batch, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            g_step = Step::Asked;
            g_clicked = Now();
            PostMessageW(write, BM_CLICK, 0, 0);
            return;
        }
        case Step::Asked:
            if (const HWND question = ThreadWindow(false)) {
                g_step = Step::Writing;
                g_answered = Now();
                PostMessageW(question, WM_COMMAND, IDYES, 0);
            }
            return;
        case Step::Writing: break;
    }
    const std::wstring summary = Text(GetDlgItem(batch, IDC_BATCH_SUMMARY));
    if (!StartsWith(summary, L"写入完成") || Text(GetDlgItem(batch, IDCANCEL)) != L"关闭") return;
    const double writeMs = MillisecondsSince(g_answered);
    const double clickMs = MillisecondsSince(g_clicked);
    KillTimer(nullptr, timer);
    const HWND list = GetDlgItem(batch, IDC_BATCH_LIST);
    const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    int written = 0;
    for (int row = 0; row < rows; ++row) {
        wchar_t status[256] = {};
        LVITEMW item{};
        item.iSubItem = 4;
        item.pszText = status;
        item.cchTextMax = 256;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        if (StartsWith(status, L"已写入")) ++written;
    }
    const std::wstring firstLine = summary.substr(0, summary.find(L'\r'));
    std::printf("write_ms=%.1f click_ms=%.1f rows=%d written=%d summary=%s\n", writeMs, clickMs,
                rows, written, Utf8(firstLine).c_str());
    std::fflush(stdout);
    PostMessageW(batch, WM_COMMAND, IDCANCEL, 0);
}

int Direct(const std::wstring& folder, uint32_t dpi, bool inSteps);

class BenchApp : public CWinApp {
   public:
    BOOL InitInstance() override {
        int count = 0;
        LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
        const bool direct = count == 4 && lstrcmpW(args[1], L"--direct") == 0;
        const bool inSteps = count == 4 && lstrcmpW(args[1], L"--steps") == 0;
        if (count == 3 || direct || inSteps) {
            g_folder = args[count - 2];
            g_dpi = args[count - 1];
        }
        LocalFree(args);
        if (g_folder.empty()) return FALSE;
        if (direct || inSteps) {
            Direct(g_folder, static_cast<uint32_t>(std::wcstoul(g_dpi.c_str(), nullptr, 10)),
                   inSteps);
            return FALSE;
        }
        RunBatchWindowOverMainDialog(*this, g_folder, &Poll, kPollMs);
        return FALSE;
    }
};

// The files of a folder, in name order.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> paths;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return paths;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            paths.push_back(folder + L"\\" + found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// What a grown file's check asks of the image codec: a decoder for the
// file, its first frame and that frame's size. True when it answered.
bool CodecOpens(const OleFunctions& ole, const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    UINT width = 0;
    UINT height = 0;
    const bool opened =
        SUCCEEDED(ole.CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IWICImagingFactory, factory.ReceiveVoid())) &&
        SUCCEEDED(factory->CreateDecoderFromFileHandle(reinterpret_cast<ULONG_PTR>(file), nullptr,
                                                       WICDecodeMetadataCacheOnDemand,
                                                       decoder.Receive())) &&
        SUCCEEDED(decoder->GetFrame(0, frame.Receive())) &&
        SUCCEEDED(frame->GetSize(&width, &height));
    frame.Reset();
    decoder.Reset();
    CloseHandle(file);
    return opened;
}

// The header walker's check alone: the records an in-place write left,
// or the whole reading of a grown file, without the codec's opinion.
class CHeaderCheck final : public CWrittenFileCheck {
   public:
    CHeaderCheck(const ImageHeader& before, uint32_t width, uint32_t height, uint32_t dpi)
        : m_before(before), m_nWidth(width), m_nHeight(height), m_nDpi(dpi) {}
    bool AcceptsInPlace(ByteSource& written) override {
        return RecordsHoldWrittenDpi(m_before, WalkImageHeader(written), m_nDpi);
    }
    bool Accepts(const CString& path) override {
        return ShowsWrittenDpi(ReadScanFile(path), m_nWidth, m_nHeight, m_nDpi);
    }

   private:
    const ImageHeader& m_before;
    uint32_t m_nWidth;
    uint32_t m_nHeight;
    uint32_t m_nDpi;
};

// Where a write without the codec goes, in milliseconds over all files.
struct Stages {
    double open = 0;   // OpenForWriting
    double plan = 0;   // the header read, walked and the plan made
    double apply = 0;  // the plan carried out, read back and checked
    double after = 0;  // a grown file read once more, as WriteScanFile does
    size_t headerReads = 0;
};
Stages g_stages;

// WriteScanFile's steps without the codec: open, plan, apply with the
// header walker's check, and for a grown file one more reading.
bool WriteInSteps(const CString& path, uint32_t width, uint32_t height, uint32_t dpi) {
    LARGE_INTEGER start = Now();
    CFileHandle file;
    const bool opened = OpenForWriting(path, file).reason == WriteReason::Written;
    g_stages.open += MillisecondsSince(start);
    if (!opened) return false;
    start = Now();
    CFileByteSource disk(file.Get());
    if (!disk.IsValid()) return false;
    BlockCacheSource source(disk);
    const ImageHeader header = WalkImageHeader(source);
    const ResolutionWritePlan planned = PlanResolutionWrite(source, header, dpi);
    g_stages.plan += MillisecondsSince(start);
    g_stages.headerReads += source.FileReads();
    if (planned.refusal != WriteRefusal::None || planned.width != width ||
        planned.height != height) {
        return false;
    }
    start = Now();
    CHeaderCheck check(header, width, height, dpi);
    const bool inPlace = IsInPlace(planned.plan);
    const bool applied =
        ApplyPlanToOpenFile(path, file, source, planned.plan, check).reason == WriteReason::Written;
    g_stages.apply += MillisecondsSince(start);
    if (inPlace) return applied;
    start = Now();
    const bool shows = ShowsWrittenDpi(ReadScanFile(path), width, height, dpi);
    g_stages.after += MillisecondsSince(start);
    return applied && shows;
}

// One byte of the file's header written over with its own value and
// flushed: what one flush a file costs (an in-place write no longer pays it).
double FlushMs(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    char byte = 0;
    DWORD done = 0;
    OVERLAPPED at{};
    at.Offset = 20;
    double ms = 0;
    if (ReadFile(file, &byte, 1, &done, &at) && done == 1 &&
        WriteFile(file, &byte, 1, &done, &at) && done == 1) {
        const LARGE_INTEGER start = Now();
        FlushFileBuffers(file);
        ms = MillisecondsSince(start);
    }
    CloseHandle(file);
    return ms;
}

int Direct(const std::wstring& folder, uint32_t dpi, bool inSteps) {
    const OleFunctions* ole = Ole();
    if (ole == nullptr || FAILED(ole->OleInitialize(nullptr))) return 1;
    struct Page {
        CString path;
        ScanOutcome read;
    };
    std::vector<Page> pages;
    for (const std::wstring& path : FilesIn(folder)) {
        pages.push_back({CString(path.c_str()), ReadScanFile(CString(path.c_str()))});
    }
    int written = 0;
    const LARGE_INTEGER start = Now();
    for (const Page& page : pages) {
        if (page.read.failure != ScanFailure::None) continue;
        if (inSteps) {
            written += WriteInSteps(page.path, page.read.width, page.read.height, dpi) ? 1 : 0;
        } else {
            const WriteOutcome outcome =
                WriteScanFile(page.path, page.read.width, page.read.height, dpi);
            if (outcome.reason == WriteReason::Written) ++written;
        }
    }
    const double directMs = MillisecondsSince(start);
    const LARGE_INTEGER readStart = Now();
    for (const Page& page : pages) ReadScanFile(page.path);
    const double readMs = MillisecondsSince(readStart);
    int opened = 0;
    const LARGE_INTEGER codecStart = Now();
    for (const Page& page : pages) opened += CodecOpens(*ole, page.path.GetString()) ? 1 : 0;
    const double codecMs = MillisecondsSince(codecStart);
    if (inSteps) {
        double flushMs = 0;
        for (const Page& page : pages) flushMs += FlushMs(page.path.GetString());
        std::printf(
            "open_ms=%.1f plan_ms=%.1f apply_ms=%.1f after_ms=%.1f flush_ms=%.1f "
            "header_reads=%zu\n",
            g_stages.open, g_stages.plan, g_stages.apply, g_stages.after, flushMs,
            g_stages.headerReads);
    }
    std::printf(
        "direct_ms=%.1f files=%zu written=%d read_back_ms=%.1f codec_open_ms=%.1f opened=%d\n",
        directMs, pages.size(), written, readMs, codecMs, opened);
    std::fflush(stdout);
    ole->OleUninitialize();
    return 0;
}

}  // namespace

BenchApp theApp;
