/*
 * Tests the pure helpers behind reading a dropped scan: mapping PNG, JFIF and TIFF density codes
 * to a unit, converting densities to DPI and printing them, choosing the recorded DPI from
 * metadata or the codec, turning system error codes into a ScanFailure, bounding image sides,
 * shortening file names and prefixing long paths, and finally composing the notice. Each test is
 * table driven, and the last ones feed ScanOutcome values built by Read, Failed or
 * CheckedImageSize straight into DescribeScan. That shows how the separate results combine into
 * the text the user sees.
 */
#include "scan_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "calc_model.h"
#include "text16_print.h"

namespace {

// NaN and infinity are shared by the density and codec tables to check that non-finite input never
// becomes a DPI.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Only PNG code 1 and JFIF codes 1 and 2 carry a real unit. Every other code shown, including
// out-of-range ones such as PNG 2 and JFIF 3, falls back to AspectOnly.
TEST(ScanDensityUnits, EachFormatsCodesMapToTheirUnit) {
    EXPECT_EQ(PngDensityUnit(1), DensityUnit::PerMetre);
    EXPECT_EQ(PngDensityUnit(0), DensityUnit::AspectOnly);
    EXPECT_EQ(PngDensityUnit(2), DensityUnit::AspectOnly);
    EXPECT_EQ(JfifDensityUnit(0), DensityUnit::AspectOnly);
    EXPECT_EQ(JfifDensityUnit(1), DensityUnit::PerInch);
    EXPECT_EQ(JfifDensityUnit(2), DensityUnit::PerCentimetre);
    EXPECT_EQ(JfifDensityUnit(3), DensityUnit::AspectOnly);
    // An absent TIFF unit tag counts as per inch, while an explicit 1 or an unknown 0 means aspect
    // only.
    EXPECT_EQ(TiffDensityUnit(std::nullopt), DensityUnit::PerInch);
    EXPECT_EQ(TiffDensityUnit(1u), DensityUnit::AspectOnly);
    EXPECT_EQ(TiffDensityUnit(2u), DensityUnit::PerInch);
    EXPECT_EQ(TiffDensityUnit(3u), DensityUnit::PerCentimetre);
    EXPECT_EQ(TiffDensityUnit(0u), DensityUnit::AspectOnly);
}

// The packed 64-bit value holds the numerator in the low 32 bits and the denominator in the high
// 32 bits. For example, (2 << 32) | 599 gives 599 / 2 = 299.5.
TEST(ScanDensityUnits, TiffRationalsSplitNumeratorLowDenominatorHigh) {
    EXPECT_EQ(TiffRationalValue((1ull << 32) | 300u), 300.0);
    EXPECT_EQ(TiffRationalValue((2ull << 32) | 599u), 299.5);
    // 118.11 px/cm as a writer stores it: 7740457 / 65536.
    EXPECT_EQ(TiffRationalValue((65536ull << 32) | 7740457u), 7740457.0 / 65536.0);
    // The largest unsigned numerator must come through as a positive double, not as a sign-flipped
    // one.
    EXPECT_EQ(TiffRationalValue((1ull << 32) | 0xFFFFFFFFu), 4294967295.0);
    // With the high word zero the denominator is zero, and the value is NaN rather than a division
    // trap.
    EXPECT_TRUE(std::isnan(TiffRationalValue(300u)));
    // A zero numerator over a valid denominator is a plain 0.0, which DensityToDpi then rejects.
    EXPECT_EQ(TiffRationalValue(1ull << 32), 0.0);
}

// One row of the conversion table; a std::nullopt dpi means the density must be rejected.
struct DensityCase {
    double value;
    DensityUnit unit;
    std::optional<double> dpi;
};

// Per metre multiplies by 0.0254, per centimetre by 2.54, and per inch passes through. Results
// above 100000 DPI are refused, as are zero, negatives, NaN, infinity and any AspectOnly value.
TEST(ScanDensity, ConvertsToDpiAndRejectsWhatNoScanHas) {
    const DensityCase cases[] = {
        {300.0, DensityUnit::PerInch, 300.0},
        {11811.0, DensityUnit::PerMetre, 11811.0 * 0.0254},
        {118.11, DensityUnit::PerCentimetre, 118.11 * 2.54},
        {2835.0, DensityUnit::PerMetre, 2835.0 * 0.0254},
        {1.0, DensityUnit::PerInch, 1.0},
        {100000.0, DensityUnit::PerInch, 100000.0},
        {100000.5, DensityUnit::PerInch, std::nullopt},
        {1e9, DensityUnit::PerInch, std::nullopt},
        {1e9, DensityUnit::PerMetre, std::nullopt},
        {0.0, DensityUnit::PerInch, std::nullopt},
        {-300.0, DensityUnit::PerInch, std::nullopt},
        {-11811.0, DensityUnit::PerMetre, std::nullopt},
        {kNaN, DensityUnit::PerInch, std::nullopt},
        {kInf, DensityUnit::PerCentimetre, std::nullopt},
        {300.0, DensityUnit::AspectOnly, std::nullopt},
    };
    for (const DensityCase& c : cases) {
        EXPECT_EQ(DensityToDpi(c.value, c.unit), c.dpi)
            << c.value << " unit " << static_cast<int>(c.unit);
    }
}

// These conversions land just off the whole number, as 11811 px/m gives 299.9994. DpiText must
// still round them to the figure users expect.
TEST(ScanDensity, CommonDensitiesShowAsWholeDpi) {
    EXPECT_EQ(DpiText(*DensityToDpi(11811.0, DensityUnit::PerMetre)), u"300");
    EXPECT_EQ(DpiText(*DensityToDpi(118.11, DensityUnit::PerCentimetre)), u"300");
    // The TIFF rational for 118.11 px/cm goes through both helpers, so the whole read path is
    // checked, not only the arithmetic.
    EXPECT_EQ(DpiText(*DensityToDpi(TiffRationalValue((65536ull << 32) | 7740457u),
                                    DensityUnit::PerCentimetre)),
              u"300");
    EXPECT_EQ(DpiText(*DensityToDpi(2835.0, DensityUnit::PerMetre)), u"72");
    EXPECT_EQ(DpiText(*DensityToDpi(3780.0, DensityUnit::PerMetre)), u"96");
}

TEST(ScanDpiText, AtMostOneDecimalRoundedHalfUp) {
    const struct {
        double dpi;
        std::u16string text;
    } cases[] = {
        {300.0, u"300"},        {299.9994, u"300"}, {299.5, u"299.5"}, {299.46, u"299.5"},
        {299.44, u"299.4"},     {299.95, u"300"},   {72.0, u"72"},     {0.04, u"0"},
        {0.05, u"0.1"},         {96.012, u"96"},    {1.25, u"1.3"},    {100000.0, u"100000"},
        {12345.67, u"12345.7"},
    };
    for (const auto& c : cases) EXPECT_EQ(DpiText(c.dpi), c.text) << c.dpi;
}

// The metadata vector lists densities in file order. codec is the DPI the image decoder reports,
// and expected is what RecordedDpi must return.
struct RecordedCase {
    const char* what;
    std::vector<RecordedDensity> metadata;
    Dpi codec;
    std::optional<Dpi> expected;
};

// Any metadata entry overrides the codec. The first entry with a real unit wins, and if none
// exists the result is no record, even when the codec has a figure. Without metadata the codec's
// exact 96×96 or 72×72 counts as its default and yields nothing. Any other positive finite pair is
// kept.
TEST(ScanRecordedDpi, MetadataDecidesAndTheCodecsDefaultIsNoRecord) {
    // The expected PNG value comes from converting the pHYs metadata, not from the codec's
    // 299.9994, although both happen to be equal here.
    const double png300 = 11811.0 * 0.0254;
    const RecordedCase cases[] = {
        {"PNG pHYs",
         {{11811, 11811, DensityUnit::PerMetre}},
         {299.9994, 299.9994},
         Dpi{png300, png300}},
        {"JFIF per inch, X differs from Y",
         {{300, 600, DensityUnit::PerInch}},
         {300, 600},
         Dpi{300, 600}},
        {"metadata beats the codec", {{200, 200, DensityUnit::PerInch}}, {96, 96}, Dpi{200, 200}},
        {"JFIF aspect only, EXIF per inch",
         {{1, 1, DensityUnit::AspectOnly}, {300, 300, DensityUnit::PerInch}},
         {96, 96},
         Dpi{300, 300}},
        {"JFIF aspect only, nothing else",
         {{1, 1, DensityUnit::AspectOnly}},
         {96, 96},
         std::nullopt},
        {"aspect only even when the codec says otherwise",
         {{1, 1, DensityUnit::AspectOnly}},
         {300, 300},
         std::nullopt},
        {"recorded zero", {{0, 0, DensityUnit::PerInch}}, {300, 300}, std::nullopt},
        {"recorded negative", {{-300, -300, DensityUnit::PerInch}}, {96, 96}, std::nullopt},
        {"recorded absurd", {{1e9, 1e9, DensityUnit::PerInch}}, {96, 96}, std::nullopt},
        {"one direction unusable", {{300, 0, DensityUnit::PerInch}}, {96, 96}, std::nullopt},
        {"a true 96 or 72 in the metadata counts",
         {{72, 72, DensityUnit::PerInch}},
         {72, 72},
         Dpi{72, 72}},
        {"no metadata, codec default 96", {}, {96, 96}, std::nullopt},
        {"no metadata, codec default 72", {}, {72, 72}, std::nullopt},
        {"no metadata, codec figure", {}, {332, 332}, Dpi{332, 332}},
        {"no metadata, BMP's 2835 px/m", {}, {72.009, 72.009}, Dpi{72.009, 72.009}},
        {"no metadata, 96 in one direction only", {}, {96, 72}, Dpi{96, 72}},
        {"no metadata, codec zero", {}, {0, 0}, std::nullopt},
        {"no metadata, codec NaN", {}, {kNaN, 300}, std::nullopt},
    };
    for (const RecordedCase& c : cases) {
        const std::optional<Dpi> got =
            RecordedDpi(PlainArray<RecordedDensity>(c.metadata.data(), c.metadata.size()), c.codec);
        // The presence check is an ASSERT, so a missing result stops the case before the
        // dereference below.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(got->x, c.expected->x) << c.what;
            EXPECT_EQ(got->y, c.expected->y) << c.what;
        }
    }
}

