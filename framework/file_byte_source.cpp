/*
 * Wraps an open file handle as a byte source. The size is read once at construction, and ReadAt
 * fills a buffer from an absolute offset, refusing any range that runs past that size.
 */
#include "file_byte_source.h"

CFileByteSource::CFileByteSource(HANDLE file) : m_hFile(file) {
    LARGE_INTEGER size{};
    m_bValid = ::GetFileSizeEx(file, &size) != FALSE && size.QuadPart >= 0;
    if (m_bValid) m_nSize = static_cast<uint64_t>(size.QuadPart);
}

bool CFileByteSource::ReadAt(uint64_t offset, uint8_t* buffer, size_t length) {
    if (!m_bValid || offset > m_nSize || length > m_nSize - offset) return false;
    while (length > 0) {
        // The offset travels with each read: no shared file pointer to move.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        // Pieces of at most 256 MiB, so each request fits a DWORD; a read of zero bytes ends in
        // failure.
        const DWORD chunk = length > 0x10000000u ? 0x10000000u : static_cast<DWORD>(length);
        DWORD read = 0;
        if (!::ReadFile(m_hFile, buffer, chunk, &read, &at) || read == 0) return false;
        buffer += read;
        offset += read;
        length -= read;
    }
    return true;
}
