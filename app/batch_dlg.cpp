/*
 * Runs the batch window. A single worker thread carries out one job at a time: listing and reading
 * the dropped files, writing one DPI into them, or building a PDF. The worker takes its steps one
 * by one through PeekStep under m_lock and queues what it finishes in m_finished. The window's
 * timer, or the worker's closing message, calls TakeWork. TakeWork copies those results into the
 * window's own arrays, checks the read pages again and refreshes the virtual list, whose cells
 * come from CellText. Drops are queued in m_pendingDrops and are listed before any further
 * reading.
 */
#include "batch_dlg.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <memory>

#include "batch_files.h"
#include "clipboard.h"
#include "common_dialogs.h"
#include "item_order.h"
#include "ole_library.h"
#include "resource.h"
#include "scan_file_reader.h"
#include "scan_file_writer.h"
#include "wide_string.h"

namespace {

// Text16 holds char16_t, and wchar_t on Windows is also 16-bit UTF-16, so the cast hands the same
// characters to the wide Win32 calls without a copy.
const wchar_t* Chars(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}

const wchar_t* Chars(const Text16& text) {
    return Chars(text.data());
}

// Column widths in dialog units: the list's own width shared out.
constexpr int kColumnWidths[] = {118, 62, 52, 46, 170};
// The smallest window, in dialog units.
constexpr int kMinimumWidth = 300;
constexpr int kMinimumHeight = 170;

// Paths compare as the file system takes them: ignoring case.
int ComparePaths(const CPathList& x, size_t a, const CPathList& y, size_t b) {
    // CompareStringOrdinal answers CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN, so subtracting
    // CSTR_EQUAL gives a negative, zero or positive value in the manner of strcmp.
    return ::CompareStringOrdinal(x[a], static_cast<int>(x.LengthOf(a)), y[b],
                                  static_cast<int>(y.LengthOf(b)), TRUE) -
           CSTR_EQUAL;
}

bool ControlDown() {
    // The high bit of GetKeyState's result is set while the key is held down.
    return (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

}  // namespace

CBatchDlg::CBatchDlg(const CPathList& dropped, const BatchBasis& basis, CWnd* parent)
    : CDialog(IDD_BATCH, parent), m_initialDrop(dropped), m_basis(basis) {}

// clang-format off
BEGIN_MESSAGE_MAP(CBatchDlg, CDialog)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_MESSAGE(WM_CLOSE, &CBatchDlg::OnClose)
    ON_MESSAGE(CFileDropTarget::kDroppedMessage, &CBatchDlg::OnPostedDrop)
    ON_MESSAGE(kWorkerEndedMessage, &CBatchDlg::OnWorkerEnded)
    ON_NOTIFY(LVN_GETDISPINFOW, IDC_BATCH_LIST, &CBatchDlg::OnListGetDispInfo)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_BATCH_LIST, &CBatchDlg::OnListColumnClick)
    ON_NOTIFY(NM_DBLCLK, IDC_BATCH_LIST, &CBatchDlg::OnListDblClk)
    ON_CONTROL(EN_CHANGE, IDC_BATCH_DPI, &CBatchDlg::OnDpiChange)
    ON_BN_CLICKED(IDC_BATCH_WRITE, &CBatchDlg::OnWrite)
    ON_BN_CLICKED(IDC_BATCH_PDF, &CBatchDlg::OnMakePdf)
END_MESSAGE_MAP()
// clang-format on

BOOL CBatchDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_BATCH_LIST, this);
    m_progress.SubclassDlgItem(IDC_BATCH_PROGRESS, this);
    m_editDpi.SubclassDlgItem(IDC_BATCH_DPI, this);
    m_editDpi.m_nMode = modeUnsigned;
    m_editDpi.SendMessage(EM_LIMITTEXT, 5, 0);  // 65535 at most

    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    for (int column = 0; column < static_cast<int>(BatchColumn::Count); ++column) {
        // Widths are kept in dialog units; MapDialogRect turns the right edge into pixels for this
        // dialog's font.
        RECT width{0, 0, kColumnWidths[column], 0};
        MapDialogRect(&width);
        const Text16 title = ColumnTitle(static_cast<BatchColumn>(column));
        // The File and Status columns hold text and align left; the other columns hold numbers and
        // align right.
        m_list.AddColumn(Chars(title), width.right,
                         column == static_cast<int>(BatchColumn::File) ||
                                 column == static_cast<int>(BatchColumn::Status)
                             ? LVCFMT_LEFT
                             : LVCFMT_RIGHT);
    }

    m_layout.Begin(m_hWnd);
    m_layout.Add(IDC_BATCH_SUMMARY, CDialogLayout::kGrowX);
    m_layout.Add(IDC_BATCH_LIST, CDialogLayout::kGrowX | CDialogLayout::kGrowY);
    for (int id :
         {IDC_BATCH_DPI_LABEL, IDC_BATCH_DPI, IDC_BATCH_DPI_UNIT, IDC_BATCH_WRITE, IDC_BATCH_PDF}) {
        m_layout.Add(id, CDialogLayout::kMoveY);
    }
    m_layout.Add(IDC_BATCH_PROGRESS, CDialogLayout::kMoveY | CDialogLayout::kGrowX);
    m_layout.Add(IDC_BATCH_READ_COUNT, CDialogLayout::kMoveX | CDialogLayout::kMoveY);
    m_layout.Add(IDCANCEL, CDialogLayout::kMoveX | CDialogLayout::kMoveY);
    // The minimum is converted from dialog units to pixels, then enlarged by AdjustWindowRectEx to
    // take in the frame and caption, because WM_GETMINMAXINFO works on the outer window size.
    RECT minimum{0, 0, kMinimumWidth, kMinimumHeight};
    MapDialogRect(&minimum);
    ::AdjustWindowRectEx(&minimum, GetStyle(), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
    m_layout.SetMinimumSize(SIZE{minimum.right - minimum.left, minimum.bottom - minimum.top});

    // Starts OLE on this thread, and so loads it before the worker asks.
    m_fileDrop.Register(m_hWnd);
    // The first drop takes the same queue-and-read path as later drops, and its copy is emptied
    // because nothing uses it again.
    AddFiles(m_initialDrop);
    m_initialDrop.RemoveAll();
    ::SetFocus(m_list);
    return FALSE;  // the list has the focus
}

