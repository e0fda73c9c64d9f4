#pragma once
// Which pages of a scan go into a PDF as they are stored, which need the
// platform's codec to decode them first, and which are left out and why;
// and where a page stands on its PDF page. The decision comes from the
// header walk and a few more fields of each format; nothing here decodes a
// pixel.
#include <cstdint>

#include "byte_source.h"
#include "pdf_writer.h"
#include "plain_array.h"

// How a page goes in.
enum class PdfRoute : uint8_t {
    AsStored,  // the file's own image data, with the matching PDF filter
    Decode,    // the platform's codec decodes it; the pixels go in losslessly
    LeftOut,   // not at all; `reason` says why
};

// Why a page is left out.
enum class PdfLeftOut : uint8_t {
    None,
    Unreadable,      // the file could not be read
    Damaged,         // its structure contradicts itself
    Truncated,       // the file ends before its image does
    JpegCoding,      // 12-bit, arithmetic, lossless or hierarchical JPEG
    SizeOutOfRange,  // a side of 0 or above MAX_IMAGE_SIDE
    NotLossless,     // a decoded page came back in a form that would lose pixels
};

// The reason as the list's status shows it after "未放入PDF：".
Text16 PdfLeftOutText(PdfLeftOut reason);

// The writer's side of a page that goes in as stored: how its data is coded
// and what the PDF must say about it. Filled by PlanPdfFile.
enum class PdfFilter : uint8_t { None, Dct, Flate, Lzw, CcittFax, RunLength };
enum class PdfColours : uint8_t { Gray, Rgb, Cmyk, Indexed };
enum class PdfPalette : uint8_t {
    None,
    Rgb8,          // PNG PLTE: red, green, blue bytes per entry
    ColorMap16LE,  // TIFF ColorMap: all reds, all greens, all blues, 16 bits each
    ColorMap16BE,
};

struct PdfImageCoding {
    PdfFilter filter = PdfFilter::None;
    PdfColours colours = PdfColours::Gray;
    uint8_t bitsPerComponent = 8;
    uint8_t components = 1;          // samples per pixel (1 for an indexed image)
    bool invertDecode = false;       // /Decode [1 0 ...]: min-is-white, an image editor's CMYK JPEG
    bool noColourTransform = false;  // DCT: components named R, G, B and no Adobe marker
    uint8_t predictor = 0;           // 0 none, 2 TIFF horizontal differencing, 15 PNG
    int8_t ccittK = 0;               // -1 Group 4, 0 Group 3 one-dimensional, 1 two-dimensional
    bool blackIs1 = false;           // CCITT data whose photometric makes 0 black
    bool endOfData = false;          // run-length data gets its end-of-data byte
    PdfPalette palette = PdfPalette::None;
    uint16_t paletteEntries = 0;
    bool iccCompressed = false;  // PNG's iCCP holds its profile deflated
};

// One page of a file. The ranges index the file plan's `ranges`.
struct PdfPagePlan {
    PdfRoute route = PdfRoute::LeftOut;
    PdfLeftOut reason = PdfLeftOut::None;
    uint32_t frame = 0;  // the frame the platform's codec gives for this page
    uint32_t width = 0;  // as stored, before orientation
    uint32_t height = 0;
    uint16_t orientation = 1;  // EXIF / TIFF Orientation 1 to 8
    PdfImageCoding coding;
    uint32_t firstDataRange = 0;
    uint32_t dataRangeCount = 0;
    uint64_t dataLength = 0;  // the sum of the data ranges: the stream's /Length
    uint32_t firstIccRange = 0;
    uint32_t iccRangeCount = 0;  // 0: no profile
    uint64_t iccLength = 0;
    PdfByteRange palette{0, 0};
};

struct PdfFilePlan {
    // A format the walker does not know (or BigTIFF): no pages are listed
    // and the platform's codec decodes every frame it finds.
    bool decodeEveryFrame = false;
    // In file order; at least one unless `decodeEveryFrame`. A file left
    // out as a whole has one page, LeftOut with its reason.
    PlainArray<PdfPagePlan> pages;
    PlainArray<PdfByteRange> ranges;
};

// Decides, for every page of the file, how it goes into a PDF.
PdfFilePlan PlanPdfFile(ByteSource& source);

// A page's size in points and the matrix that draws its image (the unit
// square) on it: the sides as shown, pixels × 72 ÷ DPI, and the stored
// image turned or mirrored by its orientation.
struct PdfPageGeometry {
    double width = 0;
    double height = 0;
    double matrix[6] = {};  // a b c d e f, as "cm" takes them
};
PdfPageGeometry PdfGeometryFor(uint32_t storedWidth, uint32_t storedHeight, uint16_t orientation,
                               uint32_t dpi);
