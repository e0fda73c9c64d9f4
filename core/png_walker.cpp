#include <cstring>

#include "format_walkers.h"
#include "walker_bytes.h"

namespace {

// Bounds on the walks: far beyond any real file's headers, small enough that
// a hostile file cannot keep the walker busy.
// A big image's data comes in many IDAT chunks: a million of libpng's 8 KiB
// ones are 8 GiB.
constexpr uint32_t kMaxPngChunks = 1u << 20;
constexpr uint32_t kMaxPngChunkLength = 0x7FFFFFFF;

bool IsChunkType(const uint8_t* type) {
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = type[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

bool ValidImageHeader(const uint8_t* ihdr) {
    const uint8_t depth = ihdr[8];
    const uint8_t colour = ihdr[9];
    bool depthFits = false;
    switch (colour) {
        case 0:
            depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
            break;
        case 3: depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
        case 2:
        case 4:
        case 6: depthFits = depth == 8 || depth == 16; break;
        default: break;
    }
    return depthFits && ihdr[10] == 0 && ihdr[11] == 0 && ihdr[12] <= 1 &&
           Be32(ihdr) <= 0x7FFFFFFF && Be32(ihdr + 4) <= 0x7FFFFFFF;
}

// An iTXt chunk: keyword, zero, compression flag and method, language tag,
// zero, translated keyword, zero, then the text. The one keyed for XMP holds
// the packet; compressed, or with a bad CRC, it cannot be followed.
void ReadXmpChunk(ByteSource& source, uint64_t at, uint32_t length, PngLayout& png) {
    static const char kKeyword[] = "XML:com.adobe.xmp";  // with its zero
    uint8_t keyword[sizeof kKeyword];
    if (length < sizeof kKeyword || !source.ReadAt(at + 8, keyword, sizeof keyword) ||
        std::memcmp(keyword, kKeyword, sizeof kKeyword) != 0) {
        return;
    }
    XmpRecord& xmp = png.xmp;
    if (xmp.present) {
        xmp.unsure = true;
        return;
    }
    xmp.present = true;
    xmp.containerOffset = at;
    xmp.unsure = true;  // until the chunk proves whole and plain
    if (length > MAX_XMP_PACKET) return;
    PlainArray<uint8_t> chunk(size_t{4} + length + 4, 0);  // type, data, CRC
    if (!source.ReadAt(at + 4, chunk.data(), chunk.size()) ||
        Crc32(chunk.data(), size_t{4} + length) != Be32(chunk.data() + 4 + length)) {
        return;
    }
    const uint8_t* data = chunk.data() + 4;
    size_t pos = sizeof kKeyword;
    if (length - pos < 2 || data[pos] != 0) return;  // compressed
    pos += 2;
    for (int tag = 0; tag < 2; ++tag) {  // language, translated keyword
        const void* zero = std::memchr(data + pos, 0, length - pos);
        if (zero == nullptr) return;
        pos = static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) + 1;
    }
    xmp.unsure = false;
    ScanXmpPacket(data + pos, length - pos, at + 8 + pos, xmp);
}

}  // namespace

void ReadPng(ByteSource& source, ImageHeader& header) {
    header.fault = HeaderFault::Damaged;
    const uint64_t size = source.Size();
    uint8_t ihdr[25];  // length, type, 13 bytes of data, CRC
    if (!source.ReadAt(8, ihdr, sizeof ihdr) || Be32(ihdr) != 13 ||
        std::memcmp(ihdr + 4, "IHDR", 4) != 0 || Crc32(ihdr + 4, 17) != Be32(ihdr + 21) ||
        !ValidImageHeader(ihdr + 8)) {
        return;
    }
    header.png.bitDepth = ihdr[8 + 8];
    header.png.colourType = ihdr[8 + 9];
    header.png.interlaced = ihdr[8 + 12] == 1;
    // The chunks' headers to IEND, seeking past their data: a file cut
    // anywhere after its header shows here without a pixel being read.
    uint64_t pos = 8 + sizeof ihdr;
    bool previousWasData = false;
    for (uint32_t chunks = 0; chunks < kMaxPngChunks; ++chunks) {
        uint8_t chunk[8 + 9 + 4];
        if (!source.ReadAt(pos, chunk, 8)) {
            if (pos + 8 > size) header.fault = HeaderFault::Truncated;
            return;
        }
        const uint32_t length = Be32(chunk);
        const uint8_t* type = chunk + 4;
        if (length > kMaxPngChunkLength || !IsChunkType(type) ||
            std::memcmp(type, "IHDR", 4) == 0) {
            return;
        }
        if (!Fits(pos, 12ull + length, size)) {
            header.fault = HeaderFault::Truncated;
            return;
        }
        if (std::memcmp(type, "IEND", 4) == 0) {
            if (header.png.firstDataOffset == 0) return;
            header.png.endOffset = pos;
            header.storedWidth = Be32(ihdr + 8);
            header.storedHeight = Be32(ihdr + 12);
            header.fault = HeaderFault::None;
            return;
        }
        PngLayout& png = header.png;
        const bool data = std::memcmp(type, "IDAT", 4) == 0;
        if (std::memcmp(type, "iTXt", 4) == 0) {
            ReadXmpChunk(source, pos, length, png);
        } else if (data) {
            if (png.firstDataOffset == 0) png.firstDataOffset = pos;
            if (png.dataChunks != 0 && !previousWasData) png.dataSplit = true;
            ++png.dataChunks;
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            if (png.paletteOffset == 0) png.paletteOffset = pos;
        } else if (std::memcmp(type, "iCCP", 4) == 0) {
            if (png.iccOffset == 0) png.iccOffset = pos;
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            png.transparency = true;
        } else if (std::memcmp(type, "pHYs", 4) == 0) {
            // Old writers put it after the data; one of them counts, two
            // are not understood.
            if (header.png.physOffset != 0 || length != 9 ||
                !source.ReadAt(pos + 8, chunk + 8, 13) ||
                Crc32(chunk + 4, 13) != Be32(chunk + 17)) {
                header.png.physDamaged = true;
            } else {
                header.png.pixelsPerUnitX = Be32(chunk + 8);
                header.png.pixelsPerUnitY = Be32(chunk + 12);
                header.png.unit = chunk[16];
            }
            if (header.png.physOffset == 0) header.png.physOffset = pos;
        }
        previousWasData = data;
        pos += 12ull + length;
    }
}
