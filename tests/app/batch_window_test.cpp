// The batch window in this process: a folder ImageMagick made
// (make_batch_folder.sh) is dropped as a file list, and the list's cells,
// order, summary, sorting, copy text, stop button and drops on the open
// window are read back as a user would see them.
#include <gtest/gtest.h>
#include <windows.h>
// The list view's messages; after windows.h.
#include <commctrl.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "batch_dlg.h"
#include "batch_files.h"
#include "batch_list.h"
#include "calculator_dlg.h"
#include "dialog_script.h"
#include "file_data_object.h"
#include "foreign_file_list.h"
#include "gdi_count.h"
#include "keyboard.h"
#include "resource.h"
#include "scratch_files.h"
#include "thread_windows.h"
#include "utf8_text.h"

namespace {

// The folders the script made before the run.
std::wstring BatchFolder(const wchar_t* name) {
    const char* dir = std::getenv("TARVEX_BATCH_FOLDER");
    // When TARVEX_BATCH_FOLDER is unset, the folders are looked for under the current directory.
    return (dir ? WindowsPath(dir) : std::wstring(L".")) + L"\\" + name;
}

std::wstring Book() {
    return BatchFolder(L"book");
}

// The rows are checked against a width of 18.5 cm, which is 18.5 / 2.54 ≈ 7.283 inches. So 2185
// pixels give 2185 / 7.283 ≈ 300 DPI.
const BatchBasis kWidth185{18.5, 0};

// The batch window with its drop target within the test's reach.
class DropTestBatchDlg : public CBatchDlg {
   public:
    using CBatchDlg::CBatchDlg;
    // Exposes the inherited m_fileDrop, so tests can call DragEnter and Drop on it directly
    // without a mouse drag.
    IDropTarget& DropTarget() { return m_fileDrop; }
};

// Runs the window over `dropped`; each step runs once the reading is done
// unless the test clears `waitForReading` first.
struct BatchRun {
    bool waitForReading = true;
    int Run(const std::vector<std::wstring>& dropped, std::vector<TimedStep> steps,
            const BatchBasis& basis = kWidth185) {
        // A new window is made for each run and destroyed when Run returns, so runs share no list
        // state.
        DropTestBatchDlg dlg(Paths(dropped), basis);
        // The finder reads waitForReading when it is called, not when Run starts, so a step can
        // change it for the steps that follow.
        return RunWithTimedSteps([&dlg] { return dlg.DoModal(); }, std::move(steps),
                                 [this] { return BatchWindow(waitForReading); },
                                 "the batch window");
    }
};

std::vector<std::wstring> HeaderTitles(HWND dlg) {
    // The column titles live in the list's header control, whose handle comes from LVM_GETHEADER.
    const auto header = reinterpret_cast<HWND>(SendMessageW(List(dlg), LVM_GETHEADER, 0, 0));
    std::vector<std::wstring> titles;
    for (int i = 0; i < Header_GetItemCount(header); ++i) {
        // A title longer than 63 characters is cut to fit this buffer.
        wchar_t buffer[64] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 64;
        Header_GetItem(header, i, &item);
        titles.push_back(buffer);
    }
    return titles;
}

// The arrow a header shows: 1 up, -1 down, 0 none.
int SortArrow(HWND dlg, int column) {
    const auto header = reinterpret_cast<HWND>(SendMessageW(List(dlg), LVM_GETHEADER, 0, 0));
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, column, &item);
    // HDF_SORTUP is tested first. A header with neither flag shows no arrow.
    return (item.fmt & HDF_SORTUP) ? 1 : (item.fmt & HDF_SORTDOWN) ? -1 : 0;
}

