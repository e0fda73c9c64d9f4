#pragma once
// Small JPEG, PNG, TIFF and BMP files built byte by byte, for the tests of
// the header walker and of what is written through it. Each builder lays
// its parts out in a fixed, documented order, so that a test can compute
// where a record must be found.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "byte_source.h"
#include "image_header.h"

namespace image_bytes {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}
inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) Append(out, part);
    return out;
}

// The byte at a file offset the walker reported.
inline uint8_t At(const Bytes& bytes, uint64_t offset) {
    return bytes.at(static_cast<size_t>(offset));
}

inline void Put16(Bytes& out, size_t at, uint32_t value, bool bigEndian) {
    const auto hi = static_cast<uint8_t>(value >> 8);
    const auto lo = static_cast<uint8_t>(value);
    out[at] = bigEndian ? hi : lo;
    out[at + 1] = bigEndian ? lo : hi;
}
inline void Put32(Bytes& out, size_t at, uint32_t value, bool bigEndian) {
    for (size_t i = 0; i < 4; ++i) {
        const auto byte = static_cast<uint8_t>(value >> (8 * i));
        out[at + (bigEndian ? 3 - i : i)] = byte;
    }
}
inline void Add16(Bytes& out, uint32_t value, bool bigEndian) {
    out.resize(out.size() + 2);
    Put16(out, out.size() - 2, value, bigEndian);
}
inline void Add32(Bytes& out, uint32_t value, bool bigEndian) {
    out.resize(out.size() + 4);
    Put32(out, out.size() - 4, value, bigEndian);
}

// ---- TIFF ----

struct TiffField {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;        // inline value, or a RATIONAL's numerator
    uint32_t denominator;  // RATIONAL only
    // SHORT or UNDEFINED values (count of them); more than four bytes go out
    // of line, after the rationals.
    std::vector<uint8_t> bytes = {};
};
inline TiffField Short(uint16_t tag, uint32_t value) {
    return {tag, TIFF_SHORT, 1, value, 0};
}
inline TiffField Long(uint16_t tag, uint32_t value) {
    return {tag, TIFF_LONG, 1, value, 0};
}
inline TiffField Rational(uint16_t tag, uint32_t numerator, uint32_t denominator = 1) {
    return {tag, TIFF_RATIONAL, 1, numerator, denominator};
}
// SHORT values, in the stream's byte order.
inline TiffField Shorts(uint16_t tag, const std::vector<uint16_t>& values, bool bigEndian) {
    TiffField field{tag, TIFF_SHORT, static_cast<uint32_t>(values.size()), 0, 0};
    for (const uint16_t value : values) {
        field.bytes.push_back(static_cast<uint8_t>(bigEndian ? value >> 8 : value & 0xFF));
        field.bytes.push_back(static_cast<uint8_t>(bigEndian ? value & 0xFF : value >> 8));
    }
    return field;
}
// UNDEFINED bytes (type 7).
inline TiffField Undefined(uint16_t tag, const std::vector<uint8_t>& bytes) {
    return {tag, 7, static_cast<uint32_t>(bytes.size()), 0, 0, bytes};
}
inline bool OutOfLine(const TiffField& field) {
    return IsRationalType(field.type) || field.bytes.size() > 4;
}

inline constexpr uint16_t kWidthTag = 256;
inline constexpr uint16_t kHeightTag = 257;
inline constexpr uint16_t kOrientationTag = 274;
inline constexpr uint16_t kXResolutionTag = 282;
inline constexpr uint16_t kYResolutionTag = 283;
inline constexpr uint16_t kResolutionUnitTag = 296;
inline constexpr uint16_t kStripOffsetsTag = 273;
inline constexpr uint16_t kStripByteCountsTag = 279;
inline constexpr uint16_t kTileOffsetsTag = 324;
inline constexpr uint16_t kTileByteCountsTag = 325;

using TiffPage = std::vector<TiffField>;

// The fields of a page w × h at `dpi` per inch (rationals), unit 2.
inline TiffPage ScanPage(uint32_t width, uint32_t height, uint32_t dpi) {
    return {Short(kWidthTag, width), Short(kHeightTag, height), Rational(kXResolutionTag, dpi),
            Rational(kYResolutionTag, dpi), Short(kResolutionUnitTag, 2)};
}

