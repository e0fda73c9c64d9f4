/*
 * Tests the batch DPI check. A ScanOutcome holds what reading one file gave: its pixel size, an
 * optional recorded DPI, an optional JFIF/EXIF conflict, or a failure with its code. A BatchBasis
 * holds a physical size in centimetres and a side index. CheckBatch turns a run of outcomes plus
 * the basis into per-page checks and batch counts. The text functions render those into cells,
 * status, summary and copy text, and ComparePages gives a sort order. Sizes convert at 2.54 cm per
 * inch, so 3000 px over 25.4 cm is 300 DPI.
 */
#include "batch_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "text16_print.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// An A4-ish scan: 2416 px over 18.5 cm computes 332 DPI (331.7 rounded).
constexpr uint32_t kWidth = 2416;
// On the height side over 26 cm, 3380 px gives 330.2, so 330.
constexpr uint32_t kHeight = 3380;
// Side 0 is the width; 2416 px over 18.5 cm gives 332.
const BatchBasis kWidthBasis{18.5, 0};

// A readable page: its failure stays at the default, and the recorded DPI is optional.
ScanOutcome Page(uint32_t width, uint32_t height, std::optional<Dpi> recorded = std::nullopt) {
    ScanOutcome page;
    page.width = width;
    page.height = height;
    page.recorded = recorded;
    return page;
}

ScanOutcome Recorded(double x, double y) {
    return Page(kWidth, kHeight, Dpi{x, y});
}

// The page's recorded DPI is the JFIF value, and the conflict pairs it with the differing EXIF
// value.
ScanOutcome Conflicting(double jfif, double exif) {
    ScanOutcome page = Recorded(jfif, jfif);
    page.conflict = RecordConflict{RecordName::Jfif, {jfif, jfif}, RecordName::Exif, {exif, exif}};
    return page;
}

// No pixel size is set, so an unreadable page has nothing to compute from.
ScanOutcome Unreadable(ScanFailure failure, uint32_t errorCode = 0) {
    ScanOutcome page;
    page.failure = failure;
    page.errorCode = errorCode;
    return page;
}

// A batch of one page, so out of size is never flagged; that needs three readable pages.
PageCheck CheckAlone(const ScanOutcome& page, const BatchBasis& basis) {
    return CheckBatch(&page, 1, basis).pages[0];
}

TEST(BatchComputedDpi, RoundsAsRowTwoOnTheChosenSide) {
    EXPECT_EQ(BatchComputedDpi(Page(kWidth, kHeight), kWidthBasis), 332);
    // The height side: 3380 px over 26 cm is 330.2.
    EXPECT_EQ(BatchComputedDpi(Page(kWidth, kHeight), BatchBasis{26.0, 1}), 330);
    // Any index but 0 is the height, as in the side list.
    EXPECT_EQ(BatchComputedDpi(Page(kWidth, kHeight), BatchBasis{26.0, 2}), 330);
}

TEST(BatchComputedDpi, NothingWithoutASizeAReadPageOrANumber) {
    const ScanOutcome page = Page(kWidth, kHeight);
    // Zero, negative and NaN sizes give no DPI. A size of 1e-300 cm would give about 6e303 DPI,
    // far beyond the int32 range, so it gives none either.
    EXPECT_EQ(BatchComputedDpi(page, BatchBasis{0.0, 0}), std::nullopt);
    EXPECT_EQ(BatchComputedDpi(page, BatchBasis{-18.5, 0}), std::nullopt);
    EXPECT_EQ(BatchComputedDpi(page, BatchBasis{kNaN, 0}), std::nullopt);
    // So small a size overflows row 2's result.
    EXPECT_EQ(BatchComputedDpi(page, BatchBasis{1e-300, 0}), std::nullopt);
    EXPECT_EQ(BatchComputedDpi(Unreadable(ScanFailure::Damaged), kWidthBasis), std::nullopt);
}

struct MedianCase {
    const char* what;
    PlainArray<int32_t> values;
    std::optional<int32_t> median;
};

