#pragma once
// Random access to a file's bytes, so that the header walkers can read only
// the structures they walk and seek past the image data. The program gives
// them an open file; the tests and fuzz targets give them memory.
#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteSource {
   public:
    virtual uint64_t Size() const = 0;
    // Fills `buffer` with the `length` bytes at `offset`; false when any of
    // them lies past the end or cannot be read.
    virtual bool ReadAt(uint64_t offset, uint8_t* buffer, size_t length) = 0;

   protected:
    ~ByteSource() = default;
};

// The bytes of a buffer the caller keeps alive.
class MemorySource final : public ByteSource {
   public:
    MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    bool ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override {
        if (offset > m_size || length > m_size - offset) return false;
        if (length != 0) std::memcpy(buffer, m_data + offset, length);
        return true;
    }

   private:
    const uint8_t* m_data;
    size_t m_size;
};
