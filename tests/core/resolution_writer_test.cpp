/*
 * Tests PlanResolutionWrite, which plans the byte changes that set an image's recorded DPI, on
 * JPEG, PNG, TIFF, XMP and BMP files built by the image_bytes helpers. A case goes through
 * PlanFor, which plans from an in-memory source, and Written, which applies the plan with
 * ApplyPlan; CheckWrite, Walk and the writer's own read-back functions then judge the result.
 * WriteCases lists files that must be written, with their shown size and whether the plan stays in
 * place. RefusalCases lists files that must be refused with a given WriteRefusal and an empty
 * plan. Further tests pin exact output bytes, rewriting an already written file, writes cut
 * between changes, and damaged copies.
 */
#include "resolution_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "image_bytes.h"
#include "write_check.h"
#include "written_check.h"

namespace {

using namespace image_bytes;
using written_check::CheckWrite;

// The source only wraps file's bytes, so file must outlive the call; the plan refers to offsets in
// these bytes.
ResolutionWritePlan PlanFor(const Bytes& file, uint32_t dpi) {
    MemorySource source(file.data(), file.size());
    return PlanResolutionWrite(source, dpi);
}

// Applies the planned changes to a copy of file; file itself is left unchanged.
Bytes Written(const Bytes& file, const ResolutionWritePlan& planned) {
    const PlainArray<uint8_t> result = ApplyPlan(file.data(), file.size(), planned.plan);
    return Bytes(result.begin(), result.end());
}

// A single-page TIFF stream wrapped as an EXIF segment, in either byte order.
Bytes ExifOf(bool bigEndian, const TiffPage& ifd0) {
    return ExifSegment(TiffStream(bigEndian, {ifd0}));
}

// Orientation 1 with 72 in both resolutions and unit 2, the records most EXIF cases start from.
const TiffPage kExifRecords = {Short(kOrientationTag, 1), Rational(kXResolutionTag, 72),
                               Rational(kYResolutionTag, 72), Short(kResolutionUnitTag, 2)};

// width and height are what the plan must report, so a quarter-turned file swaps them; inPlace is
// the expected result of IsInPlace for its plan.
struct WriteCase {
    const char* what;
    Bytes file;
    uint32_t width;  // as shown
    uint32_t height;
    bool inPlace;
};

// XMP packets with room for longer values, and with none ("1" grows
// whatever is written).
std::string RoomyXmp(const std::string& x, const std::string& y, const std::string& unit,
                     bool elements = false) {
    // Elements use an empty attribute string and put the values inside the description; attributes
    // put them in its opening tag.
    return XmpPacket(elements ? TiffDescription("", ResolutionElements(x, y, unit))
                              : TiffDescription(ResolutionAttributes(x, y, unit)));
}
// The trailing 0 is passed where RoomyXmp leaves XmpPacket's default, so this packet gets none of
// the room the roomy ones have.
std::string CrampedXmp(bool elements = false) {
    return XmpPacket(elements ? TiffDescription("", ResolutionElements("1", "1"))
                              : TiffDescription(ResolutionAttributes("1", "1")),
                     0);
}
// An XMP packet whose only property is a creator tool, with no tiff resolution properties at all.
const std::string kXmpWithoutResolution = XmpPacket(
    "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
    "xmp:CreatorTool=\"Scanner 2.1\"/>\n");

// Each case must plan without refusal at every DPI tried below. The lambdas build files whose
// values are then rewired with Put32 to share or overlap.
std::vector<WriteCase> WriteCases() {
    const Bytes frame = FrameSegment(2480, 3508);
    const TiffPage noRecords = {Short(kWidthTag, 100), Short(kHeightTag, 50)};
    const Bytes oddTiff = TiffStream(false, {noRecords}, 3);  // 41 bytes: the copy is aligned
    return {
        // JPEG
        {"JFIF only, aspect ratio", Jpeg({JfifSegment(0, 1, 1), frame}), 2480, 3508, true},
        {"JFIF only, per centimetre", Jpeg({JfifSegment(2, 118, 118), frame}), 2480, 3508, true},
        {"EXIF only, big-endian: JFIF added", Jpeg({ExifOf(true, kExifRecords), frame}), 2480, 3508,
         false},
        {"EXIF only, little-endian: JFIF added", Jpeg({ExifOf(false, kExifRecords), frame}), 2480,
         3508, false},
        {"JFIF and EXIF", Jpeg({JfifSegment(1, 72, 72), ExifOf(true, kExifRecords), frame}), 2480,
         3508, true},
        {"EXIF turned a quarter: sides as shown",
         Jpeg({JfifSegment(1, 72, 72),
               ExifOf(false, {Short(kOrientationTag, 6), Rational(kXResolutionTag, 180),
                              Rational(kYResolutionTag, 180)}),
               frame}),
         3508, 2480, true},
        {"EXIF without resolution tags is left as it is",
         Jpeg({JfifSegment(1, 72, 72), ExifOf(true, {Short(kOrientationTag, 1)}), frame}), 2480,
         3508, true},
        {"EXIF with whole-number resolutions and a LONG unit",
         Jpeg({JfifSegment(1, 72, 72),
               ExifOf(false, {Long(kXResolutionTag, 96), Short(kYResolutionTag, 96),
                              Long(kResolutionUnitTag, 3)}),
               frame}),
         2480, 3508, true},
        {"EXIF in centimetres keeps them",
         Jpeg({JfifSegment(1, 72, 72),
               ExifOf(true,
                      {Rational(kXResolutionTag, 7740457, 65536),
                       Rational(kYResolutionTag, 7740457, 65536), Short(kResolutionUnitTag, 3)}),
               frame}),
         2480, 3508, true},
        {"EXIF with only a unit", Jpeg({ExifOf(true, {Short(kResolutionUnitTag, 3)}), frame}), 2480,
         3508, false},
        {"EXIF rationals shared by X and Y",
         [&] {
             // TiffStream puts the first directory at offset 8, after the header; each entry takes
             // 12 bytes and its value field starts 8 bytes in.
             Bytes tiff =
                 TiffStream(true, {{Rational(kXResolutionTag, 72), Rational(kYResolutionTag, 72)}});
             // Y's value points at X's.
             const size_t ifd = 8;
             // 8 + 2 + 12 + 8 = 30 is Y's value offset; 8 + 2 + 24 + 4 = 38 is the first byte
             // after both entries and the 4-byte link, where X's rational lies.
             Put32(tiff, ifd + 2 + 12 + 8, static_cast<uint32_t>(ifd + 2 + 24 + 4), true);
             return Jpeg({ExifSegment(tiff), frame});
         }(),
         2480, 3508, false},
        {"EXIF whose broken link to a second directory points into a resolution value",
         [&] {
             Bytes tiff = TiffStream(true, {kExifRecords});
             // With four entries the link to a next directory sits at 8 + 2 + 48 = 58; pointing it
             // at 64 lands two bytes after the link.
             Put32(tiff, 8 + 2 + 48, 8 + 2 + 48 + 4 + 2, true);  // into X's numerator
             return Jpeg({JfifSegment(1, 72, 72), ExifSegment(tiff), frame});
         }(),
         2480, 3508, true},
        {"progressive frame", Jpeg({JfifSegment(1, 72, 72), FrameSegment(640, 480, 0xC2)}), 640,
         480, true},
        {"progressive frame without JFIF", Jpeg({FrameSegment(640, 480, 0xC2)}), 640, 480, false},
        {"CMYK frame with Adobe marker and no JFIF",
         Jpeg({AdobeSegment(0), FrameSegment(640, 480, 0xC0, 4)}), 640, 480, false},
        {"YCCK progressive frame", Jpeg({AdobeSegment(2), FrameSegment(640, 480, 0xC2, 4)}), 640,
         480, false},
        {"grey frame without JFIF", Jpeg({FrameSegment(640, 480, 0xC0, 1)}), 640, 480, false},
        {"YCbCr frame with Adobe transform 1", Jpeg({AdobeSegment(1), frame}), 2480, 3508, false},
        {"RGB JPEG (Adobe transform 0) with EXIF and no JFIF: none added",
         Jpeg({AdobeSegment(0), ExifOf(false, kExifRecords), frame}), 2480, 3508, true},
        {"components named R, G, B with EXIF in centimetres and no JFIF",
         Jpeg({ExifOf(true, {Rational(kXResolutionTag, 28), Rational(kYResolutionTag, 28),
                             Short(kResolutionUnitTag, 3)}),
               FrameSegment(640, 480, 0xC0, 3, true)}),
         640, 480, true},
        {"EXIF resolution as SRATIONAL",
         Jpeg({JfifSegment(1, 72, 72),
               ExifOf(false, {{kXResolutionTag, TIFF_SRATIONAL, 1, 72, 1},
                              {kYResolutionTag, TIFF_SRATIONAL, 1, 72, 1},
                              Short(kResolutionUnitTag, 2)}),
               frame}),
         2480, 3508, true},
        {"RGB-named components under a JFIF header",
         Jpeg({JfifSegment(1, 72, 72), FrameSegment(640, 480, 0xC0, 3, true)}), 640, 480, true},
        {"Photoshop resolution resource",
         Jpeg({JfifSegment(1, 72, 72), PhotoshopSegment(72), frame}), 2480, 3508, true},
        {"Photoshop resource and EXIF, no JFIF",
         Jpeg({ExifOf(false, kExifRecords), PhotoshopSegment(72), frame}), 2480, 3508, false},
        // PNG
        {"PNG without pHYs", Png({IhdrChunk(300, 200), TextChunk()}), 300, 200, false},
        {"PNG with pHYs", Png({IhdrChunk(300, 200), PhysChunk(2835, 2835)}), 300, 200, true},
        {"PNG with an aspect-only pHYs", Png({IhdrChunk(300, 200), PhysChunk(1, 1, 0)}), 300, 200,
         true},
        {"16-bit PNG without pHYs", Png({IhdrChunk(300, 200, 16, 2), TextChunk()}), 300, 200,
         false},
        {"PNG with its pHYs after the data", LatePhysPng(2835), 300, 200, true},
        {"16-bit grey PNG with pHYs", Png({IhdrChunk(300, 200, 16, 0), PhysChunk(3780, 3780)}), 300,
         200, true},
        // TIFF
        {"TIFF II with records", TiffStream(false, {ScanPage(640, 480, 72)}, 16), 640, 480, true},
        {"TIFF MM with records", TiffStream(true, {ScanPage(640, 480, 72)}, 16), 640, 480, true},
        {"TIFF II without records", TiffStream(false, {noRecords}, 16), 100, 50, false},
        {"TIFF MM without records", TiffStream(true, {noRecords}, 16), 100, 50, false},
        {"TIFF with X and Y but no unit",
         TiffStream(true, {{Short(kWidthTag, 7), Short(kHeightTag, 9),
                            Rational(kXResolutionTag, 72), Rational(kYResolutionTag, 72)}}),
         7, 9, true},
        {"two-page TIFF, the second page with X and Y but no unit",
         TiffStream(false, {ScanPage(640, 480, 72),
                            {Short(kWidthTag, 7), Short(kHeightTag, 9), Long(kXResolutionTag, 72),
                             Long(kYResolutionTag, 72)}}),
         640, 480, true},
        {"TIFF in centimetres keeps them",
         TiffStream(false,
                    {{Short(kWidthTag, 7), Short(kHeightTag, 9), Rational(kXResolutionTag, 118),
                      Rational(kYResolutionTag, 118), Short(kResolutionUnitTag, 3)}}),
         7, 9, true},
        {"TIFF without an absolute unit gets inches",
         TiffStream(true, {{Short(kWidthTag, 7), Short(kHeightTag, 9), Rational(kXResolutionTag, 1),
                            Rational(kYResolutionTag, 1), Short(kResolutionUnitTag, 1)}}),
         7, 9, true},
        {"TIFF with whole-number records",
         TiffStream(false, {{Long(kWidthTag, 7), Long(kHeightTag, 9), Short(kXResolutionTag, 96),
                             Long(kYResolutionTag, 96), Short(kResolutionUnitTag, 3)}}),
         7, 9, true},
        {"two-page TIFF II, first page without records",
         TiffStream(false, {noRecords, ScanPage(640, 480, 72)}), 100, 50, false},
        {"two-page TIFF MM, second page without records",
         TiffStream(true, {ScanPage(640, 480, 72), noRecords}), 640, 480, false},
        {"three pages, none with records",
         TiffStream(false, {noRecords, noRecords, {Short(kWidthTag, 1), Short(kHeightTag, 2)}}),
         100, 50, false},
        {"TIFF ending on an odd offset", oddTiff, 100, 50, false},
        {"TIFF turned a quarter",
         TiffStream(true,
                    {{Short(kWidthTag, 640), Short(kHeightTag, 480), Short(kOrientationTag, 8)}}),
         480, 640, false},
        // XMP
        {"JPEG XMP attributes with room",
         Jpeg({JfifSegment(1, 72, 72), XmpSegment(RoomyXmp("72/1", "72/1", "2")), frame}), 2480,
         3508, true},
        {"JPEG XMP elements in centimetres beside EXIF, with room",
         Jpeg({JfifSegment(1, 72, 72), ExifOf(true, kExifRecords),
               XmpSegment(RoomyXmp("28/1", "28/1", "3", true)), frame}),
         2480, 3508, true},
        {"JPEG XMP without room: its segment grows",
         Jpeg({JfifSegment(1, 72, 72), XmpSegment(CrampedXmp()), frame}), 2480, 3508, false},
        {"JPEG XMP without room and without JFIF",
         Jpeg({ExifOf(false, kExifRecords), XmpSegment(CrampedXmp(true)), frame}), 2480, 3508,
         false},
        {"JPEG XMP without resolution is left as it is",
         Jpeg({JfifSegment(1, 72, 72), XmpSegment(kXmpWithoutResolution), frame}), 2480, 3508,
         true},
        {"PNG XMP attributes with room",
         Png({IhdrChunk(300, 200), PhysChunk(2835, 2835), XmpChunk(RoomyXmp("72/1", "72/1", "1"))}),
         300, 200, true},
        {"PNG XMP after the data, with room",
         Join({kPngSignature, IhdrChunk(300, 200), PhysChunk(2835, 2835), DataChunk(),
               XmpChunk(RoomyXmp("72", "72", "", true)), PngChunk("IEND", {})}),
         300, 200, true},
        {"PNG XMP without room: its chunk grows",
         Png({IhdrChunk(300, 200), PhysChunk(2835, 2835), XmpChunk(CrampedXmp())}), 300, 200,
         false},
        {"PNG XMP after the data, without room, and no pHYs",
         Join({kPngSignature, IhdrChunk(300, 200), DataChunk(), XmpChunk(CrampedXmp(true)),
               PngChunk("IEND", {})}),
         300, 200, false},
        {"TIFF XMP elements with room",
         TiffWithXmp(false, ScanPage(640, 480, 72), RoomyXmp("72/1", "72/1", "2", true)), 640, 480,
         true},
        {"TIFF XMP in centimetres with room",
         TiffWithXmp(true, ScanPage(640, 480, 72), RoomyXmp("28", "28", "3")), 640, 480, true},
        {"TIFF XMP without room: a new copy after the end",
         TiffWithXmp(true, ScanPage(640, 480, 72), CrampedXmp()), 640, 480, false},
        {"TIFF page without records and XMP without room",
         TiffWithXmp(false, {Short(kWidthTag, 640), Short(kHeightTag, 480)}, CrampedXmp(true)), 640,
         480, false},
        {"TIFF XMP without resolution is left as it is",
         TiffWithXmp(false, ScanPage(640, 480, 72), kXmpWithoutResolution), 640, 480, true},
        // BMP
        {"BMP", Bmp(30, 20, 2835, 2835), 30, 20, true},
        {"top-down BMP with a V5 header", Bmp(30, -20, 0, 0, 124), 30, 20, true},
        {"BMP with an OS/2 2.x header", Bmp(30, 20, 2835, 2835, 64), 30, 20, true},
    };
}

TEST(ResolutionWriter, WritesEveryRecordAndKeepsEveryOtherByte) {
    for (const WriteCase& c : WriteCases()) {
        // 1 and MAX_WRITTEN_DPI are the ends of the range the writer accepts; 599 and 300 lie
        // between them.
        for (const uint32_t dpi : {1u, 300u, 599u, MAX_WRITTEN_DPI}) {
            const ResolutionWritePlan planned = PlanFor(c.file, dpi);
            ASSERT_EQ(planned.refusal, WriteRefusal::None) << c.what;
            EXPECT_EQ(planned.width, c.width) << c.what;
            EXPECT_EQ(planned.height, c.height) << c.what;
            // Cases marked false need bytes added: a JFIF segment, a pHYs chunk, a grown XMP
            // segment or chunk, or a copy after a TIFF's end.
            EXPECT_EQ(IsInPlace(planned.plan), c.inPlace) << c.what;
            // CheckWrite reports a problem as text, so an empty string is a pass; the case name
            // and DPI are streamed only when it fails.
            EXPECT_EQ(CheckWrite(c.file.data(), c.file.size(), planned, dpi), "")
                << c.what << " at " << dpi << " DPI";
        }
    }
}

// Writing again gives the same file: a second write finds every record.
TEST(ResolutionWriter, AWrittenFileWritesInPlace) {
    for (const WriteCase& c : WriteCases()) {
        // After one write every record exists, so the second plan must only overwrite bytes with
        // the same values and give back an identical file.
        const Bytes once = Written(c.file, PlanFor(c.file, 300));
        const ResolutionWritePlan again = PlanFor(once, 300);
        ASSERT_EQ(again.refusal, WriteRefusal::None) << c.what;
        EXPECT_TRUE(IsInPlace(again.plan)) << c.what;
        EXPECT_EQ(Written(once, again), once) << c.what;
        // A different DPI on the written file is checked as well, so an in-place write that
        // changes values is also covered.
        EXPECT_EQ(CheckWrite(once.data(), once.size(), PlanFor(once, 1200), 1200), "") << c.what;
    }
}

// The writer's own check of an in-place write, given the bytes the plan
// makes: it accepts them, and refuses the file as it was.
TEST(ResolutionWriter, InPlaceWritesPassTheWritersReadBackCheck) {
    for (const WriteCase& c : WriteCases()) {
        // Only plans that overwrite bytes in place have surroundings to save and compare.
        if (!c.inPlace) continue;
        for (const uint32_t dpi : {1u, 599u, MAX_WRITTEN_DPI}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(dpi));
            MemorySource source(c.file.data(), c.file.size());
            const ImageHeader before = WalkImageHeader(source);
            // This overload plans from a header already walked; the same before header is then the
            // baseline for RecordsHoldWrittenDpi.
            const ResolutionWritePlan planned = PlanResolutionWrite(source, before, dpi);
            ASSERT_EQ(planned.refusal, WriteRefusal::None);
            ChangeSurroundings saved;
            // The bytes around each change are saved before writing, so ReadsAsPlanned can tell a
            // correctly written file from one whose bytes moved.
            ASSERT_TRUE(SaveSurroundings(source, planned.plan, saved));

            const Bytes written = Written(c.file, planned);
            MemorySource after(written.data(), written.size());
            // The written bytes must read as the plan wrote them, and every record in before must
            // now hold dpi.
            EXPECT_TRUE(ReadsAsPlanned(after, planned.plan, saved));
            EXPECT_TRUE(RecordsHoldWrittenDpi(before, Walk(written), dpi));
            // The unwritten file must fail both checks, which shows they detect the write rather
            // than accept anything.
            EXPECT_FALSE(ReadsAsPlanned(source, planned.plan, saved));
            EXPECT_FALSE(RecordsHoldWrittenDpi(before, before, dpi));
        }
    }
}