// Only side 0 selects the width. Every other value, including negatives and INT32_MIN, selects the
// height.
TEST(ScanPixels, WidthForTheFirstSideEntryHeightForAnyOther) {
    const struct {
        int32_t side;
        uint32_t expected;
    } cases[] = {{0, 2480}, {1, 3508}, {-1, 3508}, {7, 3508}, {INT32_MIN, 3508}};
    for (const auto& c : cases) EXPECT_EQ(PixelsForSide(c.side, 2480, 3508), c.expected) << c.side;
}

// The NotAnImage, Damaged, TooLarge and Other rows are chosen by the decoder's error code. Several
// file-level and generic codes are deliberately grouped under Damaged.
TEST(ScanFailures, CodecErrorsByCause) {
    const struct {
        uint32_t hresult;
        ScanFailure expected;
    } cases[] = {
        {0x88982F50, ScanFailure::NotAnImage},  // no codec for the content
        {0x88982F07, ScanFailure::Damaged},     // unknown image format (a cut PNG)
        {0x88982F60, ScanFailure::Damaged},     // bad image
        {0x88982F61, ScanFailure::Damaged},     // bad header
        {0x88982F62, ScanFailure::Damaged},     // frame missing
        {0x80070026, ScanFailure::Damaged},     // end of file
        {0x800703EE, ScanFailure::Damaged},     // file invalid
        {0x80004005, ScanFailure::Damaged},     // unspecified
        {0x80070020, ScanFailure::Locked},     {0x80070005, ScanFailure::AccessDenied},
        {0x8007000E, ScanFailure::TooLarge},  // out of memory
        {0x80040154, ScanFailure::Other},     // class not registered
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FailureFromHresult(c.hresult), c.expected) << std::hex << c.hresult;
    }
}

