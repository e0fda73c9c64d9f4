// Writing a DPI from the batch window in this process: copies of the pages
// make_write_folder.sh made are listed, the DPI field set, "写入" clicked
// and the question answered; each row and each file is then checked, as
// the list shows it and as the header reader reads the file again.
#include <gtest/gtest.h>
#include <windows.h>
// The list view's messages; after windows.h.
#include <commctrl.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "batch_dlg.h"
#include "batch_list.h"
#include "dialog_script.h"
#include "gdi_count.h"
#include "keyboard.h"
#include "message_box_watcher.h"
#include "resource.h"
#include "scan_file_reader.h"
#include "scratch_files.h"
#include "thread_windows.h"
#include "utf8_text.h"

namespace {

// The pages the script made before the run; never written themselves.
std::wstring Source(const std::wstring& name) {
    // With TARVEX_WRITE_FOLDER unset, Source(L"jfif.jpg") gives L".\\write\\jfif.jpg", so the
    // sources are then looked up under the current directory.
    const char* dir = std::getenv("TARVEX_WRITE_FOLDER");
    return (dir ? WindowsPath(dir) : std::wstring(L".")) + L"\\write\\" + name;
}

// The pages are 600 pixels wide: 300 DPI against 5.08 cm.
const BatchBasis kWidth508{5.08, 0};

// Copies of the sources under the given names, in a folder of the test's own.
struct Copies {
    // The folder holds nothing but these copies, which is why the tests compare dir.Names().size()
    // with the number of paths to show that no temporary file was left.
    ScratchDir dir{L"batch-write"};
    std::vector<std::wstring> paths;
    // Each path is pushed before its copy is made, so paths[i] always belongs to sourceAndName[i],
    // even when a copy fails. The tests index by that pairing, and a failed copy is only an
    // EXPECT, so the run goes on.
    Copies(const std::vector<std::pair<std::wstring, std::wstring>>& sourceAndName) {
        for (const auto& [source, name] : sourceAndName) {
            paths.push_back(dir / name);
            EXPECT_TRUE(CopyFileW(Source(source).c_str(), paths.back().c_str(), FALSE))
                << Utf8(name);
        }
    }
    // A snapshot keyed by path; the tests look entries up with before.at(path) after the window
    // has closed and compare them with the bytes on disk.
    std::map<std::wstring, std::vector<char>> Bytes() const {
        std::map<std::wstring, std::vector<char>> bytes;
        for (const std::wstring& path : paths) bytes[path] = ReadBytes(path);
        return bytes;
    }
};

// Runs the window over `files`; a step runs once the worker is idle unless
// the test clears `waitForIdle` first.
struct WriteRun {
    bool waitForIdle = true;
    // Each call builds a fresh dialog over the same paths, so every run reads the files again. The
    // dialog lives on this frame, and the lambda holds it by reference until RunWithTimedSteps
    // returns DoModal's result.
    int Run(const std::vector<std::wstring>& files, std::vector<TimedStep> steps) {
        CBatchDlg dlg(Paths(files), kWidth508);
        return RunWithTimedSteps([&dlg] { return dlg.DoModal(); }, std::move(steps),
                                 [this] { return BatchWindow(waitForIdle); }, "the batch window");
    }
};

// The row of the file called `name`.
std::vector<std::wstring> RowOf(HWND dlg, const std::wstring& name) {
    // Rows are found by name, not by position, because a test may sort the list.
    for (const auto& row : Rows(dlg)) {
        if (row[0] == name) return row;
    }
    // On a miss the test fails here, and five empty cells come back so that callers' row[2] and
    // row[4] stay in range and simply compare unequal.
    ADD_FAILURE() << "no row " << Utf8(name);
    return std::vector<std::wstring>(5);
}

bool ButtonEnabled(HWND dlg) {
    return IsWindowEnabled(GetDlgItem(dlg, IDC_BATCH_WRITE)) != FALSE;
}

// What the header reader finds in the file now: "400×400", "none" or "unreadable".
std::string RecordedNow(const std::wstring& path) {
    // A read failure takes precedence over a missing record. lround turns a value such as 399.9997
    // into "400".
    const ScanOutcome outcome = ReadScanFile(CString(path.c_str()));
    if (outcome.failure != ScanFailure::None) return "unreadable";
    if (!outcome.recorded) return "none";
    return std::to_string(std::lround(outcome.recorded->x)) + "×" +
           std::to_string(std::lround(outcome.recorded->y));
}

// Source and copy names are the same. The tests walk paths and this list with one index, so the
// order here is the order of files.paths; page.gif is the one kind expected to be refused.
const std::vector<std::pair<std::wstring, std::wstring>> kEveryKind = {
    {L"jfif.jpg", L"jfif.jpg"},     {L"bare.jpg", L"bare.jpg"}, {L"phys.png", L"phys.png"},
    {L"nophys.png", L"nophys.png"}, {L"page.tif", L"page.tif"}, {L"page.bmp", L"page.bmp"},
    {L"page.gif", L"page.gif"},
};

TEST(BatchWrite, WritesEveryFormatItKnowsAndShowsWhatTheFileRecordsAfterwards) {
    Copies files(kEveryKind);
    const auto before = files.Bytes();
    // Every message box shown during the test is answered Yes, and its text, buttons and owner are
    // recorded in seen.
    MessageBoxWatcher answer(IDYES);
    // Taken before the write so that afterwards the gif row's DPI column can be shown to be
    // unchanged.
    std::vector<std::wstring> gifBefore;
    WriteRun run;
    const int result = run.Run(
        files.paths,
        {[&](HWND dlg) {
             EXPECT_EQ(Text(dlg, IDC_BATCH_DPI), L"300") << "the median of the computed DPI";
             EXPECT_TRUE(ButtonEnabled(dlg));
             // Empty, zero and anything above 65535 must each disable the button; 65535 itself
             // re-enables it.
             for (const wchar_t* refused : {L"", L"0", L"65536", L"99999"}) {
                 SetText(dlg, IDC_BATCH_DPI, refused);
                 EXPECT_FALSE(ButtonEnabled(dlg)) << Utf8(refused);
             }
             SetText(dlg, IDC_BATCH_DPI, L"65535");
             EXPECT_TRUE(ButtonEnabled(dlg));
             SetText(dlg, IDC_BATCH_DPI, L"400");
             gifBefore = RowOf(dlg, L"page.gif");
             Click(dlg, IDC_BATCH_WRITE);
             // The question is shown and answered within the click, so exactly one box has been
             // seen by the time Click returns.
             ASSERT_EQ(answer.seen.size(), 1u);
             EXPECT_EQ(Utf8(answer.seen[0].text),
                       Utf8(L"将把 7 个文件记录的分辨率改为 400 DPI。只改分辨率记录，"
                            L"图像本身不变。是否继续？"));
             EXPECT_EQ(answer.seen[0].buttons, 2);
             EXPECT_EQ(answer.seen[0].owner, dlg);
             // After Yes, the cancel button turns into a stop button and writing is disabled until
             // the worker finishes.
             EXPECT_EQ(Text(dlg, IDCANCEL), L"停止") << "the worker writes";
             EXPECT_FALSE(ButtonEnabled(dlg));
         },
         [&](HWND dlg) {
             // This step runs only once the worker is idle, so every row already carries its final
             // status.
             for (const auto& [source, name] : kEveryKind) {
                 const std::vector<std::wstring> row = RowOf(dlg, name);
                 if (name == L"page.gif") {
                     EXPECT_EQ(Utf8(row[4]), Utf8(L"未写入：此格式不记录分辨率"));
                     EXPECT_EQ(row[2], gifBefore[2]);
                 } else {
                     EXPECT_EQ(Utf8(row[4]), Utf8(L"已写入 400 DPI")) << Utf8(name);
                     EXPECT_EQ(row[2], L"400") << Utf8(name) << ": read back from the file";
                 }
             }
             // The first 24 characters are the first line of the summary including its "\r\n";
             // whatever follows is not checked.
             EXPECT_EQ(Utf8(Text(dlg, IDC_BATCH_SUMMARY).substr(0, 24)),
                       Utf8(L"写入完成：已写入 6 个文件，未写入 1 个\r\n"));
             // The count reads 7 / 7 although the gif was refused: it counts files gone through,
             // not files written.
             EXPECT_EQ(Text(dlg, IDC_BATCH_READ_COUNT), L"已写 7 / 7");
             EXPECT_EQ(Text(dlg, IDC_BATCH_DPI), L"400") << "the field keeps the user's DPI";
             EXPECT_TRUE(ButtonEnabled(dlg)) << "another DPI can be written at once";
             // No write is running, so Esc closes the window and the run returns IDCANCEL.
             PostKey(List(dlg), VK_ESCAPE);
         }});
    EXPECT_EQ(result, IDCANCEL);
    // Index i matches kEveryKind[i] because Copies keeps the input order.
    for (size_t i = 0; i < files.paths.size(); ++i) {
        const std::wstring& path = files.paths[i];
        if (kEveryKind[i].second == L"page.gif") {
            EXPECT_EQ(ReadBytes(path), before.at(path)) << "never touched";
        } else {
            EXPECT_EQ(RecordedNow(path), "400×400") << Utf8(path);
            EXPECT_NE(ReadBytes(path), before.at(path));
        }
    }
    // All seven copies are still there and nothing else is.
    EXPECT_EQ(files.dir.Names().size(), files.paths.size()) << "no temporary file left";
}

TEST(BatchWrite, FilesThatCannotBeWrittenSayWhyAndStayAsTheyWere) {
    Copies files({{L"jfif.jpg", L"a-good.jpg"},
                  {L"jfif.jpg", L"b-readonly.jpg"},
                  {L"jfif.jpg", L"c-locked.jpg"},
                  {L"nophys.png", L"d-gone.png"},
                  {L"jfif.jpg", L"e-changed.jpg"}});
    const std::wstring& readOnly = files.paths[1];
    const std::wstring& locked = files.paths[2];
    const std::wstring& gone = files.paths[3];
    const std::wstring& changed = files.paths[4];
    // Set before the window reads, unlike the other three faults, which are made after the reading
    // so that the list still holds five readable rows.
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    std::map<std::wstring, std::vector<char>> before;
    // Held open through the whole write and closed only after the run at 203.
    HANDLE lock = INVALID_HANDLE_VALUE;
    MessageBoxWatcher answer(IDYES);
    WriteRun run;
    run.Run(files.paths,
            {[&](HWND dlg) {
                 ASSERT_EQ(Rows(dlg).size(), 5u);
                 // After the reading: held without share-write, deleted, replaced.
                 lock = CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
                 // Share-read only: while this handle is open, the file cannot be opened for
                 // writing.
                 ASSERT_NE(lock, INVALID_HANDLE_VALUE);
                 ASSERT_TRUE(DeleteFileW(gone.c_str()));
                 // The file now holds other content than what the window read, which produces the
                 // "changed after reading" status.
                 ASSERT_TRUE(CopyFileW(Source(L"other.jpg").c_str(), changed.c_str(), FALSE));
                 // The snapshot is taken after the faults are made, so the later checks compare
                 // against the files as they were at the click.
                 before = files.Bytes();
                 // The DPI field keeps its computed value of 300, the DPI that a-good.jpg is
                 // expected to receive.
                 Click(dlg, IDC_BATCH_WRITE);
             },
             [&](HWND dlg) {
                 const struct {
                     const wchar_t* name;
                     const wchar_t* status;
                 } expected[] = {
                     {L"a-good.jpg", L"已写入 300 DPI"},
                     {L"b-readonly.jpg", L"未写入：文件只读"},
                     {L"c-locked.jpg", L"未写入：文件正被其他程序占用"},
                     {L"d-gone.png", L"未写入：找不到这个文件，它可能已被移动或删除"},
                     {L"e-changed.jpg", L"未写入：文件在读取后已改变"},
                 };
                 for (const auto& row : expected) {
                     EXPECT_EQ(Utf8(RowOf(dlg, row.name)[4]), Utf8(row.status)) << Utf8(row.name);
                 }
                 // The DPI column of the file that was refused keeps the value read before the
                 // write.
                 EXPECT_EQ(RowOf(dlg, L"b-readonly.jpg")[2], L"72") << "as read before";
                 EXPECT_EQ(Utf8(Text(dlg, IDC_BATCH_SUMMARY).substr(0, 24)),
                           Utf8(L"写入完成：已写入 1 个文件，未写入 4 个\r\n"));
                 PostKey(List(dlg), VK_ESCAPE);
             }});
    CloseHandle(lock);
    ASSERT_EQ(answer.seen.size(), 1u);
    EXPECT_EQ(RecordedNow(files.paths[0]), "300×300");
    // Starts at 1: only a-good.jpg, at index 0, may change.
    for (size_t i = 1; i < files.paths.size(); ++i) {
        EXPECT_EQ(ReadBytes(files.paths[i]), before.at(files.paths[i])) << Utf8(files.paths[i]);
    }
    EXPECT_EQ(GetFileAttributesW(gone.c_str()), INVALID_FILE_ATTRIBUTES) << "not made again";
    EXPECT_EQ(GetFileAttributesW(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))
        << "the attribute is left alone";
    // One file fewer than the paths, because d-gone.png was deleted and must not be made again.
    EXPECT_EQ(files.dir.Names().size(), files.paths.size() - 1) << "no temporary file left";
}

TEST(BatchWrite, NoWritesNothingAndSelectedRowsAreWrittenAlone) {
    Copies files(kEveryKind);
    const auto before = files.Bytes();
    Table rowsBefore;
    std::wstring summaryBefore;
    WriteRun run;
    {
        MessageBoxWatcher answer(IDNO);
        run.Run(files.paths, {[&](HWND dlg) {
                                  rowsBefore = Rows(dlg);
                                  summaryBefore = Text(dlg, IDC_BATCH_SUMMARY);
                                  Click(dlg, IDC_BATCH_WRITE);
                              },
                              [&](HWND dlg) {
                                  // After No, both the list and the summary are exactly as they
                                  // were before the click.
                                  EXPECT_EQ(Rows(dlg), rowsBefore);
                                  EXPECT_EQ(Text(dlg, IDC_BATCH_SUMMARY), summaryBefore);
                                  PostKey(List(dlg), VK_ESCAPE);
                              }});
        EXPECT_EQ(answer.seen.size(), 1u);
        EXPECT_EQ(files.Bytes(), before) << "否 writes nothing";
    }
    MessageBoxWatcher answer(IDYES);
    run.Run(files.paths, {[&](HWND dlg) {
                              // The rows as the list shows them, in natural order.
                              ListView_SetItemState(List(dlg), 1, LVIS_SELECTED, LVIS_SELECTED);
                              // In natural name order the seven names are bare.jpg, jfif.jpg,
                              // nophys.png, page.bmp, page.gif, page.tif and phys.png, so indexes
                              // 1 and 3 are jfif.jpg and page.bmp.
                              ListView_SetItemState(List(dlg), 3, LVIS_SELECTED, LVIS_SELECTED);
                              EXPECT_EQ(Cell(List(dlg), 1, 0), L"jfif.jpg");
                              EXPECT_EQ(Cell(List(dlg), 3, 0), L"page.bmp");
                              Click(dlg, IDC_BATCH_WRITE);
                          },
                          [&](HWND dlg) {
                              for (const auto& row : Rows(dlg)) {
                                  const bool selected =
                                      row[0] == L"jfif.jpg" || row[0] == L"page.bmp";
                                  // A row shows the written status exactly when it was selected;
                                  // unselected rows must not.
                                  EXPECT_EQ(row[4] == L"已写入 300 DPI", selected) << Utf8(row[0]);
                              }
                              PostKey(List(dlg), VK_ESCAPE);
                          }});
    ASSERT_EQ(answer.seen.size(), 1u);
    // The first six characters of the question carry its count, here 2, the number of selected
    // rows.
    EXPECT_EQ(Utf8(answer.seen[0].text.substr(0, 6)), Utf8(L"将把 2 个"));
    for (size_t i = 0; i < files.paths.size(); ++i) {
        const std::wstring& name = kEveryKind[i].second;
        const bool selected = name == L"jfif.jpg" || name == L"page.bmp";
        // A file's bytes change exactly when its row was selected.
        EXPECT_EQ(ReadBytes(files.paths[i]) == before.at(files.paths[i]), !selected) << Utf8(name);
    }
}

TEST(BatchWrite, EscStopsAWriteAfterTheCurrentFileAndClosingStopsItFirst) {
    std::vector<std::pair<std::wstring, std::wstring>> many;
    for (int i = 0; i < 200; ++i)
        many.push_back({L"nophys.png", L"p" + std::to_wstring(i) + L".png"});
    Copies files(many);
    MessageBoxWatcher answer(IDYES);
    // Every file is listed and read, and the reading ends; of the write,
    // three files go through before the worker waits, and the stop lands
    // there.
    constexpr LONG kReadingPasses = 200 + 200 + 1;
    // Together with kReadingPasses, 401 + 3 = 404 passes are let through, so the worker holds
    // right after the third written file.
    constexpr LONG kWrittenBeforeStop = 3;
    GatedBatchDlg gated(Paths(files.paths), kWidth508, kReadingPasses + kWrittenBeforeStop);
    size_t shownWritten = 0;
    HeldWorkerScript script;
    script.beforeHold.push_back([](HWND dlg) { Click(dlg, IDC_BATCH_WRITE); });
    // The hold is detected by the window showing three of 200 files written.
    script.held = [] { return BatchWindowShowing(L"已写 3 / 200"); };
    script.whileHeld = [&](HWND dlg) {
        EXPECT_EQ(Text(dlg, IDCANCEL), L"停止");
        // A drop while writing leaves the list alone.
        auto* window = static_cast<CBatchDlg*>(CWnd::FromHandlePermanent(dlg));
        // The dropped file is not added: the check after the stop still finds 200 rows.
        window->OnFilesDropped(Paths({Source(L"jfif.jpg")}), DropDelivery::Posted);
        // Sorting goes on: by name, then the other way round.
        ClickHeader(dlg, 0);
        // The second click sorts descending. Because p199.png comes first, the order is natural:
        // in plain string order, p99.png would sort above p199.png.
        ClickHeader(dlg, 0);
        // Esc while writing stops after the file under way and leaves the window open; a second
        // Esc, posted later, closes it.
        PostKey(List(dlg), VK_ESCAPE);
    };
    script.afterEnd.push_back([&](HWND dlg) {
        EXPECT_TRUE(IsWindowVisible(dlg)) << "Esc while writing only stops";
        EXPECT_EQ(Utf8(Text(dlg, IDC_BATCH_SUMMARY).substr(0, 6)), Utf8(L"写入已停止："));
        EXPECT_EQ(Text(dlg, IDC_BATCH_READ_COUNT), L"已写 3 / 200");
        const Table rows = Rows(dlg);
        EXPECT_EQ(rows.size(), files.paths.size());
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0][0], L"p199.png") << "sorted while writing";
        for (const auto& row : rows) shownWritten += row[4] == L"已写入 300 DPI";
        PostKey(List(dlg), VK_ESCAPE);
    });
    EXPECT_EQ(gated.Play(std::move(script)), IDCANCEL);
    // The rows report exactly the three files written before the stop.
    EXPECT_EQ(shownWritten, static_cast<size_t>(kWrittenBeforeStop));
    size_t recordsNew = 0;
    for (const std::wstring& path : files.paths) recordsNew += RecordedNow(path) == "300×300";
    EXPECT_EQ(recordsNew, shownWritten) << "each row says what happened to its file";

    // Closed while writing: the window goes at once, the file under way is
    // finished whole, nothing more is written and no thread stays.
    const int threads = ThreadsOfProcess();
    // reading + 1 holds the worker after a single written file.
    GatedBatchDlg held(Paths(files.paths), kWidth508, kReadingPasses + 1);
    HeldWorkerScript closing;
    closing.beforeHold.push_back([](HWND dlg) {
        // 301 tells this write apart from the earlier writes at 300 when the files are read back.
        SetText(dlg, IDC_BATCH_DPI, L"301");
        Click(dlg, IDC_BATCH_WRITE);
    });
    closing.held = [] { return BatchWindowShowing(L"已写 1 / 200"); };
    closing.whileHeld = [](HWND dlg) {
        EXPECT_EQ(Text(dlg, IDCANCEL), L"停止") << "closed while writing";
        // SendMessage returns only after the close has been handled, so the window is already
        // hidden while the worker is still held.
        SendMessageW(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_FALSE(IsWindowVisible(dlg)) << "gone while the worker still waits";
    };
    EXPECT_EQ(held.Play(std::move(closing)), IDCANCEL);
    EXPECT_EQ(ThreadsOfProcess(), threads);
    EXPECT_EQ(files.dir.Names().size(), files.paths.size()) << "no temporary file left";
    // Both writes take the rows in their natural order, p0, p1, p2, ...
    for (size_t i = 0; i < files.paths.size(); ++i) {
        // For example, p0 holds 301 from the second write, p1 and p2 keep 300 from the first, and
        // p3 onwards never had a record, so they read "none".
        EXPECT_EQ(RecordedNow(files.paths[i]), i == 0 ? "301×301"
                                               : i < static_cast<size_t>(kWrittenBeforeStop)
                                                   ? "300×300"
                                                   : "none")
            << Utf8(files.paths[i]);
    }
}

