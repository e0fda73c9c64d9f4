#pragma once
// The batch window of this thread as a test sees it: the window itself and
// the cells of its list, read through the list view's own messages.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "batch_dlg.h"
#include "path_list.h"
#include "timed_script.h"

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

// A script for a batch window whose worker is held at the gate.
struct HeldWorkerScript {
    // Steps on the idle window first (such as a click on 写入).
    std::vector<TimedStep> beforeHold;
    // Finds the window once the worker waits at the gate; runs only then.
    std::function<HWND()> held;
    // Runs while the worker waits; the gate opens on the next tick, after
    // all this step posted (a key, a close) has landed.
    TimedStep whileHeld;
    // Steps on the idle window once the worker has ended.
    std::vector<TimedStep> afterEnd;
};

// A batch window whose worker waits at a gate the test holds, so that a
// stop, a close or a drop lands at a point of the work the test chose,
// however fast the files go. The worker comes to the gate once before each
// file it lists, reads or writes, and once before it ends.
class GatedBatchDlg : public CBatchDlg {
   public:
    // `passes`: how often the worker goes through before it waits.
    GatedBatchDlg(const CPathList& dropped, const BatchBasis& basis, LONG passes);
    ~GatedBatchDlg() override;
    // The worker waits at the gate.
    bool IsHeld() const;
    // From now on the worker never waits.
    void OpenGate();
    IDropTarget& DropTarget() { return m_fileDrop; }
    // Runs the window modally through `script`; returns its result.
    int Play(HeldWorkerScript script);

   protected:
    void OnWorkerStep() override;
    // The window's end waits for its worker: the gate opens first.
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

   private:
    LONG m_passesLeft;
    HANDLE m_held;  // set once the worker waits
    HANDLE m_open;  // set once the test opens the gate
};

HWND List(HWND dlg);
std::wstring Cell(HWND list, int row, int column);
// Every row's five cells, in the order the list shows them.
Table Rows(HWND dlg);
// A click on a column header, posted as the mouse makes it.
void ClickHeader(HWND dlg, int column);
std::vector<std::wstring> Column(const Table& rows, size_t column);
