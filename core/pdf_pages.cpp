#include "pdf_pages.h"

#include <cstring>

#include "file_markers.h"
#include "format_walkers.h"
#include "image_header.h"
#include "scan_reading.h"
#include "walker_bytes.h"

namespace {

// A PNG's data comes in many chunks; beyond this many the list of their
// places would outgrow a page's worth of memory, and the codec takes it.
constexpr size_t kMaxDataRanges = size_t{1} << 16;

bool SidesFit(uint32_t width, uint32_t height) {
    return width >= 1 && height >= 1 && width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE;
}

// Adds the page as planned, or left out for `reason`; the ranges a page
// that does not go in as stored had begun to take are given back.
void Settle(PdfFilePlan& plan, PdfPagePlan& page, PdfLeftOut reason, size_t rangesBefore) {
    if (reason != PdfLeftOut::None) {
        page.route = PdfRoute::LeftOut;
        page.reason = reason;
    }
    if (page.route != PdfRoute::AsStored) plan.ranges.resize(rangesBefore);
    plan.pages.push_back(page);
}

void AddRange(PdfFilePlan& plan, uint64_t offset, uint64_t length) {
    plan.ranges.push_back(PdfByteRange{offset, length});
}

// An ICC profile names its colour space at byte 16; a profile that does not
// fit the image's components would leave readers without colours.
bool ProfileFits(ByteSource& source, uint64_t at, uint64_t length, uint8_t components) {
    uint8_t head[20];
    if (length < 128 || !source.ReadAt(at, head, sizeof head)) return false;
    const char* expected = components == 1 ? "GRAY" : components == 3 ? "RGB " : "CMYK";
    return std::memcmp(head + 16, expected, 4) == 0;
}

// ---- JPEG ----

bool PdfDecodesJpeg(const JpegLayout& jpeg) {
    using namespace jpeg_marker;
    // Baseline, extended sequential and progressive Huffman coding of 8-bit samples.
    const bool huffman = jpeg.frameMarker == FRAME_FIRST || jpeg.frameMarker == FRAME_FIRST + 1 ||
                         jpeg.frameMarker == FRAME_FIRST + 2;
    return huffman && jpeg.precision == 8 &&
           (jpeg.components == 1 || jpeg.components == 3 || jpeg.components == 4);
}

// The profile's chunks, numbered 1 to their count in file order and all
// present; anything else leaves the image in device colours.
void AddJpegProfile(ByteSource& source, const JpegLayout& jpeg, PdfFilePlan& plan,
                    PdfPagePlan& page) {
    const size_t count = jpeg.iccSegments.size();
    if (count == 0) return;
    const auto first = static_cast<uint32_t>(plan.ranges.size());
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        uint8_t head[4 + 12 + 2];  // marker, length, identifier, number, count
        if (!source.ReadAt(jpeg.iccSegments[i], head, sizeof head) || head[16] != i + 1 ||
            head[17] != count || Be16(head + 2) <= sizeof head - 2) {
            plan.ranges.resize(first);
            return;
        }
        const uint64_t length = Be16(head + 2) - (sizeof head - 2);
        AddRange(plan, jpeg.iccSegments[i] + sizeof head, length);
        total += length;
    }
    uint8_t declared[4];
    if (!source.ReadAt(plan.ranges[first].offset, declared, 4) || Be32(declared) != total ||
        plan.ranges[first].length < 20 ||
        !ProfileFits(source, plan.ranges[first].offset, total, jpeg.components)) {
        plan.ranges.resize(first);
        return;
    }
    page.firstIccRange = first;
    page.iccRangeCount = static_cast<uint32_t>(count);
    page.iccLength = total;
}