// A write cut after any of its changes, in the order they reach the disk
// (a crash, a pulled drive), leaves each record reading its old DPI or its
// new one, never an old number in a new unit. X and Y may then disagree,
// which the reading reports.
TEST(ResolutionWriter, AWriteCutBetweenChangesLeavesEachRecordOldOrNew) {
    // Builds a page whose unit entry follows X and Y, so only the unit differs between the cases
    // built from it.
    const auto page = [](TiffField x, TiffField y, uint32_t unit) {
        return TiffPage{Short(kWidthTag, 7), Short(kHeightTag, 9), x, y,
                        Short(kResolutionUnitTag, unit)};
    };
    const TiffPage centimetres =
        page(Rational(kXResolutionTag, 118), Rational(kYResolutionTag, 118), 3);
    // The values lie after the directory, the unit before them.
    const TiffPage noSize = page(Rational(kXResolutionTag, 72), Rational(kYResolutionTag, 72), 1);
    const TiffPage wholeCentimetres =
        page(Short(kXResolutionTag, 118), Long(kYResolutionTag, 118), 3);
    // An empty optional stands for a unit of no size, for which DensityToDpi gives no DPI at all.
    const std::optional<double> none;
    const struct {
        const char* what;
        Bytes file;
        std::optional<double> oldDpi;
    } cases[] = {
        {"TIFF in centimetres", TiffStream(false, {centimetres}), 118 * 2.54},
        {"two pages in centimetres, big-endian", TiffStream(true, {centimetres, centimetres}),
         118 * 2.54},
        {"TIFF in inches", TiffStream(false, {ScanPage(7, 9, 72)}), 72.0},
        {"TIFF with a unit of no size", TiffStream(false, {noSize}), none},
        {"TIFF in whole numbers per centimetre", TiffStream(true, {wholeCentimetres}), 118 * 2.54},
        {"EXIF in centimetres beside JFIF",
         Jpeg({JfifSegment(2, 118, 118), ExifOf(false, centimetres), FrameSegment(7, 9)}),
         118 * 2.54},
        {"EXIF with a unit of no size beside JFIF",
         Jpeg({JfifSegment(0, 1, 1), ExifOf(true, noSize), FrameSegment(7, 9)}), none},
        {"EXIF in whole numbers per centimetre",
         Jpeg({ExifOf(false, wholeCentimetres), FrameSegment(7, 9)}), 118 * 2.54},
    };
    for (const auto& c : cases) {
        const ResolutionWritePlan planned = PlanFor(c.file, 300);
        ASSERT_EQ(planned.refusal, WriteRefusal::None) << c.what;
        // The callback returns true for each change, so every change is collected, in the order
        // the writer would send them to disk.
        std::vector<ByteChange> order;
        ForEachChangeInWriteOrder(planned.plan, [&order](const ByteChange& change) {
            order.push_back(change);
            return true;
        });
        // done runs from 0, nothing written, to order.size(), the whole plan, so every cut point
        // is tried.
        for (size_t done = 0; done <= order.size(); ++done) {
            ResolutionWritePlan cut = planned;
            cut.plan.changes.clear();
            cut.plan.changes.append(order.data(), done);
            // The first done changes are sorted back by offset before the cut plan is applied.
            std::sort(cut.plan.changes.begin(), cut.plan.changes.end(),
                      [](const ByteChange& a, const ByteChange& b) { return a.offset < b.offset; });
            const Bytes file = Written(c.file, cut);
            const ImageHeader header = Walk(file);
            // Every partly written file must still walk without a fault; only the values it
            // records may differ.
            ASSERT_EQ(header.fault, HeaderFault::None) << c.what;
            // A JPEG's records live in its EXIF block, which is read with the same TIFF layout as
            // a TIFF file.
            const TiffLayout& tiff =
                header.format == ImageFormat::Jpeg ? header.jpeg.exif : header.tiff;
            for (const TiffDirectory& directory : tiff.directories) {
                // Each directory's X and Y are read with that directory's own unit, so a new unit
                // over an old number would show up as a wrong DPI.
                const DensityUnit unit =
                    TiffDensityUnit(static_cast<uint32_t>(directory.resolutionUnit.value));
                for (const TiffEntry* value : {&directory.xResolution, &directory.yResolution}) {
                    const std::optional<double> dpi = DensityToDpi(value->value, unit);
                    // Matches when both are absent, or both present and within 1e-9; a present DPI
                    // never matches none.
                    const auto near = [&dpi](std::optional<double> wanted) {
                        return dpi.has_value() == wanted.has_value() &&
                               (!dpi || std::fabs(*dpi - *wanted) < 1e-9);
                    };
                    // A record may be old or new, so X and Y of one directory may each pass with
                    // different values.
                    EXPECT_TRUE(near(c.oldDpi) || near(300.0))
                        << c.what << " after " << done << " changes: " << dpi.value_or(-1);
                }
            }
        }
    }
}

