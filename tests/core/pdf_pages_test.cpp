/*
 * Checks the per-page decisions of PlanPdfFile and the page sizes and matrices of PdfGeometryFor.
 * Each case builds a small JPEG, PNG or TIFF in memory, plans it, and compares Describe's one-line
 * summary of the page plan with an expected text. That text is one of: the filter, colours, bits ×
 * components and flags of a page stored as it is; "decode n" for a frame the codec must decode; or
 * "left-out" with a reason. Other tests check that the plan's byte ranges hold only image data,
 * that multi-page TIFFs are planned page by page, the reasons' shown texts, and where each
 * orientation puts the stored image's corners.
 */
#include "pdf_pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "image_bytes.h"
#include "text16_print.h"

namespace {

using namespace image_bytes;

// ---- Fixtures ----

// A JPEG whose frame has the given coding marker, components and precision.
Bytes JpegFrame(uint8_t marker, uint8_t components, uint8_t precision = 8,
                std::initializer_list<Bytes> before = {}, bool rgbIds = false) {
    // Byte 4 of FrameSegment's output is the precision, after the marker and the two length bytes,
    // so setting it gives the 12-bit case.
    Bytes frame = FrameSegment(40, 30, marker, components, rgbIds);
    frame[4] = precision;
    // Segments in `before` go ahead of the frame, as APP markers do.
    Bytes file{0xFF, 0xD8};
    for (const Bytes& segment : before) Append(file, segment);
    Append(file, frame);
    Append(file, kScanAndEnd);
    return file;
}

// An ICC profile of `size` bytes naming its colour space, as profiles do:
// its size at 0, the space at 16.
Bytes Profile(const char* space, uint32_t size = 200) {
    // Only the size at 0 and the space name at 16 are set on purpose; the rest is Pattern's
    // filler.
    Bytes profile = Pattern(size);
    Put32(profile, 0, size, true);
    std::copy(space, space + 4, profile.begin() + 16);
    return profile;
}

// APP2 chunk `number` of `count` holding `data`.
Bytes IccChunk(uint8_t number, uint8_t count, const Bytes& data) {
    // The 14-byte header is the ICC_PROFILE name with its zero, this chunk's number, then the
    // chunk count.
    Bytes payload{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, number, count};
    Append(payload, data);
    return JpegSegment(0xE2, payload);
}

// Half-open: the bytes from `from` up to, not including, `to`.
Bytes Slice(const Bytes& bytes, size_t from, size_t to) {
    return Bytes(bytes.begin() + static_cast<ptrdiff_t>(from),
                 bytes.begin() + static_cast<ptrdiff_t>(to));
}

// Compression and filter method are always 0 here; interlace 1 is Adam7.
Bytes PngIhdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour, uint8_t interlace) {
    Bytes data;
    Add32(data, width, true);
    Add32(data, height, true);
    data.insert(data.end(), {depth, colour, 0, 0, interlace});
    return PngChunk("IHDR", data);
}

// Signature, the chunks as given, IEND.
Bytes PngOf(std::initializer_list<Bytes> chunks) {
    Bytes out = kPngSignature;
    for (const Bytes& chunk : chunks) Append(out, chunk);
    Append(out, PngChunk("IEND", {}));
    return out;
}

Bytes Idat(const Bytes& data) {
    return PngChunk("IDAT", data);
}

// Three bytes per entry, so `entries` colours take 3 × entries bytes.
Bytes Palette(size_t entries) {
    return PngChunk("PLTE", Pattern(3 * entries));
}

// iCCP: a name, its zero, method 0 and the (deflated) profile.
Bytes Iccp(const Bytes& compressed) {
    // Name "ICC", its terminating zero and compression method 0 make five bytes before the
    // compressed profile, which is where the plan's ICC range must start.
    Bytes data{'I', 'C', 'C', 0, 0};
    Append(data, compressed);
    return PngChunk("iCCP", data);
}

constexpr uint16_t kBitsTag = 258;
constexpr uint16_t kCompressionTag = 259;
constexpr uint16_t kPhotometricTag = 262;
constexpr uint16_t kFillOrderTag = 266;
constexpr uint16_t kSamplesTag = 277;
constexpr uint16_t kT4OptionsTag = 292;
constexpr uint16_t kT6OptionsTag = 293;
constexpr uint16_t kPredictorTag = 317;
constexpr uint16_t kColorMapTag = 320;
constexpr uint16_t kInkSetTag = 332;
constexpr uint16_t kExtraSamplesTag = 338;
constexpr uint16_t kIccTag = 34675;

// A page w × h whose one strip is the `strip` bytes right after the
// header, with the given fields besides.
struct TiffFields {
    // Defaults: 16 × 4 uncompressed grey, photometric 1 (black is zero), one 8-bit sample, so 64
    // bytes of image.
    uint32_t width = 16;
    uint32_t height = 4;
    uint32_t compression = 1;
    uint32_t photometric = 1;
    uint32_t bits = 8;
    uint32_t samples = 1;
    // Appended after the standard fields, for example a predictor, ink set or colour map.
    std::vector<TiffField> more = {};
};

