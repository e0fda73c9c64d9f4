#include "format_walkers.h"
#include "walker_bytes.h"

void ReadBmp(ByteSource& source, ImageHeader& header) {
    header.fault = HeaderFault::Damaged;
    constexpr uint64_t kFileHeader = 14;
    uint8_t head[kFileHeader + 40];
    if (!source.ReadAt(0, head, kFileHeader + 4)) return;
    const uint32_t dataOffset = Le32(head + 10);
    const uint32_t infoSize = Le32(head + 14);
    uint8_t* const info = head + kFileHeader;
    uint32_t width = 0;
    uint32_t rows = 0;
    uint16_t bits = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;  // of compressed data; 0 when the header leaves it out
    if (infoSize == 12) {
        if (!source.ReadAt(kFileHeader, info, 12) || Le16(info + 8) != 1) return;
        width = Le16(info + 4);
        rows = Le16(info + 6);
        bits = Le16(info + 10);
    } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 ||
               infoSize == 108 || infoSize == 124) {
        // OS/2 2.x's 64-byte header begins as the 40-byte one does.
        if (!source.ReadAt(kFileHeader, info, 40) || Le16(info + 12) != 1) return;
        const auto signedWidth = static_cast<int32_t>(Le32(info + 4));
        const auto signedHeight = static_cast<int32_t>(Le32(info + 8));
        if (signedWidth < 0 || signedHeight == INT32_MIN) return;
        width = static_cast<uint32_t>(signedWidth);
        // A negative height stores the rows top down.
        rows = signedHeight < 0 ? static_cast<uint32_t>(-signedHeight)
                                : static_cast<uint32_t>(signedHeight);
        bits = Le16(info + 14);
        compression = Le32(info + 16);
        imageSize = Le32(info + 20);
        // There 3 and 4 mean Huffman and 24-bit run lengths, which are not
        // followed here.
        if (infoSize == 64 && compression >= 3) return;
        header.bmp.xPelsOffset = kFileHeader + 24;
        header.bmp.xPelsPerMetre = static_cast<int32_t>(Le32(info + 24));
        header.bmp.yPelsPerMetre = static_cast<int32_t>(Le32(info + 28));
    } else {
        return;
    }
    const bool embedded = compression == 4 || compression == 5;  // JPEG or PNG inside
    const bool plain = compression == 0 || compression == 3 || compression == 6;
    const bool bitsFit =
        embedded           ? bits == 0
        : compression == 1 ? bits == 8
        : compression == 2 ? bits == 4
        : plain ? (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)
                : false;
    const uint64_t size = source.Size();
    if (!bitsFit || dataOffset < kFileHeader + infoSize) return;
    // Uncompressed rows have a known length, compressed data the length its
    // header gives: a file cut short shows here.
    const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
    const uint64_t room = dataOffset > size ? 0 : size - dataOffset;
    const bool cut =
        dataOffset > size || (plain ? stride != 0 && rows > room / stride : imageSize > room);
    if (cut) {
        header.fault = HeaderFault::Truncated;
        return;
    }
    header.bmp.infoSize = infoSize;
    header.storedWidth = width;
    header.storedHeight = rows;
    header.fault = HeaderFault::None;
}