TEST(BatchMedian, OddEvenOneAndNone) {
    const int32_t odd[] = {332, 300, 310};
    const int32_t even[] = {303, 300};
    const int32_t evenHalf[] = {301, 300};
    const int32_t evenFour[] = {4, 1, 3, 2};
    const int32_t one[] = {332};
    const MedianCase cases[] = {
        {"odd: the middle one after sorting", PlainArray<int32_t>(odd, 3), 310},
        {"even: the mean of the middle two, 301.5 rounds up", PlainArray<int32_t>(even, 2), 302},
        {"even: 300.5 rounds up as row 2 rounds", PlainArray<int32_t>(evenHalf, 2), 301},
        {"even of four: 2.5", PlainArray<int32_t>(evenFour, 4), 3},
        {"one page", PlainArray<int32_t>(one, 1), 332},
        {"none", PlainArray<int32_t>(), std::nullopt},
    };
    for (const MedianCase& c : cases) EXPECT_EQ(MedianOf(c.values), c.median) << c.what;
}

TEST(BatchMedian, LargeValuesDoNotOverflowTheMean) {
    // Summing the two would reach 4294967292, past the int32 maximum of 2147483647. The expected
    // 2147483646 shows the mean is taken without that overflow.
    const int32_t values[] = {2147483647, 2147483645};
    EXPECT_EQ(MedianOf(PlainArray<int32_t>(values, 2)), 2147483646);
}

struct StatusCase {
    const char* what;
    ScanOutcome page;
    BatchBasis basis;
    const char16_t* status;
};

// The difference is |recorded − computed| / computed × 100, shown to one decimal, and up to 5 %
// counts as agreeing. For example, 300 against 332 gives 32 / 332 = 9.6 %, 600 gives 80.7 %, 72
// gives 78.3 %, and 315.3 against 300 gives 5.1 %.
TEST(BatchStatus, EachTextForOnePage) {
    // 3000 px over 25.4 cm computes exactly 300 DPI.
    const BatchBasis exact{25.4, 0};
    // Only the chosen side's recorded value is compared, X for the width and Y for the height, so
    // 600 against 330 gives 81.8 %. A page with nothing recorded shows that text with or without a
    // size. A recorded page without a size shows a dash.
    const StatusCase cases[] = {
        {"recorded as computed", Recorded(332, 332), kWidthBasis, u"一致"},
        {"4.8 % below", Recorded(316, 316), kWidthBasis, u"一致"},
        {"exactly 5 % counts as agreeing", Page(3000, 10, Dpi{315, 315}), exact, u"一致"},
        {"just over 5 %", Page(3000, 10, Dpi{315.3, 315.3}), exact, u"与推算相差 5.1%"},
        {"percent of the computed DPI", Recorded(300, 300), kWidthBasis, u"与推算相差 9.6%"},
        {"above", Recorded(600, 600), kWidthBasis, u"与推算相差 80.7%"},
        {"a whole percent keeps its decimal", Page(3000, 10, Dpi{360, 360}), exact,
         u"与推算相差 20.0%"},
        {"camera default", Recorded(72, 72), kWidthBasis, u"与推算相差 78.3%"},
        {"the width side compares X", Recorded(332, 600), kWidthBasis, u"一致"},
        {"the height side compares Y", Recorded(600, 330), BatchBasis{26.0, 1}, u"一致"},
        {"the height side ignores X", Recorded(330, 600), BatchBasis{26.0, 1}, u"与推算相差 81.8%"},
        {"nothing recorded", Page(kWidth, kHeight), kWidthBasis, u"未记录分辨率"},
        {"nothing recorded, no size", Page(kWidth, kHeight), BatchBasis{0.0, 0}, u"未记录分辨率"},
        {"recorded but no size to compare with", Recorded(300, 300), BatchBasis{0.0, 0}, u"—"},
        {"JFIF and EXIF disagree", Conflicting(332, 72), kWidthBasis,
         u"一致；记录不一致（JFIF 332，EXIF 72）"},
        {"the conflict beside a difference", Conflicting(72, 300), kWidthBasis,
         u"与推算相差 78.3%；记录不一致（JFIF 72，EXIF 300）"},
        {"the conflict without a size", Conflicting(72, 300), BatchBasis{0.0, 0},
         u"记录不一致（JFIF 72，EXIF 300）"},
        {"damaged", Unreadable(ScanFailure::Damaged), kWidthBasis, u"无法读取：文件已损坏或不完整"},
        {"cut short", Unreadable(ScanFailure::Truncated), kWidthBasis, u"文件不完整"},
        {"locked, no size", Unreadable(ScanFailure::Locked), BatchBasis{0.0, 0},
         u"无法读取：文件正被其他程序占用"},
        {"the platform's code", Unreadable(ScanFailure::Other, 0x80070008), kWidthBasis,
         u"无法读取：读取时出错（错误代码 0x80070008）"},
    };
    // The JFIF/EXIF conflict is appended after the comparison, or stands alone when there is no
    // size. A failure replaces everything with its own text, and the Other failure shows the
    // platform code in hex.
    for (const StatusCase& c : cases) {
        const PageCheck check = CheckAlone(c.page, c.basis);
        EXPECT_EQ(Utf8(StatusCell(c.page, check)), Utf8(c.status)) << c.what;
    }
}

