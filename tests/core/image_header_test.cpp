/*
 * Unit tests for the header walker, whose entry point is Walk or WalkImageHeader. The walker reads
 * the leading structures of JPEG, PNG, TIFF and BMP files and reports, through
 * ScanOutcomeFromHeader, the size, the recorded resolution, any conflict between records and any
 * refusal. The helpers from image_bytes build each file byte by byte, and some cases then patch
 * single fields at known offsets. One table of cases feeds two tests: one checks each whole file,
 * the other checks every prefix of it. The remaining tests check the byte offsets the walker
 * records for each field, the flags a writer would consult, how TIFF directory chains stop, and
 * that the image data is skipped rather than read.
 */
#include "image_header.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "image_bytes.h"

namespace {

using namespace image_bytes;

// PNG and BMP store pixels per metre, and one inch is 0.0254 metre, so 11811 px/m gives 11811 ×
// 0.0254 = 299.9994 DPI. The expected values reuse this exact product, so that EXPECT_DOUBLE_EQ
// compares like with like.
constexpr double kPngDpi300 = 11811 * 0.0254;

// Pins Crc32 to two well-known results: the CRC that every PNG IEND chunk carries, and the
// standard check value for the ASCII digits 1 to 9.
TEST(HeaderCrc, MatchesTheChecksumPngUses) {
    const uint8_t iend[] = {'I', 'E', 'N', 'D'};
    // An empty IEND chunk's CRC covers only its four type bytes, so every PNG ends with this same
    // value.
    EXPECT_EQ(Crc32(iend, 4), 0xAE426082u);
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Crc32(digits, 9), 0xCBF43926u);
}

// One row of the table: a built file and what the walker must make of it. width, height, recorded
// and conflict are checked only when failure is None or SizeOutOfRange, and format alone is
// checked for Unknown and BigTiff.
struct ReadCase {
    // Label printed with every failed expectation, so a failing row can be found in the table.
    const char* what;
    Bytes file;
    ImageFormat format;
    // Expected refusal from ScanOutcomeFromHeader; None means the file is accepted.
    ScanFailure failure;
    uint32_t width;
    uint32_t height;
    // Resolution that counts, in dots per inch on each axis; nullopt when no usable record
    // survives.
    std::optional<Dpi> recorded;
    // Set only when two records disagree: the one that counts and the other one, with their
    // values. Rows that leave it out expect no conflict.
    std::optional<RecordConflict> conflict = std::nullopt;
};

// Wraps a single first directory into a TIFF stream of the given byte order, ready for
// ExifSegment.
Bytes ExifTiff(bool bigEndian, const TiffPage& ifd0) {
    return TiffStream(bigEndian, {ifd0});
}

// A 64 × 3 page at 300 DPI whose three strips are listed in the 64 bytes
// after the header: their offsets at 8, their lengths at 20.
Bytes StripTiff(const std::array<uint32_t, 3>& offsets, const std::array<uint32_t, 3>& lengths) {
    // ScanPage supplies the sides and 300 DPI. The two strip tags added next have a count of 3, so
    // their value fields hold file offsets (8 and 20) of the three-long arrays rather than the
    // values themselves.
    TiffPage page = ScanPage(64, 3, 300);
    page.push_back({kStripOffsetsTag, TIFF_LONG, 3, 8, 0});
    page.push_back({kStripByteCountsTag, TIFF_LONG, 3, 20, 0});
    // The trailing 64 reserves bytes before the directory, as the comment above describes. The
    // arrays are filled in afterwards, because the page has to be laid out before they can be
    // written.
    Bytes file = TiffStream(false, {page}, 64);
    for (size_t i = 0; i < 3; ++i) {
        // Little-endian, to match the false passed to TiffStream. A mismatch would make the walker
        // read offsets such as 40 as 40 << 24.
        Put32(file, 8 + 4 * i, offsets[i], false);
        Put32(file, 20 + 4 * i, lengths[i], false);
    }
    return file;
}