std::wstring ClipboardText() {
    std::wstring text;
    // If the clipboard is held elsewhere, this marker text is returned, so the comparison fails
    // with a readable message.
    if (!OpenClipboard(nullptr)) return L"(clipboard busy)";
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // If GlobalLock fails, text stays empty.
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void SetClipboard(const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The size includes the terminating null. Once SetClipboardData succeeds, the clipboard owns
    // this memory, so it is not freed here.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// The pages as the list must show them against 18.5 cm of width.
const std::vector<std::wstring> kPage1 = {L"page1.jpg", L"2185×120", L"300", L"300", L"一致"};
// The recorded 332 and the estimated 300 differ by (332 − 300) / 300 ≈ 10.7%. The difference is
// measured relative to the estimate.
const std::vector<std::wstring> kPage2 = {L"page2.png", L"2185×120", L"332", L"300",
                                          L"与推算相差 10.7%"};
const std::vector<std::wstring> kPage3 = {L"page3.png", L"2185×120", L"未记录", L"300",
                                          L"未记录分辨率"};
// 1500 pixels over 7.283 inches give about 206 DPI, and (300 − 206) / 206 ≈ 45.6%. Its width of
// 1500 also differs from the 2185 of most pages.
const std::vector<std::wstring> kPage10 = {L"page10.jpg", L"1500×120", L"300", L"206",
                                           L"与推算相差 45.6%；尺寸与多数页不符"};
// An unreadable file shows no pixels and no recorded DPI, and a dash instead of an estimate.
const std::vector<std::wstring> kPage11 = {L"page11.png", L"", L"", L"—",
                                           L"无法读取：文件已损坏或不完整"};

// Five files, four of them readable. The estimates 206, 300, 300 and 300 have a median of 300. The
// two that differ by more than 5% are page2 and page10.
const std::wstring kSummary =
    L"按 18.5 厘米（宽度）推算\r\n"
    L"共 5 个文件，可读取 4 个；推算DPI中位数 300；未记录分辨率 1 个，与推算相差超过 5% 的 2 "
    L"个，尺寸与多数页不符 1 个，无法读取 1 个；文件夹中另有 1 个其他文件未列出";

// Takes pointers so the row tables are not copied, and keeps only each row's file name.
std::vector<std::wstring> Names(std::initializer_list<const std::vector<std::wstring>*> rows) {
    std::vector<std::wstring> names;
    for (const auto* row : rows) names.push_back((*row)[0]);
    return names;
}

TEST(BatchWindow, ListsEveryPageOfTheFolderInNaturalOrderWithItsFindings) {
    BatchRun run;
    const int result =
        run.Run({Book()}, {[](HWND dlg) {
                    EXPECT_EQ(WindowText(dlg), L"批量检查扫描分辨率");
                    EXPECT_EQ(HeaderTitles(dlg),
                              (std::vector<std::wstring>{L"文件", L"像素（宽×高）", L"记录的DPI",
                                                         L"推算DPI", L"状态"}));
                    const Table expected = {kPage1, kPage2, kPage3, kPage10, kPage11};
                    const Table rows = Rows(dlg);
                    EXPECT_EQ(rows.size(), expected.size());
                    // The loop stops at the shorter table, so a missing or extra row fails only
                    // the size check above.
                    for (size_t i = 0; i < rows.size() && i < expected.size(); ++i) {
                        EXPECT_EQ(Utf8(rows[i][0]), Utf8(expected[i][0]));
                        for (size_t c = 1; c < 5; ++c) {
                            EXPECT_EQ(Utf8(rows[i][c]), Utf8(expected[i][c]))
                                << Utf8(rows[i][0]) << " column " << c;
                        }
                    }
                    EXPECT_EQ(Utf8(Text(dlg, IDC_BATCH_SUMMARY)), Utf8(kSummary));
                    EXPECT_EQ(Text(dlg, IDC_BATCH_READ_COUNT), L"已读 5 / 5");
                    const HWND progress = GetDlgItem(dlg, IDC_BATCH_PROGRESS);
                    // When reading ends, both the bar's position and its upper limit equal the
                    // file count. PBM_GETRANGE with FALSE returns the upper limit.
                    EXPECT_EQ(SendMessageW(progress, PBM_GETPOS, 0, 0), 5);
                    EXPECT_EQ(SendMessageW(progress, PBM_GETRANGE, FALSE, 0), 5);
                    // With nothing running, Esc closes the window, and DoModal returns IDCANCEL.
                    PostKey(List(dlg), VK_ESCAPE);
                }});
    EXPECT_EQ(result, IDCANCEL);
}

TEST(BatchWindow, WithoutARowTwoSizeNothingIsComputedAndTheLineSaysSo) {
    BatchRun run;
    // A basis of 0 cm means there is no size to estimate from, so every estimate is a dash.
    run.Run({Book() + L"\\page1.jpg", Book() + L"\\page10.jpg"}, {[](HWND dlg) {
                const Table rows = Rows(dlg);
                ASSERT_EQ(rows.size(), 2u);
                EXPECT_EQ(Column(rows, 3), (std::vector<std::wstring>{L"—", L"—"}));
                // Only the first nine characters, the start of the explanation, are compared.
                EXPECT_EQ(Utf8(Text(dlg, IDC_BATCH_SUMMARY).substr(0, 9)),
                          Utf8(L"主窗口第二行还没有"));
                PostKey(List(dlg), VK_ESCAPE);
            }},
            BatchBasis{0.0, 0});
}

struct SortCase {
    int column;
    std::vector<std::wstring> ascending;
    std::vector<std::wstring> descending;
};

TEST(BatchWindow, AHeaderClickSortsByItsColumnAndASecondTheOtherWay) {
    // Rows without a value stay last in both directions; ties go by name.
    const SortCase cases[] = {
        {0, Names({&kPage1, &kPage2, &kPage3, &kPage10, &kPage11}),
         Names({&kPage11, &kPage10, &kPage3, &kPage2, &kPage1})},
        {1, Names({&kPage10, &kPage1, &kPage2, &kPage3, &kPage11}),
         Names({&kPage1, &kPage2, &kPage3, &kPage10, &kPage11})},
        {2, Names({&kPage1, &kPage10, &kPage2, &kPage3, &kPage11}),
         Names({&kPage2, &kPage1, &kPage10, &kPage3, &kPage11})},
        {3, Names({&kPage10, &kPage1, &kPage2, &kPage3, &kPage11}),
         Names({&kPage1, &kPage2, &kPage3, &kPage10, &kPage11})},
    };
    // Three steps per column: click to sort up and check; click again and check the reverse order;
    // then confirm that no other header shows an arrow.
    std::vector<TimedStep> steps;
    for (const SortCase& c : cases) {
        // The steps capture c by reference into cases, which lives until the run below has
        // finished.
        steps.push_back([&c](HWND dlg) { ClickHeader(dlg, c.column); });
        steps.push_back([&c](HWND dlg) {
            EXPECT_EQ(Column(Rows(dlg), 0), c.ascending) << "column " << c.column;
            EXPECT_EQ(SortArrow(dlg, c.column), 1);
            ClickHeader(dlg, c.column);
        });
        steps.push_back([&c](HWND dlg) {
            EXPECT_EQ(Column(Rows(dlg), 0), c.descending) << "column " << c.column;
            EXPECT_EQ(SortArrow(dlg, c.column), -1);
            for (int other = 0; other < 5; ++other) {
                if (other != c.column) {
                    EXPECT_EQ(SortArrow(dlg, other), 0) << other;
                }
            }
        });
    }
    // The status column sorts its texts naturally, both ways.
    steps.push_back([](HWND dlg) { ClickHeader(dlg, 4); });
    steps.push_back([](HWND dlg) {
        const std::vector<std::wstring> status = Column(Rows(dlg), 4);
        for (size_t i = 1; i < status.size(); ++i) {
            // Only checks that neighbouring statuses are in natural order; no particular sequence
            // of texts is fixed.
            EXPECT_LE(StrCmpLogicalW(status[i - 1].c_str(), status[i].c_str()), 0) << i;
        }
        ClickHeader(dlg, 4);
    });
    steps.push_back([](HWND dlg) {
        const std::vector<std::wstring> status = Column(Rows(dlg), 4);
        for (size_t i = 1; i < status.size(); ++i) {
            EXPECT_GE(StrCmpLogicalW(status[i - 1].c_str(), status[i].c_str()), 0) << i;
        }
        // Every row keeps its own cells whatever the order.
        EXPECT_EQ(Rows(dlg).size(), 5u);
        // Matching rows by file name shows that a sort moves whole rows and never mixes cells
        // between them.
        for (const auto& row : Rows(dlg)) {
            for (const auto* page : {&kPage1, &kPage2, &kPage3, &kPage10, &kPage11}) {
                if (row[0] == (*page)[0]) {
                    EXPECT_EQ(row, *page);
                }
            }
        }
        PostKey(List(dlg), VK_ESCAPE);
    });
    BatchRun run;
    EXPECT_EQ(run.Run({Book()}, std::move(steps)), IDCANCEL);
}

std::wstring Line(const std::vector<std::wstring>& cells) {
    std::wstring line;
    for (size_t i = 0; i < cells.size(); ++i) line += (i ? L"\t" : L"") + cells[i];
    return line + L"\r\n";
}

TEST(BatchWindow, CtrlCCopiesTheSelectedRowsOrAllAsTabSeparatedText) {
    const std::wstring header = L"文件\t像素（宽×高）\t记录的DPI\t推算DPI\t状态\r\n";
    // Created in the first step and reset in the last, so Ctrl is held across every posted key in
    // between.
    std::unique_ptr<KeyboardState> ctrl;
    std::vector<TimedStep> steps;
    steps.push_back([&](HWND dlg) {
        // A known clipboard content, so a copy that did nothing would be noticed.
        SetClipboard(L"before");
        ctrl = std::make_unique<KeyboardState>(std::vector<int>{VK_CONTROL});
        PostKey(List(dlg), 'C');
    });
    steps.push_back([&](HWND dlg) {
        EXPECT_EQ(Utf8(ClipboardText()), Utf8(header + Line(kPage1) + Line(kPage2) + Line(kPage3) +
                                              Line(kPage10) + Line(kPage11)))
            << "nothing selected: every row";
        // Rows 2 and 4 as the list shows them, after a sort by pixels.
        ClickHeader(dlg, 1);
    });
    steps.push_back([&](HWND dlg) {
        // After the sort by pixels the order is page10, page1, page2, page3, page11. Indexes 1 and
        // 3 are therefore page1 and page3.
        ListView_SetItemState(List(dlg), 1, LVIS_SELECTED, LVIS_SELECTED);
        ListView_SetItemState(List(dlg), 3, LVIS_SELECTED, LVIS_SELECTED);
        PostKey(List(dlg), 'C');
    });
    steps.push_back([&](HWND dlg) {
        EXPECT_EQ(Utf8(ClipboardText()), Utf8(header + Line(kPage1) + Line(kPage3)));
        // Ctrl is still held, so this A arrives as Ctrl+A.
        PostKey(List(dlg), 'A');
    });
    steps.push_back([&](HWND dlg) {
        EXPECT_EQ(ListView_GetSelectedCount(List(dlg)), 5u) << "Ctrl+A selects every row";
        ctrl.reset();
        PostKey(List(dlg), VK_ESCAPE);
    });
    BatchRun run;
    EXPECT_EQ(run.Run({Book()}, std::move(steps)), IDCANCEL);
}

// Copies of page2.png named p0.png, p1.png, ... in `folder` of `dir` ("" for
// the scratch folder itself); returns the folder's path.
std::wstring CopyPages(ScratchDir& dir, int count, const std::wstring& folder = L"") {
    const std::wstring prefix = folder.empty() ? L"" : folder + L"\\";
    for (int i = 0; i < count; ++i) {
        dir.Copy(Book() + L"\\page2.png", prefix + L"p" + std::to_wstring(i) + L".png");
    }
    return folder.empty() ? dir.Path() : dir.Path() + L"\\" + folder;
}

// Every stop below lands while the worker, having listed the folder of
// 600 pages and read three of them, waits before its fourth file.
constexpr unsigned kReadBeforeStop = 3;
// 600 listing passes, one per file, then one pass per file read. After 603 passes, three files
// have been read when the worker waits.
constexpr LONG kPassesBeforeStop = 600 + kReadBeforeStop;

TEST(BatchWindow, EscStopsAReadingUnderWayAndTheNextEscCloses) {
    ScratchDir many;
    CopyPages(many, 600);
    // The gate lets the worker through kPassesBeforeStop passes and then holds it, so the Esc
    // lands at a known point.
    GatedBatchDlg dlg(Paths({many.Path()}), kWidth185, kPassesBeforeStop);
    HeldWorkerScript script;
    script.held = [] { return BatchWindowShowing(L"已读 3 / 600"); };
    script.whileHeld = [](HWND window) {
        EXPECT_EQ(Text(window, IDCANCEL), L"停止") << "the button says what it does while reading";
        PostKey(List(window), VK_ESCAPE);
    };
    script.afterEnd.push_back([](HWND window) {
        EXPECT_TRUE(IsWindowVisible(window)) << "Esc while reading only stops";
        unsigned done = 0, total = 0;
        EXPECT_EQ(
            swscanf(Text(window, IDC_BATCH_READ_COUNT).c_str(), L"已读 %u / %u", &done, &total), 2);
        EXPECT_EQ(total, 600u);
        EXPECT_EQ(done, kReadBeforeStop) << "the files read before the stop, and no more";
        EXPECT_EQ(Rows(window).size(), 600u) << "every file keeps its row";
        PostKey(List(window), VK_ESCAPE);
    });
    EXPECT_EQ(dlg.Play(std::move(script)), IDCANCEL);
}

TEST(BatchWindow, ReadingFillsTheListFromTheTopAndAStopMarksTheRowsLeft) {
    // p2 goes before p10 in the list, after it in the folder's own order.
    ScratchDir many;
    CopyPages(many, 600);
    GatedBatchDlg dlg(Paths({many.Path()}), kWidth185, kPassesBeforeStop);
    HeldWorkerScript script;
    script.held = [] { return BatchWindowShowing(L"已读 3 / 600"); };
    script.whileHeld = [](HWND window) { PostKey(List(window), VK_ESCAPE); };
    script.afterEnd.push_back([](HWND window) {
        EXPECT_EQ(Text(window, IDCANCEL), L"关闭");
        EXPECT_EQ(Text(window, IDC_BATCH_READ_COUNT), L"已读 3 / 600");
        const Table rows = Rows(window);
        ASSERT_EQ(rows.size(), 600u);
        const std::vector<std::wstring> unread = {L"—", L"—", L"—", L"未读取（已停止）"};
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i][0], L"p" + std::to_wstring(i) + L".png");
            // Rows 0 to 2 were read before the stop. Every later row shows dashes and the stopped
            // status.
            if (i < kReadBeforeStop) {
                EXPECT_EQ(rows[i][1], L"2185×120") << "row " << i << " was read";
            } else {
                EXPECT_EQ(std::vector<std::wstring>(rows[i].begin() + 1, rows[i].end()), unread)
                    << "row " << i << " was left";
            }
        }
        const std::wstring summary = Text(window, IDC_BATCH_SUMMARY);
        EXPECT_NE(summary.find(L"共 600 个文件"), std::wstring::npos) << Utf8(summary);
        // 600 − 3 = 597 rows were left unread, and the summary counts them under the stopped
        // status.
        EXPECT_NE(
            summary.find(L"未读取（已停止） " + std::to_wstring(600 - kReadBeforeStop) + L" 个"),
            std::wstring::npos)
            << Utf8(summary);
        PostKey(List(window), VK_ESCAPE);
    });
    EXPECT_EQ(dlg.Play(std::move(script)), IDCANCEL);
}

