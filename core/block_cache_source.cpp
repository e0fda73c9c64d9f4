#include "block_cache_source.h"

#include <cstring>

const BlockCacheSource::Block* BlockCacheSource::BlockFor(uint64_t offset, size_t length) {
    for (size_t i = 0; i < m_nUsed; ++i) {
        const Block& block = m_blocks[i];
        if (offset >= block.start && offset - block.start + length <= block.bytes.size()) {
            return &block;
        }
    }
    // Aligned where that still covers the read, so that neighbouring reads
    // land in the same block; never past the file's end. Past the headers
    // a walk reads forward from where it lands (a directory, the last bytes
    // before the end), so a block there starts on a page, not a whole
    // block, before it.
    const uint64_t size = m_file.Size();
    uint64_t start = offset < kBlockSize ? 0 : offset - offset % kPageSize;
    if (offset + length - start > kBlockSize) start = offset;
    const uint64_t left = size - start;
    const size_t blockLength = left < kBlockSize ? static_cast<size_t>(left) : kBlockSize;

    Block* block = nullptr;
    if (m_nUsed < kBlockCount) {
        block = &m_blocks[m_nUsed++];
    } else {
        block = &m_blocks[m_nNextReplaced];
        m_nNextReplaced = (m_nNextReplaced + 1) % kBlockCount;
    }
    block->bytes.resize(blockLength);
    ++m_nFileReads;
    if (!m_file.ReadAt(start, block->bytes.data(), blockLength)) {
        block->bytes.clear();
        return nullptr;
    }
    block->start = start;
    return block;
}

bool BlockCacheSource::ReadAt(uint64_t offset, uint8_t* buffer, size_t length) {
    const uint64_t size = m_file.Size();
    if (offset > size || length > size - offset) return false;
    if (length == 0) return true;
    if (length > kBlockSize) {
        ++m_nFileReads;
        return m_file.ReadAt(offset, buffer, length);
    }
    const Block* block = BlockFor(offset, length);
    if (block == nullptr) return false;
    std::memcpy(buffer, block->bytes.data() + (offset - block->start), length);
    return true;
}