TEST(BatchStatus, OutOfSizeJoinsAfterTheResolution) {
    // The widths sort to 2000, 2416, 2416, 2416, 2600, 2600, so the median is 2416. 2600 is 7.6 %
    // above it and 2000 is 17.2 % below, so the third, fourth and fifth pages are out of size, and
    // that note comes last in each of their texts.
    const ScanOutcome pages[] = {
        Recorded(332, 332),
        Recorded(332, 332),
        Page(2600, kHeight, Dpi{300, 300}),
        Page(2600, kHeight),
        [] {
            ScanOutcome page = Conflicting(72, 300);
            page.width = 2000;
            return page;
        }(),
        Recorded(332, 332),
    };
    const BatchCheck check = CheckBatch(pages, std::size(pages), kWidthBasis);
    const char16_t* const expected[] = {
        u"一致",
        u"一致",
        // 2600 px over 18.5 cm computes 357, 2000 px 275.
        u"与推算相差 16.0%；尺寸与多数页不符",
        u"未记录分辨率；尺寸与多数页不符",
        u"与推算相差 73.8%；记录不一致（JFIF 72，EXIF 300）；尺寸与多数页不符",
        u"一致",
    };
    ASSERT_EQ(check.pages.size(), std::size(pages));
    for (size_t i = 0; i < std::size(pages); ++i) {
        EXPECT_EQ(Utf8(StatusCell(pages[i], check.pages[i])), Utf8(expected[i])) << "row " << i;
    }
}

struct SizeCase {
    const char* what;
    PlainArray<ScanOutcome> pages;
    BatchBasis basis;
    PlainArray<bool> outOfSize;
};

PlainArray<ScanOutcome> Pages(std::initializer_list<ScanOutcome> pages) {
    return PlainArray<ScanOutcome>(pages.begin(), pages.size());
}
PlainArray<bool> Flags(std::initializer_list<bool> flags) {
    return PlainArray<bool>(flags.begin(), flags.size());
}

// The median width of the readable pages is the reference, and a page more than 5 % away from it
// is out of size. With a median of 2000, 2100 and 1900 are exactly 5 % off and stay, while 2101 is
// 5.05 % off and is flagged. With 2000, 2000, 2100, 2100 the median is 2050 and every page is
// within 2.5 %.
TEST(BatchOutOfSize, FromThreeReadablePagesOnTheChosenSide) {
    const SizeCase cases[] = {
        {"three pages, one wider", Pages({Page(2416, 3380), Page(2416, 3380), Page(2600, 3380)}),
         kWidthBasis, Flags({false, false, true})},
        {"narrower counts too", Pages({Page(2416, 3380), Page(2200, 3380), Page(2416, 3380)}),
         kWidthBasis, Flags({false, true, false})},
        {"two pages never differ from the majority", Pages({Page(2416, 3380), Page(2600, 3380)}),
         kWidthBasis, Flags({false, false})},
        {"an unreadable page does not make the third",
         Pages({Page(2416, 3380), Page(2600, 3380), Unreadable(ScanFailure::Damaged)}), kWidthBasis,
         Flags({false, false, false})},
        {"exactly 5 % is still the same size",
         Pages({Page(2000, 10), Page(2000, 10), Page(2100, 10), Page(1900, 10)}), kWidthBasis,
         Flags({false, false, false, false})},
        {"one pixel beyond 5 %", Pages({Page(2000, 10), Page(2000, 10), Page(2101, 10)}),
         kWidthBasis, Flags({false, false, true})},
        {"even count: the median is the mean of the middle two",
         Pages({Page(2000, 10), Page(2000, 10), Page(2100, 10), Page(2100, 10)}), kWidthBasis,
         Flags({false, false, false, false})},
        {"the width side ignores the heights",
         Pages({Page(2416, 3380), Page(2416, 3380), Page(2416, 3000)}), kWidthBasis,
         Flags({false, false, false})},
        {"the height side sees them", Pages({Page(2416, 3380), Page(2416, 3380), Page(2416, 3000)}),
         BatchBasis{26.0, 1}, Flags({false, false, true})},
        {"no size is needed for the pixels",
         Pages({Page(2416, 3380), Page(2416, 3380), Page(2600, 3380)}), BatchBasis{0.0, 0},
         Flags({false, false, true})},
    };
    for (const SizeCase& c : cases) {
        const BatchCheck check = CheckBatch(c.pages.data(), c.pages.size(), c.basis);
        ASSERT_EQ(check.pages.size(), c.pages.size()) << c.what;
        size_t flagged = 0;
        for (size_t i = 0; i < c.pages.size(); ++i) {
            EXPECT_EQ(check.pages[i].outOfSize, c.outOfSize[i]) << c.what << ", page " << i;
            flagged += c.outOfSize[i] ? 1 : 0;
        }
        // The batch count must equal the number of pages flagged.
        EXPECT_EQ(check.outOfSize, flagged) << c.what;
    }
}