// Builds a fresh table on each call, so the two tests that loop over it never share or alter each
// other's files.
std::vector<ReadCase> ReadCases() {
    // One shared baseline frame of 2480 × 3508. Most JPEG rows expect exactly these sides, or the
    // two swapped.
    const Bytes frame = FrameSegment(2480, 3508);
    // Unit 2 means inches, so the rationals 300/1 come out as 300 DPI with no conversion.
    const TiffPage exif300 = {Rational(kXResolutionTag, 300), Rational(kYResolutionTag, 300),
                              Short(kResolutionUnitTag, 2)};
    // No unit tag at all. The row "EXIF without a unit means inches" expects 180, so a missing
    // unit is read as inches.
    const TiffPage exif180 = {Rational(kXResolutionTag, 180), Rational(kYResolutionTag, 180)};
    return {
        // JPEG: which record counts.
        {"JFIF per inch", Jpeg({JfifSegment(1, 300, 600), frame}), ImageFormat::Jpeg,
         ScanFailure::None, 2480, 3508, Dpi{300, 600}},
        {"JFIF per centimetre", Jpeg({JfifSegment(2, 118, 118), frame}), ImageFormat::Jpeg,
         ScanFailure::None, 2480, 3508, Dpi{118 * 2.54, 118 * 2.54}},
        {"JFIF that really records 72", Jpeg({JfifSegment(1, 72, 72), frame}), ImageFormat::Jpeg,
         ScanFailure::None, 2480, 3508, Dpi{72, 72}},
        {"JFIF unit 0 records nothing", Jpeg({JfifSegment(0, 1, 1), frame}), ImageFormat::Jpeg,
         ScanFailure::None, 2480, 3508, std::nullopt},
        {"EXIF only, big-endian", Jpeg({ExifSegment(ExifTiff(true, exif300)), frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{300, 300}},
        {"EXIF only, little-endian", Jpeg({ExifSegment(ExifTiff(false, exif300)), frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{300, 300}},
        {"EXIF without a unit means inches", Jpeg({ExifSegment(ExifTiff(false, exif180)), frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{180, 180}},
        {"EXIF per centimetre",
         Jpeg({ExifSegment(ExifTiff(true, {Rational(kXResolutionTag, 7740457, 65536),
                                           Rational(kYResolutionTag, 7740457, 65536),
                                           Short(kResolutionUnitTag, 3)})),
               frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508,
         Dpi{7740457.0 / 65536 * 2.54, 7740457.0 / 65536 * 2.54}},
        {"EXIF unit 1 records nothing",
         Jpeg({ExifSegment(
                   ExifTiff(false, {Rational(kXResolutionTag, 300), Rational(kYResolutionTag, 300),
                                    Short(kResolutionUnitTag, 1)})),
               frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, std::nullopt},
        {"JFIF unit 0 gives way to EXIF",
         Jpeg({JfifSegment(0, 1, 1), ExifSegment(ExifTiff(true, exif300)), frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{300, 300}},
        {"JFIF and EXIF agree",
         Jpeg({JfifSegment(1, 300, 300), ExifSegment(ExifTiff(true, exif300)), frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{300, 300}},
        {"JFIF and EXIF differ: JFIF counts, the conflict is kept",
         Jpeg({JfifSegment(1, 72, 72), ExifSegment(ExifTiff(false, exif180)), frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{72, 72},
         RecordConflict{RecordName::Jfif, {72, 72}, RecordName::Exif, {180, 180}}},
        {"EXIF resolution as SHORT and LONG",
         Jpeg({ExifSegment(ExifTiff(true, {Short(kXResolutionTag, 300), Long(kYResolutionTag, 600),
                                           Short(kResolutionUnitTag, 2)})),
               frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{300, 600}},
        {"EXIF resolution as SRATIONAL",
         Jpeg({ExifSegment(ExifTiff(false, {{kXResolutionTag, TIFF_SRATIONAL, 1, 600, 2},
                                            {kYResolutionTag, TIFF_SRATIONAL, 1, 300, 1}})),
               frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{300, 300}},
        {"EXIF resolution as a negative SRATIONAL",
         Jpeg({ExifSegment(ExifTiff(true, {{kXResolutionTag, TIFF_SRATIONAL, 1, 300, 0xFFFFFFFF},
                                           {kYResolutionTag, TIFF_SRATIONAL, 1, 300, 1}})),
               frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, std::nullopt},
        {"orientation 6 swaps the sides",
         Jpeg({ExifSegment(ExifTiff(false, {Short(kOrientationTag, 6)})), frame}),
         ImageFormat::Jpeg, ScanFailure::None, 3508, 2480, std::nullopt},
        {"orientation 5 swaps the sides",
         Jpeg({ExifSegment(ExifTiff(true, {Short(kOrientationTag, 5)})), frame}), ImageFormat::Jpeg,
         ScanFailure::None, 3508, 2480, std::nullopt},
        {"orientation 3 keeps them",
         Jpeg({ExifSegment(ExifTiff(true, {Short(kOrientationTag, 3)})), frame}), ImageFormat::Jpeg,
         ScanFailure::None, 2480, 3508, std::nullopt},
        {"orientation 9 is no orientation",
         Jpeg({ExifSegment(ExifTiff(true, {Short(kOrientationTag, 9)})), frame}), ImageFormat::Jpeg,
         ScanFailure::None, 2480, 3508, std::nullopt},
        {"progressive frame", Jpeg({FrameSegment(640, 480, 0xC2)}), ImageFormat::Jpeg,
         ScanFailure::None, 640, 480, std::nullopt},
        {"fill bytes before markers",
         Join({{0xFF, 0xD8, 0xFF, 0xFF}, frame, {0xFF, 0xFF, 0xFF}, kScanAndEnd}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, std::nullopt},
        {"two stray bytes before a segment",
         Join({{0xFF, 0xD8}, JfifSegment(1, 300, 300), {0, 0}, frame, kScanAndEnd}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{300, 300}},
        // JPEG: damaged metadata counts as absent, the frame still counts.
        {"EXIF whose directory lies past its segment",
         [&] {
             // Bytes 4 to 7 of a TIFF header hold the first directory's offset. Setting them
             // big-endian, as the stream was built, to 5000 points far past the EXIF segment. The
             // expected result is no resolution, while the frame still gives the sides.
             Bytes tiff = ExifTiff(true, exif300);
             Put32(tiff, 4, 5000, true);
             return Jpeg({ExifSegment(tiff), frame});
         }(),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, std::nullopt},
        {"EXIF rational past its segment",
         [&] {
             Bytes tiff = ExifTiff(false, exif300);
             // The directory starts at 8; after its 2-byte count comes the first entry, whose
             // value field sits 8 bytes in. That entry is XResolution, so its rational now points
             // to 60000. The JFIF unit 0 added alongside records nothing, so no other record can
             // stand in for the lost one.
             Put32(tiff, 8 + 2 + 8, 60000, false);
             return Jpeg({JfifSegment(0, 1, 1), ExifSegment(tiff), frame});
         }(),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, std::nullopt},
        {"EXIF resolution of an unexpected type",
         Jpeg({ExifSegment(ExifTiff(
                   true, {{kXResolutionTag, 2, 4, 0x33303000, 0}, Rational(kYResolutionTag, 300)})),
               frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, std::nullopt},
        {"EXIF with a zero denominator",
         Jpeg({ExifSegment(ExifTiff(
                   true, {Rational(kXResolutionTag, 300, 0), Rational(kYResolutionTag, 300)})),
               frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, std::nullopt},
        {"EXIF with a bad byte order mark",
         [&] {
             Bytes tiff = ExifTiff(true, exif300);
             // Replacing the first byte of "MM" leaves no valid byte-order mark, so the whole EXIF
             // block must count as absent.
             tiff[0] = 'X';
             return Jpeg({ExifSegment(tiff), frame});
         }(),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, std::nullopt},
        {"short JFIF segment", Jpeg({JpegSegment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 2, 1}), frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, std::nullopt},
        // JPEG refused.
        {"no frame before the scan", Jpeg({JfifSegment(1, 300, 300)}), ImageFormat::Jpeg,
         ScanFailure::Damaged, 0, 0, std::nullopt},
        {"cut inside the frame header",
         [&] {
             Bytes file = Jpeg({frame});
             // Keeps the 2-byte start marker and only 6 bytes of the frame segment: marker,
             // length, precision and one byte of the height. The sides are therefore incomplete,
             // and the expected answer is Damaged.
             file.resize(2 + 6);
             return file;
         }(),
         ImageFormat::Jpeg, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"cut before the scan",
         [&] {
             Bytes file = Jpeg({JfifSegment(1, 300, 300), frame});
             // A JFIF segment is 18 bytes: marker 2, length 2, then 14 bytes of body, as the
             // layout test's units offset of 11 and density offset of 12 imply. The cut keeps 10
             // bytes of the frame, so the scan marker is never reached.
             file.resize(2 + 18 + 10);
             return file;
         }(),
         ImageFormat::Jpeg, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"segment length past the end",
         [&] {
             Bytes file = Jpeg({JfifSegment(1, 300, 300), frame});
             // The JFIF segment's big-endian length sits at 4, right after the start marker and
             // its own marker. 0xFFF0 claims far more bytes than the file holds.
             Put16(file, 4, 0xFFF0, true);
             return file;
         }(),
         ImageFormat::Jpeg, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"frame length that does not match its components",
         [&] {
             Bytes bad = frame;
             // In the frame segment, index 9 follows marker 2, length 2, precision 1, height 2 and
             // width 2, and holds the component count. Raising it to 4 without growing the length
             // makes the segment too short for its components.
             bad[2 + 7] = 4;
             return Jpeg({bad});
         }(),
         ImageFormat::Jpeg, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"two frames", Jpeg({frame, frame}), ImageFormat::Jpeg, ScanFailure::Damaged, 0, 0,
         std::nullopt},
        {"end of image before the scan", Join({{0xFF, 0xD8}, frame, {0xFF, 0xD9}}),
         ImageFormat::Jpeg, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"garbage where a marker belongs is read past",
         Join({{0xFF, 0xD8}, frame, {0x00, 0x11}, kScanAndEnd}), ImageFormat::Jpeg,
         ScanFailure::None, 2480, 3508, std::nullopt},
        {"frame of height 0", Jpeg({FrameSegment(100, 0)}), ImageFormat::Jpeg,
         ScanFailure::SizeOutOfRange, 100, 0, std::nullopt},

        // PNG.
        {"PNG with pHYs at 300", Png({IhdrChunk(2185, 120), PhysChunk(11811, 11811)}),
         ImageFormat::Png, ScanFailure::None, 2185, 120, Dpi{kPngDpi300, kPngDpi300}},
        {"PNG with pHYs after other chunks",
         Png({IhdrChunk(16, 9, 16, 6), TextChunk(), PhysChunk(11811, 23622), TextChunk()}),
         ImageFormat::Png, ScanFailure::None, 16, 9, Dpi{kPngDpi300, 2 * kPngDpi300}},
        {"PNG without pHYs", Png({IhdrChunk(300, 200), TextChunk()}), ImageFormat::Png,
         ScanFailure::None, 300, 200, std::nullopt},
        {"PNG pHYs of 1 pixel per metre", Png({IhdrChunk(300, 200), PhysChunk(1, 1)}),
         ImageFormat::Png, ScanFailure::None, 300, 200, std::nullopt},
        {"PNG pHYs aspect only", Png({IhdrChunk(300, 200), PhysChunk(1, 1, 0)}), ImageFormat::Png,
         ScanFailure::None, 300, 200, std::nullopt},
        {"PNG pHYs with a bad CRC",
         [] {
             Bytes phys = PhysChunk(11811, 11811);
             // Flipping the low bit of the last byte breaks the chunk's CRC, so pHYs must be
             // ignored while the IHDR sides still count.
             phys.back() ^= 1;
             return Png({IhdrChunk(300, 200), phys});
         }(),
         ImageFormat::Png, ScanFailure::None, 300, 200, std::nullopt},
        {"PNG pHYs of the wrong length",
         Png({IhdrChunk(300, 200), PngChunk("pHYs", {0, 0, 0x2E, 0x23, 0, 0, 0x2E, 0x23})}),
         ImageFormat::Png, ScanFailure::None, 300, 200, std::nullopt},
        {"PNG pHYs after the data, as old writers put it", LatePhysPng(11811), ImageFormat::Png,
         ScanFailure::None, 300, 200, Dpi{kPngDpi300, kPngDpi300}},
        {"PNG pHYs before and after the data", LatePhysPng(11811, {PhysChunk(2835, 2835)}),
         ImageFormat::Png, ScanFailure::None, 300, 200, std::nullopt},
        {"PNG claiming 100000 square", Png({IhdrChunk(100000, 100000)}), ImageFormat::Png,
         ScanFailure::SizeOutOfRange, 100000, 100000, std::nullopt},
        {"PNG cut inside the header", Bytes(kPngSignature.begin(), kPngSignature.end()),
         ImageFormat::Png, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"PNG cut before the data",
         [] {
             Bytes file = Png({IhdrChunk(300, 200), TextChunk()});
             // The signature is 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, CRC 4).
             // The cut leaves 10 bytes of the text chunk, before any data chunk, which is expected
             // to read as Truncated rather than Damaged.
             file.resize(8 + 25 + 10);
             return file;
         }(),
         ImageFormat::Png, ScanFailure::Truncated, 0, 0, std::nullopt},
        {"PNG header with a bad CRC",
         [] {
             Bytes file = Png({IhdrChunk(300, 200)});
             // Index 16 is the first data byte of IHDR, after the signature and the chunk's length
             // and type. Changing it leaves the stored CRC wrong, and a bad IHDR is refused
             // outright, unlike a bad pHYs.
             file[8 + 8] ^= 0x40;
             return file;
         }(),
         ImageFormat::Png, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"PNG of an impossible depth", Png({IhdrChunk(300, 200, 16, 3)}), ImageFormat::Png,
         ScanFailure::Damaged, 0, 0, std::nullopt},
        {"PNG without data", Join({kPngSignature, IhdrChunk(3, 2), PngChunk("IEND", {})}),
         ImageFormat::Png, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"PNG chunk of a non-letter type", Png({IhdrChunk(300, 200), PngChunk("t%Xt", {1, 2})}),
         ImageFormat::Png, ScanFailure::Damaged, 0, 0, std::nullopt},

        // TIFF.
        {"TIFF little-endian at 300", TiffStream(false, {ScanPage(640, 480, 300)}),
         ImageFormat::Tiff, ScanFailure::None, 640, 480, Dpi{300, 300}},
        {"TIFF big-endian, X and Y apart, LONG sides",
         TiffStream(true, {{Long(kWidthTag, 150), Long(kHeightTag, 90),
                            Rational(kXResolutionTag, 150), Rational(kYResolutionTag, 300)}}),
         ImageFormat::Tiff, ScanFailure::None, 150, 90, Dpi{150, 300}},
        {"TIFF resolution as SHORT and LONG",
         TiffStream(false,
                    {{Short(kWidthTag, 400), Short(kHeightTag, 600), Short(kXResolutionTag, 300),
                      Long(kYResolutionTag, 300), Short(kResolutionUnitTag, 2)}}),
         ImageFormat::Tiff, ScanFailure::None, 400, 600, Dpi{300, 300}},
        {"TIFF per centimetre",
         TiffStream(true,
                    {{Short(kWidthTag, 400), Short(kHeightTag, 600),
                      Rational(kXResolutionTag, 7740457, 65536),
                      Rational(kYResolutionTag, 7740457, 65536), Short(kResolutionUnitTag, 3)}}),
         ImageFormat::Tiff, ScanFailure::None, 400, 600,
         Dpi{7740457.0 / 65536 * 2.54, 7740457.0 / 65536 * 2.54}},
        {"TIFF unit 1 records nothing",
         TiffStream(false,
                    {{Short(kWidthTag, 400), Short(kHeightTag, 600), Rational(kXResolutionTag, 300),
                      Rational(kYResolutionTag, 300), Short(kResolutionUnitTag, 1)}}),
         ImageFormat::Tiff, ScanFailure::None, 400, 600, std::nullopt},
        {"TIFF with its directory after the image data",
         TiffStream(true, {ScanPage(640, 480, 300)}, 4000), ImageFormat::Tiff, ScanFailure::None,
         640, 480, Dpi{300, 300}},
        {"TIFF, two pages: the first counts",
         TiffStream(false, {ScanPage(640, 480, 300), ScanPage(100, 50, 150)}), ImageFormat::Tiff,
         ScanFailure::None, 640, 480, Dpi{300, 300}},
        {"TIFF orientation 8",
         TiffStream(false,
                    {{Short(kWidthTag, 640), Short(kHeightTag, 480), Short(kOrientationTag, 8)}}),
         ImageFormat::Tiff, ScanFailure::None, 480, 640, std::nullopt},
        {"TIFF whose chain loops: the first page still counts",
         [] {
             Bytes file = TiffStream(true, {ScanPage(640, 480, 300)});
             // ScanPage has 5 entries, so the next-directory pointer lies at 8 + 2 + 60. Pointing
             // it back at 8, the first directory, makes the chain loop, yet the first page must
             // still be read.
             Put32(file, 8 + 2 + 12 * 5, 8, true);
             return file;
         }(),
         ImageFormat::Tiff, ScanFailure::None, 640, 480, Dpi{300, 300}},
        {"TIFF with a resolution unit of an unexpected type",
         TiffStream(false,
                    {{Short(kWidthTag, 640), Short(kHeightTag, 480), Rational(kXResolutionTag, 300),
                      Rational(kYResolutionTag, 300), Rational(kResolutionUnitTag, 2)}}),
         ImageFormat::Tiff, ScanFailure::None, 640, 480, std::nullopt},
        {"TIFF with a resolution tag twice",
         TiffStream(false,
                    {{Short(kWidthTag, 640), Short(kHeightTag, 480), Rational(kXResolutionTag, 300),
                      Rational(kXResolutionTag, 200), Rational(kYResolutionTag, 300)}}),
         ImageFormat::Tiff, ScanFailure::None, 640, 480, std::nullopt},
        {"TIFF directory past the end",
         [] {
             Bytes file = TiffStream(false, {ScanPage(640, 480, 300)});
             // The first directory's offset, set to 100000, lies past the file, so no page can be
             // read at all.
             Put32(file, 4, 100000, false);
             return file;
         }(),
         ImageFormat::Tiff, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"TIFF directory pointing into its header",
         [] {
             Bytes file = TiffStream(false, {ScanPage(640, 480, 300)});
             // An offset of 2 falls inside the 8-byte header, which the walker must refuse rather
             // than parse the header as entries.
             Put32(file, 4, 2, false);
             return file;
         }(),
         ImageFormat::Tiff, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"TIFF cut inside its directory",
         [] {
             Bytes file = TiffStream(true, {ScanPage(640, 480, 300)});
             // Keeps the count and only 3 of the 5 twelve-byte entries, so the directory ends
             // early.
             file.resize(8 + 2 + 12 * 3);
             return file;
         }(),
         ImageFormat::Tiff, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"TIFF with an empty directory",
         [] {
             // Little-endian header with its directory at 8, a count of 0, then a next pointer of
             // 0. A page without entries has no sides, so it is Damaged.
             Bytes file{'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
             return file;
         }(),
         ImageFormat::Tiff, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"TIFF without a height",
         TiffStream(false, {{Short(kWidthTag, 640), Rational(kXResolutionTag, 300)}}),
         ImageFormat::Tiff, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"TIFF width as a rational",
         TiffStream(false, {{Rational(kWidthTag, 640), Short(kHeightTag, 480)}}), ImageFormat::Tiff,
         ScanFailure::Damaged, 0, 0, std::nullopt},
        {"BigTIFF is left to the codec",
         {'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0},
         ImageFormat::BigTiff,
         ScanFailure::None,
         0,
         0,
         std::nullopt},

        // BMP.
        {"BMP at 11811 px/m", Bmp(30, 20, 11811, 11811), ImageFormat::Bmp, ScanFailure::None, 30,
         20, Dpi{kPngDpi300, kPngDpi300}},
        {"BMP top down, no resolution", Bmp(30, -20, 0, 0), ImageFormat::Bmp, ScanFailure::None, 30,
         20, std::nullopt},
        {"BMP with a version 5 header", Bmp(7, 3, 2835, 5670, 124), ImageFormat::Bmp,
         ScanFailure::None, 7, 3, Dpi{2835 * 0.0254, 5670 * 0.0254}},
        {"BMP with an OS/2 2.x header", Bmp(7, 3, 11811, 11811, 64), ImageFormat::Bmp,
         ScanFailure::None, 7, 3, Dpi{kPngDpi300, kPngDpi300}},
        {"BMP with an OS/2 2.x header and Huffman data",
         [] {
             Bytes file = Bmp(7, 3, 11811, 11811, 64);
             // With the 64-byte header, bytes 30 to 33 are the compression field, 14 bytes of file
             // header plus 16 into the info header. The value 3, which the row's name calls
             // Huffman data, is expected to be refused.
             Put32(file, 30, 3, false);
             return file;
         }(),
         ImageFormat::Bmp, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"BMP with the oldest header", Bmp(7, 3, 0, 0, 12), ImageFormat::Bmp, ScanFailure::None, 7,
         3, std::nullopt},
        {"BMP with negative pixels per metre", Bmp(7, 3, -11811, -11811), ImageFormat::Bmp,
         ScanFailure::None, 7, 3, std::nullopt},
        {"BMP cut inside its rows",
         [] {
             Bytes file = Bmp(30, 20, 11811, 11811);
             // Dropping one byte leaves the pixel rows one byte short of what the header promises.
             file.resize(file.size() - 1);
             return file;
         }(),
         ImageFormat::Bmp, ScanFailure::Truncated, 0, 0, std::nullopt},
        {"BMP cut inside its header",
         [] {
             Bytes file = Bmp(30, 20, 11811, 11811);
             // 30 bytes hold the 14-byte file header but only 16 bytes of the info header.
             file.resize(30);
             return file;
         }(),
         ImageFormat::Bmp, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"BMP with an unknown header size",
         [] {
             Bytes file = Bmp(30, 20, 0, 0);
             // The info header's own size field sits at 14. The value 41 matches no header size
             // the walker accepts.
             Put32(file, 14, 41, false);
             return file;
         }(),
         ImageFormat::Bmp, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"BMP with 2 planes",
         [] {
             Bytes file = Bmp(30, 20, 0, 0);
             // The planes field sits at 26. Any value other than 1 is refused here.
             Put16(file, 26, 2, false);
             return file;
         }(),
         ImageFormat::Bmp, ScanFailure::Damaged, 0, 0, std::nullopt},
        {"BMP with data offset past the end",
         [] {
             Bytes file = Bmp(30, 20, 0, 0);
             // The pixel-data offset sits at 10 in the file header. 900000 lies past the end,
             // which reads as Truncated rather than Damaged.
             Put32(file, 10, 900000, false);
             return file;
         }(),
         ImageFormat::Bmp, ScanFailure::Truncated, 0, 0, std::nullopt},

        // Cut files, and what may follow a whole image.
        {"JPEG cut inside its image",
         [&] {
             Bytes file = Jpeg({JfifSegment(1, 300, 300), frame});
             // Dropping the last two bytes leaves the file ending inside the image after the scan
             // marker, which must be Truncated even though the frame was read.
             file.resize(file.size() - 2);
             return file;
         }(),
         ImageFormat::Jpeg, ScanFailure::Truncated, 0, 0, std::nullopt},
        {"JPEG cut inside its image, an end marker in its EXIF block",
         [&] {
             Bytes tiff = ExifTiff(false, exif300);
             // Markers that look like an end of image, placed inside the EXIF block. The expected
             // Truncated shows they are skipped as segment content, not taken as the real end.
             tiff.insert(tiff.end(), {0xFF, 0xD8, 0xFF, 0xD9});  // a thumbnail's markers
             Bytes file = Jpeg({ExifSegment(tiff), frame});
             file.resize(file.size() - 2);
             return file;
         }(),
         ImageFormat::Jpeg, ScanFailure::Truncated, 0, 0, std::nullopt},
        {"JPEG with a line of text after its image",
         Join({Jpeg({JfifSegment(1, 300, 300), frame}), {'p', 'a', 'g', 'e', ' ', '7', '\n'}}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{300, 300}},
        {"JPEG with a second image after its own",
         Join({Jpeg({JfifSegment(1, 300, 300), frame}), Jpeg({FrameSegment(160, 120)})}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{300, 300}},
        {"JPEG with a maker trailer of 100 KiB after its image",
         Join({Jpeg({JfifSegment(1, 300, 300), frame}), Bytes(100 * 1024, 0x20)}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{300, 300}},
        {"PNG cut inside its data",
         [] {
             Bytes file = Png({IhdrChunk(300, 200)});
             // An empty last chunk takes 12 bytes (length, type, CRC). Removing those 12 and 3
             // more ends the file inside the chunk before it, which this row names the data.
             file.resize(file.size() - 12 - 3);
             return file;
         }(),
         ImageFormat::Png, ScanFailure::Truncated, 0, 0, std::nullopt},
        {"PNG cut before its end", Join({kPngSignature, IhdrChunk(300, 200), DataChunk()}),
         ImageFormat::Png, ScanFailure::Truncated, 0, 0, std::nullopt},
        {"PNG with bytes after its end", Join({Png({IhdrChunk(300, 200)}), Bytes(40, 0)}),
         ImageFormat::Png, ScanFailure::None, 300, 200, std::nullopt},
        {"TIFF whose last strip ends past the file", StripTiff({40, 50, 60}, {10, 10, 200}),
         ImageFormat::Tiff, ScanFailure::Truncated, 0, 0, std::nullopt},
        {"TIFF whose strips end at the file's end", StripTiff({40, 50, 60}, {10, 10, 4}),
         ImageFormat::Tiff, ScanFailure::None, 64, 3, Dpi{300, 300}},
        {"TIFF of one strip past the file",
         TiffStream(false, {{Short(kWidthTag, 64), Short(kHeightTag, 3), Long(kStripOffsetsTag, 8),
                             Long(kStripByteCountsTag, 192)}}),
         ImageFormat::Tiff, ScanFailure::Truncated, 0, 0, std::nullopt},
        {"TIFF whose tiles end past the file",
         TiffStream(true, {{Short(kWidthTag, 64), Short(kHeightTag, 3), Long(kTileOffsetsTag, 8),
                            Long(kTileByteCountsTag, 1 << 20)}}),
         ImageFormat::Tiff, ScanFailure::Truncated, 0, 0, std::nullopt},
        {"TIFF whose strip list lies past the file",
         TiffStream(false, {{Short(kWidthTag, 64),
                             Short(kHeightTag, 3),
                             {kStripOffsetsTag, TIFF_LONG, 3, 5000, 0},
                             {kStripByteCountsTag, TIFF_LONG, 3, 5012, 0}}}),
         ImageFormat::Tiff, ScanFailure::Truncated, 0, 0, std::nullopt},
        {"BMP whose compressed data ends past the file",
         [] {
             Bytes file = Bmp(30, 20, 0, 0);
             // Compression 1, per the comment, with the bit count at 28 set to 8 to match it.
             Put32(file, 30, 1, false);  // RLE8
             Put16(file, 28, 8, false);
             // The image-size field at 34 claims as many bytes as the whole file. Counted from the
             // pixel-data offset, that necessarily runs past the end.
             Put32(file, 34, static_cast<uint32_t>(file.size()), false);
             return file;
         }(),
         ImageFormat::Bmp, ScanFailure::Truncated, 0, 0, std::nullopt},

        // Not one of the four: for the codec.
        // XMP in each container: one more record, after the others.
        {"JPEG XMP attributes agreeing with JFIF",
         Jpeg({JfifSegment(1, 300, 300),
               XmpSegment(XmpPacket(TiffDescription(ResolutionAttributes("300/1", "300/1", "2")))),
               frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{300, 300}},
        {"JPEG XMP elements keeping 72 beside EXIF's 300",
         Jpeg({ExifSegment(ExifTiff(true, exif300)),
               XmpSegment(XmpPacket(TiffDescription("", ResolutionElements("72/1", "72/1", "2")))),
               frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{300, 300},
         RecordConflict{RecordName::Exif, {300, 300}, RecordName::Xmp, {72, 72}}},
        {"JPEG XMP alone, in centimetres",
         Jpeg({XmpSegment(
                   XmpPacket(TiffDescription(ResolutionAttributes("11811/100", "11811/100", "3")))),
               frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508,
         Dpi{11811.0 / 100 * 2.54, 11811.0 / 100 * 2.54}},
        {"JPEG XMP that cannot be followed is no record",
         Jpeg({JfifSegment(1, 300, 300),
               XmpSegment(XmpPacket(TiffDescription(ResolutionAttributes("72/1", "72/1"),
                                                    ResolutionElements("72/1", "")))),
               frame}),
         ImageFormat::Jpeg, ScanFailure::None, 2480, 3508, Dpi{300, 300}},
        {"PNG XMP keeping 72 beside pHYs",
         Png({IhdrChunk(300, 200), PhysChunk(11811, 11811),
              XmpChunk(XmpPacket(TiffDescription(ResolutionAttributes("72/1", "72/1"))))}),
         ImageFormat::Png, ScanFailure::None, 300, 200, Dpi{kPngDpi300, kPngDpi300},
         RecordConflict{RecordName::Phys, {kPngDpi300, kPngDpi300}, RecordName::Xmp, {72, 72}}},
        {"PNG XMP alone, after the data",
         Join({kPngSignature, IhdrChunk(300, 200), DataChunk(),
               XmpChunk(XmpPacket(TiffDescription("", ResolutionElements("150", "150")))),
               PngChunk("IEND", {})}),
         ImageFormat::Png, ScanFailure::None, 300, 200, Dpi{150, 150}},
        {"PNG XMP compressed is no record",
         Png({IhdrChunk(300, 200),
              XmpChunk(XmpPacket(TiffDescription(ResolutionAttributes("72/1", "72/1"))), true)}),
         ImageFormat::Png, ScanFailure::None, 300, 200, std::nullopt},
        {"TIFF XMP keeping 72 beside the page's 300",
         TiffWithXmp(false, ScanPage(640, 480, 300),
                     XmpPacket(TiffDescription("", ResolutionElements("72/1", "72/1", "2")))),
         ImageFormat::Tiff, ScanFailure::None, 640, 480, Dpi{300, 300},
         RecordConflict{RecordName::Tiff, {300, 300}, RecordName::Xmp, {72, 72}}},
        {"TIFF XMP agreeing, as plain numbers",
         TiffWithXmp(true, ScanPage(640, 480, 300),
                     XmpPacket(TiffDescription(ResolutionAttributes("300", "300")))),
         ImageFormat::Tiff, ScanFailure::None, 640, 480, Dpi{300, 300}},
        {"TIFF XMP alone",
         TiffWithXmp(true, {Short(kWidthTag, 640), Short(kHeightTag, 480)},
                     XmpPacket(TiffDescription(ResolutionAttributes("400/1", "400/1")))),
         ImageFormat::Tiff, ScanFailure::None, 640, 480, Dpi{400, 400}},

        {"GIF",
         {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
         ImageFormat::Unknown,
         ScanFailure::None,
         0,
         0,
         std::nullopt},
        {"text",
         {'h', 'e', 'l', 'l', 'o', '\n'},
         ImageFormat::Unknown,
         ScanFailure::None,
         0,
         0,
         std::nullopt},
        {"one byte", {0xFF}, ImageFormat::Unknown, ScanFailure::None, 0, 0, std::nullopt},
    };
}

// Compares two optional resolutions: both present with the same x and y, or both absent. The
// ASSERT returns only from this helper, so the calling loop goes on to the next row.
void ExpectDpi(const std::optional<Dpi>& got, const std::optional<Dpi>& expected,
               const std::string& what) {
    ASSERT_EQ(got.has_value(), expected.has_value()) << what;
    if (!got) return;
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so 118 × 2.54 computed here matches
    // the walker's own product.
    EXPECT_DOUBLE_EQ(got->x, expected->x) << what;
    EXPECT_DOUBLE_EQ(got->y, expected->y) << what;
}

// Each row is walked, then turned into the scan outcome. Failed expectations carry the row's
// label, so one bad row does not hide the others.
TEST(HeaderReading, EachFormatsRecordsAndRefusals) {
    for (const ReadCase& c : ReadCases()) {
        const ImageHeader header = Walk(c.file);
        EXPECT_EQ(header.format, c.format) << c.what;
        // Unknown and BigTiff files are checked only for their format; per the row names, they are
        // left to the codec.
        if (c.format == ImageFormat::Unknown || c.format == ImageFormat::BigTiff) continue;
        const ScanOutcome outcome = ScanOutcomeFromHeader(header);
        EXPECT_EQ(outcome.failure, c.failure) << c.what;
        // SizeOutOfRange still reports the claimed sides, such as 100 × 0 or 100000 square, so
        // those rows go on to check width and height.
        if (c.failure != ScanFailure::None && c.failure != ScanFailure::SizeOutOfRange) continue;
        EXPECT_EQ(outcome.width, c.width) << c.what;
        EXPECT_EQ(outcome.height, c.height) << c.what;
        ExpectDpi(outcome.recorded, c.recorded, std::string(c.what) + ": recorded");
        // ASSERT, because the lines below dereference both optionals. A mismatch ends the whole
        // test rather than crashing it.
        ASSERT_EQ(outcome.conflict.has_value(), c.conflict.has_value()) << c.what;
        if (outcome.conflict) {
            EXPECT_EQ(outcome.conflict->firstName, c.conflict->firstName) << c.what;
            EXPECT_EQ(outcome.conflict->otherName, c.conflict->otherName) << c.what;
            ExpectDpi(outcome.conflict->first, c.conflict->first, std::string(c.what) + ": first");
            ExpectDpi(outcome.conflict->other, c.conflict->other, std::string(c.what) + ": other");
        }
    }
}

// Every cut of every file is refused or reads the same frame (and, when a
// resolution survives, one the whole file records); none reads past the end
// or hangs.
TEST(HeaderReading, EveryTruncationIsRefusedOrReadsTheSameFrame) {
    // Only accepted files are cut; a file already refused has no frame to compare against.
    for (const ReadCase& c : ReadCases()) {
        if (c.failure != ScanFailure::None || c.format == ImageFormat::Unknown ||
            c.format == ImageFormat::BigTiff) {
            continue;
        }
        for (size_t length = 0; length < c.file.size(); ++length) {
            // Lengths run from 0 to one short of the full size, so each strict prefix is tried
            // exactly once and the whole file never is.
            const Bytes cut(c.file.begin(), c.file.begin() + static_cast<ptrdiff_t>(length));
            const ImageHeader header = Walk(cut);
            // A prefix may be refused or not recognised at all, for example when it is shorter
            // than a signature. The rule checked is that a cut never yields a different frame.
            if (header.fault != HeaderFault::None || header.format == ImageFormat::Unknown) {
                continue;
            }
            const ScanOutcome outcome = ScanOutcomeFromHeader(header);
            EXPECT_EQ(outcome.width, c.width) << c.what << " cut to " << length;
            EXPECT_EQ(outcome.height, c.height) << c.what << " cut to " << length;
            // Where the records disagree, the cut may have taken the one
            // that counts and left the other.
            const bool other = c.conflict && outcome.recorded &&
                               DpiPairText(*outcome.recorded) == DpiPairText(c.conflict->other);
            // A cut may also lose every record. Only a resolution that is present and is not the
            // other record must equal the full file's.
            if (outcome.recorded && !other) {
                ExpectDpi(outcome.recorded, c.recorded,
                          std::string(c.what) + " cut to " + std::to_string(length));
            }
            // A PNG must keep its first data chunk, a BMP all its rows.
            if (c.format == ImageFormat::Png) {
                // Any PNG prefix that is accepted must run past the first data chunk's start plus
                // its 12 bytes of length, type and CRC.
                EXPECT_GT(length, header.png.firstDataOffset + 12) << c.what;
            }
            // Every BMP prefix loses pixel rows, so any accepted cut at all fails here.
            EXPECT_NE(c.format, ImageFormat::Bmp) << c.what << " cut to " << length;
        }
    }
}

// Checks that each offset the walker records points at the right bytes of a JPEG holding JFIF,
// EXIF and Photoshop records in that order, by reading the file at those offsets.
TEST(HeaderWalk, JpegLayoutTellsWhereEachRecordLives) {
    const Bytes jfif = JfifSegment(1, 72, 72);
    const TiffPage ifd0 = {Short(kOrientationTag, 1), Rational(kXResolutionTag, 180),
                           Rational(kYResolutionTag, 180), Short(kResolutionUnitTag, 2)};
    const Bytes tiff = TiffStream(true, {ifd0});
    const Bytes exif = ExifSegment(tiff);
    const Bytes photoshop = PhotoshopSegment(300);
    const Bytes frame = FrameSegment(2480, 3508);
    const Bytes file = Jpeg({jfif, exif, photoshop, frame});
    const ImageHeader header = Walk(file);
    ASSERT_EQ(header.fault, HeaderFault::None);

    const JpegLayout& jpeg = header.jpeg;
    EXPECT_TRUE(jpeg.jfif.present);
    // The JFIF segment follows the 2-byte start marker directly.
    EXPECT_EQ(jpeg.jfif.segmentOffset, 2u);
    // 11 = marker 2 + length 2 + 5 identifier bytes + 2 version bytes.
    EXPECT_EQ(jpeg.jfif.unitsOffset, 2u + 11);
    EXPECT_EQ(At(file, jpeg.jfif.unitsOffset), 1);
    EXPECT_EQ(jpeg.jfif.densityOffset, 2u + 12);
    // Densities are big-endian 16-bit, X then Y, so their low bytes sit at +1 and +3.
    EXPECT_EQ(At(file, jpeg.jfif.densityOffset + 1), 72);
    EXPECT_EQ(At(file, jpeg.jfif.densityOffset + 3), 72);

    const uint64_t exifAt = 2 + jfif.size();
    EXPECT_EQ(jpeg.exifSegmentOffset, exifAt);
    const TiffLayout& t = jpeg.exif;
    EXPECT_TRUE(t.present);
    EXPECT_FALSE(t.damaged);
    EXPECT_TRUE(t.bigEndian);
    // base skips marker 2, length 2 and the 6-byte EXIF identifier. All TIFF offsets inside are
    // relative to base.
    EXPECT_EQ(t.base, exifAt + 10);
    EXPECT_EQ(t.limit, exifAt + exif.size());
    EXPECT_TRUE(t.chainComplete);
    ASSERT_EQ(t.directories.size(), 1u);
    const TiffDirectory& d = t.directories[0];
    EXPECT_EQ(d.offset, t.base + 8);
    EXPECT_EQ(d.pointerOffset, t.base + 4);
    EXPECT_EQ(d.entryCount, 4);
    // Four 12-byte entries follow the 2-byte count, so the next pointer lies at +50.
    EXPECT_EQ(d.nextPointerOffset, t.base + 8 + 2 + 48);
    EXPECT_EQ(d.nextDirectory, 0u);
    // Orientation comes first, so XResolution is the second entry, at 12 past the count.
    EXPECT_EQ(d.xResolution.offset, t.base + 8 + 2 + 12);
    EXPECT_EQ(d.xResolution.type, TIFF_RATIONAL);
    EXPECT_EQ(d.xResolution.count, 1u);
    // Rationals live after the directory: 2 + 48 bytes of entries, 4 of next pointer, then 8 bytes
    // for X, then 8 for Y.
    EXPECT_EQ(d.xResolution.valueOffset, t.base + 8 + 2 + 48 + 4);
    EXPECT_EQ(d.yResolution.valueOffset, t.base + 8 + 2 + 48 + 4 + 8);
    EXPECT_EQ(At(file, d.xResolution.valueOffset + 3), 180);  // numerator, big-endian
    EXPECT_EQ(d.resolutionUnit.offset, t.base + 8 + 2 + 36);
    EXPECT_EQ(d.resolutionUnit.valueOffset, t.base + 8 + 2 + 36 + 8);
    // A SHORT sits in the first two bytes of the 4-byte value field, so big-endian 2 has its low
    // byte at +1.
    EXPECT_EQ(At(file, d.resolutionUnit.valueOffset + 1), 2);  // SHORT, big-endian, left-justified
    EXPECT_EQ(d.orientation.value, 1.0);

    const PhotoshopResolution& ps = jpeg.photoshop;
    EXPECT_TRUE(ps.present);
    EXPECT_EQ(ps.segmentOffset, exifAt + exif.size());
    // Photoshop stores resolution as 16.16 fixed point, so 300 becomes 300 << 16 = 19660800.
    EXPECT_EQ(ps.xFixed, 300u << 16);
    EXPECT_EQ(ps.yFixed, 300u << 16);
    EXPECT_EQ(ps.xUnit, 1);
    EXPECT_EQ(ps.yUnit, 1);
    EXPECT_EQ(At(file, ps.valueOffset), 0x01);  // 300 = 0x012C
    EXPECT_EQ(At(file, ps.valueOffset + 1), 0x2C);
    // The Y value starts 8 bytes after X, so its second byte is again 0x2C.
    EXPECT_EQ(At(file, ps.valueOffset + 9), 0x2C);

    EXPECT_EQ(jpeg.frameOffset, exifAt + exif.size() + photoshop.size());
    EXPECT_EQ(jpeg.scanOffset, jpeg.frameOffset + frame.size());
    // The scan segment begins right after the frame; its marker byte after 0xFF is 0xDA.
    EXPECT_EQ(At(file, jpeg.scanOffset + 1), 0xDA);
}

// What a writer must know before it adds a JFIF header or trusts one.
TEST(HeaderWalk, JpegColourMarkersRepeatedAndShortRecords) {
    // A frame's component count and IDs, the last Adobe transform and flags for repeated or short
    // records are exposed in header.jpeg. Each row sets exactly what that file should produce.
    const Bytes jfif = JfifSegment(1, 72, 72);
    const Bytes exif = ExifSegment(TiffStream(true, {{Rational(kXResolutionTag, 72)}}));
    const struct {
        const char* what;
        Bytes file;
        uint8_t components;
        bool rgbIds;
        // -1 when no Adobe marker appears; otherwise the value of the last one.
        int adobeTransform;
        bool repeated;
        bool shortJfif = false;
        bool strayBytes = false;
    } cases[] = {
        {"YCbCr frame", Jpeg({jfif, FrameSegment(64, 48)}), 3, false, -1, false},
        {"components named R, G, B", Jpeg({FrameSegment(64, 48, 0xC0, 3, true)}), 3, true, -1,
         false},
        {"CMYK with Adobe marker", Jpeg({AdobeSegment(0), FrameSegment(64, 48, 0xC2, 4)}), 4, false,
         0, false},
        {"the last Adobe marker counts",
         Jpeg({AdobeSegment(0), AdobeSegment(2), FrameSegment(64, 48, 0xC0, 4)}), 4, false, 2,
         false},
        {"grey", Jpeg({FrameSegment(64, 48, 0xC0, 1)}), 1, false, -1, false},
        {"two JFIF headers", Jpeg({jfif, jfif, FrameSegment(64, 48)}), 3, false, -1, true},
        {"JFIF header too short",
         Jpeg({JpegSegment(0xE0, {'J', 'F', 'I', 'F', 0, 1}), FrameSegment(64, 48)}), 3, false, -1,
         false, true},
        {"a short JFIF header after a whole one",
         Jpeg({jfif, JpegSegment(0xE0, {'J', 'F', 'I', 'F', 0, 1}), FrameSegment(64, 48)}), 3,
         false, -1, true},
        {"two EXIF blocks", Jpeg({exif, exif, FrameSegment(64, 48)}), 3, false, -1, true},
        {"stray bytes between segments",
         Join({{0xFF, 0xD8}, jfif, {0, 0}, FrameSegment(64, 48), kScanAndEnd}), 3, false, -1, false,
         false, true},
        {"JFXX extension is no second header",
         Jpeg({jfif, JpegSegment(0xE0, {'J', 'F', 'X', 'X', 0, 0x10}), FrameSegment(64, 48)}), 3,
         false, -1, false},
    };
    // Every row must walk without a fault, so these are all accepted files whose oddities show
    // only as flags.
    for (const auto& c : cases) {
        const ImageHeader header = Walk(c.file);
        ASSERT_EQ(header.fault, HeaderFault::None) << c.what;
        EXPECT_EQ(header.jpeg.components, c.components) << c.what;
        EXPECT_EQ(header.jpeg.rgbComponentIds, c.rgbIds) << c.what;
        EXPECT_EQ(header.jpeg.adobeTransform, c.adobeTransform) << c.what;
        // Set for a second whole JFIF header, a short one after a whole one, or a second EXIF
        // block, but not for a JFXX extension.
        EXPECT_EQ(header.jpeg.repeatedRecord, c.repeated) << c.what;
        // Set only when the lone JFIF header is too short. The row with a short header after a
        // whole one expects false here and true for repeated.
        EXPECT_EQ(header.jpeg.shortJfif, c.shortJfif) << c.what;
        EXPECT_EQ(header.jpeg.strayBytes, c.strayBytes) << c.what;
    }
}

// Three pages: full resolution tags, none at all, and LONG resolutions. They are walked in both
// byte orders, with 1000 reserved bytes moving the directories away from the header.
TEST(HeaderWalk, TiffLayoutListsEveryPageWithItsEntries) {
    const std::vector<TiffPage> pages = {
        ScanPage(640, 480, 300),
        {Short(kWidthTag, 100), Short(kHeightTag, 50)},  // no resolution tags
        {Long(kWidthTag, 7), Long(kHeightTag, 9), Long(kXResolutionTag, 96),
         Long(kYResolutionTag, 96)},
    };
    for (const bool bigEndian : {false, true}) {
        const Bytes file = TiffStream(bigEndian, pages, 1000);
        const ImageHeader header = Walk(file);
        ASSERT_EQ(header.fault, HeaderFault::None);
        const TiffLayout& t = header.tiff;
        EXPECT_EQ(t.bigEndian, bigEndian);
        EXPECT_EQ(t.base, 0u);
        EXPECT_EQ(t.limit, file.size());
        EXPECT_TRUE(t.chainComplete);
        ASSERT_EQ(t.directories.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const TiffDirectory& d = t.directories[i];
            EXPECT_EQ(d.offset, TiffDirectoryOffset(pages, i, 1000)) << i;
            // The first page's pointer is the header's field at 4; each later one is the previous
            // directory's next pointer.
            EXPECT_EQ(d.pointerOffset, i == 0 ? 4u : t.directories[i - 1].nextPointerOffset) << i;
            EXPECT_EQ(d.entryCount, pages[i].size()) << i;
            EXPECT_EQ(d.nextPointerOffset, d.offset + 2 + 12 * pages[i].size()) << i;
            // Only the last page's next pointer is 0.
            EXPECT_EQ(d.nextDirectory, i < 2 ? TiffDirectoryOffset(pages, i + 1, 1000) : 0u) << i;
        }
        const TiffDirectory& first = t.directories[0];
        // ScanPage puts XResolution third (+24) and the unit fifth (+48). Its rationals follow the
        // 5 entries (60 bytes) and the 4-byte next pointer.
        EXPECT_EQ(first.xResolution.offset, first.offset + 2 + 24);
        EXPECT_EQ(first.xResolution.valueOffset, first.offset + 2 + 60 + 4);
        EXPECT_EQ(first.yResolution.valueOffset, first.offset + 2 + 60 + 4 + 8);
        EXPECT_EQ(first.resolutionUnit.valueOffset, first.offset + 2 + 48 + 8);
        EXPECT_FALSE(t.directories[1].xResolution.present);
        EXPECT_FALSE(t.directories[1].resolutionUnit.present);
        const TiffDirectory& third = t.directories[2];
        EXPECT_EQ(third.xResolution.type, TIFF_LONG);
        // A single LONG fits the entry's own 4-byte value field, at 8 into the entry.
        EXPECT_EQ(third.xResolution.valueOffset, third.xResolution.offset + 8);
        EXPECT_EQ(third.yResolution.value, 96.0);
        // LONG values with no unit tag still give 96 DPI; a page without resolution tags gives
        // none.
        ExpectDpi(TiffDirectoryDpi(third), Dpi{96, 96}, "third page");
        ExpectDpi(TiffDirectoryDpi(t.directories[1]), std::nullopt, "second page");
    }
}

// Points the second page's next pointer at four bad targets. Each time, the walk stays fault-free,
// keeps both pages and marks the chain incomplete.
TEST(HeaderWalk, TiffChainsThatLoopOrLeaveTheFileEndIncomplete) {
    const std::vector<TiffPage> pages = {ScanPage(640, 480, 300), ScanPage(100, 50, 150)};
    // The second directory's offset plus the count and five entries gives the place of its next
    // pointer.
    const size_t secondNext = TiffDirectoryOffset(pages, 1) + 2 + 12 * 5;
    const struct {
        const char* what;
        uint32_t secondNextValue;
        size_t directories;
    } cases[] = {
        {"back to the first", static_cast<uint32_t>(TiffDirectoryOffset(pages, 0)), 2},
        {"to itself", static_cast<uint32_t>(TiffDirectoryOffset(pages, 1)), 2},
        {"past the end", 1u << 30, 2},
        {"into the header", 4, 2},
    };
    for (const auto& c : cases) {
        Bytes file = TiffStream(false, pages);
        Put32(file, secondNext, c.secondNextValue, false);
        const ImageHeader header = Walk(file);
        EXPECT_EQ(header.fault, HeaderFault::None) << c.what;
        EXPECT_FALSE(header.tiff.chainComplete) << c.what;
        EXPECT_EQ(header.tiff.directories.size(), c.directories) << c.what;
    }
}

// The false argument stops after the first directory. chainComplete then tells whether another
// page was left unread.
TEST(HeaderWalk, TheReadingMayStopAfterTheFirstPage) {
    const Bytes two = TiffStream(true, {ScanPage(640, 480, 300), ScanPage(100, 50, 150)});
    MemorySource twoPages(two.data(), two.size());
    ImageHeader header = WalkImageHeader(twoPages, false);
    EXPECT_EQ(header.tiff.directories.size(), 1u);
    EXPECT_FALSE(header.tiff.chainComplete);
    // storedWidth is the directory's own width, before any orientation swap.
    EXPECT_EQ(header.storedWidth, 640u);

    const Bytes one = TiffStream(true, {ScanPage(640, 480, 300)});
    MemorySource onePage(one.data(), one.size());
    header = WalkImageHeader(onePage, false);
    EXPECT_EQ(header.tiff.directories.size(), 1u);
    // With one page the next pointer is 0, so stopping early still leaves the chain complete.
    EXPECT_TRUE(header.tiff.chainComplete);
}

// Where each container keeps its packet, and which packets cannot be
// followed: the writer refuses a file with one of those.
TEST(HeaderWalk, XmpPacketsInEachContainer) {
    const std::string packet = XmpPacket(TiffDescription(ResolutionAttributes("72/1", "96/1")));
    const Bytes frame = FrameSegment(64, 48);
    const Bytes jfif = JfifSegment(1, 72, 72);
    const Bytes ihdr = IhdrChunk(300, 200);
    const TiffPage page = {Short(kWidthTag, 7), Short(kHeightTag, 9)};
    // Flipping the CRC's last bit is what makes the PNG packet below unsure.
    Bytes badCrc = XmpChunk(packet);
    badCrc.back() ^= 1;
    Bytes outside = TiffWithXmp(true, page, packet);
    // The packet sits before the directory, so the last entry's value field is 8 bytes from the
    // end, just before the 4-byte next pointer. Pointing it to 1 MiB puts the packet past the
    // file.
    Put32(outside, outside.size() - 4 - 4, 1u << 20, true);  // tag 700's place, the last entry
    const struct {
        const char* what;
        Bytes file;
        // Each expected offset is absolute within the file. For JPEG, 2 + 4 + 29 skips the start
        // marker, the segment's marker and length, and a 29-byte identifier.
        uint64_t container;  // 0 when unsure
        uint64_t packetAt;
        bool unsure;
    } cases[] = {
        {"JPEG APP1", Jpeg({XmpSegment(packet), frame}), 2, 2 + 4 + 29, false},
        {"PNG iTXt", Png({ihdr, XmpChunk(packet)}), 8 + ihdr.size(), 8 + ihdr.size() + 8 + 18 + 4,
         false},
        {"TIFF tag 700", TiffWithXmp(false, page, packet), 8 + packet.size() + 2 + 24, 8, false},
        {"JPEG with two packets", Jpeg({XmpSegment(packet), XmpSegment(packet), frame}), 0, 0,
         true},
        {"JPEG with an extension packet",
         Jpeg({XmpSegment(packet),
               JpegSegment(0xE1, Join({TextBytes("http://ns.adobe.com/xmp/extension/"),
                                       {0},
                                       TextBytes("0123456789abcdef0123456789abcdef....")})),
               frame}),
         0, 0, true},
        {"PNG with two packets", Png({ihdr, XmpChunk(packet), XmpChunk(packet)}), 0, 0, true},
        {"PNG compressed", Png({ihdr, XmpChunk(packet, true)}), 0, 0, true},
        {"PNG iTXt with a bad CRC", Png({ihdr, badCrc}), 0, 0, true},
        {"TIFF packet past the end", outside, 0, 0, true},
        {"TIFF tag 700 twice",
         [&] {
             TiffPage twice = page;
             // A second tag 700 entry, type 7, covering the same packet at offset 8. A duplicate
             // alone makes the packet unsure.
             twice.push_back({700, 7, static_cast<uint32_t>(packet.size()), 8, 0});
             return TiffWithXmp(false, twice, packet);
         }(),
         0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageHeader header = Walk(c.file);
        ASSERT_EQ(header.fault, HeaderFault::None);
        // Selects the XMP record by format; a TIFF's packet is looked up on its first directory.
        const XmpRecord& xmp = header.format == ImageFormat::Jpeg  ? header.jpeg.xmp
                               : header.format == ImageFormat::Png ? header.png.xmp
                                                                   : header.tiff.directories[0].xmp;
        EXPECT_TRUE(xmp.present);
        EXPECT_EQ(xmp.unsure, c.unsure);
        // An unsure packet is still present, but it must yield no recorded resolution.
        if (c.unsure) {
            EXPECT_FALSE(ScanOutcomeFromHeader(header).recorded);
            continue;
        }
        EXPECT_EQ(xmp.containerOffset, c.container);
        EXPECT_EQ(xmp.packetOffset, c.packetAt);
        EXPECT_EQ(xmp.packetLength, packet.size());
        // Slices the raw file at a value's offset and length, so the check proves the offsets
        // point at the packet's own text.
        const auto text = [&](const XmpValue& value) {
            return std::string(
                c.file.begin() + static_cast<ptrdiff_t>(value.offset),
                c.file.begin() + static_cast<ptrdiff_t>(value.offset + value.length));
        };
        EXPECT_EQ(text(xmp.xResolution), "72/1");
        EXPECT_EQ(text(xmp.yResolution), "96/1");
        EXPECT_FALSE(xmp.resolutionUnit.present);
        ExpectDpi(ScanOutcomeFromHeader(header).recorded, Dpi{72, 96}, c.what);
    }
}

// Checks the PNG pHYs and data offsets and the BMP resolution fields against the bytes of built
// files.
TEST(HeaderWalk, PngAndBmpLayouts) {
    const Bytes ihdr = IhdrChunk(300, 200);
    const Bytes text = TextChunk();
    const Bytes phys = PhysChunk(11811, 11811);
    const Bytes withPhys = Png({ihdr, text, phys});
    ImageHeader header = Walk(withPhys);
    ASSERT_EQ(header.fault, HeaderFault::None);
    // physOffset is the chunk's start, so its type's first letter sits 4 bytes in, after the
    // length.
    EXPECT_EQ(header.png.physOffset, 8 + ihdr.size() + text.size());
    EXPECT_EQ(At(withPhys, header.png.physOffset + 4), 'p');
    EXPECT_FALSE(header.png.physDamaged);
    EXPECT_EQ(header.png.unit, 1);
    EXPECT_EQ(header.png.firstDataOffset, 8 + ihdr.size() + text.size() + phys.size());
    EXPECT_EQ(At(withPhys, header.png.firstDataOffset + 4), 'I');

    header = Walk(Png({ihdr}));
    // 0 stands for no pHYs chunk.
    EXPECT_EQ(header.png.physOffset, 0u);
    EXPECT_EQ(header.png.firstDataOffset, 8 + ihdr.size());

    header = Walk(Png({ihdr, phys, phys}));
    // A second pHYs marks the record damaged, while the first one's offset is kept.
    EXPECT_TRUE(header.png.physDamaged) << "two pHYs chunks";
    EXPECT_EQ(header.png.physOffset, 8 + ihdr.size());

    const Bytes bmp = Bmp(30, 20, 11811, 2835);
    header = Walk(bmp);
    ASSERT_EQ(header.fault, HeaderFault::None);
    EXPECT_EQ(header.bmp.infoSize, 40u);
    // The X resolution follows 14 bytes of file header and 24 bytes of info header.
    EXPECT_EQ(header.bmp.xPelsOffset, 38u);
    EXPECT_EQ(header.bmp.xPelsPerMetre, 11811);
    EXPECT_EQ(header.bmp.yPelsPerMetre, 2835);
    // Y follows X, little-endian, so its low byte is 2835 & 0xFF.
    EXPECT_EQ(At(bmp, header.bmp.xPelsOffset + 4), 2835 & 0xFF);
}

// The walker reads the structures, never the image data between them.
TEST(HeaderWalk, ReadsOnlyTheHeadersWhereverTheySit) {
    // A megabyte of data placed around the headers in each format. The reads counted must stay
    // under 512 bytes and 32 calls, so the walker has to skip that data by seeking.
    const size_t data = 1 << 20;
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"TIFF with its directory after a megabyte",
         TiffStream(true, {ScanPage(640, 480, 300)}, data)},
        {"JPEG with a megabyte of scan data",
         [&] {
             Bytes file = Jpeg({JfifSegment(1, 300, 300), FrameSegment(640, 480)});
             // The filler goes before the last two bytes, inside the image after the scan marker.
             file.insert(file.end() - 2, data, 0x55);
             return file;
         }()},
        {"PNG with a megabyte of ancillary chunk before the data",
         Png({IhdrChunk(640, 480), PngChunk("zzZz", Bytes(data, 1)), PhysChunk(11811, 11811)})},
        {"BMP of a megabyte", Bmp(1024, 342, 11811, 11811)},
    };
    for (const auto& c : cases) {
        // CountingSource counts calls and bytes, so the limits below measure what the walker asked
        // for.
        CountingSource source(c.file);
        const ImageHeader header = WalkImageHeader(source);
        EXPECT_EQ(header.fault, HeaderFault::None) << c.what;
        EXPECT_LT(source.bytesRead, 512u) << c.what;
        EXPECT_LT(source.reads, 32u) << c.what;
    }
}

}  // namespace
