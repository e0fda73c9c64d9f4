/*
 * Builds the texts and defaults for the book PDF export. DefaultPdfPlace proposes a folder, title
 * and file name from the first page's path. It puts the PDF beside the folder holding the pages
 * and names it after that folder. Windows error codes from creating or replacing the file are
 * mapped to PdfFailure values. FailureText and PdfSummaryLine then turn the result into the status
 * line.
 */
#include "book_pdf_report.h"

#include "number_text.h"
#include "scan_reading.h"

namespace {

Text16 Count(size_t count) {
    return UIntToText(static_cast<uint32_t>(count));
}

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// The length of `path` without the separators it ends in.
size_t Trimmed(std::u16string_view path, size_t length) {
    while (length > 0 && IsSeparator(path[length - 1])) --length;
    return length;
}

// Where the last name of path[0, length) starts.
size_t NameStart(std::u16string_view path, size_t length) {
    while (length > 0 && !IsSeparator(path[length - 1])) --length;
    return length;
}

Text16 Part(std::u16string_view path, size_t start, size_t end) {
    return Text16(path.data() + start, end - start);
}

Text16 FailureText(const PdfResult& result) {
    switch (result.failure) {
        case PdfFailure::Stopped: return u"已停止";
        // The writer's own failure is described by PdfWriteFailureText.
        case PdfFailure::Writer: return PdfWriteFailureText(result.writerFailure);
        case PdfFailure::FolderReadOnly: return u"无法在目标文件夹中创建文件（只读或没有权限）";
        case PdfFailure::TargetLocked: return u"同名文件正被其他程序占用";
        case PdfFailure::TargetReadOnly: return u"同名文件只读";
        case PdfFailure::FolderMissing: return u"找不到目标文件夹";
        case PdfFailure::DiskFull: return u"磁盘空间不足";
        case PdfFailure::None:
        case PdfFailure::Other: break;
    }
    // None and Other both fall through to this generic text with the raw error code.
    return u"写入时出错（错误代码 " + ErrorCodeText(result.errorCode) + u"）";
}

}  // namespace

PdfPlace DefaultPdfPlace(std::u16string_view firstPage) {
    const size_t pageStart = NameStart(firstPage, firstPage.size());
    // The folder holding the page, and that folder's own name.
    const size_t folderEnd = Trimmed(firstPage, pageStart);
    const size_t folderStart = NameStart(firstPage, folderEnd);
    PdfPlace place;
    // The page's folder is a drive root when the part before the name ends in ':'. Worked example:
    // "D:\p1.jpg" gives the folder "D:\", the title "D" and the name "D.pdf".
    if (folderEnd > 0 && firstPage[folderEnd - 1] == u':') {
        // "D:\page.jpg": the drive's root, called after its letter.
        place.folder = Part(firstPage, 0, folderEnd) + u"\\";
        place.title = Part(firstPage, folderStart, folderEnd - 1);
    } else {
        // Worked example: "D:\Scans\Book\p1.jpg" gives the folder "D:\Scans" and the title "Book".
        // For "D:\Book\p1.jpg" the parent ends at "D:", so the next step extends it to "D:\".
        size_t parentEnd = Trimmed(firstPage, folderStart);
        // A drive's root keeps its separator: "D:\" rather than "D:".
        if (parentEnd > 0 && firstPage[parentEnd - 1] == u':' && parentEnd < folderStart) {
            ++parentEnd;
        }
        place.folder = Part(firstPage, 0, parentEnd);
        place.title = Part(firstPage, folderStart, folderEnd);
    }
    place.name = place.title + u".pdf";
    return place;
}

PdfFailure PdfFailureFromError(uint32_t error) {
    switch (error) {
        case 3:   // ERROR_PATH_NOT_FOUND
        case 15:  // ERROR_INVALID_DRIVE
        case 53:  // ERROR_BAD_NETPATH
        case 67:  // ERROR_BAD_NET_NAME
            return PdfFailure::FolderMissing;
        case 5:   // ERROR_ACCESS_DENIED
        case 19:  // ERROR_WRITE_PROTECT
            return PdfFailure::FolderReadOnly;
        case 32:    // ERROR_SHARING_VIOLATION
        case 33:    // ERROR_LOCK_VIOLATION
        case 1224:  // ERROR_USER_MAPPED_FILE
            return PdfFailure::TargetLocked;
        case 39:    // ERROR_HANDLE_DISK_FULL
        case 112:   // ERROR_DISK_FULL
        case 1295:  // ERROR_DISK_QUOTA_EXCEEDED
            return PdfFailure::DiskFull;
        default: return PdfFailure::Other;
    }
}

PdfFailure PdfFailureOfReplacing(uint32_t error, bool targetExists, bool targetReadOnly) {
    // A read-only existing target is reported first. After that, an access or write-protect
    // refusal on an existing target reads as the target being locked, not the folder being
    // read-only.
    if (targetExists && targetReadOnly) return PdfFailure::TargetReadOnly;
    const PdfFailure failure = PdfFailureFromError(error);
    if (targetExists && failure == PdfFailure::FolderReadOnly) return PdfFailure::TargetLocked;
    return failure;
}

Text16 MegabytesText(uint64_t bytes) {
    constexpr uint64_t kMegabyte = 1024 * 1024;
    // Rounds to the nearest tenth of a mebibyte. Worked example: 1,572,864 bytes give 15 tenths,
    // shown as "1.5 MB". Any nonzero size below 0.05 MB is raised to one tenth, so it never shows
    // "0.0 MB".
    uint64_t tenths = (bytes * 10 + kMegabyte / 2) / kMegabyte;
    if (tenths == 0 && bytes > 0) tenths = 1;
    Text16 text = UIntToText(static_cast<uint32_t>(tenths / 10));
    text += u".";
    text.push_back(static_cast<char16_t>(u'0' + tenths % 10));
    return text + u" MB";
}

Text16 PdfSummaryLine(const PdfResult& result) {
    if (result.failure != PdfFailure::None) return u"PDF未生成：" + FailureText(result);
    Text16 line = u"PDF已生成：" + Count(result.pages) + u" 页，" + UIntToText(result.dpi) +
                  u" DPI，" + MegabytesText(result.bytes) + u"，" + result.fileName;
    // Files left out are mentioned only when there are any.
    if (result.leftOut > 0) line += u"；未放入 " + Count(result.leftOut) + u" 个文件";
    return line;
}

Text16 PdfProgressText(size_t done, size_t total) {
    return u"已放入 " + Count(done) + u" / " + Count(total);
}

Text16 PdfLeftOutCell(std::u16string_view reason) {
    return u"未放入PDF：" + Text16(reason.data(), reason.size());
}