// One of each finding, in a list as a folder gives it.
PlainArray<ScanOutcome> MixedFolder() {
    return Pages({
        Recorded(332, 332),                    // agrees
        Recorded(300, 300),                    // 9.6 % off
        Page(kWidth, kHeight),                 // records nothing
        Conflicting(332, 72),                  // agrees, but JFIF and EXIF differ
        Unreadable(ScanFailure::Damaged),      //
        Page(2600, kHeight, Dpi{357, 357}),    // agrees, but out of size
        Unreadable(ScanFailure::NotAnImage),   //
        Page(kWidth, kHeight, Dpi{600, 600}),  // 80.7 % off
    });
}

// Readable is 8 minus the 2 failures, and notRecorded is the one page without a DPI. Differing
// counts the 300 and 600 pages. The 2600-wide page is the one out of size against a median width
// of 2416. The median DPI is taken over the computed DPIs of the readable pages.
TEST(BatchSummary, CountsEachFindingAndTheMedian) {
    const PlainArray<ScanOutcome> pages = MixedFolder();
    const BatchCheck check = CheckBatch(pages.data(), pages.size(), kWidthBasis);
    EXPECT_EQ(check.readable, 6u);
    EXPECT_EQ(check.unreadable, 2u);
    EXPECT_EQ(check.notRecorded, 1u);
    EXPECT_EQ(check.differing, 2u);
    EXPECT_EQ(check.outOfSize, 1u);
    EXPECT_EQ(check.conflicting, 1u);
    // 332 five times and 357 once.
    EXPECT_EQ(check.medianDpi, 332);
    ASSERT_TRUE(check.pages[1].differencePercent);
    // 300 against 332 gives 32 / 332 × 100 ≈ 9.64, kept unrounded in the check.
    EXPECT_NEAR(*check.pages[1].differencePercent, 32.0 / 332.0 * 100.0, 1e-9);
    EXPECT_FALSE(check.pages[2].differencePercent);
    EXPECT_FALSE(check.pages[4].computedDpi);
    // SummaryLine's second argument counts other files in the folder and is appended as a final
    // clause. The conflict clause appears only when some page conflicts.
    EXPECT_EQ(
        Utf8(SummaryLine(check, 3)),
        "共 8 个文件，可读取 6 个；推算DPI中位数 332；未记录分辨率 1 个，与推算相差超过 5% 的 "
        "2 个，尺寸与多数页不符 1 个，无法读取 2 个，记录不一致 1 个；文件夹中另有 3 "
        "个其他文件未列出");
}

TEST(BatchSummary, CutFilesCountWithTheUnreadable) {
    const PlainArray<ScanOutcome> pages =
        Pages({Recorded(332, 332), Unreadable(ScanFailure::Truncated)});
    const BatchCheck check = CheckBatch(pages.data(), pages.size(), kWidthBasis);
    // A truncated file counts as unreadable and gets no computed DPI.
    EXPECT_EQ(check.readable, 1u);
    EXPECT_EQ(check.unreadable, 1u);
    EXPECT_FALSE(check.pages[1].computedDpi);
}