TEST(BatchWindow, EscDuringTheListingKeepsWhatWasListedAndTheWindowAnswersMeanwhile) {
    // Ten thousand empty files: the listing looks at names only, and the
    // reading never comes to them.
    const std::wstring many = BatchFolder(L"many");
    // The gate lets 4000 listing passes through, one per file name, then holds the worker in the
    // middle of the listing.
    constexpr LONG kListedBeforeStop = 4000;
    GatedBatchDlg dlg(Paths({many}), kWidth185, kListedBeforeStop);
    // Another thread's round trip to the window, as the system makes one to
    // tell whether a program hangs. A window that waited for the listing
    // would wait for as long as the gate is held: the limit is generous.
    HeldWorkerScript script;
    // The listing has no count text to wait for, so the window counts as held as soon as it is
    // visible.
    script.held = [&dlg] { return IsWindowVisible(dlg.m_hWnd) ? dlg.m_hWnd : nullptr; };
    script.whileHeld = [&](HWND window) {
        // 0 while the asker is still waiting, 1 if the window answered, and -1 on a timeout or
        // hang.
        std::atomic<LRESULT> sent{0};
        std::thread asker([&] {
            DWORD_PTR answer = 0;
            // With SMTO_ABORTIFHUNG the call returns at once if the system already considers the
            // window hung. Otherwise it waits at most 1000 ms.
            sent = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) != 0
                       ? 1
                       : -1;
        });
        // This thread answers the asker while it waits, as its loop would.
        while (sent.load() == 0) {
            // A message sent from another thread is delivered only while this thread waits or
            // peeks. PeekMessageW with PM_QS_SENDMESSAGE handles sent messages and leaves posted
            // ones in the queue.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        asker.join();
        EXPECT_EQ(sent.load(), 1) << "the window answers while the folder is listed";
        EXPECT_EQ(Text(window, IDCANCEL), L"停止");
        EXPECT_EQ(Rows(window).size(), 0u) << "the listing is still held";
        PostKey(List(window), VK_ESCAPE);
    };
    script.afterEnd.push_back([](HWND window) {
        const Table rows = Rows(window);
        // Every file listed before the stop keeps its row: 4000 rows, none of them read.
        EXPECT_EQ(rows.size(), static_cast<size_t>(kListedBeforeStop))
            << "the files listed before the stop stay";
        const std::vector<std::wstring> unread = {L"—", L"—", L"—", L"未读取（已停止）"};
        for (const auto& row : rows) {
            EXPECT_EQ(std::vector<std::wstring>(row.begin() + 1, row.end()), unread)
                << Utf8(row[0]);
        }
        EXPECT_EQ(Text(window, IDC_BATCH_READ_COUNT),
                  L"已读 0 / " + std::to_wstring(kListedBeforeStop));
        PostKey(List(window), VK_ESCAPE);
    });
    EXPECT_EQ(dlg.Play(std::move(script)), IDCANCEL);
}

