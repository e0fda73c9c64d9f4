#include "image_header.h"

#include <cstring>

namespace {

// Bounds on the walks: far beyond any real file's headers, small enough that
// a hostile file cannot keep the walker busy.
constexpr uint32_t kMaxJpegSegments = 4096;
constexpr uint32_t kMaxJpegFillBytes = 65536;
constexpr uint32_t kMaxPngChunks = 65536;
constexpr uint32_t kMaxPngChunkLength = 0x7FFFFFFF;

uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// True when [offset, offset + length) lies within [0, limit).
bool Fits(uint64_t offset, uint64_t length, uint64_t limit) {
    return offset <= limit && length <= limit - offset;
}

// ---- TIFF ------------------------------------------------------------------

class TiffReader {
   public:
    TiffReader(ByteSource& source, TiffLayout& layout) : m_source(source), m_layout(layout) {}

    uint16_t U16(const uint8_t* p) const { return m_layout.bigEndian ? Be16(p) : Le16(p); }
    uint32_t U32(const uint8_t* p) const { return m_layout.bigEndian ? Be32(p) : Le32(p); }

    // Reads the directory at `relative` (from the stream's header); false
    // when it does not lie whole within the stream.
    bool ReadDirectory(uint32_t relative, TiffDirectory& directory) {
        constexpr uint64_t kHeaderSize = 8;
        if (relative < kHeaderSize) return false;
        const uint64_t offset = m_layout.base + relative;
        uint8_t count[2];
        if (!Fits(offset, 2, m_layout.limit) || !m_source.ReadAt(offset, count, 2)) return false;
        const uint16_t entryCount = U16(count);
        const uint64_t tableSize = 12ull * entryCount;
        if (entryCount == 0 || !Fits(offset + 2, tableSize + 4, m_layout.limit)) return false;
        m_table.resize(static_cast<size_t>(tableSize + 4));
        if (!m_source.ReadAt(offset + 2, m_table.data(), m_table.size())) return false;

        directory = TiffDirectory{};
        directory.offset = offset;
        directory.entryCount = entryCount;
        directory.nextPointerOffset = offset + 2 + tableSize;
        const uint32_t next = U32(m_table.data() + tableSize);
        directory.nextDirectory = next == 0 ? 0 : m_layout.base + next;
        for (uint16_t i = 0; i < entryCount; ++i) {
            const uint8_t* entry = m_table.data() + 12u * i;
            TiffEntry* field = FieldFor(directory, U16(entry));
            if (field == nullptr) continue;
            if (field->present) {
                // A tag twice: which one a reader takes is anyone's guess.
                field->usable = false;
                continue;
            }
            ReadEntry(entry, offset + 2 + 12u * i, U16(entry) == 282 || U16(entry) == 283, *field);
        }
        return true;
    }

   private:
    static TiffEntry* FieldFor(TiffDirectory& directory, uint16_t tag) {
        switch (tag) {
            case 256: return &directory.width;
            case 257: return &directory.height;
            case 274: return &directory.orientation;
            case 282: return &directory.xResolution;
            case 283: return &directory.yResolution;
            case 296: return &directory.resolutionUnit;
            default: return nullptr;
        }
    }

    // One value: SHORT or LONG in the entry itself, or (`rational`) a
    // RATIONAL stored out of line.
    void ReadEntry(const uint8_t* entry, uint64_t entryOffset, bool rational, TiffEntry& field) {
        field.present = true;
        field.offset = entryOffset;
        field.type = U16(entry + 2);
        field.count = U32(entry + 4);
        field.valueOffset = entryOffset + 8;
        if (field.count != 1) return;
        if (field.type == TIFF_SHORT) {
            field.value = U16(entry + 8);
            field.usable = true;
        } else if (field.type == TIFF_LONG) {
            field.value = U32(entry + 8);
            field.usable = true;
        } else if (field.type == TIFF_RATIONAL && rational) {
            const uint64_t at = m_layout.base + U32(entry + 8);
            uint8_t value[8];
            if (!Fits(at, 8, m_layout.limit) || !m_source.ReadAt(at, value, 8)) return;
            const uint32_t denominator = U32(value + 4);
            if (denominator == 0) return;
            field.valueOffset = at;
            field.value = static_cast<double>(U32(value)) / static_cast<double>(denominator);
            field.usable = true;
        }
    }

