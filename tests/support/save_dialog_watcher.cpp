#include "save_dialog_watcher.h"

#include <commdlg.h>
#include <dlgs.h>

#include "thread_windows.h"

namespace {

SaveDialogWatcher* g_watcher = nullptr;  // a hook procedure gets no context of its own

// The dialog may be activated before it has finished setting itself up
// (its folder and file types come later): the answer is posted to it and
// taken by a window procedure put in front of its own, once every message
// of its set-up has been handled.
const UINT kAnswerMessage = RegisterWindowMessageW(L"TarvexTestAnswerSaveDialog");
const wchar_t kOwnProcedure[] = L"TarvexTestSaveDialogProc";

LRESULT CALLBACK AnsweringProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto own = reinterpret_cast<WNDPROC>(GetPropW(dialog, kOwnProcedure));
    if (message == kAnswerMessage) {
        if (g_watcher != nullptr) g_watcher->Answer(dialog);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
        RemovePropW(dialog, kOwnProcedure);
    }
    return CallWindowProcW(own, dialog, message, wParam, lParam);
}

// The name field: an edit in the old-style template, a combo box's edit in
// the explorer-style one.
HWND NameField(HWND dialog) {
    if (const HWND combo = GetDlgItem(dialog, cmb13)) return combo;
    return GetDlgItem(dialog, edt1);
}

std::wstring FolderOf(HWND dialog) {
    wchar_t folder[MAX_PATH * 4] = {};
    SendMessageW(dialog, CDM_GETFOLDERPATH, static_cast<WPARAM>(std::size(folder)),
                 reinterpret_cast<LPARAM>(folder));
    return folder;
}

std::wstring FirstFilter(HWND dialog) {
    const HWND types = GetDlgItem(dialog, cmb1);
    const LRESULT length = SendMessageW(types, CB_GETLBTEXTLEN, 0, 0);
    if (length <= 0) return L"";
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

bool IsFileDialog(HWND window) {
    return WindowClassName(window) == L"#32770" && NameField(window) != nullptr &&
           GetDlgItem(window, cmb1) != nullptr;
}

SaveDialogWatcher::SaveDialogWatcher(std::vector<std::wstring> answers)
    : m_answers(std::move(answers)),
      m_hook(SetWindowsHookExW(WH_CBT, &OnCbt, nullptr, GetCurrentThreadId())) {
    g_watcher = this;
}

SaveDialogWatcher::~SaveDialogWatcher() {
    UnhookWindowsHookEx(m_hook);
    g_watcher = nullptr;
}

LRESULT CALLBACK SaveDialogWatcher::OnCbt(int code, WPARAM wParam, LPARAM lParam) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && g_watcher != nullptr && IsFileDialog(window)) {
        if (GetPropW(window, kOwnProcedure) == nullptr) {
            SetPropW(window, kOwnProcedure,
                     reinterpret_cast<HANDLE>(SetWindowLongPtrW(
                         window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnsweringProc))));
        }
        PostMessageW(window, kAnswerMessage, 0, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void SaveDialogWatcher::Answer(HWND dialog) {
    seen.push_back({WindowText(NameField(dialog)), FolderOf(dialog), FirstFilter(dialog),
                    GetWindow(dialog, GW_OWNER)});
    const size_t turn = seen.size() - 1;
    if (turn >= m_answers.size() || m_answers[turn].empty()) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    SetWindowTextW(NameField(dialog), m_answers[turn].c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}