PdfLeftOut PlanJpeg(ByteSource& source, const JpegLayout& jpeg, PdfFilePlan& plan,
                    PdfPagePlan& page) {
    if (!PdfDecodesJpeg(jpeg)) return PdfLeftOut::JpegCoding;
    page.route = PdfRoute::AsStored;
    PdfImageCoding& coding = page.coding;
    coding.filter = PdfFilter::Dct;
    coding.components = jpeg.components;
    coding.colours = jpeg.components == 1   ? PdfColours::Gray
                     : jpeg.components == 3 ? PdfColours::Rgb
                                            : PdfColours::Cmyk;
    // Image editors store CMYK inverted and say so with their marker.
    coding.invertDecode = jpeg.components == 4 && jpeg.adobeTransform >= 0;
    // Without the marker a reader would take three components for YCbCr.
    coding.noColourTransform =
        jpeg.components == 3 && jpeg.rgbComponentIds && jpeg.adobeTransform < 0;
    // The whole file from its start of image: decoders stop at its end.
    AddJpegProfile(source, jpeg, plan, page);
    page.firstDataRange = static_cast<uint32_t>(plan.ranges.size());
    page.dataRangeCount = 1;
    page.dataLength = source.Size();
    AddRange(plan, 0, source.Size());
    return PdfLeftOut::None;
}

// ---- PNG ----

// iCCP: a name of 1 to 79 bytes, its zero, the compression method (0) and
// the deflated profile.
bool AddPngProfile(ByteSource& source, uint64_t chunk, PdfFilePlan& plan, PdfPagePlan& page) {
    uint8_t head[8 + 81];
    if (!source.ReadAt(chunk, head, 8)) return false;
    const uint32_t length = Be32(head);
    const size_t peek = length < 81 ? length : 81;
    if (!source.ReadAt(chunk + 8, head + 8, peek)) return false;
    const void* end = std::memchr(head + 8, 0, peek);
    if (end == nullptr) return false;
    const size_t nameLength = static_cast<size_t>(static_cast<const uint8_t*>(end) - (head + 8));
    if (nameLength == 0 || nameLength > 79 || nameLength + 2 >= length ||
        head[8 + nameLength + 1] != 0) {
        return false;
    }
    page.firstIccRange = static_cast<uint32_t>(plan.ranges.size());
    page.iccRangeCount = 1;
    page.iccLength = length - nameLength - 2;
    page.coding.iccCompressed = true;
    AddRange(plan, chunk + 8 + nameLength + 2, page.iccLength);
    return true;
}

PdfLeftOut PlanPng(ByteSource& source, const PngLayout& png, PdfFilePlan& plan, PdfPagePlan& page) {
    const uint8_t colourType = png.colourType;
    // Transparency, interlacing and data split by other chunks are for the codec.
    if (png.interlaced || png.transparency ||
        (colourType != 0 && colourType != 2 && colourType != 3) || png.dataSplit ||
        png.dataChunks > kMaxDataRanges) {
        return PdfLeftOut::None;
    }
    PdfImageCoding& coding = page.coding;
    coding.filter = PdfFilter::Flate;
    coding.predictor = 15;
    coding.bitsPerComponent = png.bitDepth;
    coding.components = colourType == 2 ? 3 : 1;
    coding.colours = colourType == 0   ? PdfColours::Gray
                     : colourType == 2 ? PdfColours::Rgb
                                       : PdfColours::Indexed;
    if (colourType == 3) {
        uint8_t head[4];
        if (png.paletteOffset == 0 || !source.ReadAt(png.paletteOffset, head, 4)) {
            return PdfLeftOut::Damaged;
        }
        const uint32_t length = Be32(head);
        if (length == 0 || length % 3 != 0 || length / 3 > (1u << png.bitDepth)) {
            return PdfLeftOut::Damaged;
        }
        coding.palette = PdfPalette::Rgb8;
        coding.paletteEntries = static_cast<uint16_t>(length / 3);
        page.palette = PdfByteRange{png.paletteOffset + 8, length};
    }
    if (png.iccOffset != 0 && !AddPngProfile(source, png.iccOffset, plan, page)) {
        return PdfLeftOut::Damaged;
    }
    page.firstDataRange = static_cast<uint32_t>(plan.ranges.size());
    uint64_t at = png.firstDataOffset;
    for (uint32_t i = 0; i < png.dataChunks; ++i) {
        uint8_t head[8];
        if (!source.ReadAt(at, head, 8) || std::memcmp(head + 4, "IDAT", 4) != 0) {
            return PdfLeftOut::Unreadable;
        }
        const uint32_t length = Be32(head);
        if (length != 0) {
            AddRange(plan, at + 8, length);
            page.dataLength += length;
        }
        at += 12ull + length;
    }
    page.dataRangeCount = static_cast<uint32_t>(plan.ranges.size() - page.firstDataRange);
    if (page.dataLength == 0) return PdfLeftOut::Damaged;
    page.route = PdfRoute::AsStored;
    return PdfLeftOut::None;
}

