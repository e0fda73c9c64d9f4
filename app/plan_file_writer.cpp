#include "plan_file_writer.h"

#include <windows.h>

#include "block_cache_source.h"
#include "file_byte_source.h"
#include "scan_reading.h"
#include "write_check.h"

namespace {

WriteOutcome Failed(WriteReason reason, uint32_t code = 0) {
    WriteOutcome outcome;
    outcome.reason = reason;
    outcome.errorCode = code;
    return outcome;
}

WriteOutcome FailedWith(DWORD error) {
    return Failed(ReasonFromWriteError(error), error);
}

CString LongPath(const CString& path) {
    return FromUtf16(LongPathForm(AsUtf16(path)));
}

OVERLAPPED At(uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

// ---------------------------------------------------------------- in place

// Each change's bytes from the plan's pool; 0 or the error.
DWORD WriteChanges(HANDLE file, const WritePlan& plan) {
    DWORD error = 0;
    ForEachChangeInWriteOrder(plan, [&](const ByteChange& change) {
        error = WriteAll(file, &change.offset, plan.pool.data() + change.poolStart, change.length);
        return error == 0;
    });
    return error;
}

// The original bytes around every change put back, whatever landed there,
// and flushed; 0 or the first error.
DWORD PutSurroundingsBack(HANDLE file, const ChangeSurroundings& saved) {
    DWORD firstError = 0;
    size_t at = 0;
    for (const FileStretch& stretch : saved.stretches) {
        const auto length = static_cast<size_t>(stretch.length);
        const DWORD error = WriteAll(file, &stretch.offset, saved.original.data() + at, length);
        if (firstError == 0) firstError = error;
        at += length;
    }
    if (!::FlushFileBuffers(file) && firstError == 0) firstError = ::GetLastError();
    return firstError;
}

WriteOutcome WriteInPlace(CFileHandle& file, ByteSource& source, const WritePlan& plan,
                          CWrittenFileCheck& check) {
    ChangeSurroundings saved;
    if (!SaveSurroundings(source, plan, saved)) return FailedWith(::GetLastError());
    const DWORD error = WriteChanges(file.Get(), plan);
    bool accepted = false;
    if (error == 0) {
        // Read afresh from the file, not from what was read before the write.
        CFileByteSource disk(file.Get());
        BlockCacheSource written(disk);
        accepted =
            disk.IsValid() && check.AcceptsInPlace(written) && ReadsAsPlanned(written, plan, saved);
    }
    // Not flushed: the system writes the few bytes back within seconds, and
    // a flush would cost most of the write (measured by the write bench).
    // A cut before then leaves old values, or old beside new ones, in the
    // same structure: an in-place write changes no offset and no length.
    if (!accepted) {
        // Only the bytes around the changes may differ; put the old ones
        // back. When that fails too the file is partly changed, which is
        // said as such.
        const DWORD undoError = PutSurroundingsBack(file.Get(), saved);
        file.Close();
        if (undoError != 0) return Failed(WriteReason::UndoFailed, undoError);
        return error != 0 ? FailedWith(error) : Failed(WriteReason::VerifyFailed);
    }
    file.Close();
    return WriteOutcome{};
}

// ---------------------------------------------------------------- growing

// Copies `length` bytes of the original from `offset` to the end of `to`,
// a buffer at a time: a scan can be hundreds of megabytes.
DWORD CopyRange(ByteSource& from, uint64_t offset, uint64_t length, HANDLE to,
                PlainArray<uint8_t>& buffer) {
    while (length > 0) {
        const size_t chunk = length < buffer.size() ? static_cast<size_t>(length) : buffer.size();
        if (!from.ReadAt(offset, buffer.data(), chunk)) {
            const DWORD error = ::GetLastError();
            return error != 0 ? error : ERROR_READ_FAULT;
        }
        if (const DWORD error = WriteAll(to, nullptr, buffer.data(), chunk)) return error;
        offset += chunk;
        length -= chunk;
    }
    return 0;
}

// The whole new file, streamed into `to`; 0 or the error.
DWORD WriteGrownFile(ByteSource& original, const WritePlan& plan, HANDLE to) {
    constexpr size_t kBufferSize = 1 << 20;
    PlainArray<uint8_t> buffer(kBufferSize, 0);
    uint64_t kept = 0;  // the original's bytes up to here are done with
    for (const ByteChange& change : plan.changes) {
        if (const DWORD error = CopyRange(original, kept, change.offset - kept, to, buffer)) {
            return error;
        }
        if (const DWORD error =
                WriteAll(to, nullptr, plan.pool.data() + change.poolStart, change.length)) {
            return error;
        }
        kept = change.offset + change.removed;
    }
    if (const DWORD error = CopyRange(original, kept, original.Size() - kept, to, buffer)) {
        return error;
    }
    return ::FlushFileBuffers(to) ? 0 : ::GetLastError();
}

// What the new file keeps of the original besides its content: the
// attributes a user sets (the new file was made hidden) and who may use it.
constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool CarryAttributesOver(const CString& path, DWORD original) {
    const DWORD wanted = original & kCarriedAttributes;
    return ::SetFileAttributesW(path, wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted) != FALSE;
}

void CarryAccessOver(const CString& from, const CString& to) {
    DWORD needed = 0;
    ::GetFileSecurityW(from, DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0) return;
    PlainArray<uint8_t> descriptor(needed, 0);
    if (::GetFileSecurityW(from, DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed)) {
        ::SetFileSecurityW(to, DACL_SECURITY_INFORMATION, descriptor.data());
    }
}

// A file under a temporary name is ours, left by a write that ended at the
// wrong moment, and goes when it is hidden (as made), empty (Wine marks a new
// file hidden only after making it), or exactly as long as the file this
// write makes (its mark taken off, killed before its rename). Anyone else's
// file stays. (One that another write still has open stays too: it cannot
// be deleted.)
void RemoveLeftover(const CString& temporary, uint64_t finishedSize) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(temporary, GetFileExInfoStandard, &data)) return;
    const DWORD attributes = data.dwFileAttributes;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return;
    const uint64_t size = uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
    const bool plain = !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
    if ((attributes & FILE_ATTRIBUTE_HIDDEN) || (plain && (size == 0 || size == finishedSize))) {
        ::DeleteFileW(temporary);
    }
}

