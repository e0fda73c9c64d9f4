#pragma once
// The batch window of this thread as a test sees it: the window itself and
// the cells of its list, read through the list view's own messages.
#include <windows.h>

#include <string>
#include <vector>

#include "batch_dlg.h"
#include "path_list.h"

using Table = std::vector<std::vector<std::wstring>>;

// "Z:\..." for a path of the host's file system.
std::wstring WindowsPath(const char* unixPath);

CPathList Paths(const std::vector<std::wstring>& paths);

// The batch window of this thread, once it is up; with `idle`, only once
// its worker has ended (its button says "关闭" again).
HWND BatchWindow(bool idle);

// The batch window once it is up and its progress line reads `progress`
// (such as "已读 3 / 600"), whether or not the worker has ended.
HWND BatchWindowShowing(const std::wstring& progress);

// A batch window whose worker waits before each file until the test lets
// it through, so that a stop or a close lands while work is under way by
// construction, however fast the files go.
class GatedBatchDlg : public CBatchDlg {
   public:
    // `filesLetThrough`: how many files the worker may take before it waits.
    GatedBatchDlg(const CPathList& dropped, const BatchBasis& basis, LONG filesLetThrough);
    ~GatedBatchDlg() override;
    void LetThrough(LONG files);
    IDropTarget& DropTarget() { return m_fileDrop; }
};

HWND List(HWND dlg);
std::wstring Cell(HWND list, int row, int column);
// Every row's five cells, in the order the list shows them.
Table Rows(HWND dlg);
// A click on a column header, posted as the mouse makes it.
void ClickHeader(HWND dlg, int column);
std::vector<std::wstring> Column(const Table& rows, size_t column);
