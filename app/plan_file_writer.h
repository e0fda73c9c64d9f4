#pragma once
// Carries out a write plan on a file on disk, so that the file is never
// left broken. A plan that keeps the file's layout is written over the old
// bytes, checked and left to the system to write back; a plan that grows
// the file is written whole to a hidden file beside it, flushed, checked and
// renamed over the original in one step, carrying its attributes, access
// rights and creation time; a file the new one could not fully stand in for
// (more hard links, a link, encryption) is not grown. On any failure the
// original stays as it was.
#include "byte_source.h"
#include "file_handle.h"
#include "wide_string.h"
#include "write_plan.h"
#include "write_report.h"

// The check a written file must pass before the write counts.
class CWrittenFileCheck {
   public:
    // After an in-place write: `written` reads the file as it now is (still
    // open for writing, shared for reading), from one read of each region
    // asked for. The writer itself then compares the bytes around each
    // change with the plan.
    virtual bool AcceptsInPlace(ByteSource& written) = 0;
    // After a grown file is written: `path` names the closed temporary file,
    // before it replaces the original.
    virtual bool Accepts(const CString& path) = 0;

   protected:
    ~CWrittenFileCheck() = default;
};

// Writes all `length` bytes at `offset`, or at the file pointer when
// `offset` is null; 0 or the error.
DWORD WriteAll(HANDLE file, const uint64_t* offset, const uint8_t* bytes, size_t length);

// Makes a new hidden file beside `path` under a name no other file has
// (TemporaryWritePath's), open for writing: it never replaces anything.
// `temporary` gets its name. A leftover of an earlier write that ended at
// the wrong moment is taken up: hidden, empty, or `finishedSize` bytes long
// (the length the new file will have, where it is known beforehand).
WriteOutcome CreateTemporaryFile(const CString& path, CString& temporary, CFileHandle& file,
                                 uint64_t finishedSize = UINT64_MAX);

// Opens `path` for reading and writing while nobody else may write it. A
// read-only file is refused (its attribute is left alone). On success the
// outcome says Written and `file` is open.
WriteOutcome OpenForWriting(const CString& path, CFileHandle& file);

// Carries out `plan` on `file`, open as OpenForWriting left it, at `path`;
// `source` reads that file (the plan may have been made from it). The file
// is closed when this returns. An in-place write that `check` refuses, or
// whose bytes do not read back as planned, is undone.
WriteOutcome ApplyPlanToOpenFile(const CString& path, CFileHandle& file, ByteSource& source,
                                 const WritePlan& plan, CWrittenFileCheck& check);

// Both at once.
WriteOutcome ApplyPlanToFile(const CString& path, const WritePlan& plan, CWrittenFileCheck& check);
