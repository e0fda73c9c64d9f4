// Making a book's PDF from the batch window in this process: a copy of the
// book make_pdf_folder.sh made is dropped as a folder, "生成PDF…" clicked
// and the save dialog answered; the PDF is then read back from disk.
#include <gtest/gtest.h>
#include <windows.h>
// The list view's messages; after windows.h.
#include <commctrl.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "batch_dlg.h"
#include "batch_list.h"
#include "dialog_script.h"
#include "gdi_count.h"
#include "keyboard.h"
#include "message_box_watcher.h"
#include "resource.h"
#include "save_dialog_watcher.h"
#include "scratch_files.h"
#include "thread_windows.h"
#include "utf8_text.h"

namespace {

// The pages the script made before the run; never written themselves.
std::wstring Source(const std::wstring& name) {
    // When TARVEX_PDF_FOLDER is unset, the book is looked for under the current directory.
    const char* dir = std::getenv("TARVEX_PDF_FOLDER");
    return (dir ? WindowsPath(dir) : std::wstring(L".")) + L"\\book\\" + name;
}

const std::vector<std::wstring> kPages = {L"p1.jpg", L"p2.png", L"p3.tif", L"p4.bmp",
                                          L"p5.gif", L"p6.png", L"p7.jpg", L"p8.jpg"};
// p1 to p7 are 600 to 660 pixels wide, all 800 high; p8 is cut short.
constexpr size_t kGoodPages = 7;
const BatchBasis kWidth508{5.08, 0};  // 600 pixels: 300 DPI
const std::wstring kBookName = L"书 (1)";

// A copy of the book in a folder of its own, inside a folder of the test's.
struct Book {
    // Declared before folder and pdf because members are initialized in declaration order: the
    // scratch directory must exist before the two paths are built from it.
    ScratchDir root{L"batch-pdf"};
    std::wstring folder = root / kBookName;
    std::wstring pdf = root / (kBookName + L".pdf");
    Book() {
        CreateDirectoryW(folder.c_str(), nullptr);
        for (const std::wstring& page : kPages) {
            // FALSE lets CopyFileW overwrite an existing file. Each failure is reported with the
            // name of the page that failed.
            EXPECT_TRUE(CopyFileW(Source(page).c_str(), (folder + L"\\" + page).c_str(), FALSE))
                << Utf8(page);
        }
    }
    // A byte snapshot of every copied page. Comparing one taken before a run with one taken after
    // shows whether anything was written into the scans.
    std::map<std::wstring, std::vector<char>> Scans() const {
        std::map<std::wstring, std::vector<char>> bytes;
        for (const std::wstring& page : kPages) bytes[page] = ReadBytes(folder + L"\\" + page);
        return bytes;
    }
};

// A PDF as the tests look at it: its text, its pages' sizes in file order.
struct PdfFile {
    std::string text;
    std::vector<std::pair<double, double>> pageSizes;
    explicit PdfFile(const std::wstring& path) {
        const std::vector<char> bytes = ReadBytes(path);
        // The bytes are held in a std::string so the regex and find searches below can scan them
        // directly.
        text.assign(bytes.begin(), bytes.end());
        // Matches a media box that starts at 0 0 and captures its width and height in points. For
        // example, [0 0 144 192] yields (144, 192), and one pair is stored per match in file
        // order.
        static const std::regex mediaBox(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), mediaBox);
             it != std::sregex_iterator(); ++it) {
            pageSizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
        }
    }
    size_t PageObjects() const {
        // The [^s] keeps /Type /Pages, the page tree node, from being counted. Note that a /Type
        // /Page at the very end of the text also has no character after it and would not match.
        static const std::regex page(R"(/Type\s*/Page[^s])");
        return static_cast<size_t>(
            std::distance(std::sregex_iterator(text.begin(), text.end(), page), {}));
    }
    size_t Occurrences(const std::string& bytes) const {
        size_t count = 0;
        // The next search starts at at + 1, so overlapping occurrences are counted as well.
        for (size_t at = text.find(bytes); at != std::string::npos; at = text.find(bytes, at + 1)) {
            ++count;
        }
        return count;
    }
    bool LooksWhole() const {
        // A file counts as whole if it starts with %PDF- and has %%EOF within its last 8 bytes.
        // For a text of 8 bytes or fewer, the whole text is searched.
        return text.compare(0, 5, "%PDF-") == 0 &&
               text.find("%%EOF", text.size() > 8 ? text.size() - 8 : 0) != std::string::npos;
    }
};

