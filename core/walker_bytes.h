#pragma once
// Byte order and bounds for the header walkers and the resolution writer:
// the formats store numbers big-endian (JPEG, PNG), little-endian (BMP) or
// either way (TIFF, EXIF).
#include <cstdint>

inline uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
inline uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t Le32(const uint8_t* p) {
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline void Put16(uint8_t* at, uint32_t value, bool bigEndian) {
    const auto high = static_cast<uint8_t>(value >> 8);
    const auto low = static_cast<uint8_t>(value);
    at[0] = bigEndian ? high : low;
    at[1] = bigEndian ? low : high;
}
inline void Put32(uint8_t* at, uint32_t value, bool bigEndian) {
    for (unsigned i = 0; i < 4; ++i) {
        at[bigEndian ? 3 - i : i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// True when [offset, offset + length) lies within [0, limit).
inline bool Fits(uint64_t offset, uint64_t length, uint64_t limit) {
    return offset <= limit && length <= limit - offset;
}
