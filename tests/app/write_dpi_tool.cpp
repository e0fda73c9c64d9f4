// Writes one DPI into every image file of a folder, as the batch window
// does it (read each file's header, then write with its pixel size), and
// prints a line per file, flushed at once, so that a script can kill it at
// any moment and then look at what it left:
//
//   start N                 N files to write
//   file INDEX NAME STATUS  one per file, STATUS as the row shows it
//   done                    all written
//
// usage: write_dpi_tool DPI FOLDER
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ole_library.h"
#include "scan_file_reader.h"
#include "scan_file_writer.h"
#include "utf8_text.h"

namespace {

void Print(const std::string& line) {
    const std::string withNewline = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), withNewline.data(),
              static_cast<DWORD>(withNewline.size()), &written, nullptr);
    FlushFileBuffers(GetStdHandle(STD_OUTPUT_HANDLE));
}

std::wstring Wide(const Text16& text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

// The files of the folder, without the writer's own temporary files.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            name.rfind(L"~tarvex-", 0) != 0) {
            names.push_back(name);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        Print("usage: write_dpi_tool DPI FOLDER");
        return 2;
    }
    const auto dpi = static_cast<uint32_t>(std::wcstoul(argv[1], nullptr, 10));
    const std::wstring folder = argv[2];
    const OleFunctions* ole = Ole();
    if (ole == nullptr || FAILED(ole->OleInitialize(nullptr))) {
        Print("no OLE");
        return 1;
    }
    const std::vector<std::wstring> names = FilesIn(folder);
    Print("start " + std::to_string(names.size()));
    size_t index = 0;
    for (const std::wstring& name : names) {
        const CString path = (folder + L"\\" + name).c_str();
        const ScanOutcome read = ReadScanFile(path);
        std::wstring status;
        if (read.failure != ScanFailure::None) {
            status = L"unreadable: " + Wide(FailureCauseText(read));
        } else {
            status = Wide(WriteStatusCell(WriteScanFile(path, read.width, read.height, dpi), dpi));
        }
        Print("file " + std::to_string(++index) + " " + Utf8(name) + " " + Utf8(status));
    }
    Print("done");
    ole->OleUninitialize();
    return 0;
}
