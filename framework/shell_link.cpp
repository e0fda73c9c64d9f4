#include "shell_link.h"

#include <windows.h>
// After windows.h.
#include <shlguid.h>
#include <shobjidl.h>

#include "com_ptr.h"
#include "ole_library.h"

namespace {

bool HasShortcutExtension(const CString& path) {
    constexpr int kLength = 4;
    return path.GetLength() > kLength &&
           ::lstrcmpiW(path.GetString() + path.GetLength() - kLength, L".lnk") == 0;
}

// Long enough for an extended-length target; on the stack, read once.
constexpr int kTargetCapacity = 4096;

}  // namespace

CString ResolvedShortcut(const CString& path) {
    if (!HasShortcutExtension(path)) return path;
    const OleFunctions* ole = Ole();
    if (ole == nullptr) return path;
    ComPtr<IShellLinkW> link;
    if (FAILED(ole->CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IShellLinkW, link.ReceiveVoid()))) {
        return path;
    }
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.ReceiveVoid())) ||
        FAILED(file->Load(path, STGM_READ))) {
        return path;
    }
    // A target that moved may be found by the link's tracking, but never by
    // searching the disks, never with a window, never by rewriting the
    // shortcut, and within a second (the time sits in the high word).
    const DWORD flags = SLR_NO_UI | SLR_NOUPDATE | SLR_NOSEARCH | (1000u << 16);
    link->Resolve(nullptr, flags);
    wchar_t target[kTargetCapacity] = {};
    if (link->GetPath(target, kTargetCapacity, nullptr, 0) != S_OK || target[0] == L'\0') {
        return path;
    }
    return CString(target);
}
