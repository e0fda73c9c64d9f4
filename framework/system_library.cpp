/*
 * Joins the system folder and a DLL name and loads that exact path.
 */
#include "system_library.h"

#include <cwchar>

HMODULE LoadSystemLibrary(const wchar_t* fileName) {
    wchar_t path[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    const size_t nameLength = std::wcslen(fileName);
    // Needs room for the folder, a backslash, the name and its terminator.
    if (length == 0 || length + 1 + nameLength + 1 > MAX_PATH) return nullptr;
    path[length] = L'\\';
    std::wmemcpy(path + length + 1, fileName, nameLength + 1);
    return ::LoadLibraryW(path);
}