// These are the open-file error codes as a plain number; anything unlisted, such as 1450, falls to
// Other.
TEST(ScanFailures, OpenErrorsByCause) {
    const struct {
        uint32_t error;
        ScanFailure expected;
    } cases[] = {
        {2, ScanFailure::Missing},  {3, ScanFailure::Missing}, {123, ScanFailure::Missing},
        {32, ScanFailure::Locked},  {33, ScanFailure::Locked}, {5, ScanFailure::AccessDenied},
        {1450, ScanFailure::Other},  // no system resources
    };
    for (const auto& c : cases) EXPECT_EQ(FailureFromOpenError(c.error), c.expected) << c.error;
}

// Sides from 1 to 65535 pass. A zero side or one above 65535 becomes SizeOutOfRange, and the
// recorded DPI is then dropped while the width and height are left as read.
TEST(ScanFailures, SidesOfZeroOrBeyondTheLimitAreNoScan) {
    const struct {
        uint32_t width, height;
        ScanFailure expected;
    } cases[] = {
        {1, 1, ScanFailure::None},
        {65535, 65535, ScanFailure::None},
        {2480, 3508, ScanFailure::None},
        {0, 3508, ScanFailure::SizeOutOfRange},
        {2480, 0, ScanFailure::SizeOutOfRange},
        {65536, 10, ScanFailure::SizeOutOfRange},
        {100000, 100000, ScanFailure::SizeOutOfRange},
        {0xFFFFFFFF, 1, ScanFailure::SizeOutOfRange},
    };
    for (const auto& c : cases) {
        ScanOutcome read;
        read.width = c.width;
        read.height = c.height;
        read.recorded = Dpi{300, 300};
        const ScanOutcome checked = CheckedImageSize(read);
        EXPECT_EQ(checked.failure, c.expected) << c.width << "x" << c.height;
        // The recorded DPI only survives when the size is accepted.
        EXPECT_EQ(checked.recorded.has_value(), c.expected == ScanFailure::None);
        // The width is kept even on failure so the notice can quote the rejected size.
        EXPECT_EQ(checked.width, c.width);
    }
    // An earlier failure stays as it was.
    ScanOutcome missing;
    missing.failure = ScanFailure::Missing;
    EXPECT_EQ(CheckedImageSize(missing).failure, ScanFailure::Missing);
}