WriteOutcome Grow(const CString& path, CFileHandle& file, ByteSource& source, const WritePlan& plan,
                  CWrittenFileCheck& check) {
    const CString original = LongPath(path);
    // Not GetFileInformationByHandle: it also asks for the volume's serial
    // number, which Wine fetches from its mount manager in another process,
    // and a 32-bit Wine under qemu was seen to wait for that answer forever.
    FILE_BASIC_INFO info{};
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &info, sizeof info) ||
        !::GetFileInformationByHandleEx(file.Get(), FileStandardInfo, &standard, sizeof standard)) {
        return FailedWith(::GetLastError());
    }
    // The name's own attributes show a link; the handle's, what it leads to.
    DWORD attributes = ::GetFileAttributesW(original);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FailedWith(::GetLastError());
    attributes |= info.FileAttributes;
    const WriteReason refusal = ReasonAgainstReplacing(attributes, standard.NumberOfLinks);
    if (refusal != WriteReason::Written) return Failed(refusal);

    CString temporary;
    CFileHandle grown;
    const WriteOutcome created =
        CreateTemporaryFile(path, temporary, grown, PlannedSize(plan, source.Size()));
    if (created.reason != WriteReason::Written) return created;

    DWORD error = WriteGrownFile(source, plan, grown.Get());
    // The original's creation time goes with the new file.
    if (error == 0) {
        FILETIME creation{};
        creation.dwLowDateTime = info.CreationTime.LowPart;
        creation.dwHighDateTime = static_cast<DWORD>(info.CreationTime.HighPart);
        ::SetFileTime(grown.Get(), &creation, nullptr, nullptr);
    }
    grown.Close();
    if (error != 0) {
        ::DeleteFileW(temporary);
        return FailedWith(error);
    }
    if (!check.Accepts(temporary)) {
        ::DeleteFileW(temporary);
        return Failed(WriteReason::VerifyFailed);
    }

    // One rename puts the new file in the original's place: a crash leaves
    // one or the other under the name, never neither. (A replace call that
    // first moves the original aside, as Wine's ReplaceFileW does, was seen
    // to leave neither when the process was killed in between.)
    file.Close();
    CarryAccessOver(original, temporary);
    if (!CarryAttributesOver(temporary, info.FileAttributes) ||
        !::MoveFileExW(temporary, original, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = ::GetLastError();
        ::DeleteFileW(temporary);
        return FailedWith(error);
    }
    return WriteOutcome{};
}

}  // namespace

