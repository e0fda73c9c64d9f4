#pragma once
// The batch window: every file of a drop of several files or of folders,
// read one header each on a worker thread and checked against row 2's size
// as it was at the drop. On the user's word, the same thread then writes one
// DPI into the resolution records of the listed files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "batch_check.h"
#include "critical_section.h"
#include "dialog_layout.h"
#include "file_drop_target.h"
#include "framework.h"
#include "list_ctrl.h"
#include "my_edit.h"
#include "path_list.h"
#include "progress_ctrl.h"
#include "timer.h"
#include "worker_thread.h"
#include "write_report.h"

class CBatchDlg : public CDialog, public CFileDropSink {
   public:
    CBatchDlg(const CPathList& dropped, const BatchBasis& basis, CWnd* parent = nullptr);

    // Files dropped on the open window join the list; those listed already
    // are not added again.
    void OnFilesDropped(const CPathList& paths, DropDelivery delivery) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Updates reach the list at most this often while the files are read.
    static constexpr UINT kUpdateIntervalMs = 50;

   protected:
    BOOL OnInitDialog() override;
    // Enter on a row opens its image.
    void OnOK() override;
    // Esc and the button: stops a reading or writing under way, else closes.
    void OnCancel() override;

    void OnTimer(UINT_PTR timerId);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnPostedDrop(WPARAM, LPARAM);
    void OnListGetDispInfo(NMHDR* header, LRESULT* result);
    void OnListColumnClick(NMHDR* header, LRESULT* result);
    void OnListDblClk(NMHDR* header, LRESULT* result);
    void OnDpiChange();
    void OnWrite();

    CListCtrl m_list;
    CProgressCtrl m_progress;
    CMyEdit m_editDpi;
    CFileDropTarget m_fileDrop{*this};

    // When set, the worker takes one count of it before each file (a
    // semaphore): a test holds the work at a point of its own choosing.
    HANDLE m_hWorkerGate = nullptr;

    DECLARE_MESSAGE_MAP()

   private:
    // One read the worker has finished, waiting for the window.
    struct FinishedRead {
        size_t row;
        ScanOutcome outcome;
    };
    // One file to write: its row and the pixels the list shows for it.
    struct WriteJob {
        size_t row;
        uint32_t width;
        uint32_t height;
    };
    struct FinishedWrite {
        size_t row;
        WriteOutcome outcome;
    };
    // What the last write into a row gave; dpi 0 while none was tried.
    struct RowWrite {
        WriteOutcome outcome;
        uint32_t dpi;
    };

    void AddFiles(const CPathList& dropped);
    void StartReading();
    // The worker reads or, with m_bWriting, writes.
    bool IsReading() const { return m_reader.IsRunning(); }
    // False when a stop came while the worker waited at the gate.
    bool PassWorkerGate(const CWorkerThread& thread) const;
    static void ReadRoutine(void* self, const CWorkerThread& thread);
    void ReadFiles(const CWorkerThread& thread);
    static void WriteRoutine(void* self, const CWorkerThread& thread);
    void WriteFiles(const CWorkerThread& thread);
    // Takes what the worker finished; true when anything came.
    bool TakeFinishedReads();
    bool TakeFinishedWrites();
    size_t WritableRows() const;
    void UpdateWriteButton();
    // Checks the list again and shows the result.
    void Refresh(bool rowsAdded);
    void SortRows();
    int CompareRows(size_t a, size_t b) const;
    void CopyRows();
    void OpenRow(int viewIndex);
    const PageCheck* CheckOf(size_t row) const;
    Text16 CellText(size_t row, BatchColumn column) const;
    void ShowReadingState();

    CPathList m_initialDrop;
    const BatchBasis m_basis;
    CString m_strExtensions;

    // Guarded by m_lock: the paths the worker reads (the window adds to
    // them), the next row to read and the reads finished.
    CCriticalSection m_lock;
    CPathList m_paths;
    size_t m_nNextToRead = 0;
    PlainArray<FinishedRead> m_finished;
    // The same for a write: what to write, the next to take and the results.
    PlainArray<WriteJob> m_writeJobs;
    size_t m_nNextToWrite = 0;
    uint32_t m_nWriteDpi = 0;
    PlainArray<FinishedWrite> m_finishedWrites;

    // The window's own, in the order the rows were added.
    CPathList m_names;
    PlainArray<ScanOutcome> m_outcomes;
    PlainArray<bool> m_read;
    PlainArray<RowWrite> m_writes;
    bool m_bWriting = false;
    size_t m_nWritten = 0;  // of the last write's files
    size_t m_nNotWritten = 0;
    // The DPI field is filled when reading ends, until the user types in it.
    bool m_bDpiTyped = false;
    bool m_bFillingDpi = false;
    size_t m_nRead = 0;
    size_t m_nUnlisted = 0;
    // Each row's place in m_check.pages, or kNoCheck while unread.
    static constexpr size_t kNoCheck = static_cast<size_t>(-1);
    PlainArray<size_t> m_checkIndex;
    std::optional<BatchCheck> m_check;  // of the rows read
    // The rows in the order the list shows them.
    PlainArray<size_t> m_order;
    int m_nSortColumn = -1;  // -1: the files' natural order
    bool m_bSortDescending = false;
    // Each row's status text while the rows are sorted by it.
    std::unique_ptr<Text16[]> m_statusKeys;
    // What the texts above and below the list show, to set them only when
    // they change.
    Text16 m_shownSummary;
    Text16 m_shownProgress;

    CWorkerThread m_reader;
    CTimer m_updateTimer{1};
    CDialogLayout m_layout;
};
