#pragma once
// The header walker: reads the structures of a JPEG, PNG, classic TIFF or
// BMP file that carry its size, resolution and orientation, and nothing
// else. It seeks past the image data, bounds every read, follows no chain
// without a guard, and refuses whatever it does not fully understand.
//
// The walk returns the values and where each record lives in the file, so
// that the reading and the resolution writer see exactly the same records.
// All offsets are absolute file offsets.
#include <cstdint>

#include "byte_source.h"
#include "file_markers.h"
#include "plain_array.h"
#include "scan_reading.h"
#include "xmp_record.h"

enum class ImageFormat {
    Unknown,  // none of the four; another reader may know it
    BigTiff,  // a TIFF with 64-bit offsets, which this walker does not walk
    Jpeg,
    Png,
    Tiff,
    Bmp,
};

// Why the walk gave no frame size.
enum class HeaderFault {
    None,
    Damaged,    // a structure that contradicts itself, or a header cut short
    Truncated,  // the header is whole but the file ends before its image does
};

// One directory entry the walker looked at.
struct TiffEntry {
    bool present;     // the tag is in the directory
    bool usable;      // type, count and value are as expected; else the record is damaged
    uint64_t offset;  // the 12-byte entry
    uint16_t type;
    uint32_t count;
    uint64_t valueOffset;  // the value: inside the entry, or out of line (rationals)
    double value;          // RATIONAL, SHORT or LONG as a number
};

// One image file directory (a TIFF page, or an EXIF block's IFD0 / IFD1).
struct TiffDirectory {
    uint64_t pointerOffset;  // the 4-byte link to this directory (header or previous directory)
    uint64_t offset;
    uint16_t entryCount;
    uint64_t nextPointerOffset;  // the 4-byte link to the next directory
    uint64_t nextDirectory;      // absolute; 0 when the chain ends here
    TiffEntry width;             // ImageWidth (256)
    TiffEntry height;            // ImageLength (257)
    TiffEntry xResolution;       // 282
    TiffEntry yResolution;       // 283
    TiffEntry resolutionUnit;    // 296
    TiffEntry orientation;       // 274
    // Where the image data lies: the entries only, their arrays unread.
    TiffEntry stripOffsets;     // 273
    TiffEntry stripByteCounts;  // 279
    TiffEntry tileOffsets;      // 324
    TiffEntry tileByteCounts;   // 325
    TiffEntry xmpPacket;        // 700: bytes, in the entry or where it points
    XmpRecord xmp;              // a TIFF file's page only, not an EXIF block's
};

// A TIFF stream: a whole TIFF file, or the one inside a JPEG's EXIF block.
struct TiffLayout {
    bool present = false;
    bool damaged = false;    // the first directory could not be read
    bool bigEndian = false;  // "MM"
    uint64_t base = 0;       // the "II*\0" / "MM\0*" header; offsets count from here
    uint64_t limit = 0;      // the end of the stream (the file, or the EXIF segment)
    // The chain in order, first directory first. Only the directories that
    // could be read whole; `chainComplete` is false when the chain loops,
    // points outside the stream, outgrows MAX_TIFF_DIRECTORIES, has
    // directories that overlap (more of them than the stream holds), or was
    // not walked past the first directory.
    PlainArray<TiffDirectory> directories;
    bool chainComplete = false;
};

inline constexpr size_t MAX_TIFF_DIRECTORIES = 16384;

// JFIF APP0: units (1 byte) then X and Y density (2 bytes each, big-endian).
struct JfifRecord {
    bool present = false;
    uint64_t segmentOffset = 0;  // the FF E0 marker
    uint64_t unitsOffset = 0;
    uint64_t densityOffset = 0;  // X; Y follows at +2
    uint8_t units = 0;
    uint16_t densityX = 0;
    uint16_t densityY = 0;
};

// An image editor's resolution resource (Photoshop APP13, resource 0x03ED):
// X as 16.16 fixed point, its unit (1 per inch, 2 per cm) and a display
// unit; then the same for Y.
struct PhotoshopResolution {
    bool present = false;
    uint64_t segmentOffset = 0;  // the FF ED marker
    uint64_t valueOffset = 0;    // the 16-byte resource data
    uint32_t xFixed = 0;
    uint16_t xUnit = 0;
    uint32_t yFixed = 0;
    uint16_t yUnit = 0;
};

