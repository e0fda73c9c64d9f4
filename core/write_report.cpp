/*
 * Turns what the file glue reports into the decisions and Chinese texts of writing a DPI. That
 * covers parsing the field, enabling the button, the question, mapping planner refusals and Win32
 * errors to WriteReason, each reason's text, the row status, the summary and the progress.
 * ShowsWrittenDpi judges a file read back after writing. ReasonAgainstReplacing decides whether a
 * grown file may take the original's place, and TemporaryWritePath names the file it is first
 * written to.
 */
#include "write_report.h"

#include <cmath>

#include "number_text.h"

namespace {

Text16 Count(size_t count) {
    return UIntToText(static_cast<uint32_t>(count));
}

// A PNG stores round(DPI ÷ 0.0254) pixels per metre, which reads back up to
// 0.0127 DPI away; every other format stores the DPI itself.
constexpr double kDpiTolerance = 0.02;

}  // namespace

std::optional<uint32_t> WritableDpi(std::u16string_view fieldText) {
    // Each digit is folded in as it comes: "300" gives 3, then 30, then 300. A sign, space or any
    // other character rejects the whole text.
    if (fieldText.empty()) return std::nullopt;
    uint32_t value = 0;
    for (const char16_t c : fieldText) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10u + static_cast<uint32_t>(c - u'0');
        if (value > MAX_WRITTEN_DPI) return std::nullopt;  // before it can wrap
    }
    // Only after all digits can zero be told apart: "0" and "000" are refused, while "0300" gives
    // 300.
    if (value == 0) return std::nullopt;
    return value;
}

Text16 DpiFieldStart(std::optional<int32_t> medianDpi) {
    // A median below 1 or above MAX_WRITTEN_DPI leaves the field empty rather than offering a DPI
    // the write would refuse.
    if (!medianDpi || *medianDpi < 1 || static_cast<uint32_t>(*medianDpi) > MAX_WRITTEN_DPI) {
        return Text16();
    }
    return UIntToText(static_cast<uint32_t>(*medianDpi));
}

bool WriteEnabled(bool readingFinished, std::u16string_view dpiField, size_t writableFiles) {
    // The field is judged by WritableDpi, the same rule the write uses, so the button never
    // enables for a value the write would refuse.
    return readingFinished && writableFiles > 0 && WritableDpi(dpiField).has_value();
}

Text16 WriteQuestion(size_t fileCount, uint32_t dpi) {
    return u"将把 " + Count(fileCount) + u" 个文件记录的分辨率改为 " + UIntToText(dpi) +
           u" DPI。只改分辨率记录，图像本身不变。是否继续？";
}

WriteReason ReasonFromRefusal(WriteRefusal refusal) {
    // NotUnderstood has no return of its own: it, and any value outside the listed cases, reach
    // the final return.
    switch (refusal) {
        case WriteRefusal::None: return WriteReason::Written;
        case WriteRefusal::NoResolutionRecord: return WriteReason::NoResolutionRecord;
        case WriteRefusal::Unsupported: return WriteReason::Unsupported;
        case WriteRefusal::BigTiff: return WriteReason::BigTiff;
        case WriteRefusal::Truncated: return WriteReason::Truncated;
        case WriteRefusal::XmpUnsure: return WriteReason::XmpUnsure;
        case WriteRefusal::NotUnderstood: break;
    }
    return WriteReason::NotUnderstood;
}

WriteReason ReasonFromWriteError(uint32_t error) {
    // Several codes share one reason. Any code not listed becomes Other, and WriteReasonText then
    // shows the number itself.
    switch (error) {
        case 2:    // ERROR_FILE_NOT_FOUND
        case 3:    // ERROR_PATH_NOT_FOUND
        case 15:   // ERROR_INVALID_DRIVE
        case 53:   // ERROR_BAD_NETPATH
        case 67:   // ERROR_BAD_NET_NAME
        case 123:  // ERROR_INVALID_NAME
            return WriteReason::Missing;
        case 32:    // ERROR_SHARING_VIOLATION
        case 33:    // ERROR_LOCK_VIOLATION
        case 1175:  // ERROR_UNABLE_TO_REMOVE_REPLACED: someone holds the original
        case 1224:  // ERROR_USER_MAPPED_FILE
            return WriteReason::Locked;
        case 5:  // ERROR_ACCESS_DENIED
            return WriteReason::AccessDenied;
        case 19:  // ERROR_WRITE_PROTECT: the medium itself is read-only
            return WriteReason::ReadOnly;
        case 39:    // ERROR_HANDLE_DISK_FULL
        case 112:   // ERROR_DISK_FULL
        case 1295:  // ERROR_DISK_QUOTA_EXCEEDED
            return WriteReason::DiskFull;
        default: return WriteReason::Other;
    }
}