// A TIFF stream: the 8-byte header, then `dataBefore` bytes standing for
// image data, then each page's directory (2 + 12 n + 4 bytes) followed by
// its rationals (8 bytes each, in field order) and then the values of its
// other fields too long for their entry. The directories are chained
// in page order. TiffDirectoryOffset tells where page `index` starts.
inline Bytes TiffStream(bool bigEndian, const std::vector<TiffPage>& pages, size_t dataBefore = 0) {
    Bytes out = bigEndian ? Bytes{'M', 'M', 0, 42} : Bytes{'I', 'I', 42, 0};
    Add32(out, 0, bigEndian);
    out.resize(out.size() + dataBefore, 0x5A);
    size_t pointerAt = 4;
    for (const TiffPage& page : pages) {
        const size_t directory = out.size();
        Put32(out, pointerAt, static_cast<uint32_t>(directory), bigEndian);
        Add16(out, static_cast<uint32_t>(page.size()), bigEndian);
        size_t rationalAt = directory + 2 + 12 * page.size() + 4;
        size_t bytesAt = rationalAt;
        for (const TiffField& field : page) bytesAt += IsRationalType(field.type) ? 8 : 0;
        for (const TiffField& field : page) {
            Add16(out, field.tag, bigEndian);
            Add16(out, field.type, bigEndian);
            Add32(out, field.count, bigEndian);
            if (IsRationalType(field.type)) {
                Add32(out, static_cast<uint32_t>(rationalAt), bigEndian);
                rationalAt += 8;
            } else if (OutOfLine(field)) {
                Add32(out, static_cast<uint32_t>(bytesAt), bigEndian);
                bytesAt += field.bytes.size();
            } else if (!field.bytes.empty()) {
                Append(out, field.bytes);
                out.resize(out.size() + 4 - field.bytes.size(), 0);
            } else if (field.type == TIFF_SHORT) {
                Add16(out, field.value, bigEndian);
                Add16(out, 0, bigEndian);
            } else {
                Add32(out, field.value, bigEndian);
            }
        }
        pointerAt = out.size();
        Add32(out, 0, bigEndian);
        for (const TiffField& field : page) {
            if (!IsRationalType(field.type)) continue;
            Add32(out, field.value, bigEndian);
            Add32(out, field.denominator, bigEndian);
        }
        for (const TiffField& field : page) {
            if (!IsRationalType(field.type) && OutOfLine(field)) Append(out, field.bytes);
        }
    }
    return out;
}

// A one-page TIFF whose XMP packet (tag 700, UNDEFINED) lies between the
// header and the directory: `page` must list its tags in order without 700.
inline Bytes TiffWithXmp(bool bigEndian, TiffPage page, const std::string& packet) {
    page.push_back({700, 7, static_cast<uint32_t>(packet.size()), 8, 0});
    Bytes out = TiffStream(bigEndian, {page}, packet.size());
    std::copy(packet.begin(), packet.end(), out.begin() + 8);
    return out;
}

// Where TiffStream put page `index`'s directory.
inline size_t TiffDirectoryOffset(const std::vector<TiffPage>& pages, size_t index,
                                  size_t dataBefore = 0) {
    size_t at = 8 + dataBefore;
    for (size_t i = 0; i < index; ++i) {
        size_t outOfLine = 0;
        for (const TiffField& field : pages[i]) {
            outOfLine += IsRationalType(field.type) ? 8 : OutOfLine(field) ? field.bytes.size() : 0;
        }
        at += 2 + 12 * pages[i].size() + 4 + outOfLine;
    }
    return at;
}

// ---- JPEG ----

