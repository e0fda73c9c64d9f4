#pragma once
// The resolution an XMP packet records (tiff:XResolution, tiff:YResolution,
// tiff:ResolutionUnit), found in the packet's text, and the packet's text
// with new values: one scan for a JPEG's APP1, a PNG's iTXt and a TIFF
// page's tag 700. Only a packet whose properties stand exactly once, as
// attributes of a top-level rdf:Description or as its simple child
// elements, in the tiff namespace, is read; any other packet that names
// them is unsure, and the writer leaves it (and its file) alone.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "byte_source.h"
#include "plain_array.h"
#include "scan_reading.h"

// One property's value text, as a file offset and a length.
struct XmpValue {
    bool present;
    uint64_t offset;
    uint32_t length;
    double value;
};

struct XmpRecord {
    bool present = false;  // a packet was found
    // Resolution properties that cannot be followed with certainty: a
    // second packet, a compressed one, a property twice or nested, a
    // "tiff" prefix bound elsewhere, a value that is no number...
    bool unsure = false;
    uint64_t containerOffset = 0;  // JPEG: the FF E1 marker; PNG: the chunk's length field;
                                   // TIFF: the tag 700 entry
    uint64_t packetOffset = 0;
    uint32_t packetLength = 0;
    // The whitespace before "<?xpacket end=", which lets the packet's text
    // grow or shrink in its place (none without that trailer: then the
    // packet's end).
    uint64_t paddingOffset = 0;
    uint32_t paddingLength = 0;
    XmpValue xResolution{};
    XmpValue yResolution{};
    XmpValue resolutionUnit{};
};

// The longest packet looked into; a longer one is unsure.
inline constexpr uint32_t MAX_XMP_PACKET = 4u << 20;

// Reads `length` bytes of packet text that lie at `fileOffset` into
// `record`, whose container the caller has set.
void ScanXmpPacket(const uint8_t* packet, size_t length, uint64_t fileOffset, XmpRecord& record);

// The same for the packet at `offset` in the file; one too long to look
// into, or that cannot be read, is unsure.
void ReadXmpPacket(ByteSource& source, uint64_t offset, uint64_t length, XmpRecord& record);

// True when the record names any resolution property.
bool XmpHasResolution(const XmpRecord& record);

// The DPI the packet records: X and Y, in its unit (inches when absent).
std::optional<Dpi> XmpRecordedDpi(const XmpRecord& record);

// The packet (`packet`, the bytes at record.packetOffset) with `dpi`
// written into each property it has: in centimetres where its unit is 3,
// else in inches, as rationals. The padding gives or takes what the new
// values need; the result is longer only where it has too little.
PlainArray<uint8_t> XmpPacketWithDpi(const uint8_t* packet, const XmpRecord& record, uint32_t dpi);