TEST(BatchWindow, ADropAsTheReadingEndsIsReadToo) {
    ScratchDir dir;
    dir.Folder(L"pages");
    const std::wstring pages = CopyPages(dir, 3, L"pages");
    // late.jpg is outside the dropped folder, so it can only enter the list through the drop made
    // while the worker is held.
    const std::wstring late = dir.Copy(Book() + L"\\page1.jpg", L"late.jpg");
    // Three files listed and three read: the worker has looked for more,
    // found none, and waits before it ends.
    GatedBatchDlg dlg(Paths({pages}), kWidth185, 3 + 3);
    HeldWorkerScript script;
    script.held = [] { return BatchWindowShowing(L"已读 3 / 3"); };
    script.whileHeld = [&](HWND) {
        IDataObject* data = NewFileListData({late});
        const POINTL point{5, 5};
        DWORD effect = DROPEFFECT_COPY;
        // DragEnter is called first, as in a real drag. effect is reset before Drop because
        // DragEnter may have changed it.
        dlg.DropTarget().DragEnter(data, MK_LBUTTON, point, &effect);
        effect = DROPEFFECT_COPY;
        dlg.DropTarget().Drop(data, 0, point, &effect);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
        data->Release();
    };
    script.afterEnd.push_back([](HWND window) {
        const Table rows = Rows(window);
        // late.jpg sorts ahead of the p files in natural order.
        EXPECT_EQ(Column(rows, 0),
                  (std::vector<std::wstring>{L"late.jpg", L"p0.png", L"p1.png", L"p2.png"}));
        // 4 / 4: the late file was read in the same run rather than being missed as the reading
        // ended.
        EXPECT_EQ(Text(window, IDC_BATCH_READ_COUNT), L"已读 4 / 4");
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0][1], L"2185×120") << "the late file is read";
        PostKey(List(window), VK_ESCAPE);
    });
    EXPECT_EQ(dlg.Play(std::move(script)), IDCANCEL);
}