DWORD WriteAll(HANDLE file, const uint64_t* offset, const uint8_t* bytes, size_t length) {
    uint64_t position = offset != nullptr ? *offset : 0;
    while (length > 0) {
        const DWORD chunk = length > 0x10000000u ? 0x10000000u : static_cast<DWORD>(length);
        OVERLAPPED at = At(position);
        DWORD written = 0;
        if (!::WriteFile(file, bytes, chunk, &written, offset != nullptr ? &at : nullptr)) {
            return ::GetLastError();
        }
        if (written == 0) return ERROR_WRITE_FAULT;
        bytes += written;
        position += written;
        length -= written;
    }
    return 0;
}

WriteOutcome CreateTemporaryFile(const CString& path, CString& temporary, CFileHandle& file,
                                 uint64_t finishedSize) {
    for (uint32_t attempt = 0; attempt < TEMPORARY_WRITE_ATTEMPTS; ++attempt) {
        // The plain path's name, given the long form only when it is long
        // itself: the original's path may be short enough and this one not.
        temporary = LongPath(FromUtf16(TemporaryWritePath(AsUtf16(path), attempt)));
        RemoveLeftover(temporary, finishedSize);
        file = CFileHandle(::CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (file.IsOpen()) return WriteOutcome{};
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return FailedWith(error);
    }
    return FailedWith(ERROR_FILE_EXISTS);
}

WriteOutcome OpenForWriting(const CString& path, CFileHandle& file) {
    const CString name = LongPath(path);
    const DWORD attributes = ::GetFileAttributesW(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FailedWith(::GetLastError());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Failed(WriteReason::NotUnderstood);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return Failed(WriteReason::ReadOnly);
    // Others may go on reading it, but nobody may write it while we do.
    file = CFileHandle(::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) return FailedWith(::GetLastError());
    return WriteOutcome{};
}

WriteOutcome ApplyPlanToOpenFile(const CString& path, CFileHandle& file, ByteSource& source,
                                 const WritePlan& plan, CWrittenFileCheck& check) {
    WriteOutcome outcome;
    if (!PlanFits(plan, source.Size())) {
        outcome = Failed(WriteReason::NotUnderstood);
    } else if (IsInPlace(plan)) {
        outcome = WriteInPlace(file, source, plan, check);
    } else {
        outcome = Grow(path, file, source, plan, check);
    }
    file.Close();
    return outcome;
}

WriteOutcome ApplyPlanToFile(const CString& path, const WritePlan& plan, CWrittenFileCheck& check) {
    CFileHandle file;
    const WriteOutcome opened = OpenForWriting(path, file);
    if (opened.reason != WriteReason::Written) return opened;
    CFileByteSource source(file.Get());
    if (!source.IsValid()) return FailedWith(::GetLastError());
    return ApplyPlanToOpenFile(path, file, source, plan, check);
}