// Both backslash and slash separate folders. A name of 48 units stays whole, while a 60-unit name
// keeps 23 units at each end around an ellipsis.
TEST(ScanFileNames, NameAfterTheLastSeparatorWithLongNamesShortened) {
    const std::u16string longName(60, u'a');
    const std::u16string cut = std::u16string(23, u'a') + u"…" + std::u16string(23, u'a');
    // A pair (U+20000) right where the head ends, and where the tail starts.
    const std::u16string pairAtHead = std::u16string(22, u'a') + u"\U00020000" + longName;
    // Mirrored for the tail: the 23rd unit from the end would be the low half, so only 22 trailing
    // units are kept.
    const std::u16string pairAtTail = longName + u"\U00020000" + std::u16string(22, u'b');
    const struct {
        std::u16string path;
        std::u16string expected;
    } cases[] = {
        {u"C:\\scans\\page1.png", u"page1.png"},
        {u"Z:/home/user/scan.tif", u"scan.tif"},
        {u"C:\\a/b\\扫描.pdf", u"扫描.pdf"},
        {u"bare.jpg", u"bare.jpg"},
        {u"C:\\dir\\", u""},
        {u"C:\\x\\\U0001F4D6书.png", u"\U0001F4D6书.png"},
        {u"C:\\" + std::u16string(48, u'z'), std::u16string(48, u'z')},
        {u"C:\\" + longName, cut},
        {pairAtHead, std::u16string(22, u'a') + u"…" + std::u16string(23, u'a')},
        {pairAtTail, std::u16string(23, u'a') + u"…" + std::u16string(22, u'b')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownFileName(c.path), c.expected) << Utf8(c.path);
    }
}

// A drive root, extended-prefix drive root, UNC share root or bare drive is shown whole. Any other
// path ending in a separator gives an empty name, including "1:\", which is not a valid drive
// letter.
TEST(ScanFileNames, ARootIsShownAsItIsAFolderStillByItsName) {
    const struct {
        std::u16string path;
        std::u16string expected;
    } cases[] = {
        {u"D:\\", u"D:\\"},
        {u"d:/", u"d:/"},
        {u"\\\\?\\D:\\", u"\\\\?\\D:\\"},
        {u"\\\\server\\share\\", u"\\\\server\\share\\"},
        {u"D:", u"D:"},
        // Not roots: the name after the last separator, empty as before.
        {u"D:\\scans\\", u""},
        {u"\\\\server\\share\\scans\\", u""},
        {u"\\\\server\\", u""},
        {u"1:\\", u""},
        {u"\\", u""},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8(ShownFileName(c.path)), Utf8(c.expected)) << Utf8(c.path);
    }
}

