// The checks a written file must pass: an in-place write's bytes around
// each change and its records as the header walker reads them back, and
// the image codec's view of a grown file.
#include "write_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "image_bytes.h"
#include "plan_edits.h"
#include "resolution_writer.h"

namespace {

using namespace image_bytes;

// Wraps ApplyPlan so each test gets the written file as Bytes it can compare against and damage
// byte by byte.
Bytes Applied(const Bytes& original, const WritePlan& plan) {
    const PlainArray<uint8_t> result = ApplyPlan(original.data(), original.size(), plan);
    return Bytes(result.begin(), result.end());
}

// Each expected stretch reaches 32 bytes before and 32 bytes after its change, clipped to the
// file. A change of 4 bytes at 500 gives 468 to 536, length 68. A change of 3 bytes at 997 in a
// 1000-byte file gives 965 up to the end, length 35 rather than 67. A change of 2 bytes at 0
// cannot reach back, so its stretch starts at 0 with length 34.
TEST(WriteCheck, SurroundingsReachEitherSideOfEachChangeWithinTheFile) {
    const Bytes file = Pattern(1000);
    struct Case {
        const char* what;
        WritePlan plan;
        std::vector<FileStretch> stretches;
    };
    // Changes at 100 and 150 widen to 68..134 and 118..184, which overlap, so they become one
    // stretch from 68 of 116 bytes. Changes at 100 and 200 widen to 68..134 and 168..234, which
    // leave a gap, so they stay two stretches of 66 bytes.
    const Case cases[] = {
        {"one change", PlanOf({{500, 4, "abcd"}}), {{468, 4 + 64}}},
        {"at the start and at the end",
         PlanOf({{0, 2, "ab"}, {997, 3, "xyz"}}),
         {{0, 2 + 32}, {965, 35}}},
        {"close changes share one stretch",
         PlanOf({{100, 2, "ab"}, {150, 2, "cd"}}),
         {{68, 152 + 32 - 68}}},
        {"changes apart keep their own",
         PlanOf({{100, 2, "ab"}, {200, 2, "cd"}}),
         {{68, 66}, {168, 66}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySource source(file.data(), file.size());
        ChangeSurroundings saved;
        ASSERT_TRUE(SaveSurroundings(source, c.plan, saved));
        ASSERT_EQ(saved.stretches.size(), c.stretches.size());
        // at walks through saved.original, which holds each stretch's original bytes back to back
        // in stretch order. The size check after the loop shows that nothing beyond the stretches
        // was kept.
        size_t at = 0;
        for (size_t i = 0; i < c.stretches.size(); ++i) {
            EXPECT_EQ(saved.stretches[i].offset, c.stretches[i].offset) << i;
            EXPECT_EQ(saved.stretches[i].length, c.stretches[i].length) << i;
            const auto from = static_cast<ptrdiff_t>(c.stretches[i].offset);
            const auto length = static_cast<ptrdiff_t>(c.stretches[i].length);
            EXPECT_TRUE(std::equal(file.begin() + from, file.begin() + from + length,
                                   saved.original.data() + at));
            at += static_cast<size_t>(length);
        }
        EXPECT_EQ(saved.original.size(), at);
    }
    // Only a plan that keeps the layout has surroundings to compare.
    MemorySource source(file.data(), file.size());
    ChangeSurroundings saved;
    EXPECT_FALSE(SaveSurroundings(source, PlanOf({{10, 0, "new"}}), saved));
    // Four bytes from 998 would run past the 1000-byte file, so this plan is refused as well.
    EXPECT_FALSE(SaveSurroundings(source, PlanOf({{998, 4, "past"}}), saved));
}

// What can land on the disk instead of the plan: each is caught.
TEST(WriteCheck, AMisWriteAroundTheChangesIsCaught) {
    const Bytes file = Pattern(4096);
    // Each change writes as many bytes as it replaces. The plan is therefore in place, and the
    // stretches taken from the original line up with the written file at the same offsets.
    const WritePlan plan =
        PlanOf({{100, 5, "\x01\x01\x2c\x01\x2c"}, {130, 8, "ABCDEFGH"}, {3000, 2, "\x02\x03"}});
    struct Case {
        const char* what;
        std::function<void(Bytes&)> fault;
        bool caught;
    };
    // The offsets in these cases sit against the plan. 99 is the byte just before the change at
    // 100. 3002 + 31 is the last of the 32 bytes kept after the change that ends at 3002. 137 is
    // the last byte of "ABCDEFGH", written from 130.
    const Case cases[] = {
        {"as planned", [](Bytes&) {}, false},
        {"a byte beside a change", [](Bytes& b) { b[99] ^= 0x40; }, true},
        {"a byte at the far edge of the surroundings", [](Bytes& b) { b[3002 + 31] ^= 1; }, true},
        {"the plan one byte late",
         [&](Bytes& b) {
             // Writes the same three texts one byte further on, so each change and the bytes
             // beside it land where the saved stretches expect other bytes.
             b = Applied(file, PlanOf({{101, 5, "\x01\x01\x2c\x01\x2c"},
                                       {131, 8, "ABCDEFGH"},
                                       {3001, 2, "\x02\x03"}}));
         },
         true},
        {"the last change never landed",
         [&](Bytes& b) {
             // Puts the original bytes back where the last change should have landed, as if the
             // write had stopped before it.
             b[3000] = file[3000];
             b[3001] = file[3001];
         },
         true},
        {"a change half written", [&](Bytes& b) { b[137] = file[137]; }, true},
        // Beyond the surroundings nothing is read: the image data stays unread.
        {"a byte far from every change", [](Bytes& b) { b[2000] ^= 1; }, false},
    };
    MemorySource original(file.data(), file.size());
    ChangeSurroundings saved;
    // The surroundings are saved once, from the original, and reused for every case; each case
    // starts again from a fresh correct write.
    ASSERT_TRUE(SaveSurroundings(original, plan, saved));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes written = Applied(file, plan);
        c.fault(written);
        MemorySource disk(written.data(), written.size());
        // ReadsAsPlanned must answer false exactly when the fault is expected to be caught.
        EXPECT_EQ(ReadsAsPlanned(disk, plan, saved), !c.caught);
    }
    // A file that went short is caught too.
    const Bytes written = Applied(file, plan);
    // At 3001 bytes the file ends inside the last change, so its second byte and the stretch after
    // it are missing.
    MemorySource cut(written.data(), 3001);
    EXPECT_FALSE(ReadsAsPlanned(cut, plan, saved));
}

// A JFIF header, an EXIF block and an image editor's resource, all written.
struct Written {
    ImageHeader before;
    ImageHeader after;
};
// Builds a JPEG whose JFIF, EXIF and image editor's records all say 72, with an EXIF orientation
// of 6, then plans the requested DPI and walks the written bytes. The EXPECTs here record a
// failure but still let the helper return.
Written JpegWrittenAt(uint32_t dpi) {
    const Bytes file =
        Jpeg({JfifSegment(1, 72, 72),
              ExifSegment(TiffStream(
                  true, {{Short(kOrientationTag, 6), Rational(kXResolutionTag, 72),
                          Rational(kYResolutionTag, 72), Short(kResolutionUnitTag, 2)}})),
              PhotoshopSegment(72), FrameSegment(640, 480)});
    MemorySource source(file.data(), file.size());
    Written result{WalkImageHeader(source), {}};
    const ResolutionWritePlan planned = PlanResolutionWrite(source, result.before, dpi);
    EXPECT_EQ(planned.refusal, WriteRefusal::None);
    EXPECT_TRUE(IsInPlace(planned.plan));
    result.after = Walk(Applied(file, planned.plan));
    return result;
}

// The walk of a written file, with one thing in it that a right write
// never gives: each is refused.
TEST(WriteCheck, RecordsThatDoNotReadBackAsWrittenAreRefused) {
    struct Case {
        const char* what;
        std::function<void(ImageHeader&)> fault;
    };
    // Each fault sets one field of the after walk to a value a correct in-place write would not
    // give. These cover a different format or size, a record at another offset than before, a
    // density left at the original 72, and a record lost or repeated.
    const Case cases[] = {
        {"another format", [](ImageHeader& h) { h.format = ImageFormat::Tiff; }},
        {"damaged", [](ImageHeader& h) { h.fault = HeaderFault::Damaged; }},
        {"another width", [](ImageHeader& h) { ++h.storedWidth; }},
        {"another orientation", [](ImageHeader& h) { h.orientation = 1; }},
        {"the image data moved", [](ImageHeader& h) { h.jpeg.scanOffset += 2; }},
        {"JFIF density not written", [](ImageHeader& h) { h.jpeg.jfif.densityY = 72; }},
        {"JFIF units not inches", [](ImageHeader& h) { h.jpeg.jfif.units = 2; }},
        {"JFIF header elsewhere", [](ImageHeader& h) { h.jpeg.jfif.unitsOffset += 1; }},
        {"a second JFIF header", [](ImageHeader& h) { h.jpeg.repeatedRecord = true; }},
        {"EXIF block lost", [](ImageHeader& h) { h.jpeg.exif.present = false; }},
        {"EXIF directory moved", [](ImageHeader& h) { h.jpeg.exif.directories[0].offset += 2; }},
        {"EXIF X not written",
         [](ImageHeader& h) { h.jpeg.exif.directories[0].xResolution.value = 72; }},
        {"EXIF unit lost",
         [](ImageHeader& h) { h.jpeg.exif.directories[0].resolutionUnit.present = false; }},
        {"EXIF value elsewhere",
         [](ImageHeader& h) { h.jpeg.exif.directories[0].yResolution.valueOffset += 8; }},
        {"image editor's resource lost", [](ImageHeader& h) { h.jpeg.photoshop.present = false; }},
        {"image editor's Y not written",
         [](ImageHeader& h) { h.jpeg.photoshop.yFixed = 72u << 16; }},
    };
    const Written written = JpegWrittenAt(300);
    // The untouched walk passes for 300 and fails for 301, so the check is made against the DPI
    // asked for and not merely against any change.
    ASSERT_TRUE(RecordsHoldWrittenDpi(written.before, written.after, 300));
    EXPECT_FALSE(RecordsHoldWrittenDpi(written.before, written.after, 301));
    for (const Case& c : cases) {
        // A fresh copy for each case keeps each fault alone.
        ImageHeader after = written.after;
        c.fault(after);
        EXPECT_FALSE(RecordsHoldWrittenDpi(written.before, after, 300)) << c.what;
    }
}

// The packet says 72/1 in both directions with resolution unit 2, the same 72 that the JFIF
// segment beside it carries.
const std::string kXmp72 = XmpPacket(TiffDescription(ResolutionAttributes("72/1", "72/1", "2")));

Bytes JpegWithXmp() {
    return Jpeg({JfifSegment(1, 72, 72), XmpSegment(kXmp72), FrameSegment(640, 480)});
}

TEST(WriteCheck, RecordsOfEveryTiffPagePngAndBmpAreRead) {
    struct Case {
        const char* what;
        Bytes file;
        std::function<void(ImageHeader&)> fault;
    };
    // For TIFF, each page in the chain is held to the DPI. For PNG and BMP, the original 2835 per
    // metre must have become the new density. For XMP, each of its properties must be present, in
    // place and rewritten.
    const Case cases[] = {
        {"TIFF second page not written",
         TiffStream(false, {ScanPage(64, 48, 72), ScanPage(8, 8, 72)}),
         [](ImageHeader& h) { h.tiff.directories[1].yResolution.value = 72; }},
        {"TIFF chain cut", TiffStream(true, {ScanPage(64, 48, 72), ScanPage(8, 8, 72)}),
         [](ImageHeader& h) { h.tiff.directories.pop_back(); }},
        {"TIFF unit not inches", TiffStream(true, {ScanPage(64, 48, 72)}),
         [](ImageHeader& h) { h.tiff.directories[0].resolutionUnit.value = 3; }},
        {"PNG pHYs moved", Png({IhdrChunk(300, 200), PhysChunk(2835, 2835)}),
         [](ImageHeader& h) { h.png.physOffset += 4; }},
        {"PNG pHYs damaged", Png({IhdrChunk(300, 200), PhysChunk(2835, 2835)}),
         [](ImageHeader& h) { h.png.physDamaged = true; }},
        {"PNG density not written", Png({IhdrChunk(300, 200), PhysChunk(2835, 2835)}),
         [](ImageHeader& h) { h.png.pixelsPerUnitY = 2835; }},
        {"BMP density not written", Bmp(30, 20, 2835, 2835),
         [](ImageHeader& h) { h.bmp.xPelsPerMetre = 2835; }},
        {"JPEG XMP value not written", JpegWithXmp(),
         [](ImageHeader& h) { h.jpeg.xmp.yResolution.value = 72; }},
        {"JPEG XMP unit made centimetres", JpegWithXmp(),
         [](ImageHeader& h) { h.jpeg.xmp.resolutionUnit.value = 3; }},
        {"JPEG XMP packet moved", JpegWithXmp(),
         [](ImageHeader& h) { h.jpeg.xmp.packetOffset += 1; }},
        {"JPEG XMP no longer followed", JpegWithXmp(),
         [](ImageHeader& h) { h.jpeg.xmp.unsure = true; }},
        {"JPEG XMP property lost", JpegWithXmp(),
         [](ImageHeader& h) { h.jpeg.xmp.xResolution.present = false; }},
        {"PNG XMP value not written",
         Png({IhdrChunk(300, 200), PhysChunk(2835, 2835), XmpChunk(kXmp72)}),
         [](ImageHeader& h) { h.png.xmp.xResolution.value = 72; }},
        {"TIFF XMP packet of another length", TiffWithXmp(false, ScanPage(64, 48, 72), kXmp72),
         [](ImageHeader& h) { h.tiff.directories[0].xmp.packetLength -= 1; }},
        {"TIFF XMP value not written", TiffWithXmp(true, ScanPage(64, 48, 72), kXmp72),
         [](ImageHeader& h) { h.tiff.directories[0].xmp.xResolution.value = 300.5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySource source(c.file.data(), c.file.size());
        const ImageHeader before = WalkImageHeader(source);
        const ResolutionWritePlan planned = PlanResolutionWrite(source, before, 300);
        ASSERT_EQ(planned.refusal, WriteRefusal::None);
        ASSERT_TRUE(IsInPlace(planned.plan));
        ImageHeader after = Walk(Applied(c.file, planned.plan));
        // Passing before the fault shows that the failure after it comes from the fault and not
        // from the file or the plan.
        EXPECT_TRUE(RecordsHoldWrittenDpi(before, after, 300));
        c.fault(after);
        EXPECT_FALSE(RecordsHoldWrittenDpi(before, after, 300));
    }
}

// The codec's view only counts where it had one. A file it opened before must open after with the
// same sides in the same order. A file it never opened passes whether or not it opens now.
TEST(WriteCheck, TheCodecIsJudgedAgainstItsViewOfTheOriginal) {
    struct Case {
        const char* what;
        std::optional<FrameSides> before;
        std::optional<FrameSides> after;
        bool kept;
    };
    const Case cases[] = {
        {"the same frame", FrameSides{2480, 3508}, FrameSides{2480, 3508}, true},
        {"no longer opens", FrameSides{2480, 3508}, std::nullopt, false},
        {"another frame", FrameSides{2480, 3508}, FrameSides{2480, 3507}, false},
        {"turned", FrameSides{2480, 3508}, FrameSides{3508, 2480}, false},
        // 16-bit grey with alpha in LZW, say: the codec never could open it.
        {"never opened", std::nullopt, std::nullopt, true},
        {"opens now", std::nullopt, FrameSides{64, 48}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodecKeepsItsView(c.before, c.after), c.kept) << c.what;
    }
    // FrameMatches, unlike CodecKeepsItsView, accepts the two sides in either order, so 480 by 640
    // matches 640 by 480. A side off by one does not match.
    EXPECT_TRUE(FrameMatches({640, 480}, 640, 480));
    EXPECT_TRUE(FrameMatches({480, 640}, 640, 480));
    EXPECT_FALSE(FrameMatches({640, 481}, 640, 480));
}

}  // namespace
