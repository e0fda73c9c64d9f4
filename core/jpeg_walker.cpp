#include <cstring>

#include "file_markers.h"
#include "format_walkers.h"
#include "walker_bytes.h"

namespace {

// Bounds on the walks: far beyond any real file's headers, small enough that
// a hostile file cannot keep the walker busy.
constexpr uint32_t kMaxJpegSegments = 4096;
constexpr uint32_t kMaxJpegFillBytes = 65536;

// A chunk's number is one byte.
constexpr size_t kMaxIccChunks = 255;

// The image editor resource that records the resolution.
constexpr uint16_t kResolutionResource = 0x03ED;

bool IsFrameMarker(uint8_t marker) {
    using namespace jpeg_marker;
    return marker >= FRAME_FIRST && marker <= FRAME_LAST && marker != HUFFMAN_TABLE &&
           marker != EXTENSION && marker != ARITHMETIC_TABLE;
}

bool ReadFrame(ByteSource& source, uint64_t at, uint16_t length, ImageHeader& header) {
    uint8_t frame[6 + 9];  // and the first three components' ids
    if (length < 8 || !source.ReadAt(at + 4, frame, 6)) return false;
    const uint8_t components = frame[5];
    if (components == 0 || length != 8u + 3u * components) return false;
    header.jpeg.precision = frame[0];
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
    if (jfif.present) {
        jpeg.repeatedRecord = true;
        return;
    }
    if (length < 16 || !source.ReadAt(at + 4, data, sizeof data)) {
        jpeg.shortJfif = true;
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

// XMP in APP1: the namespace as identifier, then the packet to the
// segment's end. A packet too large for one segment continues in extension
// segments, which are not followed.
void ReadXmp(ByteSource& source, uint64_t at, uint16_t length, XmpRecord& xmp) {
    static const char kMain[] = "http://ns.adobe.com/xap/1.0/";             // with its zero
    static const char kExtension[] = "http://ns.adobe.com/xmp/extension/";  // with its zero
    uint8_t identifier[sizeof kExtension] = {};
    const size_t payload = length - 2u;
    const size_t known = payload < sizeof identifier ? payload : sizeof identifier;
    if (!source.ReadAt(at + 4, identifier, known)) return;
    const bool main = known >= sizeof kMain && std::memcmp(identifier, kMain, sizeof kMain) == 0;
    const bool extension =
        known == sizeof kExtension && std::memcmp(identifier, kExtension, sizeof kExtension) == 0;
    if (!main && !extension) return;
    if (xmp.present || extension) {
        xmp.present = true;
        xmp.unsure = true;
        return;
    }
    xmp.present = true;
    xmp.containerOffset = at;
    ReadXmpPacket(source, at + 4 + sizeof kMain, payload - sizeof kMain, xmp);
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

// An ICC profile too large for one segment comes in numbered chunks.
void ReadIccChunk(ByteSource& source, uint64_t at, uint16_t length, JpegLayout& jpeg) {
    static const char kIdentifier[] = "ICC_PROFILE";  // with its zero
    uint8_t identifier[sizeof kIdentifier];
    if (length < 2 + sizeof identifier + 2 || jpeg.iccSegments.size() == kMaxIccChunks ||
        !source.ReadAt(at + 4, identifier, sizeof identifier) ||
        std::memcmp(identifier, kIdentifier, sizeof identifier) != 0) {
        return;
    }
    jpeg.iccSegments.push_back(at);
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
        if (id == kResolutionResource) {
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

// True when an end-of-image marker lies between the first scan and the
// file's end. Entropy-coded data never holds one, so a file cut inside its
// image has none; bytes a camera or a copy tool put after the image (maker
// trailers, a second image) end with one or follow one. The tail is read
// first and the rest, backwards, only when the tail does not tell.
bool ImageEnds(ByteSource& source, uint64_t scanOffset) {
    constexpr uint64_t kTail = 256;
    constexpr uint64_t kChunk = 65536;
    PlainArray<uint8_t> buffer;
    uint64_t end = source.Size();
    uint64_t chunk = kTail;
    while (end > scanOffset + 1) {
        const uint64_t start = end - scanOffset > chunk ? end - chunk : scanOffset;
        buffer.resize(static_cast<size_t>(end - start));
        if (!source.ReadAt(start, buffer.data(), buffer.size())) return false;
        for (size_t i = buffer.size() - 1; i > 0; --i) {
            if (buffer[i] == jpeg_marker::END_OF_IMAGE && buffer[i - 1] == 0xFF) return true;
        }
        if (start == scanOffset) return false;
        end = start + 1;  // a marker split between two reads
        chunk = kChunk;
    }
    return false;
}

}  // namespace

void ReadJpeg(ByteSource& source, ImageHeader& header) {
    const uint64_t size = source.Size();
    uint64_t pos = 2;  // after the start of image
    bool haveFrame = false;
    uint32_t fill = 0;
    for (uint32_t segments = 0; segments < kMaxJpegSegments;) {
        uint8_t marker[4];
        if (!source.ReadAt(pos, marker, 2)) break;
        if (marker[0] != 0xFF) {
            // Bytes between segments that belong to none: decoders skip
            // them with a warning, and so does the reading.
            if (++fill > kMaxJpegFillBytes) break;
            header.jpeg.strayBytes = true;
            ++pos;
            continue;
        }
        if (marker[1] == 0xFF) {  // fill byte before a marker
            if (++fill > kMaxJpegFillBytes) break;
            ++pos;
            continue;
        }
        ++segments;
        const uint8_t code = marker[1];
        if ((code >= jpeg_marker::RESTART_FIRST && code <= jpeg_marker::RESTART_LAST) ||
            code == jpeg_marker::TEMPORARY) {  // no length follows
            pos += 2;
            continue;
        }
        if (code == 0x00 || code == jpeg_marker::START_OF_IMAGE ||
            code == jpeg_marker::END_OF_IMAGE) {
            break;
        }
        if (!source.ReadAt(pos + 2, marker + 2, 2)) break;
        const uint16_t length = Be16(marker + 2);
        if (length < 2 || !Fits(pos + 2, length, size)) break;
        if (code == jpeg_marker::START_OF_SCAN) {
            if (!haveFrame) break;
            header.jpeg.scanOffset = pos;
            header.orientation = UsableOrientation(header.jpeg.exif);
            if (!ImageEnds(source, pos)) header.fault = HeaderFault::Truncated;
            return;
        }
        if (IsFrameMarker(code)) {
            if (haveFrame || !ReadFrame(source, pos, length, header)) break;
            header.jpeg.frameMarker = code;
            haveFrame = true;
        } else if (code == jpeg_marker::JFIF) {
            ReadJfif(source, pos, length, header.jpeg);
        } else if (code == jpeg_marker::EXIF) {
            ReadExif(source, pos, length, header.jpeg);
            ReadXmp(source, pos, length, header.jpeg.xmp);
        } else if (code == jpeg_marker::PHOTOSHOP) {
            ReadPhotoshop(source, pos, length, header.jpeg.photoshop);
        } else if (code == jpeg_marker::ICC_PROFILE) {
            ReadIccChunk(source, pos, length, header.jpeg);
        } else if (code == jpeg_marker::ADOBE) {
            ReadAdobe(source, pos, length, header.jpeg);
        }
        pos += 2u + length;
    }
    header.fault = HeaderFault::Damaged;
}