TEST(BatchWindow, AFileDroppedTwiceOrAlsoInsideADroppedFolderIsListedOnce) {
    BatchRun run;
    // The same file twice, once more in different case, and again inside the dropped folder: each
    // file still appears only once.
    run.Run({Book() + L"\\page1.jpg", Book(), Book() + L"\\PAGE1.JPG", Book() + L"\\page1.jpg"},
            {[](HWND dlg) {
                EXPECT_EQ(Column(Rows(dlg), 0),
                          (std::vector<std::wstring>{L"page1.jpg", L"page2.png", L"page3.png",
                                                     L"page10.jpg", L"page11.png"}));
                EXPECT_EQ(Text(dlg, IDC_BATCH_READ_COUNT), L"已读 5 / 5");
                PostKey(List(dlg), VK_ESCAPE);
            }});
}

TEST(BatchWindow, ClosingWhileReadingTakesTheWindowAwayAtOnceAndLeavesNoThread) {
    ScratchDir many;
    CopyPages(many, 600);
    // Counted before the window starts its worker, so a worker thread left behind after the close
    // would show.
    const int threads = ThreadsOfProcess();
    GatedBatchDlg dlg(Paths({many.Path()}), kWidth185, kPassesBeforeStop);
    HeldWorkerScript script;
    script.held = [] { return BatchWindowShowing(L"已读 3 / 600"); };
    script.whileHeld = [](HWND window) {
        EXPECT_EQ(Text(window, IDCANCEL), L"停止") << "closed while reading";
        // Sent so the close has been handled before the visibility check.
        SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_FALSE(IsWindowVisible(window)) << "gone while the worker still waits";
    };
    // The window ends by itself once the worker has finished its file.
    EXPECT_EQ(dlg.Play(std::move(script)), IDCANCEL);
    EXPECT_EQ(ThreadsOfProcess(), threads);
}

TEST(BatchWindow, FilesDroppedOnTheOpenWindowJoinTheListOnce) {
    ScratchDir other;
    const std::wstring extra = other.Copy(Book() + L"\\page1.jpg", L"page7.jpg");
    std::vector<TimedStep> steps;
    steps.push_back([&](HWND dlg) {
        // FromHandlePermanent returns the object attached to the window, which is the
        // DropTestBatchDlg that Run made.
        auto* window = static_cast<DropTestBatchDlg*>(CWnd::FromHandlePermanent(dlg));
        ASSERT_NE(window, nullptr);
        // A file listed already, a new one and the folder once more.
        IDataObject* data = NewFileListData({Book() + L"\\page1.jpg", extra, Book()});
        const POINTL point{5, 5};
        DWORD effect = DROPEFFECT_COPY;
        window->DropTarget().DragEnter(data, MK_LBUTTON, point, &effect);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
        effect = DROPEFFECT_COPY;
        window->DropTarget().Drop(data, 0, point, &effect);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
        data->Release();
    });
    steps.push_back([&](HWND dlg) {
        const Table rows = Rows(dlg);
        EXPECT_EQ(Column(rows, 0),
                  (std::vector<std::wstring>{L"page1.jpg", L"page2.png", L"page3.png", L"page7.jpg",
                                             L"page10.jpg", L"page11.png"}));
        // Six files, each read once: the repeated page1 and the dropped-again folder added no
        // rows.
        EXPECT_EQ(Text(dlg, IDC_BATCH_READ_COUNT), L"已读 6 / 6");
        PostKey(List(dlg), VK_ESCAPE);
    });
    BatchRun run;
    EXPECT_EQ(run.Run({Book()}, std::move(steps)), IDCANCEL);
}

