#include "dialog_script.h"

#include "thread_windows.h"

namespace {

HWND FindOpenDialog() {
    return FindThreadWindow([](HWND window) {
        return WindowClassName(window) == L"#32770" && IsWindowVisible(window);
    });
}

}  // namespace

int RunWithScript(const std::function<int()>& runModal, std::vector<Step> steps) {
    return RunWithTimedSteps(runModal, std::move(steps), &FindOpenDialog, "the dialog");
}

std::wstring Text(HWND dialog, int id) {
    return WindowText(GetDlgItem(dialog, id));
}

void SetText(HWND dialog, int id, const std::wstring& text) {
    SetWindowTextW(GetDlgItem(dialog, id), text.c_str());
}

std::vector<std::wstring> ComboEntries(HWND combo) {
    std::vector<std::wstring> entries;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto index = static_cast<WPARAM>(i);
        std::wstring text(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, index, 0)) + 1,
                          L'\0');
        const LRESULT length =
            SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length < 0 ? 0 : length));
        entries.push_back(text);
    }
    return entries;
}

std::vector<std::wstring> ListEntries(HWND dialog, int id) {
    return ComboEntries(GetDlgItem(dialog, id));
}

std::wstring ComboItems(HWND combo) {
    const std::vector<std::wstring> entries = ComboEntries(combo);
    std::wstring joined;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) joined += L'|';
        joined += entries[i];
    }
    return joined;
}

std::wstring ListSelection(HWND dialog, int id) {
    const LRESULT selected = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    if (selected < 0) return L"";
    return ListEntries(dialog, id).at(static_cast<size_t>(selected));
}

void ChooseEntry(HWND dialog, int id, int index) {
    const HWND list = GetDlgItem(dialog, id);
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void Click(HWND dialog, int id) {
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}