TEST(ResolutionWriter, JpegWithoutJfifGetsAStandardHeaderAfterTheStartOfImage) {
    const Bytes frame = FrameSegment(640, 480);
    const Bytes file = Jpeg({ExifOf(true, kExifRecords), frame});
    // 0x1234 makes the density bytes easy to find: JFIF stores it big-endian as 0x12, 0x34.
    const ResolutionWritePlan planned = PlanFor(file, 0x1234);
    ASSERT_EQ(planned.refusal, WriteRefusal::None);
    // JFIF 1.01, per inch, no thumbnail; the EXIF values in place.
    const Bytes jfif{0xFF, 0xE0, 0, 16,   'J',  'F',  'I',  'F', 0,
                     1,    1,    1, 0x12, 0x34, 0x12, 0x34, 0,   0};
    const Bytes exif =
        ExifOf(true, {Short(kOrientationTag, 1), Rational(kXResolutionTag, 0x1234),
                      Rational(kYResolutionTag, 0x1234), Short(kResolutionUnitTag, 2)});
    // The new segment goes right after the start of image, before EXIF; the EXIF rationals are
    // rewritten in place and the frame follows unchanged.
    EXPECT_EQ(Written(file, planned), Jpeg({jfif, exif, frame}));
}

TEST(ResolutionWriter, PngChunkGoesRightBeforeTheFirstImageData) {
    const Bytes ihdr = IhdrChunk(300, 200);
    const Bytes text = TextChunk();
    const Bytes file = Png({ihdr, text});
    const ResolutionWritePlan planned = PlanFor(file, 300);
    ASSERT_EQ(planned.refusal, WriteRefusal::None);
    // 8 bytes of signature, then IHDR and the text chunk, so the new chunk lands where the first
    // image data began.
    const size_t at = 8 + ihdr.size() + text.size();
    const Bytes expected = Join({Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(at)),
                                 PhysChunk(11811, 11811),
                                 Bytes(file.begin() + static_cast<ptrdiff_t>(at), file.end())});
    EXPECT_EQ(Written(file, planned), expected);

    // A pHYs with unit 0 is rewritten in place to unit metres and the new density; the chunks
    // around it stay where they were.
    const Bytes withPhys = Png({ihdr, PhysChunk(2835, 2835, 0), text});
    EXPECT_EQ(Written(withPhys, PlanFor(withPhys, 300)),
              Png({ihdr, PhysChunk(11811, 11811), text}));
}

