#include "plan_file_writer.h"

#include <windows.h>

#include "file_byte_source.h"
#include "scan_reading.h"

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

// Writes all `length` bytes at `offset`, or at the file pointer when
// `offset` is null; 0 or the error.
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

// ---------------------------------------------------------------- in place

// The bytes each change is about to overwrite, in the same order.
bool SaveOldBytes(ByteSource& source, const WritePlan& plan, PlainArray<uint8_t>& saved) {
    for (const ByteChange& change : plan.changes) {
        const size_t at = saved.size();
        saved.resize(at + change.length);
        if (!source.ReadAt(change.offset, saved.data() + at, change.length)) return false;
    }
    return true;
}

// Writes each change's bytes (from `bytes`, laid out as the plan's pool or
// as SaveOldBytes saved them) and flushes; 0 or the error.
DWORD WriteChanges(HANDLE file, const WritePlan& plan, const uint8_t* bytes, bool fromPool) {
    size_t saved = 0;
    for (const ByteChange& change : plan.changes) {
        const uint8_t* from = fromPool ? bytes + change.poolStart : bytes + saved;
        saved += change.length;
        if (const DWORD error = WriteAll(file, &change.offset, from, change.length)) return error;
    }
    return ::FlushFileBuffers(file) ? 0 : ::GetLastError();
}

WriteOutcome WriteInPlace(const CString& path, CFileHandle& file, ByteSource& source,
                          const WritePlan& plan, CWrittenFileCheck& check) {
    PlainArray<uint8_t> old;
    if (!SaveOldBytes(source, plan, old)) return FailedWith(::GetLastError());
    const DWORD error = WriteChanges(file.Get(), plan, plan.pool.data(), true);
    const bool accepted = error == 0 && check.Accepts(path);
    if (!accepted) {
        // Only resolution bytes were touched; put the old ones back.
        WriteChanges(file.Get(), plan, old.data(), false);
        file.Close();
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

// A hidden file under a temporary name is ours, left by a write that ended
// at the wrong moment, and goes; a file of anyone else's stays. (One that
// another write still has open stays too: it cannot be deleted.)
void RemoveLeftover(const CString& temporary) {
    const DWORD attributes = ::GetFileAttributesW(temporary);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) ==
            FILE_ATTRIBUTE_HIDDEN) {
        ::DeleteFileW(temporary);
    }
}

// Makes a new hidden file beside `path` under a name no other file has:
// it never replaces anything. `temporary` gets its name.
WriteOutcome CreateTemporaryFile(const CString& path, CString& temporary, CFileHandle& file) {
    for (uint32_t attempt = 0; attempt < TEMPORARY_WRITE_ATTEMPTS; ++attempt) {
        // The plain path's name, given the long form only when it is long
        // itself: the original's path may be short enough and this one not.
        temporary = LongPath(FromUtf16(TemporaryWritePath(AsUtf16(path), attempt)));
        RemoveLeftover(temporary);
        file = CFileHandle(::CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (file.IsOpen()) return WriteOutcome{};
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return FailedWith(error);
    }
    return FailedWith(ERROR_FILE_EXISTS);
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
    const WriteOutcome created = CreateTemporaryFile(path, temporary, grown);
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

WriteOutcome ApplyPlanToOpenFile(const CString& path, CFileHandle& file, const WritePlan& plan,
                                 CWrittenFileCheck& check) {
    CFileByteSource source(file.Get());
    WriteOutcome outcome;
    if (!source.IsValid()) {
        outcome = FailedWith(::GetLastError());
    } else if (!PlanFits(plan, source.Size())) {
        outcome = Failed(WriteReason::NotUnderstood);
    } else if (IsInPlace(plan)) {
        outcome = WriteInPlace(path, file, source, plan, check);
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
    return ApplyPlanToOpenFile(path, file, plan, check);
}
