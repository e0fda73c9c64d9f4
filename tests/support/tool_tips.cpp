/*
 * Finds this thread's tool tip windows by class name and asks a tip for a tool's text with
 * TTM_GETTEXTW.
 */
#include "tool_tips.h"

#include <commctrl.h>

#include "thread_windows.h"

namespace {

BOOL CALLBACK CollectTips(HWND window, LPARAM out) {
    // EnumThreadWindows yields only top-level windows, so child windows of this class are not
    // collected.
    if (WindowClassName(window) == TOOLTIPS_CLASSW) {
        reinterpret_cast<std::vector<HWND>*>(out)->push_back(window);
    }
    return TRUE;
}

}  // namespace

std::vector<HWND> ToolTipsOfThread() {
    std::vector<HWND> tips;
    EnumThreadWindows(GetCurrentThreadId(), &CollectTips, reinterpret_cast<LPARAM>(&tips));
    return tips;
}

std::wstring ToolTipText(HWND tip, HWND toolWindow, UINT_PTR toolId) {
    // The tip copies the whole text whatever size it is told: a big buffer.
    std::vector<wchar_t> buffer(65536, L'\0');
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = toolWindow;
    info.uId = toolId;
    info.lpszText = buffer.data();
    SendMessageW(tip, TTM_GETTEXTW, buffer.size(), reinterpret_cast<LPARAM>(&info));
    // Reads up to the first null; the buffer starts zeroed, so a tool with no text gives an empty
    // string.
    return buffer.data();
}