TEST(BatchWindow, FoldersOfOneDropAreToldApartByTheirName) {
    ScratchDir books;
    const std::wstring first = books.Folder(L"卷一");
    const std::wstring second = books.Folder(L"卷二");
    books.Copy(Book() + L"\\page1.jpg", L"卷一\\page1.jpg");
    books.Copy(Book() + L"\\page2.png", L"卷一\\page2.png");
    books.Copy(Book() + L"\\page1.jpg", L"卷二\\page1.jpg");
    const std::wstring loose = books.Copy(Book() + L"\\page3.png", L"封面.png");
    BatchRun run;
    run.Run({first, second, loose}, {[](HWND dlg) {
                std::vector<std::wstring> names = Column(Rows(dlg), 0);
                // Sorted here because only the names are under test, not their order in the list.
                std::sort(names.begin(), names.end());
                // Pages from the dropped folders show their folder in front of the name. The loose
                // file shows its name alone.
                EXPECT_EQ(names, (std::vector<std::wstring>{L"卷一\\page1.jpg", L"卷一\\page2.png",
                                                            L"卷二\\page1.jpg", L"封面.png"}));
                PostKey(List(dlg), VK_ESCAPE);
            }});
}

// A file type of the test's own whose "open" copies the file beside the
// test's marker: what the shell opened is seen without any viewer.
class OpeningRecorder {
   public:
    explicit OpeningRecorder(const std::wstring& marker) : m_marker(marker) {
        // The shell replaces %1 with the opened file's path, and cmd copies that file to the
        // marker. The marker's existence then shows that an opening took place.
        const std::wstring command =
            L"\"C:\\windows\\system32\\cmd.exe\" /c copy \"%1\" \"" + marker + L"\"";
        // The extension key's default value names the file type. The type's shell\open\command
        // value holds the command the shell runs.
        SetValue(L".tvxpage", L"Tarvex.TestPage");
        SetValue(L"Tarvex.TestPage\\shell\\open\\command", command);
    }
    ~OpeningRecorder() {
        // Removed on destruction so the test leaves no file type behind, and the marker is deleted
        // with it.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Tarvex.TestPage");
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L".tvxpage");
        DeleteFileW(m_marker.c_str());
    }
    // True once the shell has opened a file (waits up to ten seconds).
    bool Opened() const {
        // 200 polls 50 ms apart make up the ten seconds.
        for (int i = 0; i < 200; ++i) {
            if (GetFileAttributesW(m_marker.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
            Sleep(50);
        }
        return false;
    }
    // Deleting the marker makes the next Opened() wait for a new opening.
    void Forget() const { DeleteFileW(m_marker.c_str()); }

   private:
    static void SetValue(const wchar_t* key, const std::wstring& value) {
        HKEY handle = nullptr;
        // Opens the key if it exists and creates it otherwise. The value is written as the key's
        // default.
        RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr);
        RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }
    std::wstring m_marker;
};

// A point on the list's row `index`, for a click.
LPARAM RowPoint(HWND list, int index) {
    // LVM_GETITEMRECT reads the part of the row wanted from left on input. LVIR_BOUNDS asks for
    // the whole row.
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
    // 10 pixels in from the row's left edge, halfway down the row.
    return MAKELPARAM(row.left + 10, (row.top + row.bottom) / 2);
}

// Enter first: the program the shell starts for an opening may take the
// foreground, and Enter opens a row only while the list has the focus; a
// double-click opens it whatever has the foreground.
TEST(BatchWindow, DoubleClickOrEnterOpensTheImage) {
    ScratchDir files;
    // The test's own extension sends the opening to the recorder's command instead of an image
    // viewer.
    const std::wstring page = files.Copy(Book() + L"\\page1.jpg", L"第1页.tvxpage");
    const std::wstring other = files.Copy(Book() + L"\\page2.png", L"第2页.png");
    const OpeningRecorder recorder(files.Path() + L"\\opened.txt");
    BatchRun run;
    run.Run({page, other}, {[&](HWND dlg) {
                                const HWND list = List(dlg);
                                ASSERT_EQ(Cell(list, 0, 0), L"第1页.tvxpage");
                                SetFocus(list);
                                const LPARAM at = RowPoint(list, 0);
                                // The click selects and focuses row 0, so the Enter that follows
                                // opens that row.
                                PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
                                PostMessageW(list, WM_LBUTTONUP, 0, at);
                                PostKey(list, VK_RETURN);
                            },
                            [&](HWND dlg) {
                                EXPECT_TRUE(recorder.Opened()) << "Enter opens the focused row";
                                EXPECT_TRUE(IsWindowVisible(dlg)) << "and keeps the window open";
                                // The marker is removed so that the double-click's opening is seen
                                // on its own.
                                recorder.Forget();
                                const HWND list = List(dlg);
                                const LPARAM at = RowPoint(list, 0);
                                PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
                                PostMessageW(list, WM_LBUTTONUP, 0, at);
                                // Down, up, double-click, up: the order of messages a real
                                // double-click produces.
                                PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
                                PostMessageW(list, WM_LBUTTONUP, 0, at);
                            },
                            [&](HWND dlg) {
                                EXPECT_TRUE(recorder.Opened()) << "a double-click opens the row";
                                PostKey(List(dlg), VK_ESCAPE);
                            }});
}

