#pragma once
// The batch window: every file of a drop of several files or of folders,
// read one header each on a worker thread and checked against row 2's size
// as it was at the drop. On the user's word, the same thread then writes one
// DPI into the resolution records of the listed files, or makes one PDF of
// them at that DPI.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "batch_check.h"
#include "batch_files.h"
#include "book_pdf_report.h"
#include "book_pdf_writer.h"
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
    // The title bar's close: at once, even while the worker runs.
    LRESULT OnClose(WPARAM, LPARAM);
    void OnTimer(UINT_PTR timerId);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    LRESULT OnPostedDrop(WPARAM, LPARAM);
    // The worker's last word: its run's number. The window takes the end at
    // once rather than on its next tick.
    LRESULT OnWorkerEnded(WPARAM run, LPARAM);
    static constexpr UINT kWorkerEndedMessage = WM_APP + 0x3D1;
    void OnListGetDispInfo(NMHDR* header, LRESULT* result);
    void OnListColumnClick(NMHDR* header, LRESULT* result);
    void OnListDblClk(NMHDR* header, LRESULT* result);
    void OnDpiChange();
    void OnWrite();
    void OnMakePdf();

    CListCtrl m_list;
    CProgressCtrl m_progress;
    CMyEdit m_editDpi;
    CFileDropTarget m_fileDrop{*this};

    // Called on the worker before each file it lists, reads, writes or puts
    // into a PDF, before it completes a PDF, and before it ends: where a test
    // holds the work at a point of its own choosing. A stop is seen only
    // after it returns.
    virtual void OnWorkerStep() {}

    DECLARE_MESSAGE_MAP()

   private:
    // What the worker does, one row at a time; the window takes what it
    // finished on its timer, through one path.
    enum class Job { Read, Write, Pdf };
    // One piece of a job: the files dropped to list, a row to read, to
    // write or to put into the PDF, or the PDF to complete.
    struct Step {
        enum class Kind { List, Read, Write, PdfPage, PdfEnd } kind;
        size_t index;  // the row read, the write target or the PDF's page
    };
    // One row the worker has finished, waiting for the window.
    struct FinishedRow {
        size_t row;
        ScanOutcome read;    // a reading's
        WriteOutcome write;  // a writing's
        // A PDF's row left out: its reason's place in m_pdfReasonsFinished.
        size_t pdfReason;
    };
    static constexpr size_t kNoReason = static_cast<size_t>(-1);
    // One file to write: its row and the pixels the list shows for it.
    struct WriteTarget {
        size_t row;
        uint32_t width;
        uint32_t height;
    };
    // What the last write into a row gave; dpi 0 while none was tried.
    struct RowWrite {
        WriteOutcome outcome;
        uint32_t dpi;
    };

    void AddFiles(const CPathList& dropped);
    void StartJob(Job job);
    bool StartWorker();
    // Takes what the worker finished; with `ended`, its end too.
    void TakeWork(bool ended);
    // The worker's thread is running (a job, or its end not yet taken).
    bool IsWorkerRunning() const { return m_worker.IsRunning(); }
    // The one worker loop, whatever the job.
    static void WorkerRoutine(void* self, const CWorkerThread& thread);
    void RunJob(const CWorkerThread& thread);
    // Under m_lock: the job's next step, left in place; false when none is left.
    bool PeekStep(Step& step) const;
    void ListDrops(const CWorkerThread& thread);
    void ReadRow(size_t row);
    void WriteRow(size_t target);
    void PutRowInPdf(size_t page);
    void EndPdf();
    // A new write or PDF: the rows no longer show why the last PDF left
    // them out.
    void ForgetPdfReasons();
    // True when `path` names one of the listed files.
    bool IsListedPath(const CString& path);
    // Takes the rows the worker listed and finished; true when anything came.
    bool TakeFinished(bool& rowsAdded);
    // The rows a command acts on: the selected ones, else every row, in the
    // order the list shows them.
    PlainArray<size_t> RowsToActOn() const;
    size_t WritableRows() const;
    // 写入 and 生成PDF… take clicks under the same conditions.
    void UpdateWriteButtons();
    // Checks the list again and shows the result.
    void Refresh(bool rowsAdded);
    void SortRows();
    int CompareRows(size_t a, size_t b) const;
    void CopyRows();
    void OpenRow(int viewIndex);
    const PageCheck* CheckOf(size_t row) const;
    Text16 CellText(size_t row, BatchColumn column) const;
    void ShowWorkingState();

    CPathList m_initialDrop;
    const BatchBasis m_basis;

    // Guarded by m_lock: what the window and the worker share. The worker
    // alone adds rows (m_paths, m_listedNames, m_nListedUnlisted) and moves
    // the cursors; the window adds drops and takes what is finished.
    CCriticalSection m_lock;
    Job m_job = Job::Read;
    CPathList m_pendingDrops;
    CPathList m_paths;
    CPathList m_listedNames;
    size_t m_nListedUnlisted = 0;
    size_t m_nNextToRead = 0;
    PlainArray<WriteTarget> m_writeTargets;
    size_t m_nNextToWrite = 0;
    uint32_t m_nWriteDpi = 0;
    // The rows going into the PDF, in the list's order; the worker alone
    // uses the writer while the job runs, and the window takes its result
    // once the worker has ended.
    PlainArray<size_t> m_pdfRows;
    size_t m_nNextPdfRow = 0;
    bool m_bPdfFailed = false;  // the file itself failed: no more pages
    std::unique_ptr<CBookPdfWriter> m_pdfWriter;
    CPathList m_pdfReasonsFinished;
    PlainArray<FinishedRow> m_finished;
    // The worker's own.
    CListedExtensions m_listedExtensions;

    // The window's own, in the order the rows were added.
    CPathList m_names;
    PlainArray<ScanOutcome> m_outcomes;
    PlainArray<bool> m_read;
    PlainArray<RowWrite> m_writes;
    size_t m_nWritten = 0;  // of the last write's files
    size_t m_nNotWritten = 0;
    size_t m_nWriteTargets = 0;  // of the last write; 0 once rows come
    // Of the last PDF: rows to put in (0 once rows come), rows done, the
    // outcome once it ended, and each row's reason for being left out.
    size_t m_nPdfTargets = 0;
    size_t m_nPdfDone = 0;
    PdfResult m_pdfResult;
    CPathList m_pdfReasons;
    PlainArray<size_t> m_pdfReasonOf;  // kNoReason, or a place in m_pdfReasons
    // The DPI field is filled when reading ends, until the user types in it.
    bool m_bDpiTyped = false;
    bool m_bFillingDpi = false;
    // Closed while the worker runs: the window is gone from the screen and
    // ends once the current file is done.
    bool m_bClosing = false;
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

    CWorkerThread m_worker;
    WPARAM m_nWorkerRun = 0;  // counts the worker's starts
    CTimer m_updateTimer{1};
    CDialogLayout m_layout;
};