// A page without the records: a sorted copy after the file's end, the link
// changed, the old directory left where it was.
TEST(ResolutionWriter, TiffDirectoryCopyKeepsTagOrderAndTheChain) {
    // This page has no resolution entries, so its directory is copied with X, Y and unit added: 4
    // entries + 3 = 7.
    const TiffPage lacking = {Short(kWidthTag, 100), Short(kHeightTag, 50),
                              Short(kOrientationTag, 1), Short(0x0140, 9) /* after 296 */};
    // The second page records 300 already: its values are written over with the same.
    const std::vector<TiffPage> pages = {lacking, ScanPage(640, 480, 300)};
    for (const bool big : {false, true}) {
        Bytes file = TiffStream(big, pages);
        // An odd length makes the copy skip one byte: it starts at file.size() + 1 to sit on a
        // word boundary.
        file.push_back(0);  // an odd length
        const ResolutionWritePlan planned = PlanFor(file, 300);
        ASSERT_EQ(planned.refusal, WriteRefusal::None);
        const Bytes written = Written(file, planned);
        const ImageHeader header = Walk(written);
        ASSERT_EQ(header.tiff.directories.size(), 2u);
        const TiffDirectory& copy = header.tiff.directories[0];
        EXPECT_EQ(copy.offset, file.size() + 1) << "word-aligned after the end";
        EXPECT_EQ(copy.entryCount, 7);
        // Tags must rise strictly, so the three new entries are placed among the old ones, before
        // 0x0140.
        uint16_t last = 0;
        for (size_t i = 0; i < copy.entryCount; ++i) {
            const size_t at = static_cast<size_t>(copy.offset) + 2 + 12 * i;
            const auto tag = static_cast<uint16_t>(big ? written[at] << 8 | written[at + 1]
                                                       : written[at] | written[at + 1] << 8);
            EXPECT_GT(tag, last) << "entry " << i;
            last = tag;
        }
        // The copy keeps the old page's link, so the chain still reaches the second page at its
        // old offset.
        EXPECT_EQ(copy.nextDirectory, TiffDirectoryOffset(pages, 1));
        EXPECT_EQ(header.tiff.directories[1].offset, TiffDirectoryOffset(pages, 1));
        // Only the header's link changed before the end of the old file.
        for (size_t i = 0; i < file.size(); ++i) {
            // Bytes 4 to 7 of a TIFF header hold the first directory's offset, which now points at
            // the copy.
            if (i < 4 || i >= 8) {
                EXPECT_EQ(written[i], file[i]) << "byte " << i;
            }
        }
    }
}