Text16 WriteReasonText(const WriteOutcome& outcome) {
    // Written and Other fall through to the generic text with the error code; UndoFailed also
    // shows its code, since the file is left partly changed.
    switch (outcome.reason) {
        case WriteReason::NoResolutionRecord: return u"此格式不记录分辨率";
        case WriteReason::Unsupported: return u"不支持写入此格式";
        case WriteReason::BigTiff: return u"不支持写入 BigTIFF 格式";
        case WriteReason::NotUnderstood: return u"文件结构无法识别或已损坏";
        case WriteReason::ChangedSinceReading: return u"文件在读取后已改变";
        case WriteReason::ReadOnly: return u"文件只读";
        case WriteReason::Locked: return u"文件正被其他程序占用";
        case WriteReason::Missing: return u"找不到这个文件，它可能已被移动或删除";
        case WriteReason::AccessDenied: return u"没有写入这个文件的权限";
        case WriteReason::DiskFull: return u"磁盘空间不足";
        case WriteReason::VerifyFailed: return u"写入后复查未通过";
        case WriteReason::Truncated: return TruncatedFileText();
        case WriteReason::XmpUnsure: return u"XMP 记录无法确定";
        case WriteReason::UndoFailed:
            return u"文件已部分改动，未能恢复原样（错误代码 " + ErrorCodeText(outcome.errorCode) +
                   u"）";
        case WriteReason::HardLinked: return u"文件有多个硬链接";
        case WriteReason::ReparsePoint: return u"文件是符号链接或重解析点";
        case WriteReason::Encrypted: return u"文件已加密（EFS）";
        case WriteReason::Written:
        case WriteReason::Other: break;
    }
    return u"写入时出错（错误代码 " + ErrorCodeText(outcome.errorCode) + u"）";
}

Text16 WriteStatusCell(const WriteOutcome& outcome, uint32_t dpi) {
    if (outcome.reason == WriteReason::Written) return u"已写入 " + UIntToText(dpi) + u" DPI";
    // UndoFailed is the only reason not reported as unwritten.
    if (outcome.reason == WriteReason::UndoFailed)
        return u"写入未完成：" + WriteReasonText(outcome);
    return u"未写入：" + WriteReasonText(outcome);
}

Text16 WriteSummaryLine(size_t written, size_t notWritten, size_t left) {
    const Text16 counts =
        u"已写入 " + Count(written) + u" 个文件，未写入 " + Count(notWritten) + u" 个";
    // `left` decides the wording: 0 means every file was handled; anything else means the run
    // stopped early.
    if (left == 0) return u"写入完成：" + counts;
    return u"写入已停止：" + counts + u"，还有 " + Count(left) + u" 个未处理";
}

Text16 WriteProgressText(size_t done, size_t total) {
    return u"已写 " + Count(done) + u" / " + Count(total);
}

bool ShowsWrittenDpi(const ScanOutcome& readBack, uint32_t width, uint32_t height, uint32_t dpi) {
    // The pixel sides must match exactly, not either way round; then both axes must lie within
    // 0.02 of `dpi`.
    if (readBack.failure != ScanFailure::None || readBack.width != width ||
        readBack.height != height || !readBack.recorded || readBack.conflict) {
        return false;
    }
    const auto wanted = static_cast<double>(dpi);
    return std::fabs(readBack.recorded->x - wanted) <= kDpiTolerance &&
           std::fabs(readBack.recorded->y - wanted) <= kDpiTolerance;
}

WriteReason ReasonAgainstReplacing(uint32_t attributes, uint32_t linkCount) {
    constexpr uint32_t kReparsePoint = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT
    constexpr uint32_t kEncrypted = 0x4000;    // FILE_ATTRIBUTE_ENCRYPTED
    // Checked in this order, so a reparse point that is also encrypted or hard-linked reports
    // ReparsePoint.
    if ((attributes & kReparsePoint) != 0) return WriteReason::ReparsePoint;
    if ((attributes & kEncrypted) != 0) return WriteReason::Encrypted;
    if (linkCount > 1) return WriteReason::HardLinked;
    return WriteReason::Written;
}

Text16 TemporaryWritePath(std::u16string_view path, uint32_t attempt) {
    constexpr std::u16string_view kPrefix = u"~tarvex-";
    // Attempt 0 adds only ".tmp", attempt 1 adds ".2.tmp", attempt 2 adds ".3.tmp". So
    // C:\scans\a.jpg first becomes C:\scans\~tarvex-a.jpg.tmp.
    Text16 suffix = attempt == 0 ? Text16() : u"." + UIntToText(attempt + 1);
    suffix += u".tmp";
    // A name within the 255 units every Windows file system allows.
    const size_t longestName = 255 - kPrefix.size() - suffix.size();
    // Either slash separates folders; the folder part, separator included, is copied unchanged.
    const size_t separator = path.find_last_of(u"\\/");
    const size_t nameStart = separator == std::u16string_view::npos ? 0 : separator + 1;
    size_t nameLength = path.size() - nameStart;
    // Only the name is cut. For attempt 0 it keeps at most 255 − 8 − 4 = 243 units, and if the
    // unit at the cut is a low surrogate, 242 are kept so the pair goes whole.
    if (nameLength > longestName) {
        nameLength = longestName;
        // Never half a surrogate pair at the cut.
        if (IsLowSurrogate(path[nameStart + nameLength])) --nameLength;
    }
    Text16 result(path.data(), nameStart);
    result += kPrefix;
    result.append(path.data() + nameStart, nameLength);
    result += suffix;
    return result;
}
