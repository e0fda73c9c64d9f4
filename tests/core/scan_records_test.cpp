// Which of a file's resolution records the window shows, and how it tells
// a file whose records disagree.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "scan_reading.h"

namespace {

TEST(ScanRecords, OrientationsFiveToEightTurnTheImageAQuarter) {
    for (uint16_t orientation = 0; orientation <= 9; ++orientation) {
        EXPECT_EQ(SwapsSides(orientation), orientation >= 5 && orientation <= 8) << orientation;
    }
}

// Anything under 1 DPI is dropped. 39 px/m is 0.99 DPI and is refused, while 40 px/m is 1.016 DPI
// and is kept.
TEST(ScanRecords, BelowOneDpiIsNoDensity) {
    EXPECT_EQ(DensityToDpi(1.0, DensityUnit::PerMetre), std::nullopt);   // 0.0254 DPI
    EXPECT_EQ(DensityToDpi(39.0, DensityUnit::PerMetre), std::nullopt);  // 0.99 DPI
    EXPECT_EQ(DensityToDpi(0.5, DensityUnit::PerInch), std::nullopt);
    EXPECT_EQ(DensityToDpi(0.39, DensityUnit::PerCentimetre), std::nullopt);
    EXPECT_EQ(DensityToDpi(40.0, DensityUnit::PerMetre), 40.0 * 0.0254);
    EXPECT_EQ(DensityToDpi(1.0, DensityUnit::PerInch), 1.0);
}

// The first present record, in the order JFIF, EXIF, XMP, becomes the recorded DPI. A conflict
// pairs it with the first later record whose X or Y prints differently. Values like 299.99 and
// 300.04 both print as 300, so they do not conflict, and a third disagreeing record is not
// reported once a conflict exists.
TEST(ScanRecords, TheFirstRecordCountsAndTheFirstDifferenceIsKept) {
    const std::optional<Dpi> none;
    const struct {
        const char* what;
        std::optional<Dpi> jfif;
        std::optional<Dpi> exif;
        std::optional<Dpi> xmp;
        std::optional<Dpi> recorded;
        std::optional<RecordConflict> conflict;
    } cases[] = {
        {"none", none, none, none, none, std::nullopt},
        {"JFIF only", Dpi{300, 300}, none, none, Dpi{300, 300}, std::nullopt},
        {"EXIF only", none, Dpi{180, 180}, none, Dpi{180, 180}, std::nullopt},
        {"XMP only", none, none, Dpi{240, 240}, Dpi{240, 240}, std::nullopt},
        {"both the same", Dpi{300, 300}, Dpi{300, 300}, none, Dpi{300, 300}, std::nullopt},
        {"the same as shown", Dpi{299.99, 300}, Dpi{300, 300.04}, Dpi{300, 300}, Dpi{299.99, 300},
         std::nullopt},
        {"72 and 180", Dpi{72, 72}, Dpi{180, 180}, none, Dpi{72, 72},
         RecordConflict{RecordName::Jfif, {72, 72}, RecordName::Exif, {180, 180}}},
        {"only Y differs", Dpi{300, 300}, Dpi{300, 600}, none, Dpi{300, 300},
         RecordConflict{RecordName::Jfif, {300, 300}, RecordName::Exif, {300, 600}}},
        {"XMP differs from both", Dpi{300, 300}, Dpi{300, 300}, Dpi{72, 72}, Dpi{300, 300},
         RecordConflict{RecordName::Jfif, {300, 300}, RecordName::Xmp, {72, 72}}},
        {"XMP differs from EXIF alone", none, Dpi{300, 300}, Dpi{72, 72}, Dpi{300, 300},
         RecordConflict{RecordName::Exif, {300, 300}, RecordName::Xmp, {72, 72}}},
        {"the first difference is told", Dpi{72, 72}, Dpi{180, 180}, Dpi{96, 96}, Dpi{72, 72},
         RecordConflict{RecordName::Jfif, {72, 72}, RecordName::Exif, {180, 180}}},
    };
    for (const auto& c : cases) {
        // The order of this list is the priority order WeighRecords uses.
        const WeighedRecords records = WeighRecords(
            {{RecordName::Jfif, c.jfif}, {RecordName::Exif, c.exif}, {RecordName::Xmp, c.xmp}});
        ASSERT_EQ(records.recorded.has_value(), c.recorded.has_value()) << c.what;
        if (records.recorded) {
            EXPECT_EQ(records.recorded->x, c.recorded->x) << c.what;
            EXPECT_EQ(records.recorded->y, c.recorded->y) << c.what;
        }
        ASSERT_EQ(records.conflict.has_value(), c.conflict.has_value()) << c.what;
        // Only the names and the Y values are compared. The "only Y differs" row still proves a
        // Y-only difference is caught.
        if (c.conflict) {
            EXPECT_EQ(records.conflict->firstName, c.conflict->firstName) << c.what;
            EXPECT_EQ(records.conflict->otherName, c.conflict->otherName) << c.what;
            EXPECT_EQ(records.conflict->first.y, c.conflict->first.y) << c.what;
            EXPECT_EQ(records.conflict->other.y, c.conflict->other.y) << c.what;
        }
    }
}

// The conflict line sits after the recorded DPI and before the mismatch or hint line.
TEST(ScanRecords, TheBalloonTellsAConflictOnALineOfItsOwn) {
    ScanOutcome outcome;
    outcome.width = 2480;
    outcome.height = 3508;
    outcome.recorded = Dpi{72, 72};
    outcome.conflict = RecordConflict{RecordName::Jfif, {72, 72}, RecordName::Exif, {180, 180}};
    ScanNotice notice = DescribeScan(u"C:\\scans\\p1.jpg", outcome, 0, 250, 1);
    EXPECT_EQ(std::u16string_view(notice.text),
              std::u16string_view(u"宽 2480 × 高 3508 像素\n文件记录的分辨率：72 DPI\n"
                                  u"记录不一致（JFIF 72，EXIF 180）\n"
                                  u"与按尺寸推算的 250 DPI 不符"));
    // When the other record's X and Y differ, it prints as X×Y, while an equal pair prints once.
    outcome.conflict = RecordConflict{RecordName::Jfif, {300, 300}, RecordName::Exif, {300, 600}};
    outcome.recorded = Dpi{300, 300};
    notice = DescribeScan(u"C:\\scans\\p1.jpg", outcome, 0, std::nullopt, 1);
    EXPECT_EQ(std::u16string_view(notice.text),
              std::u16string_view(u"宽 2480 × 高 3508 像素\n文件记录的分辨率：300 DPI\n"
                                  u"记录不一致（JFIF 300，EXIF 300×600）\n"
                                  u"选好开本或填入尺寸后按“=”即得 DPI"));
}

// Each record by the name a user finds it under in other programs.
TEST(ScanRecords, AConflictNamesBothRecords) {
    // Each row covers a different record name, showing that pHYs and TIFF get their own labels.
    const struct {
        RecordConflict conflict;
        std::u16string_view text;
    } cases[] = {
        {{RecordName::Exif, {300, 300}, RecordName::Xmp, {72, 72}},
         u"记录不一致（EXIF 300，XMP 72）"},
        {{RecordName::Phys, {300, 300}, RecordName::Xmp, {72, 96}},
         u"记录不一致（pHYs 300，XMP 72×96）"},
        {{RecordName::Tiff, {299.5, 299.5}, RecordName::Xmp, {300, 300}},
         u"记录不一致（TIFF 299.5，XMP 300）"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::u16string_view(ConflictText(c.conflict)), c.text);
    }
}

}  // namespace
