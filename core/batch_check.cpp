/*
 * Checks a batch of scans and builds the text the batch window shows. CheckBatch walks the
 * outcomes once. For each readable page it computes the DPI through BatchComputedDpi, compares the
 * recorded DPI on the basis' side with it, and counts the findings. A second pass then flags pages
 * whose pixels stray from the median. check.pages[i] always belongs to pages[i]; the second pass
 * and the callers pairing a ScanOutcome with its PageCheck rely on that. The cell functions turn
 * that pair into row text, ComparePages orders the numeric columns, and CopyText joins finished
 * cells into tab-separated text.
 */
#include "batch_check.h"

#include <algorithm>
#include <cmath>

#include "calc_model.h"
#include "number_text.h"

namespace {

// A page differs from the computed DPI, or from the others' size, beyond this.
constexpr double kTolerance = 0.05;

bool IsReadable(const ScanOutcome& page) {
    return page.failure == ScanFailure::None;
}

uint32_t PixelsOnSide(const ScanOutcome& page, int32_t side) {
    return PixelsForSide(side, page.width, page.height);
}

double RecordedOnSide(const Dpi& recorded, int32_t side) {
    return side == 0 ? recorded.x : recorded.y;
}

Text16 Count(size_t value) {
    return UIntToText(static_cast<uint32_t>(value));
}

// Always one decimal, so that the percentages of a column line up: 12.0, 12.3.
Text16 OneDecimal(double value) {
    // Rounds half up to tenths, then splits whole part and digit. Worked example: 12.25 gives 123
    // tenths, so the text is "12.3"; 12.0 gives 120 tenths, so the text is "12.0".
    const auto tenths = static_cast<uint64_t>(std::floor(value * 10.0 + 0.5));
    Text16 text = UIntToText(static_cast<uint32_t>(tenths / 10));
    text += u'.';
    text += static_cast<char16_t>(u'0' + tenths % 10);
    return text;
}

Text16 SideName(int32_t side) {
    return side == 0 ? Text16(u"宽度") : Text16(u"高度");
}

// Negative, zero or positive; the optional form puts an absent value after
// any present one.
int CompareNumbers(double a, double b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareOptional(std::optional<double> a, std::optional<double> b, bool descending) {
    // Absent values are placed after present ones without looking at the direction. With a present
    // and b absent the sum is -1; with a absent and b present it is +1; with both absent it is 0.
    if (!a || !b) return (a ? -1 : 0) + (b ? 1 : 0);
    return descending ? CompareNumbers(*b, *a) : CompareNumbers(*a, *b);
}

std::optional<double> OptionalValue(std::optional<int32_t> value) {
    if (!value) return std::nullopt;
    return static_cast<double>(*value);
}

// A cell's tab or line break would split the spreadsheet's row.
void AppendCell(Text16& text, const Text16& cell) {
    // Each tab, CR or LF becomes one space, so a cell's length is kept.
    for (const char16_t c : cell) text += (c == u'\t' || c == u'\r' || c == u'\n') ? u' ' : c;
}

}  // namespace

std::optional<int32_t> BatchComputedDpi(const ScanOutcome& page, const BatchBasis& basis) {
    // Written so that a NaN size computes nothing either.
    if (!IsReadable(page) || !(basis.size > 0.0)) return std::nullopt;
    // A fresh CalcState gets the basis' side, the page's pixels on that side and the basis' size
    // before CalcDpi runs. A RESULT_INVALID answer becomes nullopt.
    CalcState state;
    state.m_nSide = basis.side;
    state.m_nPixels = PixelsOnSide(page, basis.side);
    state.m_dSize2 = basis.size;
    const int32_t dpi = CalcDpi(state);
    if (dpi == RESULT_INVALID) return std::nullopt;
    return dpi;
}

std::optional<int32_t> MedianOf(PlainArray<int32_t> values) {
    // Taken by value, so sorting leaves the caller's array untouched.
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    if (values.size() % 2 == 1) return values[middle];
    // Row 2's rounding: add 0.5 and truncate. The sum in double never overflows.
    const double mean =
        (static_cast<double>(values[middle - 1]) + static_cast<double>(values[middle])) / 2.0;
    // Worked example: the middle values 300 and 301 have a mean of 300.5. Adding 0.5 gives 301.0,
    // which TruncateToResult receives.
    return TruncateToResult(mean + 0.5);
}

BatchCheck CheckBatch(const ScanOutcome* pages, size_t count, const BatchBasis& basis) {
    BatchCheck check;
    PlainArray<int32_t> computed;
    PlainArray<int32_t> pixels;
    // Every outcome pushes exactly one PageCheck, so check.pages stays index-aligned with pages.
    // An unreadable page gets a default PageCheck and adds neither pixels nor a DPI to the
    // medians.
    for (size_t i = 0; i < count; ++i) {
        const ScanOutcome& page = pages[i];
        PageCheck result;
        if (!IsReadable(page)) {
            ++check.unreadable;
            check.pages.push_back(result);
            continue;
        }
        ++check.readable;
        pixels.push_back(static_cast<int32_t>(PixelsOnSide(page, basis.side)));
        result.computedDpi = BatchComputedDpi(page, basis);
        if (result.computedDpi) computed.push_back(*result.computedDpi);
        if (!page.recorded) ++check.notRecorded;
        if (page.conflict) ++check.conflicting;
        // A computed 0 (a tiny image over a huge size) leaves no percentage.
        if (page.recorded && result.computedDpi && *result.computedDpi > 0) {
            const auto reference = static_cast<double>(*result.computedDpi);
            const double recorded = RecordedOnSide(*page.recorded, basis.side);
            // The difference is relative to the computed DPI. Worked example: recorded 300 and
            // computed 332 give 32 / 332 * 100 ≈ 9.64, which exceeds 5. The page counts as
            // differing and its status reads "与推算相差 9.6%".
            result.differencePercent = std::fabs(recorded - reference) / reference * 100.0;
            if (*result.differencePercent > kTolerance * 100.0) ++check.differing;
        }
        check.pages.push_back(result);
    }
    check.medianDpi = MedianOf(computed);
    // The majority's size means something only from three pages on.
    const std::optional<int32_t> medianPixels =
        check.readable >= 3 ? MedianOf(pixels) : std::nullopt;
    // With fewer than three readable pages there is no median, so no page is marked out of size.
    if (medianPixels) {
        const auto median = static_cast<double>(*medianPixels);
        for (size_t i = 0; i < count; ++i) {
            if (!IsReadable(pages[i])) continue;
            const auto own = static_cast<double>(PixelsOnSide(pages[i], basis.side));
            // The tolerance is 5 % of the median. Worked example: with a median of 3380, the limit
            // is 169, so a page with 3200 pixels (off by 180) is out of size.
            if (std::fabs(own - median) > kTolerance * median) {
                check.pages[i].outOfSize = true;
                ++check.outOfSize;
            }
        }
    }
    return check;
}

Text16 PixelsCell(const ScanOutcome& page) {
    if (!IsReadable(page)) return Text16();
    // Shows the stored width and height whatever the basis' side is.
    return UIntToText(page.width) + u"×" + UIntToText(page.height);
}

Text16 RecordedCell(const ScanOutcome& page) {
    if (!IsReadable(page)) return Text16();
    if (!page.recorded) return u"未记录";
    return DpiPairText(*page.recorded);
}

Text16 ComputedCell(const PageCheck& check) {
    if (!check.computedDpi) return u"—";
    // A computed DPI is never negative: pixels and size are both positive.
    return UIntToText(static_cast<uint32_t>(*check.computedDpi));
}

Text16 StatusCell(const ScanOutcome& page, const PageCheck& check) {
    // A cut file was read; what it lacks is said alone.
    if (page.failure == ScanFailure::Truncated) return TruncatedFileText();
    if (!IsReadable(page)) return u"无法读取：" + FailureCauseText(page);
    Text16 status;
    const auto add = [&status](const Text16& part) {
        if (!status.empty()) status += u'；';
        status += part;
    };
    // What the recorded resolution says first, then its conflict, then the size.
    if (!page.recorded) {
        add(u"未记录分辨率");
    } else if (check.differencePercent) {
        // This is the same test CheckBatch uses for its differing count, so a row says "相差"
        // exactly when the summary counts it.
        if (*check.differencePercent > kTolerance * 100.0) {
            add(u"与推算相差 " + OneDecimal(*check.differencePercent) + u"%");
        } else {
            add(u"一致");
        }
    }
    // The parts appear in this order: recorded resolution, conflict, size. `add` separates them
    // with a full-width semicolon.
    if (page.conflict) add(ConflictText(*page.conflict));
    if (check.outOfSize) add(u"尺寸与多数页不符");
    // Without a computed DPI a page that records one can be judged on nothing.
    if (status.empty()) return u"—";
    return status;
}

// File and Count give empty text; the window supplies the file name.
Text16 UnreadCell(BatchColumn column) {
    switch (column) {
        case BatchColumn::Pixels:
        case BatchColumn::Recorded:
        case BatchColumn::Computed: return u"—";
        case BatchColumn::Status: return u"未读取（已停止）";
        case BatchColumn::File:
        case BatchColumn::Count: break;
    }
    return Text16();
}

Text16 BasisLine(const BatchBasis& basis) {
    // The same negated test as BatchComputedDpi, so this warning appears exactly when no page can
    // get a computed DPI, NaN included.
    if (!(basis.size > 0.0)) {
        return u"主窗口第二行还没有尺寸，无法推算DPI：先选好开本或填入尺寸，再拖入文件";
    }
    return u"按 " + DoubleToText(basis.size) + u" 厘米（" + SideName(basis.side) + u"）推算";
}

Text16 SummaryLine(const BatchCheck& check, size_t unlisted, size_t unread) {
    // Unread files are added to the checked pages for the file total, though the readable count
    // covers checked pages only.
    Text16 text = u"共 " + Count(check.pages.size() + unread) + u" 个文件，可读取 " +
                  Count(check.readable) + u" 个；推算DPI中位数 ";
    text += check.medianDpi ? UIntToText(static_cast<uint32_t>(*check.medianDpi)) : Text16(u"—");
    text += u"；未记录分辨率 " + Count(check.notRecorded) + u" 个，与推算相差超过 5% 的 " +
            Count(check.differing) + u" 个，尺寸与多数页不符 " + Count(check.outOfSize) +
            u" 个，无法读取 " + Count(check.unreadable) + u" 个";
    // Conflicts, unread files and unlisted files are mentioned only when their count is above
    // zero.
    if (check.conflicting > 0) text += u"，记录不一致 " + Count(check.conflicting) + u" 个";
    if (unread > 0) text += u"，未读取（已停止） " + Count(unread) + u" 个";
    if (unlisted > 0) text += u"；文件夹中另有 " + Count(unlisted) + u" 个其他文件未列出";
    return text;
}

Text16 ProgressText(size_t done, size_t total) {
    return u"已读 " + Count(done) + u" / " + Count(total);
}

Text16 ColumnTitle(BatchColumn column) {
    switch (column) {
        case BatchColumn::File: return u"文件";
        case BatchColumn::Pixels: return u"像素（宽×高）";
        case BatchColumn::Recorded: return u"记录的DPI";
        case BatchColumn::Computed: return u"推算DPI";
        case BatchColumn::Status: return u"状态";
        case BatchColumn::Count: break;
    }
    return Text16();
}

int ComparePages(BatchColumn column, const ScanOutcome& a, const PageCheck& checkA,
                 const ScanOutcome& b, const PageCheck& checkB, bool descending) {
    // An unreadable page contributes no value in any numeric column, so it sorts last in both
    // directions.
    const bool readA = IsReadable(a);
    const bool readB = IsReadable(b);
    switch (column) {
        case BatchColumn::Pixels:
        case BatchColumn::Recorded: {
            // Width before height, X before Y: the order the cell shows them.
            std::optional<double> firstA;
            std::optional<double> firstB;
            std::optional<double> secondA;
            std::optional<double> secondB;
            if (column == BatchColumn::Pixels) {
                if (readA) {
                    firstA = a.width;
                    secondA = a.height;
                }
                if (readB) {
                    firstB = b.width;
                    secondB = b.height;
                }
            } else {
                if (readA && a.recorded) {
                    firstA = a.recorded->x;
                    secondA = a.recorded->y;
                }
                if (readB && b.recorded) {
                    firstB = b.recorded->x;
                    secondB = b.recorded->y;
                }
            }
            // The second value (height, or Y) is compared only when the first values tie.
            const int first = CompareOptional(firstA, firstB, descending);
            if (first != 0) return first;
            return CompareOptional(secondA, secondB, descending);
        }
        case BatchColumn::Computed:
            // Pages without a computed DPI, unreadable ones included, sort after those with one.
            return CompareOptional(OptionalValue(checkA.computedDpi),
                                   OptionalValue(checkB.computedDpi), descending);
        case BatchColumn::File:
        case BatchColumn::Status:
        case BatchColumn::Count: break;
    }
    return 0;
}

Text16 CopyText(const Text16* cells, size_t rowCount) {
    // Count is the enum's last member, so this is the number of real columns.
    constexpr auto kColumns = static_cast<size_t>(BatchColumn::Count);
    Text16 text;
    for (size_t column = 0; column < kColumns; ++column) {
        if (column > 0) text += u'\t';
        text += ColumnTitle(static_cast<BatchColumn>(column));
    }
    text += u"\r\n";
    // Cell (row, column) is read at cells[row * kColumns + column]; `cells` must hold rowCount *
    // kColumns entries.
    for (size_t row = 0; row < rowCount; ++row) {
        for (size_t column = 0; column < kColumns; ++column) {
            if (column > 0) text += u'\t';
            AppendCell(text, cells[row * kColumns + column]);
        }
        text += u"\r\n";
    }
    return text;
}
