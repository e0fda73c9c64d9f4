#pragma once
// The rules of the batch window: what each listed scan's row says, the
// summary above the list, the sort order of its columns and the text a copy
// puts on the clipboard. The window reads the files and sorts names with the
// platform's natural order; every other decision is made here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "plain_array.h"
#include "scan_reading.h"

// Row 2's size and the side list at the moment of the drop: what every
// page's computed DPI is based on.
struct BatchBasis {
    double size = 0.0;  // centimetres; no DPI is computed unless above 0
    int32_t side = 0;   // the side list's index: 0 width, else height
};

// The DPI row 2 would compute for this page (CalcDpi with the page's pixels
// on the basis' side); nullopt when the page could not be read, the basis
// has no size or the result is no number.
std::optional<int32_t> BatchComputedDpi(const ScanOutcome& page, const BatchBasis& basis);

// The median of `values`; for an even count the mean of the two middle
// values, rounded as row 2 rounds. nullopt for none.
std::optional<int32_t> MedianOf(PlainArray<int32_t> values);

// What the check found for one page.
struct PageCheck {
    std::optional<int32_t> computedDpi;
    // Percent by which the recorded DPI (on the basis' side) differs from
    // the computed one; set only when both exist.
    std::optional<double> differencePercent;
    bool outOfSize = false;  // pixels on the basis' side > 5 % from the median
};

// The whole list checked at once: the out-of-size rule needs the median of
// the readable pages' pixels and applies from three readable pages on.
struct BatchCheck {
    PlainArray<PageCheck> pages;  // one for each outcome, in the same order
    std::optional<int32_t> medianDpi;
    size_t readable = 0;
    size_t notRecorded = 0;
    size_t differing = 0;  // more than 5 % from the computed DPI
    size_t outOfSize = 0;
    size_t unreadable = 0;
    size_t conflicting = 0;  // JFIF and EXIF record different values
};
BatchCheck CheckBatch(const ScanOutcome* pages, size_t count, const BatchBasis& basis);

// The list's columns, in the order they are shown.
enum class BatchColumn { File, Pixels, Recorded, Computed, Status, Count };

// The cells of one row.
Text16 PixelsCell(const ScanOutcome& page);    // "2416×3380", "" when unread
Text16 RecordedCell(const ScanOutcome& page);  // "300", "300×600", "未记录"
Text16 ComputedCell(const PageCheck& check);   // "332" or "—"
Text16 StatusCell(const ScanOutcome& page, const PageCheck& check);  // joined with "；"

// A cell of a row that a stopped reading never reached: "未读取（已停止）"
// in the status column, "—" in the number columns, nothing for the file
// (whose name the window has).
Text16 UnreadCell(BatchColumn column);

// "按 18.5 厘米（宽度）推算", or what is missing for the computation.
Text16 BasisLine(const BatchBasis& basis);
// The summary: files, readable, the median DPI and the count of each
// finding; `unlisted` is how many other files of the dropped folders were
// not listed; `unread` how many listed files a stopped reading never
// reached (they count among the files).
Text16 SummaryLine(const BatchCheck& check, size_t unlisted, size_t unread = 0);
// "已读 12 / 200".
Text16 ProgressText(size_t done, size_t total);

// The header text of a column.
Text16 ColumnTitle(BatchColumn column);

// Orders two pages by a numeric column (Pixels, Recorded, Computed) in the
// direction the window shows: negative, zero or positive. Pages without a
// value sort after those with one in either direction, which is why the
// direction is passed rather than the result negated. File and Status order
// is the window's (natural text order): 0 here.
int ComparePages(BatchColumn column, const ScanOutcome& a, const PageCheck& checkA,
                 const ScanOutcome& b, const PageCheck& checkB, bool descending = false);

// Tab-separated text for a spreadsheet: the header row, then one line per
// row, CRLF after each line. `cells` holds the rows' cells, row after row,
// BatchColumn::Count per row.
Text16 CopyText(const Text16* cells, size_t rowCount);
