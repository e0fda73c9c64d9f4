#include "message_box_watcher.h"

#include "framework.h"
#include "save_dialog_watcher.h"
#include "thread_windows.h"

namespace {

MessageBoxWatcher* g_watcher = nullptr;  // a hook procedure gets no context of its own

bool IsClass(HWND window, const wchar_t* name) {
    return _wcsicmp(WindowClassName(window).c_str(), name) == 0;
}

}  // namespace

MessageBoxWatcher::MessageBoxWatcher(int answer)
    : m_answer(answer), m_hook(SetWindowsHookExW(WH_CBT, &OnCbt, nullptr, GetCurrentThreadId())) {
    g_watcher = this;
}

MessageBoxWatcher::~MessageBoxWatcher() {
    UnhookWindowsHookEx(m_hook);
    g_watcher = nullptr;
}

LRESULT CALLBACK MessageBoxWatcher::OnCbt(int code, WPARAM wParam, LPARAM lParam) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    // Our own dialogs are standard dialogs too, but have an object behind
    // them; the file dialog has a watcher of its own.
    if (code == HCBT_ACTIVATE && g_watcher != nullptr && IsClass(window, L"#32770") &&
        CWnd::FromHandlePermanent(window) == nullptr && !IsFileDialog(window)) {
        g_watcher->Answer(window);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void MessageBoxWatcher::Answer(HWND box) {
    Seen found{WindowText(box), L"", GetWindow(box, GW_OWNER), 0, false};
    const HICON exclamation = LoadIconW(nullptr, IDI_EXCLAMATION);
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if (IsClass(child, L"Button") && (style & WS_VISIBLE)) {
            ++found.buttons;
        } else if (IsClass(child, L"Static")) {
            if ((style & SS_TYPEMASK) == SS_ICON) {
                const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
                found.exclamationIcon = found.exclamationIcon || icon == exclamation;
            } else if (!WindowText(child).empty()) {
                found.text = WindowText(child);
            }
        }
    }
    seen.push_back(found);
    PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(m_answer), 0);
}