TiffPage TiffPageOf(const TiffFields& fields, size_t stripLength) {
    // The strip always starts at offset 8, just after the TIFF header.
    TiffPage page = {Long(kWidthTag, fields.width),
                     Long(kHeightTag, fields.height),
                     Short(kBitsTag, fields.bits),
                     Short(kCompressionTag, fields.compression),
                     Short(kPhotometricTag, fields.photometric),
                     Long(kStripOffsetsTag, 8),
                     Short(kSamplesTag, fields.samples),
                     Long(kStripByteCountsTag, static_cast<uint32_t>(stripLength))};
    page.insert(page.end(), fields.more.begin(), fields.more.end());
    return page;
}

Bytes TiffOf(const TiffFields& fields, const Bytes& strip, bool bigEndian = false) {
    // bigEndian picks the file's byte order, which decides how its 16-bit samples and colour maps
    // are laid out.
    Bytes file = TiffStream(bigEndian, {TiffPageOf(fields, strip.size())}, strip.size());
    std::copy(strip.begin(), strip.end(), file.begin() + 8);
    return file;
}

// Strip data whose first byte is LZW's clear code, as new-style LZW starts.
Bytes LzwStrip() {
    // LZW codes start at 9 bits, high bit first, so a leading clear code 256 puts 0x80 in the
    // first byte. The old-style LZW case uses a strip that does not start this way.
    Bytes strip = Pattern(40);
    strip[0] = 0x80;
    return strip;
}

// ---- What the plan says, in a few words ----

const char* ReasonName(PdfLeftOut reason) {
    // Short names used in Describe's text; a value outside the listed ones gives "?".
    switch (reason) {
        case PdfLeftOut::None: return "none";
        case PdfLeftOut::Unreadable: return "unreadable";
        case PdfLeftOut::Damaged: return "damaged";
        case PdfLeftOut::Truncated: return "truncated";
        case PdfLeftOut::JpegCoding: return "jpeg-coding";
        case PdfLeftOut::SizeOutOfRange: return "size";
        case PdfLeftOut::NotLossless: return "not-lossless";
    }
    return "?";
}

std::string Describe(const PdfPagePlan& page) {
    // A left-out page shows only its reason, and a decoded page only its frame index.
    if (page.route == PdfRoute::LeftOut) return std::string("left-out ") + ReasonName(page.reason);
    if (page.route == PdfRoute::Decode) return "decode " + std::to_string(page.frame);
    // Both arrays are indexed by the enum values of the filter and colours fields, so they must
    // keep the enums' order.
    static const char* const kFilters[] = {"plain", "dct", "flate", "lzw", "ccitt", "runlength"};
    static const char* const kColours[] = {"gray", "rgb", "cmyk", "indexed"};
    const PdfImageCoding& c = page.coding;
    // The core text is filter, colours, then bits × components, for example "flate rgb 8x3" for
    // 8-bit RGB PNG data.
    std::string out = std::string(kFilters[static_cast<int>(c.filter)]) + " " +
                      kColours[static_cast<int>(c.colours)] + " " +
                      std::to_string(c.bitsPerComponent) + "x" + std::to_string(c.components);
    // Flags follow only when set, in this fixed order: invert, no-transform, predictor, K (fax
    // only), black-is-1, eod, palette entries, then ICC ranges and length. Expected texts must
    // list them in the same order.
    if (c.invertDecode) out += " invert";
    if (c.noColourTransform) out += " no-transform";
    if (c.predictor != 0) out += " predictor " + std::to_string(c.predictor);
    if (c.filter == PdfFilter::CcittFax) out += " K " + std::to_string(c.ccittK);
    if (c.blackIs1) out += " black-is-1";
    if (c.endOfData) out += " eod";
    if (c.palette != PdfPalette::None) out += " palette " + std::to_string(c.paletteEntries);
    // For a profile, shows how many byte ranges hold it and its total length, for example "icc
    // 2/300" for a 300-byte profile in two JPEG chunks.
    if (page.iccRangeCount != 0) {
        out += " icc " + std::to_string(page.iccRangeCount) + "/" + std::to_string(page.iccLength);
    }
    return out;
}

PdfFilePlan Plan(const Bytes& file) {
    MemorySource source(file.data(), file.size());
    return PlanPdfFile(source);
}

struct PlanCase {
    const char* what;
    Bytes file;
    const char* plan;  // Describe() of the one page
};