inline Bytes JpegSegment(uint8_t marker, const Bytes& payload) {
    Bytes out{0xFF, marker};
    Add16(out, static_cast<uint32_t>(payload.size() + 2), true);
    Append(out, payload);
    return out;
}
// 16 bytes of segment data: "JFIF\0", version 1.02, units, X, Y, no thumbnail.
inline Bytes JfifSegment(uint8_t units, uint16_t x, uint16_t y) {
    Bytes payload{'J', 'F', 'I', 'F', 0, 1, 2, units};
    Add16(payload, x, true);
    Add16(payload, y, true);
    payload.push_back(0);
    payload.push_back(0);
    return JpegSegment(0xE0, payload);
}
// "Exif\0\0" and the TIFF stream, which starts 10 bytes into the segment.
inline Bytes ExifSegment(const Bytes& tiff) {
    Bytes payload{'E', 'x', 'i', 'f', 0, 0};
    Append(payload, tiff);
    return JpegSegment(0xE1, payload);
}
// A frame of `components` components, numbered from 1 (or, with three,
// named 'R', 'G', 'B' when `rgbIds`).
inline Bytes FrameSegment(uint16_t width, uint16_t height, uint8_t marker = 0xC0,
                          uint8_t components = 3, bool rgbIds = false) {
    Bytes payload{8};
    Add16(payload, height, true);
    Add16(payload, width, true);
    payload.push_back(components);
    for (uint8_t i = 0; i < components; ++i) {
        const uint8_t id = rgbIds ? static_cast<uint8_t>("RGB"[i]) : static_cast<uint8_t>(i + 1);
        payload.insert(payload.end(), {id, static_cast<uint8_t>(i == 0 ? 0x22 : 0x11),
                                       static_cast<uint8_t>(i == 0 ? 0 : 1)});
    }
    return JpegSegment(marker, payload);
}
// Adobe APP14: version 100, no flags, the colour transform (0 RGB or CMYK,
// 1 YCbCr, 2 YCCK).
inline Bytes AdobeSegment(uint8_t transform) {
    return JpegSegment(0xEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, transform});
}
// An image editor's resolution resource: X and Y as 16.16 fixed point, per inch.
inline Bytes PhotoshopSegment(uint16_t dpi) {
    Bytes payload{'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0};
    payload.insert(payload.end(), {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0, 2, 0x1C, 0x00});
    payload.insert(payload.end(), {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16});
    for (int i = 0; i < 2; ++i) {
        Add16(payload, dpi, true);
        payload.insert(payload.end(), {0, 0, 0, 1, 0, 2});
    }
    return JpegSegment(0xED, payload);
}
inline const Bytes kScanAndEnd{0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 0x3F, 0, 0x12, 0x34, 0x56, 0xFF, 0xD9};
// SOI, the segments, then a start of scan, two bytes of data and EOI.
inline Bytes Jpeg(std::initializer_list<Bytes> segments) {
    Bytes out{0xFF, 0xD8};
    for (const Bytes& segment : segments) Append(out, segment);
    Append(out, kScanAndEnd);
    return out;
}

// Bytes that differ from place to place, as image data does.
inline Bytes Pattern(size_t size) {
    Bytes bytes(size);
    uint32_t state = 7;
    for (uint8_t& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// ---- PNG ----

inline const Bytes kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

inline Bytes PngChunk(const char (&type)[5], const Bytes& data) {
    Bytes out;
    Add32(out, static_cast<uint32_t>(data.size()), true);
    out.insert(out.end(), type, type + 4);
    Append(out, data);
    Add32(out, Crc32(out.data() + 4, data.size() + 4), true);
    return out;
}
inline Bytes IhdrChunk(uint32_t width, uint32_t height, uint8_t depth = 8, uint8_t colour = 2) {
    Bytes data;
    Add32(data, width, true);
    Add32(data, height, true);
    data.insert(data.end(), {depth, colour, 0, 0, 0});
    return PngChunk("IHDR", data);
}
inline Bytes PhysChunk(uint32_t x, uint32_t y, uint8_t unit = 1) {
    Bytes data;
    Add32(data, x, true);
    Add32(data, y, true);
    data.push_back(unit);
    return PngChunk("pHYs", data);
}
inline Bytes TextChunk() {
    return PngChunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 's', 'c', 'a', 'n'});
}
inline Bytes DataChunk() {
    return PngChunk("IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
}
// Signature, the chunks given (IHDR first, as a rule), IDAT and IEND.
inline Bytes Png(std::initializer_list<Bytes> chunks) {
    Bytes out = kPngSignature;
    for (const Bytes& chunk : chunks) Append(out, chunk);
    Append(out, DataChunk());
    Append(out, PngChunk("IEND", {}));
    return out;
}

// A PNG whose pHYs follows its data, right before IEND.
inline Bytes LatePhysPng(uint32_t perMetre, std::initializer_list<Bytes> beforeData = {}) {
    Bytes file = kPngSignature;
    Append(file, IhdrChunk(300, 200));
    for (const Bytes& chunk : beforeData) Append(file, chunk);
    Append(file, DataChunk());
    Append(file, PhysChunk(perMetre, perMetre));
    Append(file, PngChunk("IEND", {}));
    return file;
}

// ---- XMP ----

inline constexpr char kTiffNamespace[] = "http://ns.adobe.com/tiff/1.0/";

// A packet as image editors write it: the wrapper, an rdf:RDF holding
// `descriptions`, then `padding` spaces and a newline before the trailer.
inline std::string XmpPacket(const std::string& descriptions, size_t padding = 100) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" +
           descriptions + "</rdf:RDF>\n</x:xmpmeta>" + std::string(padding, ' ') +
           "\n<?xpacket end=\"w\"?>";
}
// A top-level description of the tiff namespace with `body` inside (or,
// empty, `attributes` on it alone).
inline std::string TiffDescription(const std::string& attributes, const std::string& body = "") {
    const std::string open = std::string("<rdf:Description rdf:about=\"\" xmlns:tiff=\"") +
                             kTiffNamespace + "\"" + attributes;
    if (body.empty()) return open + "/>\n";
    return open + ">\n" + body + "</rdf:Description>\n";
}
// The properties as attributes: tiff:XResolution="x" ... ("" leaves one out).
inline std::string ResolutionAttributes(const std::string& x, const std::string& y,
                                        const std::string& unit = "") {
    std::string out;
    if (!x.empty()) out += " tiff:XResolution=\"" + x + "\"";
    if (!y.empty()) out += " tiff:YResolution=\"" + y + "\"";
    if (!unit.empty()) out += " tiff:ResolutionUnit=\"" + unit + "\"";
    return out;
}
// The same as elements.
inline std::string ResolutionElements(const std::string& x, const std::string& y,
                                      const std::string& unit = "") {
    std::string out;
    if (!x.empty()) out += " <tiff:XResolution>" + x + "</tiff:XResolution>\n";
    if (!y.empty()) out += " <tiff:YResolution>" + y + "</tiff:YResolution>\n";
    if (!unit.empty()) out += " <tiff:ResolutionUnit>" + unit + "</tiff:ResolutionUnit>\n";
    return out;
}
inline Bytes TextBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}
// JPEG APP1: the namespace and its zero (29 bytes), then the packet.
inline Bytes XmpSegment(const std::string& packet) {
    return JpegSegment(0xE1,
                       Join({TextBytes("http://ns.adobe.com/xap/1.0/"), {0}, TextBytes(packet)}));
}