// The widths in points of the pages numbered (1 to 7) at 300 DPI.
std::vector<double> Widths(std::initializer_list<int> pages) {
    std::vector<double> widths;
    // Page n is 600 + 10(n − 1) pixels wide, and at 300 DPI a pixel is 72 / 300 = 0.24 point. So
    // page 1 is 600 × 0.24 = 144 points and page 7 is 660 × 0.24 = 158.4 points.
    for (const int page : pages) widths.push_back((600.0 + 10.0 * (page - 1)) * 72.0 / 300.0);
    return widths;
}

std::vector<double> WidthsOf(const PdfFile& pdf) {
    std::vector<double> widths;
    for (const auto& [width, height] : pdf.pageSizes) {
        // Every readable page is 800 pixels high: 800 × 72 / 300 = 192 points.
        EXPECT_NEAR(height, 192.0, 0.01) << "800 pixels at 300 DPI";
        widths.push_back(width);
    }
    return widths;
}

void ExpectWidths(const PdfFile& pdf, const std::vector<double>& expected) {
    const std::vector<double> widths = WidthsOf(pdf);
    // ASSERT returns only from this helper. A count mismatch therefore stops the element loop
    // before it can index past the shorter list.
    ASSERT_EQ(widths.size(), expected.size());
    for (size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], expected[i], 0.01) << i;
}

// The start of `text`, as long as `expected`, for a comparison that prints both.
std::string Head(const std::wstring& text, const std::wstring& expected) {
    // If text is shorter than expected, substr returns all of it and the comparison then fails.
    return Utf8(text.substr(0, expected.size()));
}

bool PdfButtonEnabled(HWND dlg) {
    return IsWindowEnabled(GetDlgItem(dlg, IDC_BATCH_PDF)) != FALSE;
}

