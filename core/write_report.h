#pragma once
// The rules and words of writing a DPI into listed scans: the DPI field,
// the question before writing, why a file was not written, each row's
// status and the summary afterwards. The file glue reports what happened;
// every decision about how to say it is made here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "plain_array.h"
#include "resolution_writer.h"
#include "scan_reading.h"

// The DPI field's value when it enables writing: digits only, 1 to
// MAX_WRITTEN_DPI; nullopt for anything else (empty included).
std::optional<uint32_t> WritableDpi(std::u16string_view fieldText);
// What the DPI field starts with: the median of the computed DPI, or
// nothing when there is none or the field could not hold it.
Text16 DpiFieldStart(std::optional<int32_t> medianDpi);
// "写入" takes clicks once reading has finished, the field holds a DPI it
// can write and at least one listed file may be written.
bool WriteEnabled(bool readingFinished, std::u16string_view dpiField, size_t writableFiles);

// "将把 200 个文件记录的分辨率改为 300 DPI。只改分辨率记录，图像本身不变。是否继续？"
Text16 WriteQuestion(size_t fileCount, uint32_t dpi);

// Why a file was or was not written.
enum class WriteReason {
    Written,
    NoResolutionRecord,  // the format keeps no resolution
    Unsupported,         // a format this program does not write
    BigTiff,
    NotUnderstood,        // damaged, or a structure the writer does not know
    ChangedSinceReading,  // its pixel size is no longer what the list shows
    ReadOnly,
    Locked,
    Missing,
    AccessDenied,
    DiskFull,
    VerifyFailed,  // the file read back after writing did not show the new DPI
    Truncated,     // the file ends before its image does
    XmpUnsure,     // its XMP packet may record a resolution and cannot be followed
    UndoFailed,    // a failed write could not be taken back: the file is partly changed
    // What a grown file, new in the original's place, would not carry over.
    HardLinked,    // the other names would keep the old bytes
    ReparsePoint,  // a symbolic link would become a file, its target unchanged
    Encrypted,     // EFS: the new file would not be encrypted
    Other,
};

// What writing one file gave. A plain record, so that a list of them is a
// PlainArray.
struct WriteOutcome {
    WriteReason reason = WriteReason::Written;
    uint32_t errorCode = 0;       // the platform's code, shown for WriteReason::Other
    std::optional<Dpi> recorded;  // read back from the file after writing
};

// The planner's refusal in the terms the user sees (None is Written).
WriteReason ReasonFromRefusal(WriteRefusal refusal);
// A failure to open, write or replace the file (a Win32 error code).
WriteReason ReasonFromWriteError(uint32_t error);

// Why a file was not written: "文件只读", "写入时出错（错误代码 0x...）".
Text16 WriteReasonText(const WriteOutcome& outcome);
// The row's status: "已写入 300 DPI", or "未写入：" and the reason; a write
// that could not be taken back is no "未写入" but "写入未完成：".
Text16 WriteStatusCell(const WriteOutcome& outcome, uint32_t dpi);
// After writing: "写入完成：已写入 198 个文件，未写入 2 个"; when stopped
// before the end, "写入已停止：" with the same counts and how many were
// left.
Text16 WriteSummaryLine(size_t written, size_t notWritten, size_t left);
// While writing: "已写 12 / 200".
Text16 WriteProgressText(size_t done, size_t total);

// True when a file read back shows `width` × `height` pixels and records
// `dpi` in both directions (as closely as its format can hold it: a PNG
// keeps pixels per metre), with no record left saying otherwise.
bool ShowsWrittenDpi(const ScanOutcome& readBack, uint32_t width, uint32_t height, uint32_t dpi);

// Whether a grown file may take the original's place, given the original's
// Windows file attributes (of the name and of what it opens) and its number
// of hard links: Written, or HardLinked, ReparsePoint or Encrypted.
WriteReason ReasonAgainstReplacing(uint32_t attributes, uint32_t linkCount);

// The hidden files a grown file may be written to before it replaces the
// original, tried in turn until one can be made new: "~tarvex-", the file's
// name, then for each later attempt a number, and ".tmp", in the same folder.
// The name is shortened where it would get too long for the file system.
inline constexpr uint32_t TEMPORARY_WRITE_ATTEMPTS = 9;
Text16 TemporaryWritePath(std::u16string_view path, uint32_t attempt);
