#pragma once
// The numbers the formats name their parts by: TIFF (and EXIF) field types
// and tags, and JPEG markers (the byte after 0xFF).
#include <cstdint>

// TIFF field types the resolution records (and an XMP packet) use.
inline constexpr uint16_t TIFF_BYTE = 1;
inline constexpr uint16_t TIFF_SHORT = 3;
inline constexpr uint16_t TIFF_LONG = 4;
inline constexpr uint16_t TIFF_RATIONAL = 5;
inline constexpr uint16_t TIFF_UNDEFINED = 7;
inline constexpr uint16_t TIFF_SRATIONAL = 10;  // signed; some cameras store resolution so

inline bool IsRationalType(uint16_t type) {
    return type == TIFF_RATIONAL || type == TIFF_SRATIONAL;
}

namespace tiff_tag {
inline constexpr uint16_t IMAGE_WIDTH = 256;
inline constexpr uint16_t IMAGE_LENGTH = 257;
inline constexpr uint16_t BITS_PER_SAMPLE = 258;
inline constexpr uint16_t COMPRESSION = 259;
inline constexpr uint16_t PHOTOMETRIC = 262;
inline constexpr uint16_t FILL_ORDER = 266;
inline constexpr uint16_t STRIP_OFFSETS = 273;
inline constexpr uint16_t ORIENTATION = 274;
inline constexpr uint16_t SAMPLES_PER_PIXEL = 277;
inline constexpr uint16_t STRIP_BYTE_COUNTS = 279;
inline constexpr uint16_t X_RESOLUTION = 282;
inline constexpr uint16_t Y_RESOLUTION = 283;
inline constexpr uint16_t PLANAR_CONFIGURATION = 284;
inline constexpr uint16_t T4_OPTIONS = 292;
inline constexpr uint16_t T6_OPTIONS = 293;
inline constexpr uint16_t RESOLUTION_UNIT = 296;
inline constexpr uint16_t PREDICTOR = 317;
inline constexpr uint16_t COLOR_MAP = 320;
inline constexpr uint16_t TILE_OFFSETS = 324;
inline constexpr uint16_t TILE_BYTE_COUNTS = 325;
inline constexpr uint16_t INK_SET = 332;
inline constexpr uint16_t EXTRA_SAMPLES = 338;
inline constexpr uint16_t SAMPLE_FORMAT = 339;
inline constexpr uint16_t XMP_PACKET = 700;
inline constexpr uint16_t ICC_PROFILE = 34675;
}  // namespace tiff_tag

// ResolutionUnit's values.
inline constexpr uint16_t TIFF_UNIT_INCH = 2;
inline constexpr uint16_t TIFF_UNIT_CENTIMETRE = 3;

namespace jpeg_marker {
inline constexpr uint8_t TEMPORARY = 0x01;  // TEM: no length follows
inline constexpr uint8_t FRAME_FIRST = 0xC0;
inline constexpr uint8_t HUFFMAN_TABLE = 0xC4;
inline constexpr uint8_t EXTENSION = 0xC8;
inline constexpr uint8_t ARITHMETIC_TABLE = 0xCC;
inline constexpr uint8_t FRAME_LAST = 0xCF;
inline constexpr uint8_t RESTART_FIRST = 0xD0;  // RST0..RST7: no length follows
inline constexpr uint8_t RESTART_LAST = 0xD7;
inline constexpr uint8_t START_OF_IMAGE = 0xD8;
inline constexpr uint8_t END_OF_IMAGE = 0xD9;
inline constexpr uint8_t START_OF_SCAN = 0xDA;
inline constexpr uint8_t JFIF = 0xE0;         // APP0
inline constexpr uint8_t EXIF = 0xE1;         // APP1, and XMP
inline constexpr uint8_t ICC_PROFILE = 0xE2;  // APP2
inline constexpr uint8_t PHOTOSHOP = 0xED;    // APP13
inline constexpr uint8_t ADOBE = 0xEE;        // APP14
}  // namespace jpeg_marker
