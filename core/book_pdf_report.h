#pragma once
// The rules and words of making a book's PDF from the batch window: where
// the save dialog proposes to put it, each left-out row's status, the
// progress line and the summary afterwards. The file glue reports what
// happened; how to say it is decided here.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf_writer.h"
#include "plain_array.h"

// Where the PDF of a book goes unless the user says otherwise: named after
// the folder that holds its first page, beside that folder. The title is the
// same name.
struct PdfPlace {
    Text16 folder;  // "D:\scans" (a drive's root keeps its separator: "D:\")
    Text16 name;    // "book.pdf"
    Text16 title;   // "book"
};
// `firstPage` is a full path ("D:\scans\book\p001.jpg"). A page directly in
// a drive's root names the PDF after the drive ("D.pdf", in that root).
PdfPlace DefaultPdfPlace(std::u16string_view firstPage);

// Why the whole PDF was not made.
enum class PdfFailure {
    None,
    Stopped,
    Writer,          // the PDF writer's own reason (no page, too large, ...)
    FolderReadOnly,  // the target folder takes no new file
    TargetLocked,    // another program holds the file to be replaced
    TargetReadOnly,  // the file to be replaced is read-only
    FolderMissing,
    DiskFull,
    Other,
};
// A failure to create or write the file (a Win32 error code).
PdfFailure PdfFailureFromError(uint32_t error);
// A failure to put the finished PDF in the target's place. A read-only file
// there is said as such; one the system refuses to replace otherwise is
// taken to be held open by another program, as a PDF viewer holds the file
// it shows.
PdfFailure PdfFailureOfReplacing(uint32_t error, bool targetExists, bool targetReadOnly);

// What a finished run gave, for the summary.
struct PdfResult {
    PdfFailure failure = PdfFailure::None;
    uint32_t errorCode = 0;                                 // the platform's code, shown for Other
    PdfWriteFailure writerFailure = PdfWriteFailure::None;  // for Writer
    size_t pages = 0;
    size_t leftOut = 0;  // rows not in the PDF
    uint32_t dpi = 0;
    uint64_t bytes = 0;
    Text16 fileName;  // without its folder
};

// "PDF已生成：120 页，300 DPI，45.3 MB，book.pdf" (with "；未放入 2 个文件"
// when rows were left out), or "PDF未生成：" and the reason.
Text16 PdfSummaryLine(const PdfResult& result);
// While pages go in: "已放入 12 / 200".
Text16 PdfProgressText(size_t done, size_t total);
// A row left out, with the reason the embedding gave: "未放入PDF：无法读取".
Text16 PdfLeftOutCell(std::u16string_view reason);
// What the window says when the save dialog cannot be shown, and when the
// name chosen is one of the listed scans (which a PDF never replaces).
inline constexpr char16_t kSaveDialogFailedText[] = u"无法打开保存文件的对话框。";
inline constexpr char16_t kPdfOverScanText[] = u"不能用PDF替换列表中的扫描文件，请换一个文件名。";

// A size as the summary gives it: megabytes with one decimal, "0.1 MB" at
// the least for a file that is not empty.
Text16 MegabytesText(uint64_t bytes);