// The packet takes what its values need from its padding, and a PNG
// chunk's CRC follows; without room the segment or chunk grows by what is
// missing, its length with it.
TEST(ResolutionWriter, XmpValuesAreRewrittenWithinTheirPacket) {
    const Bytes frame = FrameSegment(640, 480);
    const Bytes ihdr = IhdrChunk(300, 200);
    const std::string attributes72 = TiffDescription(ResolutionAttributes("72/1", "72/1", "2"));
    const std::string attributes300 = TiffDescription(ResolutionAttributes("300/1", "300/1", "2"));
    const std::string elementsCm = TiffDescription("", ResolutionElements("28/1", "28/1", "3"));
    // 300 DPI is 300 / 2.54 = 15000/127 per centimetre.
    const std::string elements300Cm =
        TiffDescription("", ResolutionElements("15000/127", "15000/127", "3"));
    // The padding's last byte (its newline) goes too when it is all used up.
    std::string grown = XmpPacket(attributes300, 0);
    grown.erase(grown.rfind("\n<?xpacket"), 1);
    const struct {
        const char* what;
        Bytes file;
        Bytes expected;
    } cases[] = {
        {"JPEG with room",
         Jpeg({JfifSegment(1, 72, 72), XmpSegment(XmpPacket(attributes72, 50)), frame}),
         Jpeg({JfifSegment(1, 300, 300), XmpSegment(XmpPacket(attributes300, 48)), frame})},
        {"JPEG without room",
         Jpeg({JfifSegment(1, 72, 72), XmpSegment(XmpPacket(attributes72, 1)), frame}),
         Jpeg({JfifSegment(1, 300, 300), XmpSegment(grown), frame})},
        {"PNG in centimetres with room",
         Png({ihdr, PhysChunk(11811, 11811), XmpChunk(XmpPacket(elementsCm, 50))}),
         Png({ihdr, PhysChunk(11811, 11811), XmpChunk(XmpPacket(elements300Cm, 40))})},
        {"PNG without room",
         Png({ihdr, PhysChunk(11811, 11811), XmpChunk(XmpPacket(attributes72, 1))}),
         Png({ihdr, PhysChunk(11811, 11811), XmpChunk(grown)})},
    };
    for (const auto& c : cases) {
        // Each case must match exactly: the packet, the segment or chunk length, and for PNG the
        // CRC.
        const ResolutionWritePlan planned = PlanFor(c.file, 300);
        ASSERT_EQ(planned.refusal, WriteRefusal::None) << c.what;
        EXPECT_EQ(Written(c.file, planned), c.expected) << c.what;
    }
}

