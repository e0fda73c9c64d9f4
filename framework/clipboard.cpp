/*
 * Copies `length` characters into a movable global block, adds a closing zero, and hands the block
 * to the clipboard; each failure before the hand-over frees the block here.
 */
#include "clipboard.h"

#include <cstring>

BOOL CopyTextToClipboard(HWND owner, const wchar_t* text, size_t length) {
    // One extra character for the zero: 5 characters take 12 bytes.
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (length + 1) * sizeof(wchar_t));
    if (memory == nullptr) return FALSE;
    auto* target = static_cast<wchar_t*>(::GlobalLock(memory));
    if (target == nullptr) {
        ::GlobalFree(memory);
        return FALSE;
    }
    std::memcpy(target, text, length * sizeof(wchar_t));
    target[length] = L'\0';
    ::GlobalUnlock(memory);
    if (!::OpenClipboard(owner)) {
        ::GlobalFree(memory);
        return FALSE;
    }
    ::EmptyClipboard();
    // The clipboard owns the memory once it takes it.
    const bool taken = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    ::CloseClipboard();
    if (!taken) ::GlobalFree(memory);
    return taken ? TRUE : FALSE;
}