// Paths up to 259 units stay as they are, and a 260-unit path gains the "\\?\" prefix. UNC paths
// instead drop their two leading backslashes after "\\?\UNC\", and already-prefixed paths are left
// alone.
TEST(ScanFileNames, LongPathsGetTheExtendedPrefix) {
    // "C:\" is 3 units plus 256, which is 259, the longest form left unprefixed.
    const std::u16string dir = u"C:\\" + std::u16string(256, u'd');  // 259 characters
    // The result is 15 + 250 = 265 units, long enough to need the UNC form.
    const std::u16string unc = u"\\\\server\\share\\" + std::u16string(250, u'u');
    const struct {
        std::u16string path;
        std::u16string expected;
    } cases[] = {
        {u"C:\\scan.png", u"C:\\scan.png"},
        {dir, dir},
        {dir + u"x", u"\\\\?\\" + dir + u"x"},
        {unc, u"\\\\?\\UNC\\" + unc.substr(2)},
        {u"\\\\?\\" + dir + u"x", u"\\\\?\\" + dir + u"x"},
    };
    for (const auto& c : cases) EXPECT_EQ(LongPathForm(c.path), c.expected) << c.path.size();
}

// The limit is exactly 5 % and inclusive. Against 300, both 315 and 285 agree while 316 and 284
// disagree, and RESULT_INVALID never counts as a disagreement.
TEST(ScanMismatch, MoreThanFivePercentFromTheRecordedDpi) {
    const struct {
        int32_t computed;
        double recorded;
        bool expected;
    } cases[] = {
        {300, 300.0, false},    {315, 300.0, false},
        {316, 300.0, true},     {285, 300.0, false},
        {284, 300.0, true},     {332, 300.0, true},
        {300, 299.9994, false}, {72, 300.0, true},
        {0, 300.0, true},       {RESULT_INVALID, 300.0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisagreesWithRecorded(c.computed, c.recorded), c.expected)
            << c.computed << " vs " << c.recorded;
    }
}

// Builds a successful outcome with no failure, as the notice and size tests need it.
ScanOutcome Read(uint32_t width, uint32_t height, std::optional<Dpi> recorded) {
    ScanOutcome outcome;
    outcome.width = width;
    outcome.height = height;
    outcome.recorded = recorded;
    return outcome;
}

// Builds a failed outcome. code is the raw error that the Other text prints in hex.
ScanOutcome Failed(ScanFailure failure, uint32_t code = 0) {
    ScanOutcome outcome;
    outcome.failure = failure;
    outcome.errorCode = code;
    return outcome;
}

// side picks which recorded axis is compared. computed is the DPI the calculator found, and count
// is how many files were dropped.
struct NoticeCase {
    const char* what;
    ScanOutcome outcome;
    int32_t side;
    std::optional<int32_t> computed;
    size_t count;
    std::u16string text;
};

// The text goes in this order: size, recorded DPI or none, then either the mismatch line or the
// hint to press "=". The hint appears only when no DPI was computed. RESULT_INVALID adds neither
// line, and with nothing recorded no mismatch is reported. A count above 1 appends the one-file
// line.
TEST(ScanNotices, SaysWhatWasReadAndWhatFollows) {
    // The same 299.9994 that PNG's 11811 px/m yields, which prints as 300.
    const std::optional<Dpi> at300 = Dpi{299.9994, 299.9994};
    const NoticeCase cases[] = {
        {"agrees with the size", Read(2480, 3508, at300), 0, 310, 1,
         u"宽 2480 × 高 3508 像素\n文件记录的分辨率：300 DPI"},
        {"5 % off", Read(2416, 3400, at300), 0, 332, 1,
         u"宽 2416 × 高 3400 像素\n文件记录的分辨率：300 DPI\n与按尺寸推算的 332 DPI 不符"},
        {"no size yet", Read(2480, 3508, at300), 0, std::nullopt, 1,
         u"宽 2480 × 高 3508 像素\n文件记录的分辨率：300 DPI\n选好开本或填入尺寸后按“=”即得 DPI"},
        {"nothing recorded", Read(800, 600, std::nullopt), 0, 999, 1,
         u"宽 800 × 高 600 像素\n文件未记录分辨率"},
        {"X and Y differ, height compares with Y", Read(1000, 2000, Dpi{150, 299.5}), 1, 300, 1,
         u"宽 1000 × 高 2000 像素\n文件记录的分辨率：横向 150 DPI，纵向 299.5 DPI"},
        {"X and Y differ, width compares with X", Read(1000, 2000, Dpi{150, 299.5}), 0, 300, 1,
         u"宽 1000 × 高 2000 像素\n文件记录的分辨率：横向 150 DPI，纵向 299.5 DPI\n"
         u"与按尺寸推算的 300 DPI 不符"},
        {"result is no number", Read(10, 10, at300), 0, RESULT_INVALID, 1,
         u"宽 10 × 高 10 像素\n文件记录的分辨率：300 DPI"},
        {"three files", Read(10, 20, std::nullopt), 0, std::nullopt, 3,
         u"宽 10 × 高 20 像素\n文件未记录分辨率\n选好开本或填入尺寸后按“=”即得 DPI\n"
         u"共拖入 3 个文件，只读取了第一个"},
    };
    for (const NoticeCase& c : cases) {
        const ScanNotice notice =
            DescribeScan(u"C:\\scans\\页 1.png", c.outcome, c.side, c.computed, c.count);
        // A successful read is never an error, and its title is the shown file name.
        EXPECT_FALSE(notice.isError) << c.what;
        EXPECT_EQ(notice.title, u"页 1.png") << c.what;
        EXPECT_EQ(Utf8(notice.text), Utf8(c.text)) << c.what;
    }
}