    ByteSource& m_source;
    TiffLayout& m_layout;
    PlainArray<uint8_t> m_table;
};

// Inserts `value` into the sorted `seen`; false when it was there already.
bool FirstVisit(PlainArray<uint32_t>& seen, uint32_t value) {
    size_t low = 0;
    size_t high = seen.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (seen[middle] == value) return false;
        if (seen[middle] < value) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    seen.insert(low, 1, value);
    return true;
}

// Walks the TIFF stream whose header is at `base` and which ends at `limit`.
// `layout.damaged` tells whether its first directory could be read.
void WalkTiff(ByteSource& source, uint64_t base, uint64_t limit, bool everyDirectory,
              TiffLayout& layout) {
    layout.present = true;
    layout.damaged = true;
    layout.base = base;
    layout.limit = limit;
    uint8_t header[8];
    if (!Fits(base, 8, limit) || !source.ReadAt(base, header, 8)) return;
    if (header[0] == 'I' && header[1] == 'I') {
        layout.bigEndian = false;
    } else if (header[0] == 'M' && header[1] == 'M') {
        layout.bigEndian = true;
    } else {
        return;
    }
    TiffReader reader(source, layout);
    if (reader.U16(header + 2) != 42) return;

    PlainArray<uint32_t> seen;
    uint32_t next = reader.U32(header + 4);
    uint64_t pointerOffset = base + 4;
    // Directories that together outgrow the stream overlap: a hostile chain
    // that would have the walk read the file many times over.
    uint64_t tableBytes = 0;
    while (next != 0) {
        TiffDirectory directory;
        if (layout.directories.size() == (everyDirectory ? MAX_TIFF_DIRECTORIES : 1) ||
            tableBytes > limit - base || !FirstVisit(seen, next) ||
            !reader.ReadDirectory(next, directory)) {
            break;
        }
        tableBytes += 12ull * directory.entryCount;
        directory.pointerOffset = pointerOffset;
        pointerOffset = directory.nextPointerOffset;
        layout.directories.push_back(directory);
        next = static_cast<uint32_t>(directory.nextDirectory == 0 ? 0
                                                                  : directory.nextDirectory - base);
    }
    layout.chainComplete = next == 0;
    layout.damaged = layout.directories.empty();
}

bool WholeNumberField(const TiffEntry& field) {
    return field.present && field.usable && field.type != TIFF_RATIONAL;
}

uint16_t UsableOrientation(const TiffLayout& layout) {
    if (!layout.present || layout.damaged) return 1;
    const TiffEntry& field = layout.directories[0].orientation;
    if (!WholeNumberField(field) || field.value < 1 || field.value > 8) return 1;
    return static_cast<uint16_t>(field.value);
}

void ReadTiffFile(ByteSource& source, bool everyPage, ImageHeader& header) {
    WalkTiff(source, 0, source.Size(), everyPage, header.tiff);
    if (header.tiff.damaged) {
        header.fault = HeaderFault::Damaged;
        return;
    }
    const TiffDirectory& first = header.tiff.directories[0];
    if (!WholeNumberField(first.width) || !WholeNumberField(first.height)) {
        header.fault = HeaderFault::Damaged;
        return;
    }
    header.storedWidth = static_cast<uint32_t>(first.width.value);
    header.storedHeight = static_cast<uint32_t>(first.height.value);
    header.orientation = UsableOrientation(header.tiff);
}

// ---- JPEG ------------------------------------------------------------------

bool IsFrameMarker(uint8_t marker) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool ReadFrame(ByteSource& source, uint64_t at, uint16_t length, ImageHeader& header) {
    uint8_t frame[6 + 9];  // and the first three components' ids
    if (length < 8 || !source.ReadAt(at + 4, frame, 6)) return false;
    const uint8_t components = frame[5];
    if (components == 0 || length != 8u + 3u * components) return false;
    header.storedHeight = Be16(frame + 1);
    header.storedWidth = Be16(frame + 3);
    header.jpeg.frameOffset = at;
    header.jpeg.components = components;
    if (components == 3) {
        if (!source.ReadAt(at + 10, frame + 6, 9)) return false;
        header.jpeg.rgbComponentIds = frame[6] == 'R' && frame[9] == 'G' && frame[12] == 'B';
    }
    return true;
}

void ReadJfif(ByteSource& source, uint64_t at, uint16_t length, JpegLayout& jpeg) {
    static const uint8_t kIdentifier[5] = {'J', 'F', 'I', 'F', 0};
    uint8_t data[12];
    if (length < 2 + sizeof kIdentifier || !source.ReadAt(at + 4, data, sizeof kIdentifier) ||
        std::memcmp(data, kIdentifier, sizeof kIdentifier) != 0) {
        return;
    }
    JfifRecord& jfif = jpeg.jfif;
    if (jfif.present || length < 16 || !source.ReadAt(at + 4, data, sizeof data)) {
        jpeg.repeatedRecord = true;
        return;
    }
    jfif.present = true;
    jfif.segmentOffset = at;
    jfif.unitsOffset = at + 4 + 7;
    jfif.densityOffset = at + 4 + 8;
    jfif.units = data[7];
    jfif.densityX = Be16(data + 8);
    jfif.densityY = Be16(data + 10);
}

void ReadExif(ByteSource& source, uint64_t at, uint16_t length, JpegLayout& jpeg) {
    static const uint8_t kIdentifier[6] = {'E', 'x', 'i', 'f', 0, 0};
    uint8_t identifier[6];
    if (length < 2 + sizeof identifier || !source.ReadAt(at + 4, identifier, sizeof identifier) ||
        std::memcmp(identifier, kIdentifier, sizeof identifier) != 0) {
        return;
    }
    if (jpeg.exif.present) {
        jpeg.repeatedRecord = true;
        return;
    }
    jpeg.exifSegmentOffset = at;
    WalkTiff(source, at + 4 + sizeof identifier, at + 2 + length, true, jpeg.exif);
}

// "Adobe", version, two flag words and the colour transform. Decoders keep
// the last such segment's.
void ReadAdobe(ByteSource& source, uint64_t at, uint16_t length, JpegLayout& jpeg) {
    uint8_t data[12];
    if (length < 2 + sizeof data || !source.ReadAt(at + 4, data, sizeof data) ||
        std::memcmp(data, "Adobe", 5) != 0) {
        return;
    }
    jpeg.adobeTransform = data[11];
}

// Resource blocks: "8BIM", a 16-bit id, a Pascal name padded to even
// length, a 32-bit size and the data padded to even length.
void ReadPhotoshop(ByteSource& source, uint64_t at, uint16_t length, PhotoshopResolution& out) {
    static const char kIdentifier[] = "Photoshop 3.0";  // with its zero
    if (out.present || length < 2 + sizeof kIdentifier) return;
    PlainArray<uint8_t> data(static_cast<size_t>(length - 2), 0);
    if (!source.ReadAt(at + 4, data.data(), data.size()) ||
        std::memcmp(data.data(), kIdentifier, sizeof kIdentifier) != 0) {
        return;
    }
    size_t pos = sizeof kIdentifier;
    while (data.size() - pos >= 12 && std::memcmp(data.data() + pos, "8BIM", 4) == 0) {
        const uint16_t id = Be16(data.data() + pos + 4);
        const size_t nameSize = (static_cast<size_t>(data[pos + 6]) + 2) & ~size_t{1};
        const size_t sizeAt = pos + 6 + nameSize;
        if (data.size() < sizeAt + 4) return;
        const uint32_t size = Be32(data.data() + sizeAt);
        const size_t valueAt = sizeAt + 4;
        if (size > data.size() - valueAt) return;
        if (id == 0x03ED) {
            if (size < 16) return;
            const uint8_t* value = data.data() + valueAt;
            out.present = true;
            out.segmentOffset = at;
            out.valueOffset = at + 4 + valueAt;
            out.xFixed = Be32(value);
            out.xUnit = Be16(value + 4);
            out.yFixed = Be32(value + 8);
            out.yUnit = Be16(value + 12);
            return;
        }
        pos = valueAt + ((static_cast<size_t>(size) + 1) & ~size_t{1});
        if (pos > data.size()) return;
    }
}

void ReadJpeg(ByteSource& source, ImageHeader& header) {
    const uint64_t size = source.Size();
    uint64_t pos = 2;  // after the start of image
    bool haveFrame = false;
    uint32_t fill = 0;
    for (uint32_t segments = 0; segments < kMaxJpegSegments;) {
        uint8_t marker[4];
        if (!source.ReadAt(pos, marker, 2) || marker[0] != 0xFF) break;
        if (marker[1] == 0xFF) {  // fill byte before a marker
            if (++fill > kMaxJpegFillBytes) break;
            ++pos;
            continue;
        }
        ++segments;
        const uint8_t code = marker[1];
        if ((code >= 0xD0 && code <= 0xD7) || code == 0x01) {  // no length follows
            pos += 2;
            continue;
        }
        if (code == 0x00 || code == 0xD8 || code == 0xD9) break;
        if (!source.ReadAt(pos + 2, marker + 2, 2)) break;
        const uint16_t length = Be16(marker + 2);
        if (length < 2 || !Fits(pos + 2, length, size)) break;
        if (code == 0xDA) {
            if (!haveFrame) break;
            header.jpeg.scanOffset = pos;
            header.orientation = UsableOrientation(header.jpeg.exif);
            return;
        }
        if (IsFrameMarker(code)) {
            if (haveFrame || !ReadFrame(source, pos, length, header)) break;
            haveFrame = true;
        } else if (code == 0xE0) {
            ReadJfif(source, pos, length, header.jpeg);
        } else if (code == 0xE1) {
            ReadExif(source, pos, length, header.jpeg);
        } else if (code == 0xED) {
            ReadPhotoshop(source, pos, length, header.jpeg.photoshop);
        } else if (code == 0xEE) {
            ReadAdobe(source, pos, length, header.jpeg);
        }
        pos += 2u + length;
    }
    header.fault = HeaderFault::Damaged;
}

// ---- PNG -------------------------------------------------------------------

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

void ReadPng(ByteSource& source, ImageHeader& header) {
    header.fault = HeaderFault::Damaged;
    const uint64_t size = source.Size();
    uint8_t ihdr[25];  // length, type, 13 bytes of data, CRC
    if (!source.ReadAt(8, ihdr, sizeof ihdr) || Be32(ihdr) != 13 ||
        std::memcmp(ihdr + 4, "IHDR", 4) != 0 || Crc32(ihdr + 4, 17) != Be32(ihdr + 21) ||
        !ValidImageHeader(ihdr + 8)) {
        return;
    }
    uint64_t pos = 8 + sizeof ihdr;
    for (uint32_t chunks = 0; chunks < kMaxPngChunks; ++chunks) {
        uint8_t chunk[8 + 9 + 4];
        if (!source.ReadAt(pos, chunk, 8)) return;
        const uint32_t length = Be32(chunk);
        if (length > kMaxPngChunkLength || !IsChunkType(chunk + 4) ||
            !Fits(pos, 12ull + length, size)) {
            return;
        }
        const uint8_t* type = chunk + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            header.png.firstDataOffset = pos;
            header.storedWidth = Be32(ihdr + 8);
            header.storedHeight = Be32(ihdr + 12);
            header.fault = HeaderFault::None;
            return;
        }
        if (std::memcmp(type, "IEND", 4) == 0 || std::memcmp(type, "IHDR", 4) == 0) return;
        if (std::memcmp(type, "pHYs", 4) == 0) {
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
        pos += 12ull + length;
    }
}

// ---- BMP -------------------------------------------------------------------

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
    if (infoSize == 12) {
        if (!source.ReadAt(kFileHeader, info, 12) || Le16(info + 8) != 1) return;
        width = Le16(info + 4);
        rows = Le16(info + 6);
        bits = Le16(info + 10);
    } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 ||
               infoSize == 124) {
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
    if (!bitsFit || dataOffset < kFileHeader + infoSize || dataOffset > size) return;
    if (plain) {
        // Uncompressed rows have a known length: a file cut short shows here.
        const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
        if (stride != 0 && rows > (size - dataOffset) / stride) return;
    }
    header.bmp.infoSize = infoSize;
    header.storedWidth = width;
    header.storedHeight = rows;
    header.fault = HeaderFault::None;
}

