#include "common_dialogs.h"

#include <commdlg.h>

#include <cwchar>

#include "system_library.h"

namespace {

struct CommonDialogFunctions {
    BOOL(WINAPI* GetSaveFileNameW)(LPOPENFILENAMEW);
    DWORD(WINAPI* CommDlgExtendedError)();
};

bool Load(CommonDialogFunctions& functions) {
    const HMODULE module = LoadSystemLibrary(L"comdlg32.dll");
    if (module == nullptr) return false;
    return ResolveFunction(module, "GetSaveFileNameW", functions.GetSaveFileNameW) &&
           ResolveFunction(module, "CommDlgExtendedError", functions.CommDlgExtendedError);
}

// Loaded once, by the UI thread; it stays for the life of the process.
enum class LoadState { NotTried, Loaded, Missing };
LoadState g_state = LoadState::NotTried;
CommonDialogFunctions g_functions{};

const CommonDialogFunctions* CommonDialogs() {
    if (g_state == LoadState::NotTried) {
        g_state = Load(g_functions) ? LoadState::Loaded : LoadState::Missing;
    }
    return g_state == LoadState::Loaded ? &g_functions : nullptr;
}

}  // namespace

bool AskSaveFileName(HWND owner, const SaveFileQuestion& question, CString& chosen, bool& failed) {
    failed = false;
    const CommonDialogFunctions* dialogs = CommonDialogs();
    if (dialogs == nullptr) {
        failed = true;
        return false;
    }
    // Room for a long path; the dialog says when a choice does not fit.
    constexpr DWORD kPathRoom = 32768;
    PlainArray<wchar_t> path(kPathRoom, L'\0');
    const size_t proposed = static_cast<size_t>(question.name.GetLength());
    if (proposed < kPathRoom) std::wmemcpy(path.data(), question.name.GetString(), proposed);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = question.filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = kPathRoom;
    ofn.lpstrInitialDir = question.folder.IsEmpty() ? nullptr : question.folder.GetString();
    ofn.lpstrDefExt = question.defaultExtension;
    // The dialog makes no test file of its own in the chosen folder: the
    // program's write says what is wrong there.
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                OFN_NOCHANGEDIR | OFN_ENABLESIZING | OFN_NOTESTFILECREATE;
    if (!dialogs->GetSaveFileNameW(&ofn)) {
        failed = dialogs->CommDlgExtendedError() != 0;
        return false;
    }
    chosen = CString(path.data());
    return true;
}