RECT ClientRectOf(HWND dlg, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dlg, id), &rect);
    // The RECT is passed as two POINTs, so both corners are mapped from screen coordinates to the
    // dialog's client coordinates.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST(BatchWindow, TheListTakesTheRoomAndTheWindowKeepsAMinimumSize) {
    BatchRun run;
    run.Run({Book()}, {[](HWND dlg) {
                RECT window{};
                GetWindowRect(dlg, &window);
                const RECT list = ClientRectOf(dlg, IDC_BATCH_LIST);
                const RECT button = ClientRectOf(dlg, IDCANCEL);
                const RECT progress = ClientRectOf(dlg, IDC_BATCH_PROGRESS);
                // 200 wider and 100 taller: the list grows by both amounts, the close button moves
                // by both, and the progress bar widens by 200.
                SetWindowPos(dlg, nullptr, 0, 0, window.right - window.left + 200,
                             window.bottom - window.top + 100, SWP_NOMOVE | SWP_NOZORDER);
                const RECT grownList = ClientRectOf(dlg, IDC_BATCH_LIST);
                EXPECT_EQ(grownList.left, list.left);
                EXPECT_EQ(grownList.top, list.top);
                EXPECT_EQ(grownList.right, list.right + 200);
                EXPECT_EQ(grownList.bottom, list.bottom + 100);
                const RECT movedButton = ClientRectOf(dlg, IDCANCEL);
                EXPECT_EQ(movedButton.left, button.left + 200);
                EXPECT_EQ(movedButton.top, button.top + 100);
                EXPECT_EQ(ClientRectOf(dlg, IDC_BATCH_PROGRESS).right, progress.right + 200);

                // A request for 40 × 40 is held back at the window's minimum size.
                SetWindowPos(dlg, nullptr, 0, 0, 40, 40, SWP_NOMOVE | SWP_NOZORDER);
                GetWindowRect(dlg, &window);
                EXPECT_GT(window.right - window.left, 300) << "no smaller than its minimum";
                EXPECT_GT(window.bottom - window.top, 200);
                RECT client{};
                GetClientRect(dlg, &client);
                const RECT smallList = ClientRectOf(dlg, IDC_BATCH_LIST);
                EXPECT_GT(smallList.bottom - smallList.top, 40) << "the list keeps some rows";
                const RECT smallButton = ClientRectOf(dlg, IDCANCEL);
                EXPECT_LE(smallButton.right, client.right);
                EXPECT_LE(smallButton.bottom, client.bottom);
                EXPECT_GT(smallButton.left, ClientRectOf(dlg, IDC_BATCH_PROGRESS).left);
                PostKey(List(dlg), VK_ESCAPE);
            }});
}

TEST(BatchWindow, FiftyOpeningsLeakNoWindowsGdiObjectsOrThreads) {
    // Each run opens the window, reads the five files and closes it.
    auto openOnce = [] {
        BatchRun run;
        run.Run({Book()}, {[](HWND dlg) {
                    ASSERT_EQ(Rows(dlg).size(), 5u);
                    PostKey(List(dlg), VK_ESCAPE);
                }});
    };
    // Two runs first, so anything created once per process is in the baseline and is not counted
    // as a leak.
    openOnce();
    openOnce();
    const auto windows = ThreadWindowsByClass();
    const GdiCount gdi = CountGdiObjects();
    const int threads = ThreadsOfProcess();
    for (int i = 0; i < 50; ++i) openOnce();
    EXPECT_EQ(ThreadWindowsByClass(), windows);
    EXPECT_EQ(CountGdiObjects().byType, gdi.byType);
    EXPECT_EQ(ThreadsOfProcess(), threads);
}

// ------------------------------------------------------------ from the main window

class MainDlg : public CCalculatorDlg {
   public:
    // Exposes the main dialog's m_fileDrop for direct DragEnter and Drop calls.
    IDropTarget& DropTarget() { return m_fileDrop; }
};

// The enabled dialog of this thread: the main window, or the batch window
// while it is open over it.
HWND ActiveDialog() {
    return FindThreadWindow([](HWND window) {
        // #32770 is the system dialog class. The main dialog has no batch list. The batch window
        // matches only once its button shows the close text, that is, after its reading. While the
        // batch window is open, the main window is disabled and does not match.
        return WindowClassName(window) == L"#32770" && IsWindowVisible(window) &&
               IsWindowEnabled(window) &&
               (GetDlgItem(window, IDC_BATCH_LIST) == nullptr || Text(window, IDCANCEL) == L"关闭");
    });
}

DWORD DropForeign(IDropTarget& target, const ForeignFileList& files) {
    const POINTL point{10, 10};
    DWORD effect = DROPEFFECT_COPY;
    // effect is reset before Drop because DragEnter may have changed it. The effect Drop leaves is
    // returned.
    target.DragEnter(files.Proxy(), MK_LBUTTON, point, &effect);
    effect = DROPEFFECT_COPY;
    target.Drop(files.Proxy(), 0, point, &effect);
    return effect;
}

