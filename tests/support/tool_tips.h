#pragma once
// Tool tip windows of this thread, read back.
#include <windows.h>

#include <string>
#include <vector>

// The text of tool (`toolWindow`, `toolId`) as the tip reports it.
std::wstring ToolTipText(HWND tip, HWND toolWindow, UINT_PTR toolId);

// The tool tip windows of this thread (tips are top-level pop-ups).
std::vector<HWND> ToolTipsOfThread();
