// Arbitrary bytes through the header walker: it must end, read only inside
// the file and a bounded amount of it, and every record it reports must lie
// inside the file and hold the value it says, because the resolution writer
// changes exactly those bytes (an XMP packet's values and padding too).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "image_header.h"

namespace {

// This source refuses reads outside the input and counts every byte asked for, even in refused
// reads, so the harness can bound what the walker reads.
class CheckedSource final : public ByteSource {
   public:
    CheckedSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    bool ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override {
        bytesRead += length;
        // Offset is checked first, so m_size - offset cannot wrap. For example, with size 10,
        // offset 8 and length 4, the test is 4 > 2 and the read is refused.
        if (offset > m_size || length > m_size - offset) return false;
        // A zero-length read at offset == size copies nothing.
        if (length != 0) std::memcpy(buffer, m_data + offset, length);
        return true;
    }
    uint64_t bytesRead = 0;

   private:
    const uint8_t* m_data;
    size_t m_size;
};

// The bytes 0x12 0x34 read as 0x1234 big-endian and as 0x3412 little-endian.
uint32_t Read16(const uint8_t* p, bool bigEndian) {
    const uint32_t first = p[0];
    const uint32_t second = p[1];
    return bigEndian ? (first << 8) | second : first | (second << 8);
}

// An end-of-image marker somewhere after the scan: a whole JPEG has one.
bool EndMarkerAfter(const uint8_t* data, size_t size, uint64_t scanOffset) {
    // The loop starts one past scanOffset and pairs each byte with the one before it, so an FF D9
    // pair counts only if it starts at scanOffset or later.
    for (size_t i = static_cast<size_t>(scanOffset) + 1; i < size; ++i) {
        if (data[i - 1] == 0xFF && data[i] == 0xD9) return true;
    }
    return false;
}

// A layout with no directories must be marked damaged, and a damaged one must have none. Each
// directory and each reported tag must lie inside the limit, on entry boundaries, and hold the
// count and type the walker reported.
void CheckTiff(const TiffLayout& layout, const uint8_t* data, size_t size) {
    if (!layout.present) return;
    Require(layout.limit <= size);
    Require(layout.damaged == layout.directories.empty());
    Require(layout.directories.size() <= MAX_TIFF_DIRECTORIES);
    for (const TiffDirectory& d : layout.directories) {
        // The 8 bytes after base hold the TIFF header, so no directory may start inside it.
        Require(d.offset >= layout.base + 8);
        Require(d.entryCount > 0);
        // The 2-byte count is followed by 12 bytes per entry. With 3 entries at offset 8, the next
        // pointer lies at 8 + 2 + 36 = 46.
        Require(d.nextPointerOffset == d.offset + 2 + 12u * d.entryCount);
        Require(d.nextPointerOffset + 4 <= layout.limit);
        Require(d.pointerOffset + 4 <= layout.limit);
        Require(Read16(data + d.offset, layout.bigEndian) == d.entryCount);
        for (const TiffEntry* e : {&d.width, &d.height, &d.xResolution, &d.yResolution,
                                   &d.resolutionUnit, &d.orientation}) {
            if (!e->present) continue;
            Require(e->offset >= d.offset + 2 && e->offset + 12 <= d.nextPointerOffset);
            // An entry starts a whole number of 12-byte slots past the count.
            Require((e->offset - d.offset - 2) % 12 == 0);
            // The type is the second 16-bit word of the entry.
            Require(Read16(data + e->offset + 2, layout.bigEndian) == e->type);
            // Only usable entries promise a value location; the others are checked for position
            // and type alone.
            if (!e->usable) continue;
            const uint64_t valueSize = IsRationalType(e->type) ? 8 : 4;
            Require(e->valueOffset + valueSize <= layout.limit);
            if (e->type == TIFF_SHORT) {
                // A SHORT value sits inline, 8 bytes into its entry, and its first 16 bits must
                // equal the reported value.
                Require(e->valueOffset == e->offset + 8);
                Require(Read16(data + e->valueOffset, layout.bigEndian) == e->value);
            }
        }
    }
}

bool IsWhitespace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A packet that was followed lies in the file; its values and padding lie in
// it, the values before the padding, the padding all whitespace.
void CheckXmp(const XmpRecord& xmp, const uint8_t* data, size_t size) {
    // An unsure packet promises nothing, so nothing in it is checked.
    if (!xmp.present || xmp.unsure) return;
    Require(xmp.packetOffset + xmp.packetLength <= size);
    Require(xmp.paddingOffset >= xmp.packetOffset &&
            xmp.paddingOffset + xmp.paddingLength <= xmp.packetOffset + xmp.packetLength);
    for (uint64_t i = 0; i < xmp.paddingLength; ++i) {
        Require(IsWhitespace(data[xmp.paddingOffset + i]));
    }
    for (const XmpValue* value : {&xmp.xResolution, &xmp.yResolution, &xmp.resolutionUnit}) {
        if (!value->present) continue;
        // Each value is non-empty, ends before the padding begins, and starts with a digit.
        Require(value->length > 0 && value->offset >= xmp.packetOffset &&
                value->offset + value->length <= xmp.paddingOffset);
        Require(data[value->offset] >= '0' && data[value->offset] <= '9');
    }
}

}  // namespace