// iTXt keyed for XMP: keyword, zero, compression flag and method, empty
// language and translated keyword, then the packet (`compressed` only sets
// the flag: its bytes stand for zlib data).
inline Bytes XmpChunk(const std::string& packet, bool compressed = false) {
    return PngChunk("iTXt", Join({TextBytes("XML:com.adobe.xmp"),
                                  {0, static_cast<uint8_t>(compressed ? 1 : 0), 0, 0, 0},
                                  TextBytes(packet)}));
}

// ---- BMP ----

// A bottom-up (or, with a negative height, top-down) 24-bit BMP with its
// pixel rows, and a header of `infoSize` bytes (40 and up carry pixels per
// metre at file offset 38 and 42).
inline Bytes Bmp(int32_t width, int32_t height, int32_t xPerMetre, int32_t yPerMetre,
                 uint32_t infoSize = 40) {
    const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) / 4 * 4;
    const uint32_t dataOffset = 14 + infoSize;
    Bytes out{'B', 'M'};
    Add32(out, dataOffset + stride * rows, false);
    Add32(out, 0, false);
    Add32(out, dataOffset, false);
    Add32(out, infoSize, false);
    if (infoSize == 12) {
        Add16(out, static_cast<uint32_t>(width), false);
        Add16(out, rows, false);
        Add16(out, 1, false);
        Add16(out, 24, false);
    } else {
        Add32(out, static_cast<uint32_t>(width), false);
        Add32(out, static_cast<uint32_t>(height), false);
        Add16(out, 1, false);
        Add16(out, 24, false);
        Add32(out, 0, false);
        Add32(out, stride * rows, false);
        Add32(out, static_cast<uint32_t>(xPerMetre), false);
        Add32(out, static_cast<uint32_t>(yPerMetre), false);
        out.resize(dataOffset, 0);
    }
    out.resize(dataOffset + stride * rows, 0x80);
    return out;
}

// A source over the test's bytes that counts what the walker reads.
class CountingSource final : public ByteSource {
   public:
    explicit CountingSource(const Bytes& bytes) : m_bytes(bytes) {}
    uint64_t Size() const override { return m_bytes.size(); }
    bool ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override {
        ++reads;
        bytesRead += length;
        return MemorySource(m_bytes.data(), m_bytes.size()).ReadAt(offset, buffer, length);
    }
    size_t reads = 0;
    uint64_t bytesRead = 0;

   private:
    const Bytes& m_bytes;
};

inline ImageHeader Walk(const Bytes& bytes) {
    MemorySource source(bytes.data(), bytes.size());
    return WalkImageHeader(source);
}

}  // namespace image_bytes