struct JpegLayout {
    uint64_t frameOffset = 0;  // the start-of-frame marker
    uint64_t scanOffset = 0;   // the first start-of-scan marker: the image data follows
    JfifRecord jfif;
    uint64_t exifSegmentOffset = 0;  // the FF E1 marker of the EXIF block
    TiffLayout exif;
    PhotoshopResolution photoshop;
    XmpRecord xmp;
    // A second JFIF header or EXIF block: readers differ in which one they take.
    bool repeatedRecord = false;
    // A JFIF header too short for its density: readers differ in what they
    // make of it.
    bool shortJfif = false;
    // Bytes between two segments that belong to neither: read past, never
    // written into.
    bool strayBytes = false;
    // What decides how a decoder takes the colours: the frame's components,
    // whether they are named 'R', 'G', 'B', and the last Adobe APP14
    // segment's colour transform (-1 when there is none).
    uint8_t components = 0;
    bool rgbComponentIds = false;
    int16_t adobeTransform = -1;
    // The coding the frame marker names (its byte after 0xFF) and the
    // sample precision.
    uint8_t frameMarker = 0;
    uint8_t precision = 0;
    // The APP2 segments that carry an ICC profile ("ICC_PROFILE\0", then
    // the chunk's number and the chunk count), in file order: the FF E2 marker.
    PlainArray<uint64_t> iccSegments;
};

struct PngLayout {
    uint64_t physOffset =
        0;  // the pHYs chunk's length field, before or after the data; 0 when absent
    bool physDamaged = false;  // a pHYs of the wrong length or with a bad CRC, or a second one
    uint32_t pixelsPerUnitX = 0;
    uint32_t pixelsPerUnitY = 0;
    uint8_t unit = 0;
    uint64_t firstDataOffset = 0;  // the first IDAT chunk's length field
    uint64_t endOffset = 0;        // the IEND chunk's length field
    // From the image header: what the data holds and how it is laid out.
    uint8_t bitDepth = 0;
    uint8_t colourType = 0;
    bool interlaced = false;
    // The data's chunks: how many, and whether another chunk splits them.
    uint32_t dataChunks = 0;
    bool dataSplit = false;
    // The length fields of PLTE and iCCP (0 when absent); whether a tRNS
    // makes some colours transparent.
    uint64_t paletteOffset = 0;
    uint64_t iccOffset = 0;
    bool transparency = false;
    XmpRecord xmp;  // an iTXt chunk, before or after the data
};

struct BmpLayout {
    uint32_t infoSize = 0;     // the DIB header's size: 12 has no resolution fields
    uint64_t xPelsOffset = 0;  // signed 32-bit pixels per metre; Y follows at +4
    int32_t xPelsPerMetre = 0;
    int32_t yPelsPerMetre = 0;
};

// What the walk found. The format-specific layout that matches `format` is
// filled; TIFF files use `tiff`, a JPEG's EXIF block `jpeg.exif`.
struct ImageHeader {
    ImageFormat format = ImageFormat::Unknown;
    HeaderFault fault = HeaderFault::None;
    uint32_t storedWidth = 0;  // the frame as stored, before orientation
    uint32_t storedHeight = 0;
    uint16_t orientation = 1;  // EXIF / TIFF Orientation, 1 when absent or unusable
    JpegLayout jpeg;
    PngLayout png;
    TiffLayout tiff;
    BmpLayout bmp;
};

// The CRC of PNG chunks (ISO 3309, as zlib computes it).
uint32_t Crc32(const uint8_t* data, size_t length);

// Walks the file's header. A format outside the four (or BigTIFF) comes back
// with its format and no fault: another reader may know it. A TIFF file's
// pages past the first are walked only for `everyPage` (the writer needs
// them; the reading does not): otherwise its chain ends after one
// directory, not complete.
ImageHeader WalkImageHeader(ByteSource& source, bool everyPage = true);

// The resolution a TIFF directory records, in DPI, when it records one.
std::optional<Dpi> TiffDirectoryDpi(const TiffDirectory& directory);

// The reading of one of the four formats: the sides as shown, the recorded
// resolution and a conflict between its records (JFIF, EXIF, pHYs, TIFF
// tags, XMP). For ImageFormat::Unknown and
// BigTiff the caller asks another reader.
ScanOutcome ScanOutcomeFromHeader(const ImageHeader& header);
