/*
 * Checks the text and choices behind a book's PDF: where the PDF goes and what it is called, given
 * its first page's path; the one-line summary of a finished or failed run; the progress and
 * left-out cells; and how a system error from creating or replacing the file becomes a PdfFailure.
 * Each test is table driven, and text is compared through Utf8 so that a failing row prints
 * readable Chinese rather than code units.
 */
#include "book_pdf_report.h"

#include <gtest/gtest.h>

#include <string>

#include "text16_print.h"

namespace {

// Copies the Text16's characters into a u16string so that they can be compared, concatenated and
// passed to Utf8.
std::u16string Str(const Text16& text) {
    return std::u16string(text.data(), text.size());
}

// DefaultPdfPlace takes the first page's folder as the name and that folder's parent as the place.
// A root keeps its trailing backslash ("D:\\"), a page lying in a root is named after the drive
// letter, and the share, long-path prefix and forward slashes are kept as given. Dots in the
// folder's name are kept whole, so "a.b.c" gives "a.b.c.pdf".
TEST(BookPdfPlace, IsNamedAfterTheFirstPagesFolderAndGoesBesideIt) {
    struct Case {
        std::u16string_view firstPage;
        std::u16string_view folder;
        std::u16string_view name;
    };
    const Case cases[] = {
        {u"D:\\scans\\book\\p001.jpg", u"D:\\scans", u"book.pdf"},
        {u"D:\\scans\\红楼梦 (1982)\\001.tif", u"D:\\scans", u"红楼梦 (1982).pdf"},
        {u"D:\\book\\p001.jpg", u"D:\\", u"book.pdf"},
        {u"D:\\p001.jpg", u"D:\\", u"D.pdf"},
        {u"\\\\server\\share\\book\\p.png", u"\\\\server\\share", u"book.pdf"},
        {u"Z:\\tmp\\a.b.c\\page.png", u"Z:\\tmp", u"a.b.c.pdf"},
        {u"\\\\?\\D:\\long\\book\\p.jpg", u"\\\\?\\D:\\long", u"book.pdf"},
        {u"C:/mixed/book/p.jpg", u"C:/mixed", u"book.pdf"},
    };
    for (const Case& c : cases) {
        // Tags every failure in the loop with the row's path, in UTF-8, so that a failing row can
        // be told apart.
        SCOPED_TRACE(Utf8(c.firstPage));
        const PdfPlace place = DefaultPdfPlace(c.firstPage);
        EXPECT_EQ(Utf8(Str(place.folder)), Utf8(c.folder));
        EXPECT_EQ(Utf8(Str(place.name)), Utf8(c.name));
        // The title must be the name without ".pdf", for every row.
        EXPECT_EQ(Str(place.title) + u".pdf", Str(place.name)) << "the title is the folder's name";
    }
}

// The PdfResult fields run: reason, system error, writer failure, pages, files left out, DPI,
// bytes, name. A stopped run reports only that it stopped, even with 3 pages placed. A writer
// failure shows PdfWriteFailureText, and an unmapped error shows its code as eight hex digits
// (0x54F gives 0x0000054F). The size is in MiB: 47500000 / 1048576 = 45.299, shown as 45.3.
TEST(BookPdfSummary, SaysPagesDpiSizeAndNameOrWhyNot) {
    struct Case {
        PdfResult result;
        std::u16string line;
    };
    const Case cases[] = {
        {{PdfFailure::None, 0, PdfWriteFailure::None, 120, 0, 300, 47500000, u"book.pdf"},
         u"PDF已生成：120 页，300 DPI，45.3 MB，book.pdf"},
        {{PdfFailure::None, 0, PdfWriteFailure::None, 7, 2, 600, 1000, u"红楼梦.pdf"},
         u"PDF已生成：7 页，600 DPI，0.1 MB，红楼梦.pdf；未放入 2 个文件"},
        {{PdfFailure::Stopped, 0, PdfWriteFailure::None, 3, 0, 300, 0, u"book.pdf"},
         u"PDF未生成：已停止"},
        {{PdfFailure::Writer, 0, PdfWriteFailure::NoPages, 0, 5, 300, 0, u"book.pdf"},
         u"PDF未生成：" + Str(PdfWriteFailureText(PdfWriteFailure::NoPages))},
        {{PdfFailure::FolderReadOnly, 5, PdfWriteFailure::Sink, 0, 0, 300, 0, u""},
         u"PDF未生成：无法在目标文件夹中创建文件（只读或没有权限）"},
        {{PdfFailure::DiskFull, 112, PdfWriteFailure::Sink, 0, 0, 300, 0, u""},
         u"PDF未生成：磁盘空间不足"},
        {{PdfFailure::Other, 0x54F, PdfWriteFailure::None, 0, 0, 300, 0, u""},
         u"PDF未生成：写入时出错（错误代码 0x0000054F）"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(Str(PdfSummaryLine(c.result))), Utf8(c.line));
    }
}

// Rounds to the nearest tenth of a MiB, but a file of 1 to 52428 bytes still shows 0.1, not 0.0.
// 1048576 + 52428 bytes is 1.04999 MiB and gives 1.0, while one byte more reaches 1.05 and gives
// 1.1. 5 GiB checks that the count does not wrap at 32 bits.
TEST(BookPdfSummary, MegabytesRoundToATenthAndNeverShowZeroForAFile) {
    const std::pair<uint64_t, std::u16string_view> cases[] = {
        {0, u"0.0 MB"},
        {1, u"0.1 MB"},
        {1048576, u"1.0 MB"},
        {1048576 + 52428, u"1.0 MB"},  // just under 1.05
        {1048576 + 52429, u"1.1 MB"},
        {5ull << 30, u"5120.0 MB"},  // beyond 4 GiB
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Str(MegabytesText(bytes)), text) << bytes;
    }
}