std::vector<PlanCase> JpegCases() {
    // A 300-byte RGB profile, so a profile that is used shows as "icc n/300".
    const Bytes rgbProfile = Profile("RGB ", 300);
    // Markers 0xC0, 0xC1 and 0xC2 with 1, 3 or 4 components of 8 bits are stored as DCT. 12-bit
    // precision, lossless, hierarchical and arithmetic codings and two components are left out. An
    // Adobe marker on four components inverts the decode, and three components named R, G, B
    // without one turn the colour transform off. A profile is used only when every chunk is
    // present in order, it is as long as its size field says, and its space matches the
    // components.
    return {
        {"baseline RGB", JpegFrame(0xC0, 3), "dct rgb 8x3"},
        {"extended sequential grey", JpegFrame(0xC1, 1), "dct gray 8x1"},
        {"progressive CMYK, no Adobe marker", JpegFrame(0xC2, 4), "dct cmyk 8x4"},
        {"CMYK with an image editor's marker", JpegFrame(0xC0, 4, 8, {AdobeSegment(0)}),
         "dct cmyk 8x4 invert"},
        {"YCCK with its marker", JpegFrame(0xC0, 4, 8, {AdobeSegment(2)}), "dct cmyk 8x4 invert"},
        {"components named R G B, no Adobe marker", JpegFrame(0xC0, 3, 8, {}, true),
         "dct rgb 8x3 no-transform"},
        {"R G B with an Adobe marker that says so", JpegFrame(0xC0, 3, 8, {AdobeSegment(0)}, true),
         "dct rgb 8x3"},
        {"12-bit", JpegFrame(0xC1, 3, 12), "left-out jpeg-coding"},
        {"lossless", JpegFrame(0xC3, 1), "left-out jpeg-coding"},
        {"hierarchical", JpegFrame(0xC5, 3), "left-out jpeg-coding"},
        {"arithmetic", JpegFrame(0xC9, 3), "left-out jpeg-coding"},
        {"progressive arithmetic", JpegFrame(0xCA, 3), "left-out jpeg-coding"},
        {"lossless arithmetic", JpegFrame(0xCB, 1), "left-out jpeg-coding"},
        {"two components", JpegFrame(0xC0, 2), "left-out jpeg-coding"},
        {"cut inside the image", Slice(JpegFrame(0xC0, 3), 0, JpegFrame(0xC0, 3).size() - 2),
         "left-out truncated"},
        {"no frame", Jpeg({}), "left-out damaged"},
        // Profiles: whole and in order, or the device's colours.
        {"one-chunk profile", JpegFrame(0xC0, 3, 8, {IccChunk(1, 1, rgbProfile)}),
         "dct rgb 8x3 icc 1/300"},
        {"profile in two chunks",
         JpegFrame(0xC0, 3, 8,
                   {IccChunk(1, 2, Slice(rgbProfile, 0, 100)),
                    IccChunk(2, 2, Slice(rgbProfile, 100, 300))}),
         "dct rgb 8x3 icc 2/300"},
        {"chunks out of order",
         JpegFrame(0xC0, 3, 8,
                   {IccChunk(2, 2, Slice(rgbProfile, 100, 300)),
                    IccChunk(1, 2, Slice(rgbProfile, 0, 100))}),
         "dct rgb 8x3"},
        {"a chunk missing", JpegFrame(0xC0, 3, 8, {IccChunk(1, 2, Slice(rgbProfile, 0, 100))}),
         "dct rgb 8x3"},
        {"profile for another colour space",
         JpegFrame(0xC0, 3, 8, {IccChunk(1, 1, Profile("CMYK"))}), "dct rgb 8x3"},
        {"profile shorter than it says",
         JpegFrame(0xC0, 3, 8, {IccChunk(1, 1, Slice(rgbProfile, 0, 250))}), "dct rgb 8x3"},
        {"grey profile on grey", JpegFrame(0xC0, 1, 8, {IccChunk(1, 1, Profile("GRAY"))}),
         "dct gray 8x1 icc 1/200"},
    };
}