// ---- TIFF ----

namespace compression {
constexpr uint32_t NONE = 1;
constexpr uint32_t CCITT_GROUP3 = 3;
constexpr uint32_t CCITT_GROUP4 = 4;
constexpr uint32_t LZW = 5;
constexpr uint32_t DEFLATE = 8;
constexpr uint32_t PACKBITS = 32773;
constexpr uint32_t OLD_DEFLATE = 32946;
}  // namespace compression

constexpr uint16_t kTiffUndefined = 7;

// The fields of one directory the writer needs beyond the walker's. Each
// kept as the raw entry; a tag given twice is not understood.
class DirectoryFields {
   public:
    DirectoryFields(ByteSource& source, const TiffLayout& layout)
        : m_source(source), m_layout(layout) {}

    bool Read(const TiffDirectory& directory) {
        const size_t tableSize = size_t{12} * directory.entryCount;
        m_table.resize(tableSize);
        if (!m_source.ReadAt(directory.offset + 2, m_table.data(), tableSize)) return false;
        for (Field& field : m_fields) field = Field{};
        for (size_t i = 0; i < directory.entryCount; ++i) {
            const uint8_t* entry = m_table.data() + 12 * i;
            const int index = IndexOf(U16(entry));
            if (index < 0) continue;
            Field& field = m_fields[index];
            if (field.present) return false;
            field.present = true;
            field.type = U16(entry + 2);
            field.count = U32(entry + 4);
            field.entryOffset = directory.offset + 2 + 12 * i;
        }
        return true;
    }

    bool Present(uint16_t tagNumber) const { return m_fields[IndexOf(tagNumber)].present; }

    // A SHORT or LONG field's values, all equal (as BitsPerSample's are for
    // the images here); `fallback` when absent, nullopt when not understood.
    std::optional<uint32_t> Uniform(uint16_t tagNumber, uint32_t fallback) {
        const Field& field = m_fields[IndexOf(tagNumber)];
        if (!field.present) return fallback;
        if ((field.type != TIFF_SHORT && field.type != TIFF_LONG) || field.count == 0 ||
            field.count > 16) {
            return std::nullopt;
        }
        const size_t size = field.type == TIFF_SHORT ? 2 : 4;
        uint8_t values[64];
        const uint64_t at = ValueOffset(field, size * field.count);
        if (at == 0 || !m_source.ReadAt(at, values, size * field.count)) return std::nullopt;
        const uint32_t first = size == 2 ? U16(values) : U32(values);
        for (size_t i = 1; i < field.count; ++i) {
            const uint32_t value = size == 2 ? U16(values + 2 * i) : U32(values + 4 * i);
            if (value != first) return std::nullopt;
        }
        return first;
    }

    // Where a SHORT field's values lie when there are `count` of them.
    std::optional<PdfByteRange> Shorts(uint16_t tagNumber, uint32_t count) {
        const Field& field = m_fields[IndexOf(tagNumber)];
        if (!field.present || field.type != TIFF_SHORT || field.count != count) {
            return std::nullopt;
        }
        return Place(field, 2ull * count);
    }
    // Where an UNDEFINED field's bytes lie.
    std::optional<PdfByteRange> Bytes(uint16_t tagNumber) {
        const Field& field = m_fields[IndexOf(tagNumber)];
        if (!field.present || field.type != kTiffUndefined) return std::nullopt;
        return Place(field, field.count);
    }