TEST(BatchSummary, WithoutSizeNothingUnlistedAndNoFiles) {
    const PlainArray<ScanOutcome> pages = MixedFolder();
    // Without a size no DPI is computed, so there is no median and nothing differs. Out of size
    // still finds the 2600-wide page, because it compares pixels only.
    const BatchCheck check = CheckBatch(pages.data(), pages.size(), BatchBasis{0.0, 0});
    EXPECT_EQ(check.medianDpi, std::nullopt);
    EXPECT_EQ(check.differing, 0u);
    EXPECT_EQ(check.outOfSize, 1u);
    EXPECT_EQ(Utf8(SummaryLine(check, 0)),
              "共 8 个文件，可读取 6 个；推算DPI中位数 —；未记录分辨率 1 个，与推算相差超过 5% 的 "
              "0 个，尺寸与多数页不符 1 个，无法读取 2 个，记录不一致 1 个");

    // A null pointer with zero pages still gives a full summary with zero counts, and a zero
    // other-file count leaves that clause out.
    const BatchCheck none = CheckBatch(nullptr, 0, kWidthBasis);
    EXPECT_TRUE(none.pages.empty());
    EXPECT_EQ(Utf8(SummaryLine(none, 12)),
              "共 0 个文件，可读取 0 个；推算DPI中位数 —；未记录分辨率 0 个，与推算相差超过 5% 的 "
              "0 个，尺寸与多数页不符 0 个，无法读取 0 个；文件夹中另有 12 个其他文件未列出");
}

TEST(BatchSummary, FilesAStopLeftUnreadCountAmongTheFiles) {
    const PlainArray<ScanOutcome> pages = MixedFolder();
    const BatchCheck check = CheckBatch(pages.data(), pages.size(), kWidthBasis);
    // The third argument counts files left unread when reading stopped. They join the total, 8 +
    // 992 = 1000, and get their own clause after the conflicts.
    EXPECT_EQ(Utf8(SummaryLine(check, 3, 992)),
              "共 1000 个文件，可读取 6 个；推算DPI中位数 332；未记录分辨率 1 个，与推算相差超过 "
              "5% 的 2 个，尺寸与多数页不符 1 个，无法读取 2 个，记录不一致 1 个，未读取（已停止） "
              "992 个；文件夹中另有 3 个其他文件未列出");
    const BatchCheck none = CheckBatch(nullptr, 0, kWidthBasis);
    EXPECT_EQ(Utf8(SummaryLine(none, 0, 5)),
              "共 5 个文件，可读取 0 个；推算DPI中位数 —；未记录分辨率 0 个，与推算相差超过 5% 的 "
              "0 个，尺寸与多数页不符 0 个，无法读取 0 个，未读取（已停止） 5 个");
}

TEST(BatchSummary, EvenMedianRoundsAsRowTwo) {
    // 332 and 357: the mean 344.5 rounds up.
    const ScanOutcome pages[] = {Recorded(332, 332), Page(2600, kHeight)};
    EXPECT_EQ(CheckBatch(pages, 2, kWidthBasis).medianDpi, 345);
}

TEST(BatchBasisLine, SizeAsTheFieldShowsItAndTheSide) {
    // The size prints without trailing zeros, so 21.0 shows as "21", and any side index but 0
    // reads as the height. Zero, negative and NaN sizes give the instruction text instead.
    EXPECT_EQ(Utf8(BasisLine(kWidthBasis)), "按 18.5 厘米（宽度）推算");
    EXPECT_EQ(Utf8(BasisLine(BatchBasis{21.0, 1})), "按 21 厘米（高度）推算");
    EXPECT_EQ(Utf8(BasisLine(BatchBasis{29.7, 3})), "按 29.7 厘米（高度）推算");
    const char* const noSize =
        "主窗口第二行还没有尺寸，无法推算DPI：先选好开本或填入尺寸，再拖入文件";
    EXPECT_EQ(Utf8(BasisLine(BatchBasis{0.0, 0})), noSize);
    EXPECT_EQ(Utf8(BasisLine(BatchBasis{-1.0, 1})), noSize);
    EXPECT_EQ(Utf8(BasisLine(BatchBasis{kNaN, 0})), noSize);
}