// Two writes run before the baselines are taken, so whatever the first runs set up is not counted
// as a leak.
TEST(BatchWrite, TwentyWritesLeakNoWindowsGdiObjectsOrThreads) {
    Copies files({{L"jfif.jpg", L"a.jpg"}, {L"nophys.png", L"b.png"}});
    MessageBoxWatcher answer(IDYES);
    int dpi = 300;
    auto writeOnce = [&] {
        WriteRun run;
        run.Run(files.paths, {[&](HWND dlg) {
                                  // dpi goes 301, 302 and so on; after 22 writes it is 322, which
                                  // is what a.jpg must record and why 22 questions are expected.
                                  SetText(dlg, IDC_BATCH_DPI, std::to_wstring(++dpi));
                                  Click(dlg, IDC_BATCH_WRITE);
                              },
                              [&](HWND dlg) {
                                  // b.png gets the new DPI on every run, not just the first.
                                  EXPECT_EQ(RowOf(dlg, L"b.png")[4],
                                            L"已写入 " + std::to_wstring(dpi) + L" DPI");
                                  PostKey(List(dlg), VK_ESCAPE);
                              }});
    };
    writeOnce();
    writeOnce();
    const auto windows = ThreadWindowsByClass();
    const GdiCount gdi = CountGdiObjects();
    const int threads = ThreadsOfProcess();
    for (int i = 0; i < 20; ++i) writeOnce();
    EXPECT_EQ(ThreadWindowsByClass(), windows);
    EXPECT_EQ(CountGdiObjects().byType, gdi.byType);
    EXPECT_EQ(ThreadsOfProcess(), threads);
    EXPECT_EQ(RecordedNow(files.paths[0]), "322×322");
    EXPECT_EQ(answer.seen.size(), 22u);
}

}  // namespace