   private:
    struct Field {
        bool present = false;
        uint16_t type = 0;
        uint32_t count = 0;
        uint64_t entryOffset = 0;
    };
    static constexpr uint16_t kTags[] = {
        tiff_tag::BITS_PER_SAMPLE, tiff_tag::COMPRESSION,       tiff_tag::PHOTOMETRIC,
        tiff_tag::FILL_ORDER,      tiff_tag::SAMPLES_PER_PIXEL, tiff_tag::PLANAR_CONFIGURATION,
        tiff_tag::T4_OPTIONS,      tiff_tag::T6_OPTIONS,        tiff_tag::PREDICTOR,
        tiff_tag::COLOR_MAP,       tiff_tag::INK_SET,           tiff_tag::EXTRA_SAMPLES,
        tiff_tag::SAMPLE_FORMAT,   tiff_tag::ICC_PROFILE};
    static constexpr size_t kTagCount = sizeof kTags / sizeof kTags[0];

    static int IndexOf(uint16_t tagNumber) {
        for (size_t i = 0; i < kTagCount; ++i) {
            if (kTags[i] == tagNumber) return static_cast<int>(i);
        }
        return -1;
    }
    uint16_t U16(const uint8_t* p) const { return m_layout.bigEndian ? Be16(p) : Le16(p); }
    uint32_t U32(const uint8_t* p) const { return m_layout.bigEndian ? Be32(p) : Le32(p); }

    // The values: in the entry when they fit in four bytes, else where it
    // points; 0 when they would lie outside the stream.
    uint64_t ValueOffset(const Field& field, uint64_t byteCount) {
        if (byteCount <= 4) return field.entryOffset + 8;
        uint8_t pointer[4];
        if (!m_source.ReadAt(field.entryOffset + 8, pointer, 4)) return 0;
        const uint64_t at = m_layout.base + U32(pointer);
        return Fits(at, byteCount, m_layout.limit) ? at : 0;
    }
    std::optional<PdfByteRange> Place(const Field& field, uint64_t byteCount) {
        const uint64_t at = ValueOffset(field, byteCount);
        if (at == 0 || byteCount == 0) return std::nullopt;
        return PdfByteRange{at, byteCount};
    }

    ByteSource& m_source;
    const TiffLayout& m_layout;
    PlainArray<uint8_t> m_table;
    Field m_fields[kTagCount];
};

uint16_t DirectoryOrientation(const TiffDirectory& directory) {
    const TiffEntry& field = directory.orientation;
    if (!WholeNumberField(field) || field.value < 1 || field.value > 8) return 1;
    return static_cast<uint16_t>(field.value);
}

// PackBits runs as PDF's run-length filter reads them: the same but for
// 128, a no-op to PackBits and the end of data to PDF. True when the strip
// holds none as a run header and decodes to at least `expected` bytes.
bool RunLengthReadsAlike(ByteSource& source, PdfByteRange strip, uint64_t expected) {
    PlainArray<uint8_t> buffer(size_t{1} << 16, 0);
    uint64_t produced = 0;
    uint64_t skip = 0;  // bytes of the current run still to pass over
    for (uint64_t at = 0; at < strip.length;) {
        const size_t piece = strip.length - at < buffer.size()
                                 ? static_cast<size_t>(strip.length - at)
                                 : buffer.size();
        if (!source.ReadAt(strip.offset + at, buffer.data(), piece)) return false;
        size_t i = 0;
        while (i < piece) {
            if (skip > 0) {
                const uint64_t step = skip < piece - i ? skip : piece - i;
                skip -= step;
                i += static_cast<size_t>(step);
                continue;
            }
            const uint8_t header = buffer[i++];
            if (header == 128) return false;
            if (header < 128) {
                skip = header + 1u;
                produced += header + 1u;
            } else {
                skip = 1;
                produced += 257u - header;
            }
        }
        at += piece;
    }
    return skip == 0 && produced >= expected;
}