std::vector<PlanCase> PngCases() {
    // One small IDAT shared by every case, so only IHDR and the surrounding chunks differ between
    // them.
    const Bytes data = Idat({0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    // Grey, RGB and palette PNGs of any depth are stored with Flate and predictor 15. A palette
    // needs a PLTE of whole three-byte entries, no more than its depth allows: 2 bits allow 4
    // entries, so 5 is damaged. tRNS, interlacing, alpha, and IDAT data split by another chunk go
    // to the codec. No data, or only empty data, counts as damaged.
    return {
        {"grey 8", PngOf({PngIhdr(5, 3, 8, 0, 0), data}), "flate gray 8x1 predictor 15"},
        {"grey 1", PngOf({PngIhdr(5, 3, 1, 0, 0), data}), "flate gray 1x1 predictor 15"},
        {"grey 16", PngOf({PngIhdr(5, 3, 16, 0, 0), data}), "flate gray 16x1 predictor 15"},
        {"RGB 8", PngOf({PngIhdr(5, 3, 8, 2, 0), data}), "flate rgb 8x3 predictor 15"},
        {"RGB 16", PngOf({PngIhdr(5, 3, 16, 2, 0), data}), "flate rgb 16x3 predictor 15"},
        {"palette 4-bit of 16", PngOf({PngIhdr(5, 3, 4, 3, 0), Palette(16), data}),
         "flate indexed 4x1 predictor 15 palette 16"},
        {"palette 8-bit of 200", PngOf({PngIhdr(5, 3, 8, 3, 0), Palette(200), data}),
         "flate indexed 8x1 predictor 15 palette 200"},
        {"palette without PLTE", PngOf({PngIhdr(5, 3, 8, 3, 0), data}), "left-out damaged"},
        {"palette larger than its depth", PngOf({PngIhdr(5, 3, 2, 3, 0), Palette(5), data}),
         "left-out damaged"},
        {"PLTE not of whole entries",
         PngOf({PngIhdr(5, 3, 8, 3, 0), PngChunk("PLTE", Pattern(7)), data}), "left-out damaged"},
        {"iCCP", PngOf({PngIhdr(5, 3, 8, 2, 0), Iccp(Pattern(50)), data}),
         "flate rgb 8x3 predictor 15 icc 1/50"},
        {"iCCP without a name", PngOf({PngIhdr(5, 3, 8, 2, 0), PngChunk("iCCP", {0, 0, 1}), data}),
         "left-out damaged"},
        // For the codec: transparency, interlacing, alpha, data split up.
        {"tRNS", PngOf({PngIhdr(5, 3, 8, 2, 0), PngChunk("tRNS", {0, 0, 0, 0, 0, 0}), data}),
         "decode 0"},
        {"palette with tRNS",
         PngOf({PngIhdr(5, 3, 8, 3, 0), Palette(4), PngChunk("tRNS", {0}), data}), "decode 0"},
        {"interlaced", PngOf({PngIhdr(5, 3, 8, 2, 1), data}), "decode 0"},
        {"grey and alpha", PngOf({PngIhdr(5, 3, 8, 4, 0), data}), "decode 0"},
        {"RGBA", PngOf({PngIhdr(5, 3, 8, 6, 0), data}), "decode 0"},
        {"data split by another chunk", PngOf({PngIhdr(5, 3, 8, 0, 0), data, TextChunk(), data}),
         "decode 0"},
        {"no data", PngOf({PngIhdr(5, 3, 8, 0, 0)}), "left-out damaged"},
        {"only empty data", PngOf({PngIhdr(5, 3, 8, 0, 0), Idat({})}), "left-out damaged"},
        {"cut in its data", Slice(PngOf({PngIhdr(5, 3, 8, 0, 0), data}), 0, 40),
         "left-out truncated"},
    };
}

std::vector<PlanCase> TiffCases() {
    // 16 × 4 one-byte samples, exactly the default page's size.
    const Bytes plain = Pattern(64);  // 16 × 4 grey bytes
    const Bytes bilevel = Pattern(12);
    TiffFields grey;
    TiffFields minIsWhite;
    minIsWhite.photometric = 0;
    // Field order is width, height, compression, photometric, bits, samples, then extra fields.
    // Compression 3 and 4 are Group 3 and Group 4 fax, 5 is LZW, 8 and 32946 are Deflate, 32773 is
    // PackBits, and 7 is JPEG.
    TiffFields g4{300, 200, 4, 0, 1, 1};
    TiffFields g4BlackIsZero{300, 200, 4, 1, 1, 1};
    TiffFields g3{300, 200, 3, 0, 1, 1};
    TiffFields g3TwoD = g3;
    // T4Options bit 0 marks two-dimensional coding, giving K 1; value 2 in the next case sets the
    // uncompressed mode.
    g3TwoD.more = {Long(kT4OptionsTag, 1)};
    TiffFields g3Uncompressed = g3;
    g3Uncompressed.more = {Long(kT4OptionsTag, 2)};
    TiffFields g4Uncompressed = g4;
    g4Uncompressed.more = {Long(kT6OptionsTag, 2)};
    TiffFields g4Grey = g4;
    g4Grey.bits = 8;
    TiffFields lzw{16, 4, 5, 2, 8, 3};
    TiffFields lzwPredictor = lzw;
    lzwPredictor.more = {Short(kPredictorTag, 2)};
    TiffFields lzwFloatPredictor = lzw;
    lzwFloatPredictor.more = {Short(kPredictorTag, 3)};
    TiffFields deflate{16, 4, 8, 1, 8, 1};
    TiffFields oldDeflate{16, 4, 32946, 1, 8, 1};
    TiffFields deflate16Predictor{16, 4, 8, 1, 16, 1, {Short(kPredictorTag, 2)}};
    TiffFields packBits{16, 4, 32773, 1, 8, 1};
    TiffFields rgb{16, 4, 1, 2, 8, 3};
    // ExtraSamples 2 adds a fourth, alpha sample to RGB, so the page goes to the codec.
    TiffFields rgba{16, 4, 1, 2, 8, 4, {Short(kExtraSamplesTag, 2)}};
    TiffFields rgb16{16, 4, 1, 2, 16, 3};
    TiffFields cmyk{16, 4, 1, 5, 8, 4};
    TiffFields cmykOtherInks = cmyk;
    // InkSet 2 names inks other than CMYK, so the page goes to the codec.
    cmykOtherInks.more = {Short(kInkSetTag, 2)};
    TiffFields ycbcr{16, 4, 1, 6, 8, 3};
    TiffFields jpegInTiff{16, 4, 7, 2, 8, 3};
    TiffFields reversedBits = g4;
    reversedBits.more = {Short(kFillOrderTag, 2)};
    TiffFields palette{16, 4, 1, 3, 2, 1};
    // Bits 2 give 4 entries, so a full map is 3 × 4 = 12 values; the 6-value map below is too
    // short.
    palette.more = {Shorts(kColorMapTag, std::vector<uint16_t>(12, 0x1234), false)};
    TiffFields paletteWithoutMap{16, 4, 1, 3, 2, 1};
    TiffFields paletteShortMap{16, 4, 1, 3, 2, 1};
    paletteShortMap.more = {Shorts(kColorMapTag, std::vector<uint16_t>(6, 1), false)};
    TiffFields profiled = rgb;
    profiled.more = {Undefined(kIccTag, Profile("RGB ", 180))};
    TiffFields misprofiled = rgb;
    misprofiled.more = {Undefined(kIccTag, Profile("GRAY", 180))};
    TiffFields tooWide = grey;
    // A 70000-pixel side is left out for size.
    tooWide.width = 70000;
    // PackBits as PDF reads it: a literal run of 4 and a repeat of 60 (197);
    // then runs with the no-op header 128 among them, which PDF takes for
    // the end.
    Bytes runs{3, 1, 2, 3, 4, static_cast<uint8_t>(257 - 60), 9};
    Bytes runsWithNoOp{197, 9, 128, 0, 197, 9};
    // Header 3 and four literal bytes: only 4 of the 64 bytes the image needs.
    Bytes runsTooShort{3, 1, 2, 3, 4};
    // Stored as is: uncompressed grey, RGB, big-endian 16-bit, CMYK and palette strips; Group 3
    // and 4 fax; new-style LZW with no predictor or the horizontal one; Deflate; and PackBits.
    // Min-is-white gives invert, and black-is-zero fax gives black-is-1. Little-endian 16-bit,
    // other inks, alpha, YCbCr, fax uncompressed mode or reversed fill order, fax of 8-bit
    // samples, the floating-point predictor, old-style LZW, 16-bit Deflate with a predictor,
    // PackBits with a no-op header or too short, and JPEG in TIFF all go to the codec.
    return {
        {"uncompressed grey", TiffOf(grey, plain), "plain gray 8x1"},
        {"uncompressed min-is-white", TiffOf(minIsWhite, plain), "plain gray 8x1 invert"},
        {"uncompressed strip shorter than the image", TiffOf(grey, Slice(plain, 0, 60)),
         "left-out damaged"},
        {"uncompressed RGB", TiffOf(rgb, Pattern(192)), "plain rgb 8x3"},
        {"16-bit RGB, big-endian", TiffOf(rgb16, Pattern(384), true), "plain rgb 16x3"},
        {"16-bit RGB, little-endian", TiffOf(rgb16, Pattern(384)), "decode 0"},
        {"CMYK", TiffOf(cmyk, Pattern(256)), "plain cmyk 8x4"},
        {"CMYK of other inks", TiffOf(cmykOtherInks, Pattern(256)), "decode 0"},
        {"RGB with alpha", TiffOf(rgba, Pattern(256)), "decode 0"},
        {"YCbCr", TiffOf(ycbcr, Pattern(192)), "decode 0"},
        {"palette", TiffOf(palette, Pattern(16)), "plain indexed 2x1 palette 4"},
        {"palette without its map", TiffOf(paletteWithoutMap, Pattern(16)), "left-out damaged"},
        {"palette map too short", TiffOf(paletteShortMap, Pattern(16)), "left-out damaged"},
        {"ICC profile", TiffOf(profiled, Pattern(192)), "plain rgb 8x3 icc 1/180"},
        {"ICC profile of another space", TiffOf(misprofiled, Pattern(192)), "plain rgb 8x3"},
        {"Group 4 min-is-white", TiffOf(g4, bilevel), "ccitt gray 1x1 K -1"},
        {"Group 4 black-is-zero", TiffOf(g4BlackIsZero, bilevel), "ccitt gray 1x1 K -1 black-is-1"},
        {"Group 3", TiffOf(g3, bilevel), "ccitt gray 1x1 K 0"},
        {"Group 3 two-dimensional", TiffOf(g3TwoD, bilevel), "ccitt gray 1x1 K 1"},
        {"Group 3 uncompressed mode", TiffOf(g3Uncompressed, bilevel), "decode 0"},
        {"Group 4 uncompressed mode", TiffOf(g4Uncompressed, bilevel), "decode 0"},
        {"fax code of 8-bit samples", TiffOf(g4Grey, bilevel), "decode 0"},
        {"fax bits in reverse order", TiffOf(reversedBits, bilevel), "decode 0"},
        {"LZW", TiffOf(lzw, LzwStrip()), "lzw rgb 8x3"},
        {"LZW with the horizontal predictor", TiffOf(lzwPredictor, LzwStrip()),
         "lzw rgb 8x3 predictor 2"},
        {"LZW with the floating-point predictor", TiffOf(lzwFloatPredictor, LzwStrip()),
         "decode 0"},
        {"old-style LZW", TiffOf(lzw, Pattern(40)), "decode 0"},
        {"Deflate", TiffOf(deflate, Pattern(40)), "flate gray 8x1"},
        {"old Deflate code", TiffOf(oldDeflate, Pattern(40)), "flate gray 8x1"},
        {"Deflate, 16-bit with predictor", TiffOf(deflate16Predictor, Pattern(40), true),
         "decode 0"},
        {"PackBits", TiffOf(packBits, runs), "runlength gray 8x1 eod"},
        {"PackBits with its no-op header", TiffOf(packBits, runsWithNoOp), "decode 0"},
        {"PackBits short of the image", TiffOf(packBits, runsTooShort), "decode 0"},
        {"JPEG in TIFF", TiffOf(jpegInTiff, Pattern(40)), "decode 0"},
        {"side beyond the largest", TiffOf(tooWide, plain), "left-out size"},
    };
}

void ExpectPlans(const std::vector<PlanCase>& cases) {
    // Each of these files must be walked into exactly one page, not the decode-every-frame
    // fallback.
    for (const PlanCase& c : cases) {
        const PdfFilePlan plan = Plan(c.file);
        ASSERT_FALSE(plan.decodeEveryFrame) << c.what;
        ASSERT_EQ(plan.pages.size(), 1u) << c.what;
        EXPECT_EQ(Describe(plan.pages[0]), c.plan) << c.what;
    }
}

TEST(PdfPagePlan, JpegCodingsAndColours) {
    ExpectPlans(JpegCases());
}

TEST(PdfPagePlan, PngKinds) {
    ExpectPlans(PngCases());
}

TEST(PdfPagePlan, TiffCodings) {
    ExpectPlans(TiffCases());
}

TEST(PdfPagePlan, OtherFormatsGoToTheCodec) {
    // A BMP is planned for the codec, yet the plan still carries its width of 64.
    const PdfFilePlan bitmap = Plan(Bmp(64, 48, 0, 0));
    ASSERT_EQ(bitmap.pages.size(), 1u);
    EXPECT_EQ(Describe(bitmap.pages[0]), "decode 0");
    EXPECT_EQ(bitmap.pages[0].width, 64u);
    // Formats the walker does not know: every frame the codec finds.
    const Bytes gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    const PdfFilePlan unknown = Plan(gif);
    EXPECT_TRUE(unknown.decodeEveryFrame);
    EXPECT_TRUE(unknown.pages.empty());
    // "II" with version 43 is BigTIFF, which also falls back to decoding every frame.
    Bytes bigTiff{'I', 'I', 43, 0, 8, 0, 0, 0};
    EXPECT_TRUE(Plan(bigTiff).decodeEveryFrame);
}

// The stream's data is exactly where the plan points.
std::vector<Bytes> RangeBytes(const PdfFilePlan& plan, const Bytes& file, uint32_t first,
                              uint32_t count) {
    std::vector<Bytes> out;
    // One page's ranges are a contiguous run in plan.ranges starting at `first`. Profile ranges
    // live in the same array, so the helper serves both.
    for (uint32_t i = first; i < first + count; ++i) {
        const PdfByteRange range = plan.ranges[i];
        out.push_back(Slice(file, static_cast<size_t>(range.offset),
                            static_cast<size_t>(range.offset + range.length)));
    }
    return out;
}

TEST(PdfPagePlan, DataRangesHoldTheImageDataAndNothingElse) {
    {
        // A JPEG goes in whole.
        const Bytes file = JpegFrame(0xC2, 3);
        // A JPEG's data is the whole file, from SOI to the end.
        const PdfFilePlan plan = Plan(file);
        const PdfPagePlan& page = plan.pages[0];
        EXPECT_EQ(RangeBytes(plan, file, page.firstDataRange, page.dataRangeCount),
                  std::vector<Bytes>{file});
        EXPECT_EQ(page.dataLength, file.size());
    }
    {
        // The IDAT chunks' data, empty ones left out, in order; the profile
        // after iCCP's name and method; the palette's bytes.
        const Bytes first = Pattern(30);
        const Bytes second{1, 2, 3};
        const Bytes compressedProfile = Slice(Pattern(70), 20, 70);
        const Bytes palette = Pattern(12);
        const Bytes file = PngOf({PngIhdr(5, 3, 2, 3, 0), PngChunk("PLTE", palette),
                                  Iccp(compressedProfile), Idat(first), Idat({}), Idat(second)});
        const PdfFilePlan plan = Plan(file);
        const PdfPagePlan& page = plan.pages[0];
        EXPECT_EQ(RangeBytes(plan, file, page.firstDataRange, page.dataRangeCount),
                  (std::vector<Bytes>{first, second}));
        // 30 + 3 bytes, since the empty IDAT adds no range.
        EXPECT_EQ(page.dataLength, 33u);
        // The profile range skips the five bytes of name, zero and method, and the profile is
        // flagged as still compressed.
        EXPECT_EQ(RangeBytes(plan, file, page.firstIccRange, page.iccRangeCount),
                  std::vector<Bytes>{compressedProfile});
        EXPECT_TRUE(page.coding.iccCompressed);
        EXPECT_EQ(Slice(file, static_cast<size_t>(page.palette.offset),
                        static_cast<size_t>(page.palette.offset + page.palette.length)),
                  palette);
        // PLTE's 12 bytes are 4 RGB entries, the most a 2-bit palette allows.
        EXPECT_EQ(page.coding.palette, PdfPalette::Rgb8);
    }
    {
        // The profile's chunks without their headers.
        const Bytes profile = Profile("RGB ", 300);
        const Bytes file = JpegFrame(
            0xC0, 3, 8,
            {IccChunk(1, 2, Slice(profile, 0, 120)), IccChunk(2, 2, Slice(profile, 120, 300))});
        const PdfFilePlan plan = Plan(file);
        const PdfPagePlan& page = plan.pages[0];
        // Each chunk's range starts after the segment header and the 14-byte ICC_PROFILE header.
        EXPECT_EQ(RangeBytes(plan, file, page.firstIccRange, page.iccRangeCount),
                  (std::vector<Bytes>{Slice(profile, 0, 120), Slice(profile, 120, 300)}));
    }
    {
        // An uncompressed strip longer than the image: only the image's bytes.
        TiffFields grey;
        const Bytes strip = Pattern(80);
        const Bytes file = TiffOf(grey, strip);
        const PdfFilePlan plan = Plan(file);
        const PdfPagePlan& page = plan.pages[0];
        // The 80-byte strip is cut to the 16 × 4 = 64 bytes of the image.
        EXPECT_EQ(RangeBytes(plan, file, page.firstDataRange, page.dataRangeCount),
                  std::vector<Bytes>{Slice(strip, 0, 64)});
    }
    {
        // A palette TIFF's map, in the file's byte order.
        TiffFields palette{16, 4, 1, 3, 1, 1};
        // One-bit samples give 2 entries, so 3 × 2 = 6 map values, which are 12 bytes big-endian.
        std::vector<uint16_t> map{1, 2, 3, 4, 5, 6};
        palette.more = {Shorts(kColorMapTag, map, true)};
        const Bytes file = TiffOf(palette, Pattern(8), true);
        const PdfPagePlan page = Plan(file).pages[0];
        EXPECT_EQ(page.coding.palette, PdfPalette::ColorMap16BE);
        EXPECT_EQ(Slice(file, static_cast<size_t>(page.palette.offset),
                        static_cast<size_t>(page.palette.offset + page.palette.length)),
                  (Bytes{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6}));
    }
}

TEST(PdfPagePlan, EveryTiffPageInOrderEachByItsOwnFields) {
    // Page 1 LZW RGB turned (orientation 6), page 2 in tiles, page 3
    // Group 4 mirrored (orientation 2).
    const Bytes lzw = LzwStrip();
    // Page 1 sets orientation 6 in its own fields; the other pages do not inherit it.
    TiffFields first{16, 4, 5, 2, 8, 3, {Short(kOrientationTag, 6)}};
    TiffPage page1 = TiffPageOf(first, lzw.size());
    // A tiled page with no bits field: it is planned as frame 1 for the codec, yet still reports
    // its 30 × 20 size.
    TiffPage page2 = {
        Short(kWidthTag, 30),      Short(kHeightTag, 20),
        Short(kCompressionTag, 1), Short(kPhotometricTag, 1),
        Long(kTileOffsetsTag, 8),  Long(kTileByteCountsTag, static_cast<uint32_t>(lzw.size()))};
    TiffFields third{300, 200, 4, 0, 1, 1, {Short(kOrientationTag, 2)}};
    TiffPage page3 = TiffPageOf(third, lzw.size());
    // All three pages point at the same bytes at offset 8. Page 3's fields declare them Group 4,
    // so page 3 is planned as fax.
    Bytes file = TiffStream(false, {page1, page2, page3}, lzw.size());
    std::copy(lzw.begin(), lzw.end(), file.begin() + 8);

    const PdfFilePlan plan = Plan(file);
    ASSERT_EQ(plan.pages.size(), 3u);
    EXPECT_EQ(Describe(plan.pages[0]), "lzw rgb 8x3");
    EXPECT_EQ(plan.pages[0].orientation, 6);
    EXPECT_EQ(Describe(plan.pages[1]), "decode 1");
    EXPECT_EQ(plan.pages[1].width, 30u);
    EXPECT_EQ(plan.pages[1].height, 20u);
    EXPECT_EQ(Describe(plan.pages[2]), "ccitt gray 1x1 K -1");
    EXPECT_EQ(plan.pages[2].orientation, 2);
    EXPECT_EQ(plan.pages[2].width, 300u);
}

TEST(PdfPagePlan, ReasonsReadAsTheListShowsThem) {
    struct Case {
        PdfLeftOut reason;
        const char* text;
    };
    // Each reason's text is compared after conversion to UTF-8; None has no entry here.
    const Case cases[] = {
        {PdfLeftOut::Unreadable, "无法读取"},
        {PdfLeftOut::Damaged, "文件已损坏"},
        {PdfLeftOut::Truncated, "文件不完整"},
        {PdfLeftOut::JpegCoding, "PDF不支持此JPEG编码"},
        {PdfLeftOut::SizeOutOfRange, "图像尺寸超出范围"},
        {PdfLeftOut::NotLossless, "无法无损放入PDF"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8(PdfLeftOutText(c.reason)), c.text);
}

// ---- Geometry ----

struct Point {
    double x;
    double y;
};

// Where the matrix puts a point of the unit square.
Point Map(const PdfPageGeometry& g, double u, double v) {
    // m is PDF's cm matrix [a b c d e f], so x = a·u + c·v + e and y = b·u + d·v + f.
    const double* m = g.matrix;
    return {m[0] * u + m[2] * v + m[4], m[1] * u + m[3] * v + m[5]};
}

TEST(PdfPageGeometry, PageSizeIsPixelsAt72PerInchOverTheDpi) {
    // 2480 × 72 / 300 = 595.2 and 3508 × 72 / 300 = 841.92 points.
    const PdfPageGeometry a4 = PdfGeometryFor(2480, 3508, 1, 300);
    EXPECT_DOUBLE_EQ(a4.width, 595.2);
    EXPECT_DOUBLE_EQ(a4.height, 841.92);
    // A turned camera page stands with its sides swapped.
    const PdfPageGeometry sideways = PdfGeometryFor(4000, 3000, 6, 400);
    EXPECT_DOUBLE_EQ(sideways.width, 540);
    EXPECT_DOUBLE_EQ(sideways.height, 720);
    // One pixel at 65535 dpi is 72 / 65535 points, compared within 1e-15.
    const PdfPageGeometry tiny = PdfGeometryFor(1, 1, 1, 65535);
    EXPECT_NEAR(tiny.width, 72.0 / 65535, 1e-15);
}

TEST(PdfPageGeometry, EachOrientationPutsTheStoredFirstRowWhereItIsShown) {
    // The image space's (0, 1) is the stored first row's first pixel,
    // (1, 1) its last; (0, 0) the last row's first pixel. For each
    // orientation: where those land on a page w × h, in corners named
    // from the page's top left as shown.
    enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };
    struct Case {
        uint16_t orientation;
        Corner firstRowStart;
        Corner firstRowEnd;
        Corner lastRowStart;
    };
    const Case cases[] = {
        {1, TopLeft, TopRight, BottomLeft},      // as stored
        {2, TopRight, TopLeft, BottomRight},     // mirrored left to right
        {3, BottomRight, BottomLeft, TopRight},  // turned half round
        {4, BottomLeft, BottomRight, TopLeft},   // mirrored top to bottom
        {5, TopLeft, BottomLeft, TopRight},      // mirrored along the diagonal
        {6, TopRight, BottomRight, TopLeft},     // the first row is the right column
        {7, BottomRight, TopRight, BottomLeft},  // mirrored along the other diagonal
        {8, BottomLeft, TopLeft, BottomRight},   // the first row is the left column
    };
    for (const Case& c : cases) {
        const PdfPageGeometry g = PdfGeometryFor(40, 30, c.orientation, 72);
        const double w = g.width;
        const double h = g.height;
        // Orientations 5 to 8 swap the sides, so the 40 × 30 image makes a page 30 points wide.
        EXPECT_EQ(w, c.orientation >= 5 ? 30 : 40);
        // PDF's y grows upward, so the top left is (0, h); the array is indexed by Corner.
        const Point corners[] = {{0, h}, {w, h}, {0, 0}, {w, 0}};
        auto expectAt = [&](Point got, Corner corner, const char* which) {
            EXPECT_NEAR(got.x, corners[corner].x, 1e-9)
                << "orientation " << c.orientation << " " << which;
            EXPECT_NEAR(got.y, corners[corner].y, 1e-9)
                << "orientation " << c.orientation << " " << which;
        };
        expectAt(Map(g, 0, 1), c.firstRowStart, "first row's start");
        expectAt(Map(g, 1, 1), c.firstRowEnd, "first row's end");
        expectAt(Map(g, 0, 0), c.lastRowStart, "last row's start");
        // The image fills the page: the matrix keeps the area.
        const double* m = g.matrix;
        // The determinant's absolute value must equal w × h, so the unit square fills the whole
        // page whatever the turn or mirror; mirrored orientations differ only in sign.
        EXPECT_NEAR(std::fabs(m[0] * m[3] - m[1] * m[2]), w * h, 1e-9);
    }
}

}  // namespace