TEST(BatchCells, EachColumnsText) {
    // Cells of an unreadable page are empty, not dashes. Equal X and Y print once and different
    // ones print as X×Y, and a fraction keeps one decimal, so 299.46 shows 299.5. The computed
    // cell shows a dash whenever no DPI was computed.
    EXPECT_EQ(Utf8(PixelsCell(Page(2416, 3380))), "2416×3380");
    EXPECT_EQ(Utf8(PixelsCell(Unreadable(ScanFailure::Damaged))), "");
    EXPECT_EQ(Utf8(RecordedCell(Recorded(300, 300))), "300");
    EXPECT_EQ(Utf8(RecordedCell(Recorded(300, 600))), "300×600");
    EXPECT_EQ(Utf8(RecordedCell(Recorded(299.46, 299.46))), "299.5");
    EXPECT_EQ(Utf8(RecordedCell(Page(1, 1))), "未记录");
    EXPECT_EQ(Utf8(RecordedCell(Unreadable(ScanFailure::Missing))), "");
    EXPECT_EQ(Utf8(ComputedCell(CheckAlone(Page(kWidth, kHeight), kWidthBasis))), "332");
    EXPECT_EQ(Utf8(ComputedCell(CheckAlone(Page(kWidth, kHeight), BatchBasis{}))), "—");
    EXPECT_EQ(Utf8(ComputedCell(CheckAlone(Unreadable(ScanFailure::Empty), kWidthBasis))), "—");
}

TEST(BatchCells, ARowAStopNeverReached) {
    // This is a row never read because reading stopped: the file cell is empty, the number cells
    // are dashes, and the status says the file was not read.
    const struct {
        BatchColumn column;
        const char* text;
    } cases[] = {
        {BatchColumn::File, ""},
        {BatchColumn::Pixels, "—"},
        {BatchColumn::Recorded, "—"},
        {BatchColumn::Computed, "—"},
        {BatchColumn::Status, "未读取（已停止）"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8(UnreadCell(c.column)), c.text) << static_cast<int>(c.column);
    }
}

TEST(BatchCells, TitlesAndProgress) {
    EXPECT_EQ(Utf8(ColumnTitle(BatchColumn::File)), "文件");
    EXPECT_EQ(Utf8(ColumnTitle(BatchColumn::Pixels)), "像素（宽×高）");
    // Index 4 is the multiplication sign U+00D7, not a Latin x.
    EXPECT_EQ(ColumnTitle(BatchColumn::Pixels)[4], u'\u00D7');
    EXPECT_EQ(Utf8(ColumnTitle(BatchColumn::Recorded)), "记录的DPI");
    EXPECT_EQ(Utf8(ColumnTitle(BatchColumn::Computed)), "推算DPI");
    EXPECT_EQ(Utf8(ColumnTitle(BatchColumn::Status)), "状态");
    EXPECT_EQ(Utf8(ProgressText(12, 200)), "已读 12 / 200");
    EXPECT_EQ(Utf8(ProgressText(0, 0)), "已读 0 / 0");
}

TEST(BatchCopyText, HeaderFirstTabsBetweenCrlfAfterEachRow) {
    // Cells form a flat array, five per row in column order, and the count passed to CopyText is
    // the number of rows. The header always comes first, so zero rows give the header alone.
    const Text16 cells[] = {
        u"page2.jpg",        u"2416×3380", u"300", u"332", u"与推算相差 9.6%",
        u"扫描\\page10.png", u"",          u"",    u"—",   u"无法读取：文件是空的",
    };
    EXPECT_EQ(Utf8(CopyText(cells, 2)),
              "文件\t像素（宽×高）\t记录的DPI\t推算DPI\t状态\r\n"
              "page2.jpg\t2416×3380\t300\t332\t与推算相差 9.6%\r\n"
              "扫描\\page10.png\t\t\t—\t无法读取：文件是空的\r\n");
    EXPECT_EQ(Utf8(CopyText(nullptr, 0)), "文件\t像素（宽×高）\t记录的DPI\t推算DPI\t状态\r\n");
}

