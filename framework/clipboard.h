#pragma once
// Puts text on the clipboard as CF_UNICODETEXT.
#include <windows.h>

#include <cstddef>

// `length` characters of `text`; FALSE when the clipboard is held by
// another program or memory runs out (the clipboard is then unchanged).
BOOL CopyTextToClipboard(HWND owner, const wchar_t* text, size_t length);