// The input is walked twice, once per everyPage setting. Each walk gets a fresh source, so
// bytesRead counts one walk only.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const bool everyPage : {true, false}) {
        CheckedSource source(data, size);
        const ImageHeader header = WalkImageHeader(source, everyPage);
        // Never more than the whole file a few times over, plus one segment.
        Require(source.bytesRead <= 4 * static_cast<uint64_t>(size) + 65536 + 64);

        // The same checks cover a TIFF file and a JPEG's Exif block.
        CheckTiff(header.tiff, data, size);
        CheckTiff(header.jpeg.exif, data, size);
        CheckXmp(header.jpeg.xmp, data, size);
        CheckXmp(header.png.xmp, data, size);
        // Each TIFF directory may carry its own XMP packet.
        for (const TiffDirectory& d : header.tiff.directories) CheckXmp(d.xmp, data, size);
        const JfifRecord& jfif = header.jpeg.jfif;
        if (jfif.present) {
            // The two JFIF densities are big-endian 16-bit values, with Y 2 bytes after X.
            Require(jfif.densityOffset + 4 <= size);
            Require(data[jfif.unitsOffset] == jfif.units);
            Require(Read16(data + jfif.densityOffset + 2, true) == jfif.densityY);
        }
        const PhotoshopResolution& photoshop = header.jpeg.photoshop;
        if (photoshop.present) {
            // The Photoshop record spans 16 bytes, and yUnit is the big-endian word at offset 12.
            Require(photoshop.valueOffset + 16 <= size);
            Require(Read16(data + photoshop.valueOffset + 12, true) == photoshop.yUnit);
        }
        if (header.format == ImageFormat::Png && header.fault == HeaderFault::None) {
            // A PNG chunk is length (4), type (4), data and CRC (4), so 12 bytes is the smallest
            // chunk and the type sits at offset 4.
            Require(header.png.firstDataOffset + 12 <= size);
            Require(std::memcmp(data + header.png.firstDataOffset + 4, "IDAT", 4) == 0);
            // Walked to its end, past the data.
            Require(header.png.endOffset > header.png.firstDataOffset);
            Require(header.png.endOffset + 12 <= size);
            Require(std::memcmp(data + header.png.endOffset + 4, "IEND", 4) == 0);
            // A pHYs chunk holds 8 header bytes, 4 + 4 pixels per unit, 1 unit byte and a 4-byte
            // CRC. That makes 21 bytes in all, with the unit at offset 16.
            if (header.png.physOffset != 0 && !header.png.physDamaged) {
                Require(header.png.physOffset + 21 <= size);
                Require(data[header.png.physOffset + 16] == header.png.unit);
            }
        }
        if (header.format == ImageFormat::Jpeg && header.fault == HeaderFault::None) {
            Require(EndMarkerAfter(data, size, header.jpeg.scanOffset));
        }
        if (header.format == ImageFormat::Bmp && header.fault == HeaderFault::None &&
            header.bmp.infoSize >= 40) {
            Require(header.bmp.xPelsOffset + 8 <= size);
            Require(Read16(data + header.bmp.xPelsOffset + 4, false) ==
                    (static_cast<uint32_t>(header.bmp.yPelsPerMetre) & 0xFFFF));
        }

        // A successful outcome implies no fault and sides within 1..MAX_IMAGE_SIDE. The width is
        // the stored height when the orientation swaps the sides, and any recorded DPI lies within
        // 1..MAX_RECORDED_DPI.
        const ScanOutcome outcome = ScanOutcomeFromHeader(header);
        if (outcome.failure == ScanFailure::None) {
            Require(header.fault == HeaderFault::None);
            Require(outcome.width >= 1 && outcome.width <= MAX_IMAGE_SIDE);
            Require(outcome.height >= 1 && outcome.height <= MAX_IMAGE_SIDE);
            const bool swapped = SwapsSides(header.orientation);
            Require(outcome.width == (swapped ? header.storedHeight : header.storedWidth));
            if (outcome.recorded) {
                Require(outcome.recorded->x >= 1.0 && outcome.recorded->x <= MAX_RECORDED_DPI);
                Require(outcome.recorded->y >= 1.0 && outcome.recorded->y <= MAX_RECORDED_DPI);
            }
            // A conflict between records is never reported for BMP.
            Require(!outcome.conflict || header.format != ImageFormat::Bmp);
        } else {
            // A failed outcome carries no recorded resolution.
            Require(!outcome.recorded);
        }
    }
    return 0;
}