void CBatchDlg::OnFilesDropped(const CPathList& paths, DropDelivery) {
    // The rows being written or put into a PDF stay as they are.
    if (IsWorkerRunning() && m_job != Job::Read) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    AddFiles(paths);
}

LRESULT CBatchDlg::OnPostedDrop(WPARAM, LPARAM) {
    m_fileDrop.DeliverPosted();
    return 0;
}

void CBatchDlg::AddFiles(const CPathList& dropped) {
    {
        // The worker lists them, beside a reading under way or after it.
        CSingleLock lock(m_lock);
        // Paths are only queued here; the worker does the listing, so folders are never walked on
        // the window's thread.
        for (size_t i = 0; i < dropped.GetCount(); ++i) {
            m_pendingDrops.Add(dropped[i], dropped.LengthOf(i));
        }
    }
    // When a read is already running, StartJob does nothing and that run's next PeekStep picks up
    // the queue; when a read has ended, TakeWork starts the worker again.
    StartJob(Job::Read);
}

void CBatchDlg::StartJob(Job job) {
    // The job is refused without OLE, because the worker calls CoInitializeEx through Ole(). m_job
    // is set before the thread starts, so the thread's first PeekStep already sees the new job.
    if (IsWorkerRunning() || Ole() == nullptr) return;
    m_job = job;
    if (!StartWorker()) return;
    m_updateTimer.Start(m_hWnd, kUpdateIntervalMs);
    ShowWorkingState();
}

bool CBatchDlg::StartWorker() {
    // The number goes up before each start; RunJob copies it and posts it back when it ends, so
    // OnWorkerEnded can tell a message from an earlier run apart from the current one.
    ++m_nWorkerRun;
    return m_worker.Start(&CBatchDlg::WorkerRoutine, this) != FALSE;
}

void CBatchDlg::WorkerRoutine(void* self, const CWorkerThread& thread) {
    static_cast<CBatchDlg*>(self)->RunJob(thread);
}