// A TIFF's packet that must grow is copied after the file's end, the page's
// tag 700 pointing at the copy; the old packet stays where it was.
TEST(ResolutionWriter, TiffXmpWithoutRoomGetsANewCopyAfterTheEnd) {
    // No padding, so "300/1" cannot replace "72/1" without the packet growing.
    const std::string packet = XmpPacket(TiffDescription(ResolutionAttributes("72/1", "72/1")), 0);
    for (const bool big : {false, true}) {
        for (const bool withRecords : {true, false}) {
            SCOPED_TRACE(std::string(big ? "MM" : "II") + (withRecords ? "" : ", page copied"));
            // With the records the page is written in place; without them the directory is copied
            // too, and the copy must point at the new packet.
            const TiffPage page = withRecords
                                      ? ScanPage(640, 480, 72)
                                      : TiffPage{Short(kWidthTag, 640), Short(kHeightTag, 480)};
            const Bytes file = TiffWithXmp(big, page, packet);
            // The packet is laid out to leave an odd length, so the copy must skip a byte to start
            // on a word.
            ASSERT_EQ(file.size() % 2, 1u) << "the copy must start on a word";
            const Bytes written = Written(file, PlanFor(file, 300));
            const ImageHeader header = Walk(written);
            ASSERT_EQ(header.fault, HeaderFault::None);
            const XmpRecord& xmp = header.tiff.directories[0].xmp;
            ASSERT_FALSE(xmp.unsure);
            // The packet copy starts at the first word boundary after the old end.
            EXPECT_EQ(xmp.packetOffset, file.size() + 1);
            std::string expected =
                XmpPacket(TiffDescription(ResolutionAttributes("300/1", "300/1")), 0);
            expected.erase(expected.rfind("\n<?xpacket"), 1);
            EXPECT_EQ(std::string(written.begin() + static_cast<ptrdiff_t>(xmp.packetOffset),
                                  written.begin() +
                                      static_cast<ptrdiff_t>(xmp.packetOffset + xmp.packetLength)),
                      expected);
            // TiffWithXmp puts the packet right after the 8-byte header, and those bytes must be
            // unchanged.
            const Bytes old = TextBytes(packet);
            EXPECT_TRUE(std::equal(old.begin(), old.end(), written.begin() + 8));
        }
    }
}

// A file and the refusal it must get; a refusal must always come with an empty plan.
struct RefusalCase {
    const char* what;
    Bytes file;
    WriteRefusal refusal;
};

// A file's first bytes, padded as if more followed.
Bytes Padded(Bytes start) {
    // Zero bytes up to 64 in all, so a refusal comes from the format itself and not from a file
    // too short to read.
    start.resize(64, 0);
    return start;
}