std::wstring Lower(std::wstring text) {
    // Folds case in place so that two paths differing only in case compare equal.
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// The passes of the worker through its gate while the dropped book is
// listed and read: one per file listed, one per file read, one at the end.
constexpr LONG kReadingPasses = 8 + 8 + 1;

int RunBook(const Book& book, std::vector<TimedStep> steps) {
    // The book's folder is passed in as the dropped list. The basis of 5.08 cm of width is 2
    // inches, so 600 pixels come out at 600 / 2 = 300 DPI.
    CBatchDlg dlg(Paths({book.folder}), kWidth508);
    // Each step gets the window that BatchWindow(true) finds. The result of the window's DoModal
    // is passed back to the caller.
    return RunWithTimedSteps([&dlg] { return dlg.DoModal(); }, std::move(steps),
                             [] { return BatchWindow(true); }, "the batch window");
}

TEST(BatchPdf, MakesTheBooksPdfInTheListsOrderAndTellsWhatWentIn) {
    Book book;
    const auto scans = book.Scans();
    // The watcher answers the save dialogs in turn: the first with the book's PDF path, the second
    // with a name typed without an extension.
    SaveDialogWatcher save({book.pdf, book.root / L"selected"});
    RunBook(book, {[&](HWND dlg) {
                       ASSERT_EQ(Rows(dlg).size(), kPages.size());
                       // A width of 630 pixels across 5.08 cm (2 inches) gives 630 / 2 = 315 DPI.
                       EXPECT_EQ(Text(dlg, IDC_BATCH_DPI), L"315") << "the median: 630 pixels";
                       EXPECT_TRUE(PdfButtonEnabled(dlg));
                       // The same rule as 写入's.
                       for (const wchar_t* refused : {L"", L"0", L"65536"}) {
                           SetText(dlg, IDC_BATCH_DPI, refused);
                           EXPECT_FALSE(PdfButtonEnabled(dlg)) << Utf8(refused);
                       }
                       SetText(dlg, IDC_BATCH_DPI, L"300");
                       // Sorted by name the other way round: the PDF follows the list.
                       ClickHeader(dlg, 0);
                       ClickHeader(dlg, 0);
                   },
                   [&](HWND dlg) {
                       ASSERT_EQ(Cell(List(dlg), 0, 0), L"p8.jpg");
                       Click(dlg, IDC_BATCH_PDF);
                       // The save dialog has been shown and answered by the time Click returns, so
                       // its record can be checked within the same step.
                       ASSERT_EQ(save.seen.size(), 1u);
                       EXPECT_EQ(Utf8(save.seen[0].proposedName), Utf8(kBookName + L".pdf"));
                       EXPECT_EQ(Lower(save.seen[0].folder), Lower(book.root.Path()))
                           << "beside the book's folder";
                       EXPECT_EQ(Utf8(save.seen[0].filter), Utf8(L"PDF 文件 (*.pdf)"));
                       EXPECT_EQ(save.seen[0].owner, dlg);
                   },
                   [&](HWND dlg) {
                       const std::wstring summary = Text(dlg, IDC_BATCH_SUMMARY);
                       const std::wstring start = L"PDF已生成：7 页，300 DPI，";
                       EXPECT_EQ(Head(summary, start), Utf8(start));
                       // The size in MB in front of this tail varies, so only the start and this
                       // end are matched. The tail names the file and counts the one page left
                       // out.
                       const std::wstring end = L" MB，" + kBookName + L".pdf；未放入 1 个文件\r\n";
                       EXPECT_NE(summary.find(end), std::wstring::npos) << Utf8(summary);
                       EXPECT_EQ(Text(dlg, IDC_BATCH_READ_COUNT), L"已放入 8 / 8");
                       for (const auto& row : Rows(dlg)) {
                           // rfind at position 0 tests whether the status starts with the left-out
                           // mark.
                           const bool leftOut = row[4].rfind(L"未放入PDF：", 0) == 0;
                           EXPECT_EQ(leftOut, row[0] == L"p8.jpg")
                               << Utf8(row[0]) << ": " << Utf8(row[4]);
                       }
                       // Now only two selected rows, into a name typed without its extension.
                       ListView_SetItemState(List(dlg), 3, LVIS_SELECTED, LVIS_SELECTED);  // p5
                       ListView_SetItemState(List(dlg), 5, LVIS_SELECTED, LVIS_SELECTED);  // p3
                       Click(dlg, IDC_BATCH_PDF);
                   },
                   [&](HWND dlg) {
                       const std::wstring start = L"PDF已生成：2 页，";
                       EXPECT_EQ(Head(Text(dlg, IDC_BATCH_SUMMARY), start), Utf8(start));
                       EXPECT_EQ(Text(dlg, IDC_BATCH_READ_COUNT), L"已放入 2 / 2");
                       for (const auto& row : Rows(dlg)) {
                           // The second run clears the left-out marks that the first run put on
                           // the rows.
                           EXPECT_EQ(row[4].rfind(L"未放入PDF：", 0), std::wstring::npos)
                               << "the last PDF left no row out: " << Utf8(row[0]);
                       }
                       PostKey(List(dlg), VK_ESCAPE);
                   }});
    // Read only after the modal run has ended, so the PDFs are on disk.
    const PdfFile pdf(book.pdf);
    EXPECT_TRUE(pdf.LooksWhole());
    EXPECT_EQ(pdf.PageObjects(), kGoodPages);
    ExpectWidths(pdf, Widths({7, 6, 5, 4, 3, 2, 1}));
    // Only p6.png carries transparency, so exactly one soft mask is expected.
    EXPECT_EQ(pdf.Occurrences("/SMask "), 1u)
        << "p6.png's transparency as a soft mask, decoded by the codec";
    const PdfFile selected(book.root / L"selected.pdf");
    EXPECT_TRUE(selected.LooksWhole());
    ExpectWidths(selected, Widths({5, 3}));
    EXPECT_EQ(book.Scans(), scans) << "nothing is written into the scans";
    // Only the two PDFs and the book's folder may remain in the test's folder.
    EXPECT_EQ(book.root.Names(),
              (std::vector<std::wstring>{L"selected.pdf", kBookName, kBookName + L".pdf"}))
        << "no temporary file left";
}

TEST(BatchPdf, AnExistingFileIsReplacedOnlyAfterTheSystemsQuestion) {
    Book book;
    // An existing target with known content, so any replacement shows in its bytes.
    const std::vector<char> old = {'o', 'l', 'd'};
    WriteBytes(book.pdf, old);
    {
        // No: the save dialog comes back, and is cancelled.
        SaveDialogWatcher save({book.pdf, L""});
        MessageBoxWatcher answer(IDNO);
        RunBook(book, {[&](HWND dlg) { Click(dlg, IDC_BATCH_PDF); },
                       [&](HWND dlg) {
                           EXPECT_EQ(Text(dlg, IDC_BATCH_READ_COUNT), L"已读 8 / 8")
                               << "nothing was started";
                           PostKey(List(dlg), VK_ESCAPE);
                       }});
        // The single message box is the system's overwrite question. Answering No returns the user
        // to the save dialog, which is why two save dialogs are seen.
        EXPECT_EQ(answer.seen.size(), 1u) << "the system asked";
        EXPECT_EQ(save.seen.size(), 2u);
        EXPECT_EQ(ReadBytes(book.pdf), old);
    }
    // Yes to a scan of the list: the program refuses it all the same.
    const auto scans = book.Scans();
    // P1.JPG names a listed scan in different case. It is refused all the same, so the comparison
    // with listed files ignores case.
    SaveDialogWatcher save({book.folder + L"\\P1.JPG", book.pdf});
    MessageBoxWatcher answer(IDYES);
    RunBook(book, {[&](HWND dlg) { Click(dlg, IDC_BATCH_PDF); },
                   [&](HWND dlg) {
                       EXPECT_EQ(Text(dlg, IDC_BATCH_READ_COUNT), L"已读 8 / 8");
                       Click(dlg, IDC_BATCH_PDF);
                   },
                   [&](HWND dlg) {
                       EXPECT_EQ(Text(dlg, IDC_BATCH_READ_COUNT), L"已放入 8 / 8");
                       PostKey(List(dlg), VK_ESCAPE);
                   }});
    // The boxes are, in order: the overwrite question for the scan, the refusal, and the overwrite
    // question for the old PDF after the second click.
    ASSERT_EQ(answer.seen.size(), 3u) << "two questions and the refusal";
    EXPECT_EQ(Utf8(answer.seen[1].text), Utf8(L"不能用PDF替换列表中的扫描文件，请换一个文件名。"))
        << "the refusal";
    EXPECT_EQ(book.Scans(), scans);
    // The second click wrote over the old file, which now holds the seven good pages.
    EXPECT_EQ(PdfFile(book.pdf).PageObjects(), kGoodPages);
}

TEST(BatchPdf, StopOrCloseLeavesNoPdfAndAnExistingFileAsItWas) {
    Book book;
    const std::vector<char> old = {'o', 'l', 'd'};
    WriteBytes(book.pdf, old);
    // The hidden temporary file the program writes beside the target before replacing it.
    const std::wstring temporary = book.root / (L"~tarvex-" + kBookName + L".pdf.tmp");
    SaveDialogWatcher save({book.pdf, book.root / L"closed.pdf"});
    MessageBoxWatcher answer(IDYES);
    // Three pages go in before the worker waits, and the stop lands there.
    GatedBatchDlg gated(Paths({book.folder}), kWidth508, kReadingPasses + 3);
    HeldWorkerScript script;
    script.beforeHold.push_back([](HWND dlg) { Click(dlg, IDC_BATCH_PDF); });
    // The held state is recognized from the count text the window shows.
    script.held = [] { return BatchWindowShowing(L"已放入 3 / 8"); };
    script.whileHeld = [&](HWND dlg) {
        EXPECT_EQ(Text(dlg, IDCANCEL), L"停止");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_BATCH_PDF)));
        EXPECT_EQ(ReadBytes(book.pdf), old) << "the old file stays until the new one is whole";
        const DWORD attributes = GetFileAttributesW(temporary.c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "written beside the target";
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
        // A drop while the PDF is made leaves the list alone.
        auto* window = static_cast<CBatchDlg*>(CWnd::FromHandlePermanent(dlg));
        // The drop is handed straight to the window object. afterEnd then checks that the list
        // still has eight rows.
        window->OnFilesDropped(Paths({Source(L"p1.jpg")}), DropDelivery::Posted);
        // This Esc stops the PDF. The Esc in afterEnd closes the window.
        PostKey(List(dlg), VK_ESCAPE);
    };
    script.afterEnd.push_back([&](HWND dlg) {
        EXPECT_TRUE(IsWindowVisible(dlg)) << "Esc while making a PDF only stops";
        const std::wstring stopped = L"PDF未生成：已停止\r\n";
        EXPECT_EQ(Head(Text(dlg, IDC_BATCH_SUMMARY), stopped), Utf8(stopped));
        EXPECT_EQ(Text(dlg, IDC_BATCH_READ_COUNT), L"已放入 3 / 8");
        EXPECT_EQ(Rows(dlg).size(), kPages.size());
        PostKey(List(dlg), VK_ESCAPE);
    });
    EXPECT_EQ(gated.Play(std::move(script)), IDCANCEL);
    EXPECT_EQ(answer.seen.size(), 1u) << "the replace question";
    EXPECT_EQ(ReadBytes(book.pdf), old);
    // After the stop, the temporary file is gone as well.
    EXPECT_EQ(GetFileAttributesW(temporary.c_str()), INVALID_FILE_ATTRIBUTES);

    // Closed while the PDF is made: the window goes at once, and no file
    // and no thread stays.
    const int threads = ThreadsOfProcess();
    GatedBatchDlg held(Paths({book.folder}), kWidth508, kReadingPasses + 1);
    HeldWorkerScript closing;
    closing.beforeHold.push_back([](HWND dlg) { Click(dlg, IDC_BATCH_PDF); });
    // kReadingPasses + 1: the worker waits right after the first page goes in.
    closing.held = [] { return BatchWindowShowing(L"已放入 1 / 8"); };
    closing.whileHeld = [](HWND dlg) {
        // Sent rather than posted, so the close has been handled when the visibility check runs.
        SendMessageW(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_FALSE(IsWindowVisible(dlg)) << "gone while the worker still waits";
    };
    EXPECT_EQ(held.Play(std::move(closing)), IDCANCEL);
    EXPECT_EQ(ThreadsOfProcess(), threads);
    EXPECT_EQ(book.root.Names(), (std::vector<std::wstring>{kBookName, kBookName + L".pdf"}))
        << "neither closed.pdf nor a temporary file";
}

