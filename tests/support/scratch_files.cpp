/*
 * Gives each test a private folder under the temporary folder, plus whole-file reads and writes.
 * ScratchDir's constructor clears any leftover folder of the same name before creating it, and its
 * destructor deletes the whole tree. Paths from operator/, Folder and Copy all lie inside that
 * folder. Reads, writes, listings and deletions pass their paths through Long, so deeply nested
 * test paths still work.
 */
#include "scratch_files.h"

#include <algorithm>

#include "utf8_text.h"

namespace {

// A full path with the extended-length prefix, so that deep test folders
// go too; any other path as it is.
std::wstring Long(const std::wstring& path) {
    // A drive path such as C:\a becomes \\?\C:\a; a relative path or a path starting with two
    // backslashes is returned unchanged.
    const bool full = path.size() > 2 && path[1] == L':' && path[2] == L'\\';
    return full ? L"\\\\?\\" + path : path;
}

// Works depth first: files are deleted, subfolders are emptied by recursion, and only then is the
// now-empty folder removed. Every failure is ignored.
void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(Long(dir + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = dir + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                // A read-only file refuses deletion, so its attributes are reset first.
                SetFileAttributesW(Long(path).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(Long(path).c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(Long(dir).c_str());
}

}  // namespace

std::vector<char> ReadBytes(const std::wstring& path) {
    std::vector<char> bytes;
    const HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    // A missing or unopenable file reads as empty, which looks the same as a file with no bytes.
    if (file == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size)) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        // A failed read keeps nothing; a short read keeps only the bytes that arrived.
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
            read = 0;
        }
        bytes.resize(read);
    }
    CloseHandle(file);
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::vector<char>& bytes) {
    const HANDLE file =
        CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Success needs both the call and a complete write; an empty vector leaves an empty file.
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return ok;
}

ScratchDir::ScratchDir(const std::wstring& tag) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // For example, tag calc in process 1234 gives the temporary folder followed by
    // tarvex-calc-1234.
    m_path = std::wstring(temp) + L"tarvex-" + tag + L"-" + std::to_wstring(GetCurrentProcessId());
    // Wine gives each run the same process ids: a run killed midway left
    // this folder, with its files, under this very name.
    RemoveTree(m_path);
    CreateDirectoryW(m_path.c_str(), nullptr);
}

ScratchDir::~ScratchDir() {
    RemoveTree(m_path);
}

std::wstring ScratchDir::Folder(const std::wstring& name) const {
    const std::wstring path = *this / name;
    // Fails if the folder already exists or its parent does not, but the path is returned either
    // way.
    EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << "cannot make a folder";
    return path;
}

std::wstring ScratchDir::Copy(const std::wstring& source, const std::wstring& name) const {
    const std::wstring path = *this / name;
    EXPECT_TRUE(CopyFileW(source.c_str(), path.c_str(), FALSE)) << "cannot copy";
    return path;
}

std::vector<std::wstring> ScratchDir::Names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(Long(m_path + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Sorted so that a test can compare against a fixed list whatever order the search returns
    // names in.
    std::sort(names.begin(), names.end());
    return names;
}