// Every failure gives the same title. The text quotes the file name, adds the read size for
// SizeOutOfRange and the hex code for Other, and still appends the extra-files line.
TEST(ScanNotices, EachFailureHasItsOwnText) {
    const NoticeCase cases[] = {
        {"not an image", Failed(ScanFailure::NotAnImage), 0, std::nullopt, 1,
         u"无法读取“扫描.pdf”：不是可识别的图像文件。"},
        {"damaged", Failed(ScanFailure::Damaged), 0, std::nullopt, 1,
         u"无法读取“扫描.pdf”：文件已损坏或不完整。"},
        {"cut short", Failed(ScanFailure::Truncated), 0, std::nullopt, 1,
         u"无法读取“扫描.pdf”：文件不完整。"},
        {"empty", Failed(ScanFailure::Empty), 0, std::nullopt, 1,
         u"无法读取“扫描.pdf”：文件是空的。"},
        {"folder", Failed(ScanFailure::Folder), 0, std::nullopt, 1,
         u"无法读取“扫描.pdf”：这是一个文件夹，不是图像文件。"},
        {"missing", Failed(ScanFailure::Missing), 0, std::nullopt, 1,
         u"无法读取“扫描.pdf”：找不到这个文件，它可能已被移动或删除。"},
        {"locked", Failed(ScanFailure::Locked), 0, std::nullopt, 1,
         u"无法读取“扫描.pdf”：文件正被其他程序占用。"},
        {"access denied", Failed(ScanFailure::AccessDenied), 0, std::nullopt, 1,
         u"无法读取“扫描.pdf”：没有读取这个文件的权限。"},
        {"size out of range", CheckedImageSize(Read(100000, 100000, Dpi{300, 300})), 0, 300, 1,
         u"无法读取“扫描.pdf”：图像尺寸不可信（宽 100000 × 高 100000 像素）。"},
        {"too large to open", Failed(ScanFailure::TooLarge, 0x8007000E), 0, std::nullopt, 1,
         u"无法读取“扫描.pdf”：图像太大，系统无法打开。"},
        {"other", Failed(ScanFailure::Other, 0x80040154), 0, std::nullopt, 1,
         u"无法读取“扫描.pdf”：读取时出错（错误代码 0x80040154）。"},
        {"two files, the first fails", Failed(ScanFailure::NotAnImage), 0, std::nullopt, 2,
         u"无法读取“扫描.pdf”：不是可识别的图像文件。\n共拖入 2 个文件，只读取了第一个"},
    };
    for (const NoticeCase& c : cases) {
        const ScanNotice notice =
            DescribeScan(u"D:\\书\\扫描.pdf", c.outcome, c.side, c.computed, c.count);
        EXPECT_TRUE(notice.isError) << c.what;
        EXPECT_EQ(Utf8(notice.title), "无法读取图像") << c.what;
        EXPECT_EQ(Utf8(notice.text), Utf8(c.text)) << c.what;
    }
}

}  // namespace