TEST(BookPdfRows, ProgressAndLeftOutRowsSayWhat) {
    // Progress reads placed / total. A left-out cell prefixes the reason it is given.
    EXPECT_EQ(Utf8(Str(PdfProgressText(12, 200))), Utf8(u"已放入 12 / 200"));
    EXPECT_EQ(Utf8(Str(PdfLeftOutCell(u"PDF不支持此JPEG编码"))),
              Utf8(u"未放入PDF：PDF不支持此JPEG编码"));
}

// Two system codes per reason are checked, and any code not mapped, such as 0x54F, falls to Other.
TEST(BookPdfFailure, ErrorsOfCreatingAndRenamingMapToTheirReasons) {
    const std::pair<uint32_t, PdfFailure> cases[] = {
        {5, PdfFailure::FolderReadOnly}, {19, PdfFailure::FolderReadOnly},
        {3, PdfFailure::FolderMissing},  {53, PdfFailure::FolderMissing},
        {32, PdfFailure::TargetLocked},  {1224, PdfFailure::TargetLocked},
        {112, PdfFailure::DiskFull},     {39, PdfFailure::DiskFull},
        {1295, PdfFailure::DiskFull},    {0x54F, PdfFailure::Other},
    };
    for (const auto& [error, failure] : cases) {
        EXPECT_EQ(PdfFailureFromError(error), failure) << error;
    }
}

// When the PDF replaces an existing file, the same error code is split by what is known of the
// target. Code 5 on an existing read-only file gives TargetReadOnly, on an existing writable one
// TargetLocked, and with no file there FolderReadOnly. The other codes map as PdfFailureFromError
// does.
TEST(BookPdfFailure, AFileThatCannotBeReplacedIsReadOnlyOrHeldByAnotherProgram) {
    struct Case {
        uint32_t error;
        bool exists;
        bool readOnly;
        PdfFailure failure;
    };
    const Case cases[] = {
        {5, true, true, PdfFailure::TargetReadOnly},
        {5, true, false, PdfFailure::TargetLocked},  // a viewer has it open
        {32, true, false, PdfFailure::TargetLocked},
        {5, false, false, PdfFailure::FolderReadOnly},  // no file there: the folder refused
        {112, true, false, PdfFailure::DiskFull},
        {0x54F, true, false, PdfFailure::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PdfFailureOfReplacing(c.error, c.exists, c.readOnly), c.failure)
            << c.error << " " << c.exists << c.readOnly;
    }
}

}  // namespace