void CBatchDlg::RunJob(const CWorkerThread& thread) {
    const WPARAM run = m_nWorkerRun;
    // Loaded by the window's thread before this one started.
    const OleFunctions* ole = Ole();
    // COM is set up as an apartment on this thread, and it is torn down at the end only if this
    // call succeeded.
    const bool com = SUCCEEDED(ole->CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    while (!thread.StopRequested()) {
        Step step{};
        {
            CSingleLock lock(m_lock);
            // PeekStep only looks; each step's own method moves its cursor after the work is done.
            // A stop seen before a step therefore leaves that step for a later run.
            if (!PeekStep(step)) break;
        }
        // A listing passes the gate file by file itself.
        if (step.kind != Step::Kind::List) {
            // The hook runs before the stop is checked, so a stop requested inside the hook is
            // seen before the file is touched.
            OnWorkerStep();
            if (thread.StopRequested()) break;
        }
        switch (step.kind) {
            case Step::Kind::List: ListDrops(thread); break;
            case Step::Kind::Read: ReadRow(step.index); break;
            case Step::Kind::Write: WriteRow(step.index); break;
            case Step::Kind::PdfPage: PutRowInPdf(step.index); break;
            case Step::Kind::PdfEnd: EndPdf(); break;
        }
    }
    // A PDF that was not completed (stopped, closed) leaves no file behind;
    // the window reads its outcome after this thread has ended.
    if (m_job == Job::Pdf && m_pdfWriter) m_pdfWriter->Abandon();
    // What comes after the last look waits for the window's timer, which
    // starts the worker again for a drop that came too late for this run.
    OnWorkerStep();
    // The ending message is posted after COM is released, and it carries the run number captured
    // at the start.
    if (com) ole->CoUninitialize();
    ::PostMessageW(m_hWnd, kWorkerEndedMessage, run, 0);
}

// For a PDF of 3 rows, cursor values 0 to 2 give PdfPage steps and 3 gives PdfEnd. EndPdf moves
// the cursor to 4, so the next look returns false. A failed page ends the job at once, with no
// PdfEnd.
bool CBatchDlg::PeekStep(Step& step) const {
    if (m_job == Job::Write) {
        step = Step{Step::Kind::Write, m_nNextToWrite};
        return m_nNextToWrite < m_writeTargets.size();
    }
    if (m_job == Job::Pdf) {
        if (m_bPdfFailed || m_nNextPdfRow > m_pdfRows.size()) return false;
        step = Step{m_nNextPdfRow < m_pdfRows.size() ? Step::Kind::PdfPage : Step::Kind::PdfEnd,
                    m_nNextPdfRow};
        return true;
    }
    // Pending drops come before reads, so rows from a new drop join the list ahead of further
    // reading.
    if (!m_pendingDrops.IsEmpty()) {
        step = Step{Step::Kind::List, 0};
        return true;
    }
    step = Step{Step::Kind::Read, m_nNextToRead};
    return m_nNextToRead < m_paths.GetCount();
}

void CBatchDlg::ListDrops(const CWorkerThread& thread) {
    CPathList dropped;
    {
        CSingleLock lock(m_lock);
        // The queue is copied and cleared under the lock, so the window can queue more drops
        // during this listing; the next List step takes those.
        dropped = m_pendingDrops;
        m_pendingDrops.RemoveAll();
    }
    struct Gate {
        CBatchDlg* window;
        const CWorkerThread* thread;
    } gate{this, &thread};
    // The callback runs the test hook before each file, then returns false once a stop has been
    // asked for, which passes the stop on to CollectDroppedFiles.
    const ListingGate listingGate{[](const void* context) {
                                      const auto* g = static_cast<const Gate*>(context);
                                      g->window->OnWorkerStep();
                                      return !g->thread->StopRequested();
                                  },
                                  &gate};
    const CollectedFiles files = CollectDroppedFiles(dropped, m_listedExtensions, listingGate);

    // The listed paths, then the drop's: one numbering for the comparison.
    // Only this thread adds to m_paths, so it reads them without the lock.
    struct Numbered {
        const CPathList* listed;
        const CPathList* added;
    } numbered{&m_paths, &files.paths};
    // In one numbering, indexes below `listed` are rows already listed and indexes from `listed`
    // up are the drop's paths. With 5 rows listed, index 7 is files.paths[2].
    const size_t listed = m_paths.GetCount();
    PlainArray<size_t> joining = ItemsToAdd(
        listed, files.paths.GetCount(),
        [](const void* context, size_t a, size_t b) {
            const auto* n = static_cast<const Numbered*>(context);
            const size_t count = n->listed->GetCount();
            return ComparePaths(a < count ? *n->listed : *n->added, a < count ? a : a - count,
                                b < count ? *n->listed : *n->added, b < count ? b : b - count);
        },
        &numbered);
    // The items ItemsToAdd returns are in the joined numbering; subtracting `listed` turns each
    // one back into an index into files.paths, so 7 becomes 2.
    for (size_t& item : joining) item -= listed;
    // The worker reads in the rows' order, so the list fills from the top.
    StableSort(
        joining,
        [](const void* collected, size_t a, size_t b) {
            const CPathList& names = static_cast<const CollectedFiles*>(collected)->names;
            const int order = ::StrCmpLogicalW(names[a], names[b]);
            // StrCmpLogicalW compares runs of digits as numbers, so "page2" sorts before "page10".
            // Equal names keep their collected order, which makes the result deterministic.
            return order != 0 ? order < 0 : a < b;
        },
        &files);
    // Only the appends run under the lock, because the window reads m_paths under it in
    // IsListedPath, OpenRow and OnMakePdf.
    CSingleLock lock(m_lock);
    for (const size_t i : joining) {
        m_paths.Add(files.paths[i], files.paths.LengthOf(i));
        m_listedNames.Add(files.names[i], files.names.LengthOf(i));
    }
    // The unlisted count adds up across every drop listed so far; TakeFinished copies the total to
    // the window.
    m_nListedUnlisted += files.unlisted;
}

void CBatchDlg::ReadRow(size_t row) {
    CString path;
    {
        CSingleLock lock(m_lock);
        // Only the path copy and the result hand-off hold the lock; the file is read without it,
        // so the window's timer is never held up by disk work.
        path = CString(m_paths[row], static_cast<int>(m_paths.LengthOf(row)));
    }
    const ScanOutcome outcome = ReadScanFile(path);
    CSingleLock lock(m_lock);
    m_finished.push_back(FinishedRow{row, outcome, WriteOutcome{}, kNoReason});
    // The cursor moves only after the result is queued, so a row is never skipped and never
    // reported twice.
    ++m_nNextToRead;
}

void CBatchDlg::WriteRow(size_t target) {
    WriteTarget file{};
    CString path;
    {
        CSingleLock lock(m_lock);
        file = m_writeTargets[target];
        path = CString(m_paths[file.row], static_cast<int>(m_paths.LengthOf(file.row)));
    }
    // m_nWriteDpi is read without the lock: OnWrite sets it before the worker starts and returns
    // early while any worker runs.
    const WriteOutcome outcome = WriteScanFile(path, file.width, file.height, m_nWriteDpi);
    CSingleLock lock(m_lock);
    m_finished.push_back(FinishedRow{file.row, ScanOutcome{}, outcome, kNoReason});
    ++m_nNextToWrite;
}

void CBatchDlg::PutRowInPdf(size_t page) {
    size_t row = 0;
    CString path;
    {
        CSingleLock lock(m_lock);
        row = m_pdfRows[page];
        path = CString(m_paths[row], static_cast<int>(m_paths.LengthOf(row)));
    }
    Text16 reason;
    // The writer runs outside the lock. A LeftOut row still counts as done and stores its reason
    // text for the window; only Failed stops the job.
    const CBookPdfWriter::Added added = m_pdfWriter->AddScan(path, reason);
    CSingleLock lock(m_lock);
    size_t reasonIndex = kNoReason;
    if (added == CBookPdfWriter::Added::LeftOut) {
        reasonIndex = m_pdfReasonsFinished.GetCount();
        m_pdfReasonsFinished.Add(FromUtf16(reason));
    }
    // A failure of the PDF itself ends the job; the row is not counted done.
    if (added == CBookPdfWriter::Added::Failed) {
        m_bPdfFailed = true;
        return;
    }
    m_finished.push_back(FinishedRow{row, ScanOutcome{}, WriteOutcome{}, reasonIndex});
    ++m_nNextPdfRow;
}

void CBatchDlg::EndPdf() {
    // Once the PDF is finished, the cursor moves past m_pdfRows.size(), which makes PeekStep
    // return false.
    m_pdfWriter->Finish();
    CSingleLock lock(m_lock);
    ++m_nNextPdfRow;
}

bool CBatchDlg::TakeFinished(bool& rowsAdded) {
    // Quick: the worker waits only while the results are copied.
    CSingleLock lock(m_lock);
    // Rows the worker listed since the last take are added unread to every per-row array and to
    // the end of m_order; Refresh sorts them into place.
    const size_t known = m_names.GetCount();
    for (size_t row = known; row < m_listedNames.GetCount(); ++row) {
        m_names.Add(m_listedNames[row], m_listedNames.LengthOf(row));
        m_outcomes.push_back(ScanOutcome{});
        m_read.push_back(false);
        m_writes.push_back(RowWrite{});
        m_pdfReasonOf.push_back(kNoReason);
        m_order.push_back(row);
    }
    rowsAdded = m_names.GetCount() != known;
    // A new reading: the last write's or PDF's outcome stays in its rows only.
    if (rowsAdded) {
        // New rows change what a "write" or "PDF" summary would count, so the summary goes back to
        // the basis and the reading's progress.
        m_nWriteTargets = 0;
        m_nPdfTargets = 0;
    }
    // The unlisted total is copied whole on every take, not added to.
    m_nUnlisted = m_nListedUnlisted;
    for (const FinishedRow& done : m_finished) {
        if (m_job == Job::Read) {
            // A Read result replaces the row's outcome; m_read guards the count, so a row adds to
            // m_nRead only once.
            m_outcomes[done.row] = done.read;
            if (!m_read[done.row]) ++m_nRead;
            m_read[done.row] = true;
            continue;
        }
        if (m_job == Job::Pdf) {
            ++m_nPdfDone;
            if (done.pdfReason != kNoReason) {
                m_pdfReasonOf[done.row] = m_pdfReasons.GetCount();
                m_pdfReasons.Add(m_pdfReasonsFinished[done.pdfReason],
                                 m_pdfReasonsFinished.LengthOf(done.pdfReason));
            }
            continue;
        }
        // Write results keep the DPI tried; a written row takes the resolution now recorded and
        // drops its conflict, so the list shows the file's new state.
        m_writes[done.row] = RowWrite{done.write, m_nWriteDpi};
        if (done.write.reason == WriteReason::Written) {
            ++m_nWritten;
            // The row shows what the file records now.
            m_outcomes[done.row].recorded = done.write.recorded;
            m_outcomes[done.row].conflict.reset();
        } else {
            ++m_nNotWritten;
        }
    }
    // The answer tells the caller whether a refresh is needed.
    const bool any = rowsAdded || !m_finished.empty();
    m_finished.clear();
    return any;
}

void CBatchDlg::OnTimer(UINT_PTR timerId) {
    // HasFinished is asked before the take, so a thread that has just ended has its last results
    // and its end taken on the same tick.
    if (timerId == m_updateTimer.GetId()) TakeWork(m_worker.HasFinished());
}

LRESULT CBatchDlg::OnWorkerEnded(WPARAM run, LPARAM) {
    // A run whose end a tick took already, or an earlier run's word.
    if (run == m_nWorkerRun && IsWorkerRunning()) TakeWork(true);
    return 0;
}

void CBatchDlg::TakeWork(bool ended) {
    bool rowsAdded = false;
    const bool changed = TakeFinished(rowsAdded);
    if (!ended) {
        if (changed) Refresh(rowsAdded);
        return;
    }
    // Once the join returns, nothing more can be queued, so the second take below gathers
    // everything left.
    m_worker.Join();
    // What came between the two looks.
    bool lastRowsAdded = false;
    TakeFinished(lastRowsAdded);
    rowsAdded = rowsAdded || lastRowsAdded;
    // A closed window ends here without any refresh; it is already hidden.
    if (m_bClosing) {
        m_updateTimer.Stop();
        EndDialog(IDCANCEL);
        return;
    }
    const Job finished = m_job;
    // The writer belongs to the worker until it ends, so its result is read and the writer freed
    // only after the join.
    if (finished == Job::Pdf) {
        m_pdfResult = m_pdfWriter->Result();
        m_pdfWriter.reset();
    }
    bool dropsWaiting = false;
    {
        CSingleLock lock(m_lock);
        dropsWaiting = !m_pendingDrops.IsEmpty();
    }
    // A drop that came after the worker's last look.
    if (finished == Job::Read && dropsWaiting) {
        // A restart keeps the timer running and the working state shown; reading carries on from
        // m_nNextToRead.
        StartWorker();
        Refresh(rowsAdded);
        return;
    }
    m_updateTimer.Stop();
    ShowWorkingState();
    Refresh(rowsAdded);
    if (finished == Job::Read && !m_bDpiTyped) {
        // The flag marks the text as set by the program, so OnDpiChange does not take it for the
        // user's typing.
        m_bFillingDpi = true;
        SetDlgItemText(IDC_BATCH_DPI, Chars(DpiFieldStart(m_check->medianDpi)));
        m_bFillingDpi = false;
    }
    UpdateWriteButtons();
}

void CBatchDlg::ShowWorkingState() {
    // The button reads as a stop while a worker runs and as a close otherwise, matching what
    // OnCancel does.
    SetDlgItemText(IDCANCEL, IsWorkerRunning() ? L"停止" : L"关闭");
    UpdateWriteButtons();
}

PlainArray<size_t> CBatchDlg::RowsToActOn() const {
    PlainArray<size_t> rows;
    // View indexes are mapped through m_order to rows. With m_order {4,1,0,2,3}, selecting view
    // rows 0 and 3 gives rows {4,2}.
    for (int view = m_list.GetNextSelected(-1); view >= 0; view = m_list.GetNextSelected(view)) {
        rows.push_back(m_order[static_cast<size_t>(view)]);
    }
    return rows.empty() ? m_order : rows;
}

size_t CBatchDlg::WritableRows() const {
    size_t count = 0;
    for (size_t row = 0; row < m_outcomes.size(); ++row) {
        // This is the same rule OnWrite uses to pick its targets: a row that was read and whose
        // read did not fail.
        if (m_read[row] && m_outcomes[row].failure == ScanFailure::None) ++count;
    }
    return count;
}

void CBatchDlg::UpdateWriteButtons() {
    const CString dpi = m_editDpi.GetWindowText();
    // Both buttons share one answer: idle, a DPI text, and at least one writable row.
    const BOOL enabled = WriteEnabled(!IsWorkerRunning(), AsUtf16(dpi), WritableRows());
    GetDlgItem(IDC_BATCH_WRITE)->EnableWindow(enabled);
    GetDlgItem(IDC_BATCH_PDF)->EnableWindow(enabled);
}

void CBatchDlg::OnDpiChange() {
    // Only edits from the user set the flag; a fill from the program leaves it unset.
    if (!m_bFillingDpi) m_bDpiTyped = true;
    UpdateWriteButtons();
}

void CBatchDlg::OnWrite() {
    const std::optional<uint32_t> dpi = WritableDpi(AsUtf16(m_editDpi.GetWindowText()));
    // An empty or unusable DPI, or a running worker, makes the click do nothing.
    if (IsWorkerRunning() || !dpi) return;
    // Rows that could not be read have no pixels to check against: skipped.
    PlainArray<WriteTarget> targets;
    for (const size_t row : RowsToActOn()) {
        const ScanOutcome& page = m_outcomes[row];
        if (m_read[row] && page.failure == ScanFailure::None) {
            targets.push_back(WriteTarget{row, page.width, page.height});
        }
    }
    if (targets.empty()) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    const Text16 question = WriteQuestion(targets.size(), *dpi);
    if (AfxMessageBox(Chars(question), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) != IDYES) return;
    {
        // The targets and DPI are handed over under the lock, before StartJob, so the worker's
        // first PeekStep sees them.
        CSingleLock lock(m_lock);
        m_writeTargets = targets;
        m_nNextToWrite = 0;
        m_nWriteDpi = *dpi;
    }
    // The counts are reset before the start, so the summary counts this write only.
    m_nWritten = 0;
    m_nNotWritten = 0;
    StartJob(Job::Write);
    // When the worker could not start, the earlier counts on screen are left in place. Setting
    // m_nWriteTargets and clearing m_nPdfTargets switches the summary and progress to this write.
    if (!IsWorkerRunning()) return;
    m_nWriteTargets = targets.size();
    m_nPdfTargets = 0;
    ForgetPdfReasons();
    Refresh(false);
}

void CBatchDlg::OnMakePdf() {
    const std::optional<uint32_t> dpi = WritableDpi(AsUtf16(m_editDpi.GetWindowText()));
    if (IsWorkerRunning() || !dpi) return;
    const PlainArray<size_t> rows = RowsToActOn();
    if (rows.empty()) return;
    CString firstPage;
    {
        CSingleLock lock(m_lock);
        // The first row's path gives DefaultPdfPlace the folder and name to propose.
        firstPage = CString(m_paths[rows[0]], static_cast<int>(m_paths.LengthOf(rows[0])));
    }
    const PdfPlace place = DefaultPdfPlace(AsUtf16(firstPage));
    // The filter is pairs of a shown name and a pattern, separated by embedded nulls, as the
    // common file dialog expects.
    const SaveFileQuestion question{L"PDF 文件 (*.pdf)\0*.pdf\0", L"pdf", FromUtf16(place.folder),
                                    FromUtf16(place.name)};
    CString target;
    bool failed = false;
    // A false result means either cancelled or failed; `failed` sets them apart, and only a
    // failure gets a message.
    if (!AskSaveFileName(m_hWnd, question, target, failed)) {
        if (failed) AfxMessageBox(Chars(kSaveDialogFailedText), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The system asked before replacing, but a scan of the list is never
    // written over.
    if (IsListedPath(target)) {
        AfxMessageBox(Chars(kPdfOverScanText), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    {
        // The PDF cursor, failure flag and reasons are reset under the lock before the new job
        // starts.
        CSingleLock lock(m_lock);
        m_pdfRows = rows;
        m_nNextPdfRow = 0;
        m_bPdfFailed = false;
        m_pdfReasonsFinished.RemoveAll();
    }
    // The writer must exist before the start, because the worker's first step uses it; if no
    // thread starts, it is freed again.
    m_pdfWriter.reset(new CBookPdfWriter(target, place.title, *dpi));
    StartJob(Job::Pdf);
    if (!IsWorkerRunning()) {
        m_pdfWriter.reset();
        return;
    }
    m_nPdfTargets = rows.size();
    m_nPdfDone = 0;
    m_nWriteTargets = 0;
    ForgetPdfReasons();
    Refresh(false);
}

bool CBatchDlg::IsListedPath(const CString& path) {
    CPathList wanted;
    wanted.Add(path);
    CSingleLock lock(m_lock);
    // The one path is put into a list of its own so ComparePaths can compare it as it compares
    // rows; the scan is linear in the number of rows.
    for (size_t row = 0; row < m_paths.GetCount(); ++row) {
        if (ComparePaths(m_paths, row, wanted, 0) == 0) return true;
    }
    return false;
}

void CBatchDlg::ForgetPdfReasons() {
    m_pdfReasons.RemoveAll();
    // The reason texts and each row's index into them are cleared together, so no row points past
    // the emptied list.
    for (size_t& reason : m_pdfReasonOf) reason = kNoReason;
}

const PageCheck* CBatchDlg::CheckOf(size_t row) const {
    // The row must be below m_checkIndex.size(); the index is rebuilt by Refresh and can lag
    // behind newly added rows.
    const size_t index = m_checkIndex[row];
    return index == kNoCheck || !m_check ? nullptr : &m_check->pages[index];
}

void CBatchDlg::Refresh(bool rowsAdded) {
    // What the visible rows showed: -1 unread, else whether out of size (the
    // one finding another page's arrival can change).
    const int top = m_list.GetTopIndex();
    const int visible = m_list.GetCountPerPage() + 1;  // a row cut at the bottom too
    PlainArray<signed char> shown;
    for (int view = top; view < top + visible && static_cast<size_t>(view) < m_order.size();
         ++view) {
        const size_t row = m_order[static_cast<size_t>(view)];
        // Rows added since the last Refresh have no index yet and count as unread.
        const PageCheck* check = row < m_checkIndex.size() ? CheckOf(row) : nullptr;
        shown.push_back(check == nullptr ? -1 : check->outOfSize ? 1 : 0);
    }

    PlainArray<ScanOutcome> readPages;
    m_checkIndex.clear();
    for (size_t row = 0; row < m_outcomes.size(); ++row) {
        // With m_read {true,false,true}, m_checkIndex becomes {0, kNoCheck, 1} and readPages holds
        // two outcomes. Every read page is checked again against m_basis on each refresh.
        m_checkIndex.push_back(m_read[row] ? readPages.size() : kNoCheck);
        if (m_read[row]) readPages.push_back(m_outcomes[row]);
    }
    m_check.emplace(CheckBatch(readPages.data(), readPages.size(), m_basis));

    const bool working = IsWorkerRunning();
    // Writing or making a PDF: the rows change without rows coming.
    const bool writing = working && m_job != Job::Read;
    // Once a write or a PDF has ended, its outcome heads the summary.
    const size_t written = m_nWritten + m_nNotWritten;
    const size_t toWrite = m_nWriteTargets;
    // The first line shows the basis while a write or PDF runs. After a write it shows the counts,
    // with the remainder as toWrite minus written: for 10 targets, 7 written and 1 not gives 2.
    // After a PDF it shows its result.
    Text16 summary = writing        ? BasisLine(m_basis)
                     : toWrite != 0 ? WriteSummaryLine(m_nWritten, m_nNotWritten, toWrite - written)
                     : m_nPdfTargets != 0 ? PdfSummaryLine(m_pdfResult)
                                          : BasisLine(m_basis);
    summary.append(u"\r\n");
    // The unread count is passed only when idle; while working it is 0.
    summary.append(SummaryLine(*m_check, m_nUnlisted, working ? 0 : m_outcomes.size() - m_nRead));
    // Setting a text redraws its control even when nothing changed.
    if (summary != m_shownSummary) {
        SetDlgItemText(IDC_BATCH_SUMMARY, Chars(summary));
        m_shownSummary = summary;
    }
    // The worker's last run shows its progress: a write's or a PDF's until
    // files come.
    const bool wrote = toWrite != 0;
    const bool madePdf = m_nPdfTargets != 0;
    // Progress follows the last write, else the last PDF, else the reading, using the same
    // counters as the summary.
    const size_t done = wrote ? written : madePdf ? m_nPdfDone : m_nRead;
    const size_t total = wrote ? toWrite : madePdf ? m_nPdfTargets : m_outcomes.size();
    const Text16 progress = wrote     ? WriteProgressText(done, total)
                            : madePdf ? PdfProgressText(done, total)
                                      : ProgressText(done, total);
    if (progress != m_shownProgress) {
        SetDlgItemText(IDC_BATCH_READ_COUNT, Chars(progress));
        // Range and position change only with the text, so an unchanged tick leaves the bar alone.
        m_progress.SetRange32(0, static_cast<int>(total));
        m_progress.SetPos(static_cast<int>(done));
        m_shownProgress = progress;
    }

    // Names never change: their order only when rows come. Another column's
    // order waits for the reading's end: a sort of ten thousand rows costs
    // far more than a tick.
    // A write changes rows anywhere: the few visible ones are asked again.
    const bool redrawAll = rowsAdded || !working || writing;
    // A column after the first is sorted only when idle; the name order is sorted whenever rows
    // come.
    if (rowsAdded || (m_nSortColumn > 0 && !working)) SortRows();
    if (m_list.GetItemCount() != static_cast<int>(m_order.size())) {
        m_list.SetItemCount(static_cast<int>(m_order.size()));
    }
    if (redrawAll) {
        m_list.RedrawAll();
        return;
    }
    // Only the visible rows that now show something else.
    int first = -1, last = -1;
    // This point is reached only when no rows came and no sort ran, so m_order still matches the
    // snapshot. Changes at views 12 and 15 redraw the span from 12 to 15.
    for (size_t i = 0; i < shown.size(); ++i) {
        const PageCheck* check = CheckOf(m_order[static_cast<size_t>(top) + i]);
        if (shown[i] != (check == nullptr ? -1 : check->outOfSize ? 1 : 0)) {
            if (first < 0) first = top + static_cast<int>(i);
            last = top + static_cast<int>(i);
        }
    }
    if (first >= 0) m_list.RedrawRows(first, last);
}

Text16 CBatchDlg::CellText(size_t row, BatchColumn column) const {
    if (column == BatchColumn::File) return Text16(reinterpret_cast<const char16_t*>(m_names[row]));
    // A reason the last PDF left the row out takes the place of the row's check status.
    if (column == BatchColumn::Status && m_pdfReasonOf[row] != kNoReason) {
        const size_t reason = m_pdfReasonOf[row];
        return PdfLeftOutCell(
            std::u16string_view(reinterpret_cast<const char16_t*>(m_pdfReasons[reason]),
                                m_pdfReasons.LengthOf(reason)));
    }
    const PageCheck* check = CheckOf(row);
    // An unread row is blank while the worker runs, and shows the unread text once work stops.
    if (check == nullptr) return IsWorkerRunning() ? Text16() : UnreadCell(column);
    switch (column) {
        case BatchColumn::Pixels: return PixelsCell(m_outcomes[row]);
        case BatchColumn::Recorded: return RecordedCell(m_outcomes[row]);
        case BatchColumn::Computed: return ComputedCell(*check);
        default: break;
    }
    // Once a write was tried (dpi not 0), the status shows its outcome rather than the check.
    if (m_writes[row].dpi != 0) return WriteStatusCell(m_writes[row].outcome, m_writes[row].dpi);
    return StatusCell(m_outcomes[row], *check);
}

int CBatchDlg::CompareRows(size_t a, size_t b) const {
    // With no column clicked (-1), rows sort as if by the first column.
    const auto column = static_cast<BatchColumn>(m_nSortColumn < 0 ? 0 : m_nSortColumn);
    const PageCheck* checkA = CheckOf(a);
    const PageCheck* checkB = CheckOf(b);
    int order = 0;
    if (column == BatchColumn::File) {
        order = ::StrCmpLogicalW(m_names[a], m_names[b]);
        if (m_bSortDescending) order = -order;
    } else if (column == BatchColumn::Status) {
        // This test comes before the direction is applied, so unread rows go last whether the
        // order ascends or descends.
        if ((checkA == nullptr) != (checkB == nullptr)) {
            return checkA == nullptr ? 1 : -1;  // unread rows last either way
        }
        order = ::StrCmpLogicalW(Chars(m_statusKeys[a]), Chars(m_statusKeys[b]));
        if (m_bSortDescending) order = -order;
    } else if (checkA == nullptr || checkB == nullptr) {
        // For the number columns, unread rows also go last; ComparePages is handed the direction
        // itself.
        order = checkA == checkB ? 0 : checkA == nullptr ? 1 : -1;
    } else {
        order =
            ComparePages(column, m_outcomes[a], *checkA, m_outcomes[b], *checkB, m_bSortDescending);
    }
    // Ties fall to the name and then to the row index, so no two rows compare equal and the order
    // is total.
    if (order == 0 && column != BatchColumn::File) {
        order = ::StrCmpLogicalW(m_names[a], m_names[b]);
    }
    if (order == 0) order = a < b ? -1 : a > b ? 1 : 0;
    return order;
}

void CBatchDlg::SortRows() {
    // Each status text once, not once per comparison.
    if (m_nSortColumn == static_cast<int>(BatchColumn::Status)) {
        // The keys are indexed by row and freed after the sort, because CompareRows reads
        // m_statusKeys only for the Status column.
        m_statusKeys.reset(new Text16[m_outcomes.size()]);
        for (size_t row = 0; row < m_outcomes.size(); ++row) {
            m_statusKeys[row] = CellText(row, BatchColumn::Status);
        }
    }
    StableSort(
        m_order,
        [](const void* self, size_t a, size_t b) {
            return static_cast<const CBatchDlg*>(self)->CompareRows(a, b) < 0;
        },
        this);
    m_statusKeys.reset();
}

void CBatchDlg::OnListGetDispInfo(NMHDR* header, LRESULT*) {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
    LVITEMW& item = info->item;
    // Requests outside the rows or columns are left unanswered.
    if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= m_order.size() || item.iSubItem < 0 ||
        item.iSubItem >= static_cast<int>(BatchColumn::Count)) {
        return;
    }
    const Text16 text =
        CellText(m_order[static_cast<size_t>(item.iItem)], static_cast<BatchColumn>(item.iSubItem));
    FillDisplayText(item, Chars(text), text.size());
}

void CBatchDlg::OnListColumnClick(NMHDR* header, LRESULT*) {
    const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
    if (column < 0 || column >= static_cast<int>(BatchColumn::Count)) return;
    // A click on the same column flips the direction; a new column starts ascending. Two clicks on
    // column 2 give ascending, then descending.
    m_bSortDescending = column == m_nSortColumn && !m_bSortDescending;
    m_nSortColumn = column;
    m_list.SetSortArrow(column,
                        m_bSortDescending ? CListCtrl::SortArrow::Down : CListCtrl::SortArrow::Up);
    // The selection belongs to rows, which move.
    m_list.ClearSelection();
    // The list holds no data of its own, so a full redraw is enough to show the new order.
    SortRows();
    m_list.RedrawAll();
}

void CBatchDlg::OnListDblClk(NMHDR* header, LRESULT*) {
    OpenRow(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
}

void CBatchDlg::OpenRow(int viewIndex) {
    // A double click outside any row gives -1 and is ignored.
    if (viewIndex < 0 || static_cast<size_t>(viewIndex) >= m_order.size()) return;
    const size_t row = m_order[static_cast<size_t>(viewIndex)];
    CString path;
    {
        CSingleLock lock(m_lock);
        path = CString(m_paths[row], static_cast<int>(m_paths.LengthOf(row)));
    }
    // The system's own error box appears where no program opens the file.
    ::ShellExecuteW(m_hWnd, L"open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

void CBatchDlg::CopyRows() {
    const size_t columns = static_cast<size_t>(BatchColumn::Count);
    const PlainArray<size_t> rows = RowsToActOn();
    // The cells are laid out row by row: cell (i, c) is at i * columns + c.
    std::unique_ptr<Text16[]> cells(new Text16[rows.size() * columns]);
    for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t column = 0; column < columns; ++column) {
            cells[i * columns + column] = CellText(rows[i], static_cast<BatchColumn>(column));
        }
    }
    const Text16 text = CopyText(cells.get(), rows.size());
    CopyTextToClipboard(m_hWnd, Chars(text), text.size());
}

BOOL CBatchDlg::PreTranslateMessage(MSG* msg) {
    // Ctrl+A and Ctrl+C are handled only while the list has the focus, before the dialog's own key
    // handling sees them.
    if (msg->message == WM_KEYDOWN && msg->hwnd == m_list.m_hWnd && ControlDown()) {
        if (msg->wParam == 'A') {
            m_list.SelectAll();
            return TRUE;
        }
        if (msg->wParam == 'C') {
            CopyRows();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

void CBatchDlg::OnOK() {
    // CDialog::OnOK is never called, so Enter never closes the window.
    if (::GetFocus() == m_list.m_hWnd) OpenRow(m_list.GetFocusedRow());
}

void CBatchDlg::OnCancel() {
    if (IsWorkerRunning()) {
        m_worker.RequestStop();  // the timer sees it end within one file
        return;
    }
    EndDialog(IDCANCEL);
}

LRESULT CBatchDlg::OnClose(WPARAM, LPARAM) {
    // With no worker, closing is immediate.
    if (!IsWorkerRunning()) {
        EndDialog(IDCANCEL);
        return 0;
    }
    // The current file is finished, never cut: the window leaves the
    // screen now, gives its owner back, and ends with the worker.
    m_worker.RequestStop();
    // The window stays alive while hidden; TakeWork sees m_bClosing once the worker ends and calls
    // EndDialog.
    m_bClosing = true;
    ShowWindow(SW_HIDE);
    // The owner is enabled again by hand, because the modal loop keeps it disabled until the
    // dialog ends.
    if (const HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) {
        ::EnableWindow(owner, TRUE);
        ::SetActiveWindow(owner);
    }
    return 0;
}

void CBatchDlg::OnDestroy() {
    // No thread, timer or OLE reference outlives the window.
    m_worker.RequestStop();
    // The join comes before the timer and drop target go, so no results arrive for a window being
    // destroyed.
    m_worker.Join();
    m_updateTimer.Stop();
    m_fileDrop.Revoke();
}

void CBatchDlg::OnSize(UINT type, int cx, int cy) {
    // A minimized window reports a size of 0, which would squeeze the layout.
    if (type != SIZE_MINIMIZED) m_layout.Resize(cx, cy);
}

void CBatchDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    // m_layout fills in the minimum tracking size set in OnInitDialog.
    m_layout.ApplyMinimum(*info);
}