// PdfLeftOut::None with the page as stored, or still for the codec.
PdfLeftOut PlanTiffCoding(ByteSource& source, const TiffLayout& layout,
                          const TiffDirectory& directory, DirectoryFields& fields,
                          PdfFilePlan& plan, PdfPagePlan& page) {
    // One strip: more, or tiles, are for the codec to join.
    if (directory.tileOffsets.present || !WholeNumberField(directory.stripOffsets) ||
        !WholeNumberField(directory.stripByteCounts)) {
        return PdfLeftOut::None;
    }
    const std::optional<uint32_t> bits = fields.Uniform(tiff_tag::BITS_PER_SAMPLE, 1);
    const std::optional<uint32_t> samples = fields.Uniform(tiff_tag::SAMPLES_PER_PIXEL, 1);
    const std::optional<uint32_t> coding = fields.Uniform(tiff_tag::COMPRESSION, compression::NONE);
    const std::optional<uint32_t> photometric = fields.Uniform(tiff_tag::PHOTOMETRIC, 0xFFFF);
    const std::optional<uint32_t> planar = fields.Uniform(tiff_tag::PLANAR_CONFIGURATION, 1);
    const std::optional<uint32_t> fillOrder = fields.Uniform(tiff_tag::FILL_ORDER, 1);
    const std::optional<uint32_t> predictor = fields.Uniform(tiff_tag::PREDICTOR, 1);
    const std::optional<uint32_t> sampleFormat = fields.Uniform(tiff_tag::SAMPLE_FORMAT, 1);
    const std::optional<uint32_t> inkSet = fields.Uniform(tiff_tag::INK_SET, 1);
    if (!bits || !samples || !coding || !photometric || !planar || !fillOrder || !predictor ||
        !sampleFormat || !inkSet) {
        return PdfLeftOut::None;
    }
    if (fields.Present(tiff_tag::EXTRA_SAMPLES) || *fillOrder != 1 || *sampleFormat != 1 ||
        (*planar != 1 && *samples != 1)) {
        return PdfLeftOut::None;
    }
    PdfImageCoding& out = page.coding;
    out.bitsPerComponent = static_cast<uint8_t>(*bits);
    out.components = static_cast<uint8_t>(*samples);
    const bool bitsFit = *bits == 1 || *bits == 2 || *bits == 4 || *bits == 8 || *bits == 16;
    // PDF's 16-bit samples are big-endian.
    if (!bitsFit || (*bits == 16 && !layout.bigEndian)) return PdfLeftOut::None;
    switch (*photometric) {
        case 0:  // min-is-white
        case 1:
            if (*samples != 1) return PdfLeftOut::None;
            out.colours = PdfColours::Gray;
            out.invertDecode = *photometric == 0;
            break;
        case 2:
            if (*samples != 3 || *bits < 8) return PdfLeftOut::None;
            out.colours = PdfColours::Rgb;
            break;
        case 3: {
            if (*samples != 1 || *bits > 8) return PdfLeftOut::None;
            const uint32_t entries = 1u << *bits;
            const std::optional<PdfByteRange> map = fields.Shorts(tiff_tag::COLOR_MAP, 3 * entries);
            if (!map) return PdfLeftOut::Damaged;
            out.colours = PdfColours::Indexed;
            out.palette = layout.bigEndian ? PdfPalette::ColorMap16BE : PdfPalette::ColorMap16LE;
            out.paletteEntries = static_cast<uint16_t>(entries);
            page.palette = *map;
            break;
        }
        case 5:
            if (*samples != 4 || *inkSet != 1 || *bits < 8) return PdfLeftOut::None;
            out.colours = PdfColours::Cmyk;
            break;
        default: return PdfLeftOut::None;
    }

    const PdfByteRange strip{layout.base + static_cast<uint64_t>(directory.stripOffsets.value),
                             static_cast<uint64_t>(directory.stripByteCounts.value)};
    if (strip.length == 0 || !Fits(strip.offset, strip.length, layout.limit)) {
        return PdfLeftOut::Damaged;
    }
    const uint64_t rowBytes = (uint64_t{page.width} * *bits * *samples + 7) / 8;
    const uint64_t imageBytes = rowBytes * page.height;
    uint64_t dataLength = strip.length;
    const bool bilevel = *bits == 1 && *samples == 1 && *photometric <= 1;
    switch (*coding) {
        case compression::NONE:
            if (strip.length < imageBytes) return PdfLeftOut::Damaged;
            out.filter = PdfFilter::None;
            dataLength = imageBytes;
            break;
        case compression::CCITT_GROUP3:
        case compression::CCITT_GROUP4: {
            const bool group3 = *coding == compression::CCITT_GROUP3;
            const std::optional<uint32_t> options =
                fields.Uniform(group3 ? tiff_tag::T4_OPTIONS : tiff_tag::T6_OPTIONS, 0);
            // Uncompressed mode is not PDF's to read.
            if (!bilevel || !options || (*options & 2u) != 0) return PdfLeftOut::None;
            out.filter = PdfFilter::CcittFax;
            out.ccittK = group3 ? static_cast<int8_t>(*options & 1u) : int8_t{-1};
            // The code's runs are white and black whatever the photometric.
            out.blackIs1 = *photometric == 1;
            out.invertDecode = false;
            break;
        }
        case compression::LZW:
        case compression::DEFLATE:
        case compression::OLD_DEFLATE: {
            if (*coding == compression::LZW) {
                // Old-style LZW (bits in the other order) starts otherwise
                // than with the clear code.
                uint8_t start[2];
                if (strip.length < 2 || !source.ReadAt(strip.offset, start, 2) ||
                    start[0] != 0x80) {
                    return PdfLeftOut::None;
                }
            }
            out.filter = *coding == compression::LZW ? PdfFilter::Lzw : PdfFilter::Flate;
            if (*predictor == 2) {
                if (*bits != 8) return PdfLeftOut::None;
                out.predictor = 2;
            } else if (*predictor != 1) {
                return PdfLeftOut::None;
            }
            break;
        }
        case compression::PACKBITS:
            if (!RunLengthReadsAlike(source, strip, imageBytes)) return PdfLeftOut::None;
            out.filter = PdfFilter::RunLength;
            out.endOfData = true;
            break;
        default: return PdfLeftOut::None;
    }
    if (fields.Present(tiff_tag::ICC_PROFILE)) {
        // Indexed colours name their base's profile.
        const uint8_t profileComponents =
            out.colours == PdfColours::Indexed ? uint8_t{3} : out.components;
        const std::optional<PdfByteRange> profile = fields.Bytes(tiff_tag::ICC_PROFILE);
        if (profile && ProfileFits(source, profile->offset, profile->length, profileComponents)) {
            page.firstIccRange = static_cast<uint32_t>(plan.ranges.size());
            page.iccRangeCount = 1;
            page.iccLength = profile->length;
            AddRange(plan, profile->offset, profile->length);
        }
    }
    page.firstDataRange = static_cast<uint32_t>(plan.ranges.size());
    page.dataRangeCount = 1;
    page.dataLength = dataLength;
    AddRange(plan, strip.offset, dataLength);
    page.route = PdfRoute::AsStored;
    return PdfLeftOut::None;
}