std::vector<RefusalCase> RefusalCases() {
    const Bytes frame = FrameSegment(2480, 3508);
    const Bytes jfif = JfifSegment(1, 72, 72);
    const std::vector<TiffPage> twoPages = {ScanPage(640, 480, 300), ScanPage(100, 50, 150)};
    // A two-page TIFF whose second link is turned back to the first directory.
    Bytes loop = TiffStream(false, twoPages);
    // ScanPage's five entries end at 2 + 12 × 5 bytes into its directory, where the link to the
    // next directory lies.
    Put32(loop, TiffDirectoryOffset(twoPages, 1) + 2 + 12 * 5,
          static_cast<uint32_t>(TiffDirectoryOffset(twoPages, 0)), false);
    Bytes badCrc = Png({IhdrChunk(300, 200), PhysChunk(2835, 2835)});
    // 8 signature bytes, the 25-byte IHDR chunk, then pHYs's 8-byte length and type and its 9 data
    // bytes: this is the first byte of pHYs's CRC.
    badCrc[8 + 25 + 8 + 9] ^= 1;
    // "II" with 43 where a classic TIFF has 42 marks BigTIFF.
    Bytes bigTiff{'I', 'I', 43, 0, 8, 0, 0, 0};
    bigTiff.resize(64, 0);
    // EXIF whose X rational points into its own directory.
    Bytes intoTable = TiffStream(true, {{Rational(kXResolutionTag, 72)}});
    // Byte 18 is X's value offset, now pointing at offset 8, its own directory.
    Put32(intoTable, 8 + 2 + 8, 8, true);
    // X's and Y's rationals overlap by half.
    Bytes halfShared =
        TiffStream(true, {{Rational(kXResolutionTag, 72), Rational(kYResolutionTag, 72)}});
    // 42 is four bytes into X's 8-byte rational at 38, so the two values share half their bytes.
    Put32(halfShared, 8 + 2 + 12 + 8, 8 + 2 + 24 + 4 + 4, true);
    // A one-byte EXIF block cut short of its first directory.
    Bytes cutExif = TiffStream(false, {kExifRecords});
    // Twelve bytes keep the 8-byte header and four bytes of a directory whose entries need more.
    cutExif.resize(12);
    return {
        {"GIF", Padded({'G', 'I', 'F', '8', '9', 'a', 16, 0, 16, 0}),
         WriteRefusal::NoResolutionRecord},
        {"ICO", Bytes{0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0},
         WriteRefusal::NoResolutionRecord},
        {"BMP with a core header", Bmp(30, 20, 0, 0, 12), WriteRefusal::NoResolutionRecord},
        {"WebP", Padded({'R', 'I', 'F', 'F', 56, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' '}),
         WriteRefusal::Unsupported},
        {"HEIF", Padded({0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'}),
         WriteRefusal::Unsupported},
        {"empty file", Bytes{}, WriteRefusal::Unsupported},
        {"BigTIFF", bigTiff, WriteRefusal::BigTiff},
        {"RGB JPEG (Adobe transform 0) without JFIF", Jpeg({AdobeSegment(0), frame}),
         WriteRefusal::Unsupported},
        {"JPEG with components named R, G, B and no JFIF",
         Jpeg({FrameSegment(640, 480, 0xC0, 3, true)}), WriteRefusal::Unsupported},
        {"RGB JPEG whose EXIF block has no resolution",
         Jpeg({AdobeSegment(0), ExifOf(true, {Short(kOrientationTag, 1)}), frame}),
         WriteRefusal::Unsupported},
        // Damaged or not fully understood.
        {"JPEG cut before its scan",
         [&] {
             Bytes file = Jpeg({jfif, frame});
             // The last three bytes of the frame are dropped, so the file ends inside it, before
             // any scan.
             file.resize(2 + jfif.size() + frame.size() - 3);
             return file;
         }(),
         WriteRefusal::NotUnderstood},
        {"JPEG with two JFIF headers", Jpeg({jfif, jfif, frame}), WriteRefusal::NotUnderstood},
        {"JPEG with a JFIF header too short for its density",
         Jpeg({JpegSegment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 2}), frame}),
         WriteRefusal::NotUnderstood},
        {"JPEG with two EXIF blocks",
         Jpeg({ExifOf(true, kExifRecords), ExifOf(false, kExifRecords), frame}),
         WriteRefusal::NotUnderstood},
        {"EXIF block whose first directory is cut short", Jpeg({jfif, ExifSegment(cutExif), frame}),
         WriteRefusal::NotUnderstood},
        {"EXIF unit of the wrong type",
         Jpeg({jfif, ExifOf(true, {Rational(kResolutionUnitTag, 2)}), frame}),
         WriteRefusal::NotUnderstood},
        {"EXIF resolution with two values",
         Jpeg({jfif, ExifOf(false, {{kXResolutionTag, TIFF_SHORT, 2, 72, 0}}), frame}),
         WriteRefusal::NotUnderstood},
        {"EXIF resolution stored inside its own directory",
         Jpeg({jfif, ExifSegment(intoTable), frame}), WriteRefusal::NotUnderstood},
        {"EXIF resolutions overlapping by half", Jpeg({jfif, ExifSegment(halfShared), frame}),
         WriteRefusal::NotUnderstood},
        {"JPEG of height 0", Jpeg({jfif, FrameSegment(100, 0)}), WriteRefusal::NotUnderstood},
        {"PNG with a damaged pHYs", badCrc, WriteRefusal::NotUnderstood},
        {"PNG with two pHYs",
         Png({IhdrChunk(300, 200), PhysChunk(2835, 2835), PhysChunk(2835, 2835)}),
         WriteRefusal::NotUnderstood},
        {"PNG without image data",
         [] {
             Bytes file = Png({IhdrChunk(300, 200)});
             // Keeps the signature and IHDR, drops what Png added after them, and ends with IEND,
             // so no image data remains.
             file.resize(8 + 25);
             Append(file, PngChunk("IEND", {}));
             return file;
         }(),
         WriteRefusal::NotUnderstood},
        {"PNG wider than any scan", Png({IhdrChunk(70000, 200)}), WriteRefusal::NotUnderstood},
        {"TIFF chain that loops", loop, WriteRefusal::NotUnderstood},
        {"TIFF chain that leaves the file",
         [&] {
             Bytes file = TiffStream(true, twoPages);
             // 1 << 30 is far beyond the file's end, so the second link leads outside the file.
             Put32(file, TiffDirectoryOffset(twoPages, 1) + 2 + 12 * 5, 1u << 30, true);
             return file;
         }(),
         WriteRefusal::NotUnderstood},
        {"TIFF page with XResolution twice",
         TiffStream(false, {{Short(kWidthTag, 7), Short(kHeightTag, 9),
                             Rational(kXResolutionTag, 72), Rational(kXResolutionTag, 96)}}),
         WriteRefusal::NotUnderstood},
        {"TIFF second page with a unit of two values",
         TiffStream(true, {ScanPage(640, 480, 300),
                           {Short(kWidthTag, 7),
                            Short(kHeightTag, 9),
                            {kResolutionUnitTag, TIFF_SHORT, 2, 2, 0}}}),
         WriteRefusal::NotUnderstood},
        {"TIFF rational with a zero denominator",
         TiffStream(false, {{Short(kWidthTag, 7), Short(kHeightTag, 9),
                             Rational(kXResolutionTag, 72, 0), Rational(kYResolutionTag, 72)}}),
         WriteRefusal::NotUnderstood},
        {"TIFF without a width", TiffStream(false, {{Short(kHeightTag, 9)}}),
         WriteRefusal::NotUnderstood},
        {"PNG with a pHYs before and one after the data",
         LatePhysPng(2835, {PhysChunk(2835, 2835)}), WriteRefusal::NotUnderstood},
        {"JPEG with stray bytes between its segments",
         Join({{0xFF, 0xD8}, jfif, {0, 0}, frame, kScanAndEnd}), WriteRefusal::NotUnderstood},
        // An XMP packet that may record a resolution, and cannot be followed.
        {"JPEG XMP with a property twice",
         Jpeg({jfif,
               XmpSegment(XmpPacket(TiffDescription(ResolutionAttributes("72/1", "72/1"),
                                                    ResolutionElements("", "72/1")))),
               frame}),
         WriteRefusal::XmpUnsure},
        {"JPEG with two XMP packets",
         Jpeg({jfif, XmpSegment(kXmpWithoutResolution), XmpSegment(kXmpWithoutResolution), frame}),
         WriteRefusal::XmpUnsure},
        {"PNG XMP compressed", Png({IhdrChunk(300, 200), XmpChunk(kXmpWithoutResolution, true)}),
         WriteRefusal::XmpUnsure},
        {"PNG XMP nested in a structure",
         Png({IhdrChunk(300, 200),
              XmpChunk(XmpPacket(TiffDescription("", "<tiff:Other rdf:parseType=\"Resource\">" +
                                                         ResolutionElements("72/1", "72/1") +
                                                         "</tiff:Other>\n")))}),
         WriteRefusal::XmpUnsure},
        {"TIFF XMP whose tiff prefix is bound elsewhere",
         TiffWithXmp(
             false, ScanPage(640, 480, 72),
             XmpPacket("<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://example.com/\"" +
                       ResolutionAttributes("72/1", "72/1") + "/>\n")),
         WriteRefusal::XmpUnsure},
        // Rationals without a zero byte (72 as 0x48484848 / 0x01010101), so
        // that the bytes read as text.
        {"TIFF XMP packet lying over the page's resolution value",
         [] {
             // The rational's bytes hold no zero, so the packet can be laid over them and still
             // read as text.
             const std::string packet = kXmpWithoutResolution;
             Bytes file = TiffWithXmp(true,
                                      {Short(kWidthTag, 640), Short(kHeightTag, 480),
                                       Rational(kXResolutionTag, 0x48484848, 0x01010101),
                                       Rational(kYResolutionTag, 0x48484848, 0x01010101)},
                                      packet);
             // The packet starts at 8 and the directory follows it; tag 700 is its fifth entry.
             const size_t directory = 8 + packet.size();
             const size_t entry = directory + 2 + 12 * 4;  // tag 700, the last
             // The entry's count becomes 8 and its offset the byte after the directory's link,
             // where X's rational lies, so the packet covers that value.
             Put32(file, entry + 4, 8, true);
             Put32(file, entry + 8, static_cast<uint32_t>(directory + 2 + 12 * 5 + 4), true);
             return file;
         }(),
         WriteRefusal::NotUnderstood},
        {"TIFF XMP packet of four bytes inside its entry",
         [] {
             Bytes file = TiffWithXmp(false, ScanPage(640, 480, 72), kXmpWithoutResolution);
             // The sixth entry, after ScanPage's five, is the packet's tag 700 entry.
             const size_t entry = 8 + kXmpWithoutResolution.size() + 2 + 12 * 5;
             // Four bytes fit in the entry's value field, so the packet lies inside the entry
             // itself.
             Put32(file, entry + 4, 4, false);
             Put32(file, entry + 8, 0x41414141, false);  // "AAAA"
             return file;
         }(),
         WriteRefusal::NotUnderstood},
        {"TIFF XMP packet in UTF-16",
         [] {
             Bytes file = TiffWithXmp(false, ScanPage(640, 480, 72), kXmpWithoutResolution);
             // Byte 9 is the packet's second byte, as the packet starts at 8.
             file[9] = 0;  // a zero byte, as UTF-16 text has
             return file;
         }(),
         WriteRefusal::XmpUnsure},
        {"JPEG XMP segment that would outgrow 64 KiB",
         [&] {
             // The first packet measures the text around the filler; the second adds exactly
             // enough x's to reach 65533 - 29 bytes, so "1" growing to "300/1" cannot fit.
             const std::string tail = "\"" + ResolutionAttributes("1", "1");
             std::string packet = XmpPacket(TiffDescription(" tiff:Make=\"" + tail), 0);
             // Filled to the segment's limit: no byte more fits.
             packet =
                 XmpPacket(TiffDescription(" tiff:Make=\"" +
                                           std::string(65533 - 29 - packet.size(), 'x') + tail),
                           0);
             return Jpeg({jfif, XmpSegment(packet), frame});
         }(),
         WriteRefusal::NotUnderstood},
        {"BMP cut short",
         [] {
             Bytes file = Bmp(30, 20, 2835, 2835);
             // One byte short of the whole file, so only the end is missing.
             file.resize(file.size() - 1);
             return file;
         }(),
         WriteRefusal::Truncated},
        {"JPEG cut inside its image",
         [&] {
             Bytes file = Jpeg({jfif, frame});
             // Two bytes are dropped from the end of the whole JPEG.
             file.resize(file.size() - 2);
             return file;
         }(),
         WriteRefusal::Truncated},
        {"PNG cut before its end", Join({kPngSignature, IhdrChunk(3, 2), DataChunk()}),
         WriteRefusal::Truncated},
    };
}