TEST(BatchCopyText, ACellsOwnTabOrLineBreakCannotSplitTheRow) {
    // A tab and each of CR and LF become one space, so "a\tb" becomes "a b" and "1\r\n2" becomes
    // "1  2" with two spaces.
    const Text16 cells[] = {u"a\tb", u"1\r\n2", u"x", u"y", u"z"};
    EXPECT_EQ(Utf8(CopyText(cells, 1)),
              "文件\t像素（宽×高）\t记录的DPI\t推算DPI\t状态\r\n"
              "a b\t1  2\tx\ty\tz\r\n");
}

struct CompareCase {
    const char* what;
    BatchColumn column;
    ScanOutcome a;
    ScanOutcome b;
    int ascending;   // sign of the result, ascending
    int descending;  // sign of the result, descending
};

// Only the sign of ComparePages is checked, so each result reduces to -1, 0 or 1.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(BatchCompare, NumbersAsNumbersAndEmptyCellsLast) {
    const ScanOutcome damaged = Unreadable(ScanFailure::Damaged);
    // Numbers compare as numbers, and ties fall to the second value, the height or Y. An empty or
    // unread cell sorts after a filled one in both directions, so descending does not move it.
    // File and Status compare equal, leaving their order to the window. Recorded values compare
    // unrounded, so 299.5 comes after 299.4, and the computed case sets 357 from 2600 px against
    // 124 from 900 px.
    const CompareCase cases[] = {
        // 900 before 10000, which a text order would swap.
        {"pixels by width", BatchColumn::Pixels, Page(900, 5000), Page(10000, 10), -1, 1},
        {"pixels, equal widths by height", BatchColumn::Pixels, Page(900, 5000), Page(900, 400), 1,
         -1},
        {"pixels equal", BatchColumn::Pixels, Page(900, 5000), Page(900, 5000), 0, 0},
        {"pixels, unread after", BatchColumn::Pixels, damaged, Page(1, 1), 1, 1},
        {"pixels, unread before the other", BatchColumn::Pixels, Page(1, 1), damaged, -1, -1},
        {"pixels, both unread", BatchColumn::Pixels, damaged, damaged, 0, 0},
        {"recorded by X", BatchColumn::Recorded, Recorded(72, 600), Recorded(300, 300), -1, 1},
        {"recorded, equal X by Y", BatchColumn::Recorded, Recorded(300, 600), Recorded(300, 300), 1,
         -1},
        {"recorded, fractions", BatchColumn::Recorded, Recorded(299.5, 299.5), Recorded(299.4, 1),
         1, -1},
        {"recorded, nothing recorded after", BatchColumn::Recorded, Page(1, 1), Recorded(72, 72), 1,
         1},
        {"recorded, unread after", BatchColumn::Recorded, Recorded(72, 72), damaged, -1, -1},
        {"computed", BatchColumn::Computed, Page(2600, 1), Page(900, 1), 1, -1},
        {"computed, unread after", BatchColumn::Computed, damaged, Page(900, 1), 1, 1},
        {"file order is the window's", BatchColumn::File, Page(1, 1), Page(2, 2), 0, 0},
        {"status order is the window's", BatchColumn::Status, damaged, Page(2, 2), 0, 0},
    };
    for (const CompareCase& c : cases) {
        const PageCheck checkA = CheckAlone(c.a, kWidthBasis);
        const PageCheck checkB = CheckAlone(c.b, kWidthBasis);
        EXPECT_EQ(Sign(ComparePages(c.column, c.a, checkA, c.b, checkB)), c.ascending) << c.what;
        EXPECT_EQ(Sign(ComparePages(c.column, c.a, checkA, c.b, checkB, true)), c.descending)
            << c.what;
    }
}

TEST(BatchCompare, ComputedWithoutSizeIsEmptyForEveryPage) {
    const ScanOutcome a = Page(2600, 1);
    const ScanOutcome b = Page(900, 1);
    const PageCheck checkA = CheckAlone(a, BatchBasis{});
    const PageCheck checkB = CheckAlone(b, BatchBasis{});
    // Without a size neither page has a computed DPI, so both cells are empty and compare equal.
    EXPECT_EQ(ComparePages(BatchColumn::Computed, a, checkA, b, checkB), 0);
}

}  // namespace