void PlanTiff(ByteSource& source, const TiffLayout& layout, PdfFilePlan& plan) {
    DirectoryFields fields(source, layout);
    for (size_t i = 0; i < layout.directories.size(); ++i) {
        const TiffDirectory& directory = layout.directories[i];
        PdfPagePlan page;
        page.route = PdfRoute::Decode;
        page.frame = static_cast<uint32_t>(i);
        page.width = static_cast<uint32_t>(directory.width.value);
        page.height = static_cast<uint32_t>(directory.height.value);
        page.orientation = DirectoryOrientation(directory);
        const size_t rangesBefore = plan.ranges.size();
        PdfLeftOut reason = PdfLeftOut::None;
        if (!WholeNumberField(directory.width) || !WholeNumberField(directory.height) ||
            !fields.Read(directory)) {
            reason = PdfLeftOut::Damaged;
        } else if (!SidesFit(page.width, page.height)) {
            reason = PdfLeftOut::SizeOutOfRange;
        } else {
            reason = PlanTiffCoding(source, layout, directory, fields, plan, page);
        }
        Settle(plan, page, reason, rangesBefore);
    }
}

}  // namespace

Text16 PdfLeftOutText(PdfLeftOut reason) {
    switch (reason) {
        case PdfLeftOut::None: return u"";
        case PdfLeftOut::Unreadable: return u"无法读取";
        case PdfLeftOut::Damaged: return u"文件已损坏";
        case PdfLeftOut::Truncated: return TruncatedFileText();
        case PdfLeftOut::JpegCoding: return u"PDF不支持此JPEG编码";
        case PdfLeftOut::SizeOutOfRange: return u"图像尺寸超出范围";
        case PdfLeftOut::NotLossless: return u"无法无损放入PDF";
    }
    return u"";
}