ImageFormat FormatOf(const uint8_t* start, size_t length) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (length >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF) {
        return ImageFormat::Jpeg;
    }
    if (length >= 8 && std::memcmp(start, kPng, 8) == 0) return ImageFormat::Png;
    if (length >= 4 && ((start[0] == 'I' && start[1] == 'I' && start[3] == 0) ||
                        (start[0] == 'M' && start[1] == 'M' && start[2] == 0))) {
        const uint8_t magic = start[0] == 'I' ? start[2] : start[3];
        if (magic == 42) return ImageFormat::Tiff;
        if (magic == 43) return ImageFormat::BigTiff;
    }
    if (length >= 2 && start[0] == 'B' && start[1] == 'M') return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

std::optional<Dpi> PairToDpi(double x, double y, DensityUnit unit) {
    const std::optional<double> dpiX = DensityToDpi(x, unit);
    const std::optional<double> dpiY = DensityToDpi(y, unit);
    if (!dpiX || !dpiY) return std::nullopt;
    return Dpi{*dpiX, *dpiY};
}

std::optional<Dpi> FirstDirectoryDpi(const TiffLayout& layout) {
    if (!layout.present || layout.damaged) return std::nullopt;
    return TiffDirectoryDpi(layout.directories[0]);
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

ImageHeader WalkImageHeader(ByteSource& source, bool everyPage) {
    ImageHeader header;
    uint8_t start[8] = {};
    const size_t length =
        source.Size() < sizeof start ? static_cast<size_t>(source.Size()) : sizeof start;
    if (!source.ReadAt(0, start, length)) return header;
    header.format = FormatOf(start, length);
    switch (header.format) {
        case ImageFormat::Jpeg: ReadJpeg(source, header); break;
        case ImageFormat::Png: ReadPng(source, header); break;
        case ImageFormat::Tiff: ReadTiffFile(source, everyPage, header); break;
        case ImageFormat::Bmp: ReadBmp(source, header); break;
        case ImageFormat::Unknown:
        case ImageFormat::BigTiff: break;
    }
    return header;
}

std::optional<Dpi> TiffDirectoryDpi(const TiffDirectory& directory) {
    const TiffEntry& x = directory.xResolution;
    const TiffEntry& y = directory.yResolution;
    const TiffEntry& unit = directory.resolutionUnit;
    if (!x.present || !x.usable || !y.present || !y.usable) return std::nullopt;
    std::optional<uint32_t> unitCode;
    if (unit.present) {
        if (!WholeNumberField(unit)) return std::nullopt;
        unitCode = static_cast<uint32_t>(unit.value);
    }
    return PairToDpi(x.value, y.value, TiffDensityUnit(unitCode));
}

ScanOutcome ScanOutcomeFromHeader(const ImageHeader& header) {
    ScanOutcome outcome;
    if (header.fault != HeaderFault::None) {
        outcome.failure = ScanFailure::Damaged;
        return outcome;
    }
    outcome.width = header.storedWidth;
    outcome.height = header.storedHeight;
    if (SwapsSides(header.orientation)) {
        outcome.width = header.storedHeight;
        outcome.height = header.storedWidth;
    }
    switch (header.format) {
        case ImageFormat::Jpeg: {
            const JfifRecord& jfif = header.jpeg.jfif;
            std::optional<Dpi> jfifDpi;
            if (jfif.present) {
                jfifDpi = PairToDpi(jfif.densityX, jfif.densityY, JfifDensityUnit(jfif.units));
            }
            const JpegRecords records =
                JpegRecordedDpi(jfifDpi, FirstDirectoryDpi(header.jpeg.exif));
            outcome.recorded = records.recorded;
            outcome.conflict = records.conflict;
            break;
        }
        case ImageFormat::Png:
            if (header.png.physOffset != 0 && !header.png.physDamaged) {
                outcome.recorded = PairToDpi(header.png.pixelsPerUnitX, header.png.pixelsPerUnitY,
                                             PngDensityUnit(header.png.unit));
            }
            break;
        case ImageFormat::Tiff: outcome.recorded = FirstDirectoryDpi(header.tiff); break;
        case ImageFormat::Bmp:
            if (header.bmp.infoSize >= 40) {
                outcome.recorded = PairToDpi(header.bmp.xPelsPerMetre, header.bmp.yPelsPerMetre,
                                             DensityUnit::PerMetre);
            }
            break;
        case ImageFormat::Unknown:
        case ImageFormat::BigTiff: break;
    }
    return CheckedImageSize(outcome);
}
