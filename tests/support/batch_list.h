#pragma once
// The batch window of this thread as a test sees it: the window itself and
// the cells of its list, read through the list view's own messages.
#include <windows.h>

#include <string>
#include <vector>

#include "path_list.h"

using Table = std::vector<std::vector<std::wstring>>;

// "Z:\..." for a path of the host's file system.
std::wstring WindowsPath(const char* unixPath);

CPathList Paths(const std::vector<std::wstring>& paths);

// The batch window of this thread, once it is up; with `idle`, only once
// its worker has ended (its button says "关闭" again).
HWND BatchWindow(bool idle);

HWND List(HWND dlg);
std::wstring Cell(HWND list, int row, int column);
// Every row's five cells, in the order the list shows them.
Table Rows(HWND dlg);
// A click on a column header, posted as the mouse makes it.
void ClickHeader(HWND dlg, int column);
std::vector<std::wstring> Column(const Table& rows, size_t column);
