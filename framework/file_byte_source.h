#pragma once
// CFileByteSource: the header walkers' view of an open file. Each read goes
// to its own offset, so that a walker reads only the structures it walks.
#include <windows.h>

#include "byte_source.h"

class CFileByteSource final : public ByteSource {
   public:
    // The file must stay open while this reads it; its size is taken now.
    explicit CFileByteSource(HANDLE file);

    bool IsValid() const { return m_bValid; }
    uint64_t Size() const override { return m_nSize; }
    bool ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override;

   private:
    HANDLE m_hFile;
    uint64_t m_nSize = 0;
    bool m_bValid = false;
};