PdfFilePlan PlanPdfFile(ByteSource& source) {
    PdfFilePlan plan;
    const ImageHeader header = WalkImageHeader(source, true);
    if (header.format == ImageFormat::Unknown || header.format == ImageFormat::BigTiff) {
        plan.decodeEveryFrame = true;
        return plan;
    }
    PdfPagePlan page;
    page.route = PdfRoute::Decode;
    page.width = header.storedWidth;
    page.height = header.storedHeight;
    page.orientation = header.orientation;
    PdfLeftOut reason = PdfLeftOut::None;
    if (header.fault != HeaderFault::None) {
        reason =
            header.fault == HeaderFault::Truncated ? PdfLeftOut::Truncated : PdfLeftOut::Damaged;
    } else if (header.format == ImageFormat::Tiff) {
        if (header.tiff.chainComplete) {
            PlanTiff(source, header.tiff, plan);
            return plan;
        }
        reason = PdfLeftOut::Damaged;
    } else if (!SidesFit(header.storedWidth, header.storedHeight)) {
        reason = PdfLeftOut::SizeOutOfRange;
    } else if (header.format == ImageFormat::Jpeg) {
        reason = PlanJpeg(source, header.jpeg, plan, page);
    } else if (header.format == ImageFormat::Png) {
        reason = PlanPng(source, header.png, plan, page);
    }
    // A bitmap is for the codec as it stands.
    Settle(plan, page, reason, 0);
    return plan;
}

PdfPageGeometry PdfGeometryFor(uint32_t storedWidth, uint32_t storedHeight, uint16_t orientation,
                               uint32_t dpi) {
    const bool swapped = SwapsSides(orientation);
    PdfPageGeometry geometry;
    const double shownWidth = swapped ? storedHeight : storedWidth;
    const double shownHeight = swapped ? storedWidth : storedHeight;
    geometry.width = shownWidth * 72.0 / dpi;
    geometry.height = shownHeight * 72.0 / dpi;
    // Each orientation's matrix as multiples of the page's width and height.
    // The unit square's u runs along the stored rows, v up from the stored
    // image's last row to its first; each orientation says where the stored
    // first row and first column are shown.
    struct Multiples {
        int8_t ofWidth[6];
        int8_t ofHeight[6];
    };
    static const Multiples kMatrices[8] = {
        {{1, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}},    // as stored
        {{-1, 0, 0, 0, 1, 0}, {0, 0, 0, 1, 0, 0}},   // mirrored left to right
        {{-1, 0, 0, 0, 1, 0}, {0, 0, 0, -1, 0, 1}},  // turned half round
        {{1, 0, 0, 0, 0, 0}, {0, 0, 0, -1, 0, 1}},   // mirrored top to bottom
        {{0, 0, -1, 0, 1, 0}, {0, -1, 0, 0, 0, 1}},  // mirrored along the diagonal
        {{0, 0, 1, 0, 0, 0}, {0, -1, 0, 0, 0, 1}},   // first row shown as the right column
        {{0, 0, 1, 0, 0, 0}, {0, 1, 0, 0, 0, 0}},    // mirrored along the other diagonal
        {{0, 0, -1, 0, 1, 0}, {0, 1, 0, 0, 0, 0}},   // first row shown as the left column
    };
    const Multiples& multiples =
        kMatrices[orientation >= 1 && orientation <= 8 ? orientation - 1 : 0];
    for (int i = 0; i < 6; ++i) {
        geometry.matrix[i] =
            multiples.ofWidth[i] * geometry.width + multiples.ofHeight[i] * geometry.height;
    }
    return geometry;
}