TEST(ResolutionWriter, RefusesWhatItDoesNotWriteOrUnderstand) {
    for (const RefusalCase& c : RefusalCases()) {
        const ResolutionWritePlan planned = PlanFor(c.file, 300);
        EXPECT_EQ(planned.refusal, c.refusal) << c.what;
        // A refusal must leave no changes and no pool bytes, so nothing can be applied by mistake.
        EXPECT_TRUE(planned.plan.changes.empty()) << c.what;
        EXPECT_TRUE(planned.plan.pool.empty()) << c.what;
    }
}

// The field allows 1 to MAX_WRITTEN_DPI; anything else is never planned.
TEST(ResolutionWriter, RefusesADpiNoRecordCanHold) {
    const Bytes file = Jpeg({JfifSegment(1, 72, 72), FrameSegment(640, 480)});
    // 0 and MAX_WRITTEN_DPI + 1 lie just outside the accepted range.
    for (const uint32_t dpi : {0u, MAX_WRITTEN_DPI + 1}) {
        const ResolutionWritePlan planned = PlanFor(file, dpi);
        EXPECT_EQ(planned.refusal, WriteRefusal::NotUnderstood) << dpi;
        EXPECT_TRUE(planned.plan.changes.empty()) << dpi;
    }
}

// Every file cut short and every byte flipped in turn: refused, or written
// as it must be.
TEST(ResolutionWriter, DamagedCopiesAreRefusedOrWrittenWhole) {
    for (const WriteCase& c : WriteCases()) {
        const size_t length = c.file.size();
        // Every cut length from 0 is tried; files over 4096 bytes step by 97 to keep the run
        // short.
        for (size_t cut = 0; cut<length; cut += length> 4096 ? 97 : 1) {
            const Bytes file(c.file.begin(), c.file.begin() + static_cast<ptrdiff_t>(cut));
            const ResolutionWritePlan planned = PlanFor(file, 300);
            // A refusal is always acceptable here; a plan made despite the damage must pass
            // CheckWrite.
            if (planned.refusal != WriteRefusal::None) continue;
            EXPECT_EQ(CheckWrite(file.data(), file.size(), planned, 300), "")
                << c.what << " cut to " << cut;
        }
        // Only the first 4096 bytes are damaged; the masks flip the low bit, the high bit, and the
        // whole byte.
        for (size_t at = 0; at < length && at < 4096; ++at) {
            for (const int mask : {0x01, 0x80, 0xFF}) {
                Bytes file = c.file;
                file[at] = static_cast<uint8_t>(file[at] ^ mask);
                const ResolutionWritePlan planned = PlanFor(file, 300);
                if (planned.refusal != WriteRefusal::None) continue;
                EXPECT_EQ(CheckWrite(file.data(), file.size(), planned, 300), "")
                    << c.what << " with byte " << at << " ^ " << mask;
            }
        }
    }
}

}  // namespace