TEST(BatchPdf, WhereThePdfCannotGoTheSummarySaysWhyAndNothingIsLeft) {
    Book book;
    const std::wstring readOnlyPdf = book.root / L"read-only.pdf";
    const std::vector<char> old = {'o', 'l', 'd'};
    WriteBytes(readOnlyPdf, old);
    ASSERT_TRUE(SetFileAttributesW(readOnlyPdf.c_str(), FILE_ATTRIBUTE_READONLY));
    // Each case gives the path the save dialog returns, the text the summary must start with, and
    // the number of overwrite questions expected.
    const struct {
        std::wstring target;
        std::wstring summary;
        size_t questions;  // the system's, before replacing
    } cases[] = {
        // The test prefix's folder that takes no new file, root included.
        {L"C:\\tarvex-readonly\\book.pdf",
         L"PDF未生成：无法在目标文件夹中创建文件（只读或没有权限）\r\n", 0},
        // A read-only file is not replaced, though the user said yes.
        {readOnlyPdf, L"PDF未生成：同名文件只读\r\n", 1},
    };
    // A new pair of watchers per case, so each case's counts start from zero.
    for (const auto& c : cases) {
        SaveDialogWatcher save({c.target});
        MessageBoxWatcher boxes(IDYES);
        RunBook(book, {[&](HWND dlg) { Click(dlg, IDC_BATCH_PDF); },
                       [&](HWND dlg) {
                           EXPECT_EQ(Head(Text(dlg, IDC_BATCH_SUMMARY), c.summary),
                                     Utf8(c.summary));
                           // A PDF that was not made marks no row as left out.
                           for (const auto& row : Rows(dlg)) {
                               EXPECT_EQ(row[4].rfind(L"未放入PDF：", 0), std::wstring::npos)
                                   << Utf8(row[0]);
                           }
                           PostKey(List(dlg), VK_ESCAPE);
                       }});
        EXPECT_EQ(save.seen.size(), 1u);
        EXPECT_EQ(boxes.seen.size(), c.questions) << "no other message box";
    }
    EXPECT_EQ(GetFileAttributesW(L"C:\\tarvex-readonly\\book.pdf"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadBytes(readOnlyPdf), old);
    // A read-only file cannot be deleted by DeleteFileW, so the attribute is cleared before the
    // test's folder is cleaned up.
    SetFileAttributesW(readOnlyPdf.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(book.root.Names(), (std::vector<std::wstring>{L"read-only.pdf", kBookName}))
        << "no temporary file left";
}

TEST(BatchPdf, TenPdfsLeakNoWindowsGdiObjectsOrThreads) {
    Book book;
    std::vector<std::wstring> names;
    // Twelve names: two warm-up runs and ten measured runs, each taking one save answer.
    for (int i = 0; i < 12; ++i)
        names.push_back(book.root / (L"run" + std::to_wstring(i) + L".pdf"));
    SaveDialogWatcher save(names);
    auto makeOne = [&] {
        RunBook(book, {[&](HWND dlg) { Click(dlg, IDC_BATCH_PDF); },
                       [&](HWND dlg) {
                           EXPECT_EQ(Text(dlg, IDC_BATCH_READ_COUNT), L"已放入 8 / 8");
                           PostKey(List(dlg), VK_ESCAPE);
                       }});
    };
    // Two runs before the baseline, so anything created once per process is already counted and is
    // not taken for a leak.
    makeOne();
    makeOne();
    const auto windows = ThreadWindowsByClass();
    const GdiCount gdi = CountGdiObjects();
    const int threads = ThreadsOfProcess();
    for (int i = 0; i < 10; ++i) makeOne();
    EXPECT_EQ(ThreadWindowsByClass(), windows);
    // Compared per object type, so a rise in one type and a fall in another cannot cancel out.
    EXPECT_EQ(CountGdiObjects().byType, gdi.byType);
    EXPECT_EQ(ThreadsOfProcess(), threads);
    EXPECT_EQ(save.seen.size(), 12u);
    // The last run's PDF still holds all seven good pages.
    EXPECT_EQ(PdfFile(names.back()).PageObjects(), kGoodPages);
}

}  // namespace
