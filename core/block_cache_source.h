#pragma once
// A file read a block at a time for the header walker: its many small
// reads (a marker, a chunk's length, a directory entry) are served from a
// few blocks kept in memory, so that a walk costs one or two reads of the
// file instead of dozens. The blocks are taken from the file once and kept:
// a source made before a write does not see it.
#include <cstddef>
#include <cstdint>

#include "byte_source.h"
#include "plain_array.h"

class BlockCacheSource final : public ByteSource {
   public:
    // Enough for a JPEG's or PNG's headers in one read; a TIFF's directory
    // at the file's end takes a second.
    static constexpr size_t kBlockSize = 64 * 1024;
    static constexpr size_t kBlockCount = 4;
    static constexpr size_t kPageSize = 4096;

    // `file` must outlive this source.
    explicit BlockCacheSource(ByteSource& file) : m_file(file) {}

    uint64_t Size() const override { return m_file.Size(); }
    bool ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override;

    // How many reads went to the file (for the benchmark and the tests).
    size_t FileReads() const { return m_nFileReads; }

   private:
    struct Block {
        uint64_t start;
        PlainArray<uint8_t> bytes;
    };
    // The block holding [offset, offset + length), read from the file when
    // no kept block does; null when the file cannot give it.
    const Block* BlockFor(uint64_t offset, size_t length);

    ByteSource& m_file;
    Block m_blocks[kBlockCount];
    size_t m_nUsed = 0;
    size_t m_nNextReplaced = 0;
    size_t m_nFileReads = 0;
};