// OLE on this thread for the test's own proxies, until they are gone.
struct OleScope {
    // OLE is initialized before any proxy is made. The scope is declared first in the test, so it
    // is destroyed after them.
    OleScope() { OleInitialize(nullptr); }
    ~OleScope() { OleUninitialize(); }
    OleScope(const OleScope&) = delete;
    OleScope& operator=(const OleScope&) = delete;
};

TEST(BatchWindow, ADropFromAnotherProgramOnTheMainWindowIsReadAfterTheDropReturned) {
    const OleScope ole;
    const ForeignFileList folder({Book()});
    const ForeignFileList single({Book() + L"\\page10.jpg"});
    ASSERT_NE(folder.Proxy(), nullptr);
    MainDlg dlg;
    std::vector<std::wstring> before;
    auto fields = [](HWND main) {
        std::vector<std::wstring> texts;
        for (int id :
             {IDC_SIZE1, IDC_DPI, IDC_PIXELS_RESULT, IDC_PIXELS, IDC_SIZE2, IDC_DPI_RESULT}) {
            texts.push_back(Text(main, id));
        }
        return texts;
    };
    std::vector<TimedStep> steps;
    steps.push_back([](HWND) {});  // the drop target starts on the first timer
    steps.push_back([&](HWND main) {
        SetText(main, IDC_SIZE2, L"18.5");
        SetText(main, IDC_PIXELS, L"7");
        before = fields(main);
        // The drop returns a copy effect while the fields stay unchanged: the reading happens only
        // after the drop has returned.
        EXPECT_EQ(DropForeign(dlg.DropTarget(), folder), static_cast<DWORD>(DROPEFFECT_COPY));
        EXPECT_EQ(fields(main), before) << "nothing is read within the drop";
        // Within the drop itself no batch window exists yet. The next step finds it.
        EXPECT_EQ(BatchWindow(false), nullptr);
    });
    steps.push_back([&](HWND batch) {
        ASSERT_NE(GetDlgItem(batch, IDC_BATCH_LIST), nullptr) << "the batch window is up";
        EXPECT_FALSE(IsWindowEnabled(dlg.m_hWnd)) << "modal over the main window";
        DWORD effect = DROPEFFECT_COPY;
        const POINTL point{10, 10};
        // Under the modal batch window the main window is disabled and answers DROPEFFECT_NONE.
        dlg.DropTarget().DragEnter(single.Proxy(), MK_LBUTTON, point, &effect);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE)) << "the main window takes none";
        // DragLeave ends the drag that DragEnter began, as when a drag moves away.
        dlg.DropTarget().DragLeave();
        EXPECT_EQ(Rows(batch).size(), 5u);
        EXPECT_EQ(Utf8(Text(batch, IDC_BATCH_SUMMARY).substr(0, 15)),
                  Utf8(L"按 18.5 厘米（宽度）推算"));
        PostKey(List(batch), VK_ESCAPE);
    });
    steps.push_back([&](HWND main) {
        EXPECT_EQ(main, dlg.m_hWnd);
        EXPECT_EQ(fields(main), before) << "the batch window leaves the fields alone";
        // One file from another program: the balloon's way, after the drop.
        EXPECT_EQ(DropForeign(dlg.DropTarget(), single), static_cast<DWORD>(DROPEFFECT_COPY));
        // Right after the drop the field still shows 7. The 1500 appears only by the next step.
        EXPECT_EQ(Text(main, IDC_PIXELS), L"7");
    });
    steps.push_back([](HWND main) {
        EXPECT_EQ(Text(main, IDC_PIXELS), L"1500");
        // 1500 pixels over the 18.5 cm typed above: 1500 / (18.5 / 2.54) ≈ 206 DPI.
        EXPECT_EQ(Text(main, IDC_DPI_RESULT), L"206");
        PostKey(GetDlgItem(main, IDC_SIZE1), VK_ESCAPE);
    });
    EXPECT_EQ(RunWithTimedSteps([&dlg] { return dlg.DoModal(); }, std::move(steps), &ActiveDialog,
                                "the main window"),
              IDCANCEL);
}

// The listing takes the walker's kinds without asking the codecs: every
// system's codecs must claim them, or a folder would list what no other
// listing would.
TEST(BatchFiles, TheKindsListedWithoutAskingAreThoseTheCodecsClaim) {
    const OleScope ole;
    const CString decoders = DecoderExtensions();
    ASSERT_FALSE(decoders.IsEmpty());
    const std::wstring walked = CListedExtensions::kWalked;
    // The first character is skipped, and each piece runs up to the next comma. Only pieces closed
    // by a comma are checked, each appended to page to form a file name the codecs must claim.
    size_t start = 1;
    for (size_t comma = walked.find(L',', start); comma != std::wstring::npos;
         start = comma + 1, comma = walked.find(L',', start)) {
        const std::wstring name = L"page" + walked.substr(start, comma - start);
        EXPECT_TRUE(HasListedExtension(decoders, name.c_str())) << Utf8(name);
    }
    CListedExtensions listed;
    EXPECT_TRUE(listed.Lists(L"PAGE.JPG"));
    EXPECT_TRUE(listed.Lists(L"page.gif")) << "another kind the codecs read";
    EXPECT_FALSE(listed.Lists(L"notes.txt"));
    // A bare extension with no name before it is not listed.
    EXPECT_FALSE(listed.Lists(L"jpg"));
}

}  // namespace
