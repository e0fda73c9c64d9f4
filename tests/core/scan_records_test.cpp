// Which of a file's resolution records the window shows, and how it tells
// a JPEG whose records disagree.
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

TEST(ScanRecords, BelowOneDpiIsNoDensity) {
    EXPECT_EQ(DensityToDpi(1.0, DensityUnit::PerMetre), std::nullopt);   // 0.0254 DPI
    EXPECT_EQ(DensityToDpi(39.0, DensityUnit::PerMetre), std::nullopt);  // 0.99 DPI
    EXPECT_EQ(DensityToDpi(0.5, DensityUnit::PerInch), std::nullopt);
    EXPECT_EQ(DensityToDpi(0.39, DensityUnit::PerCentimetre), std::nullopt);
    EXPECT_EQ(DensityToDpi(40.0, DensityUnit::PerMetre), 40.0 * 0.0254);
    EXPECT_EQ(DensityToDpi(1.0, DensityUnit::PerInch), 1.0);
}

TEST(ScanRecords, JfifCountsThenExifAndADifferenceIsKept) {
    const struct {
        const char* what;
        std::optional<Dpi> jfif;
        std::optional<Dpi> exif;
        std::optional<Dpi> recorded;
        bool conflict;
    } cases[] = {
        {"neither", std::nullopt, std::nullopt, std::nullopt, false},
        {"JFIF only", Dpi{300, 300}, std::nullopt, Dpi{300, 300}, false},
        {"EXIF only", std::nullopt, Dpi{180, 180}, Dpi{180, 180}, false},
        {"both the same", Dpi{300, 300}, Dpi{300, 300}, Dpi{300, 300}, false},
        {"the same as shown", Dpi{299.99, 300}, Dpi{300, 300.04}, Dpi{299.99, 300}, false},
        {"72 and 180", Dpi{72, 72}, Dpi{180, 180}, Dpi{72, 72}, true},
        {"only Y differs", Dpi{300, 300}, Dpi{300, 600}, Dpi{300, 300}, true},
    };
    for (const auto& c : cases) {
        const JpegRecords records = JpegRecordedDpi(c.jfif, c.exif);
        ASSERT_EQ(records.recorded.has_value(), c.recorded.has_value()) << c.what;
        if (records.recorded) {
            EXPECT_EQ(records.recorded->x, c.recorded->x) << c.what;
            EXPECT_EQ(records.recorded->y, c.recorded->y) << c.what;
        }
        ASSERT_EQ(records.conflict.has_value(), c.conflict) << c.what;
        if (c.conflict) {
            EXPECT_EQ(records.conflict->jfif.y, c.jfif->y) << c.what;
            EXPECT_EQ(records.conflict->exif.y, c.exif->y) << c.what;
        }
    }
}

TEST(ScanRecords, TheBalloonTellsAConflictOnALineOfItsOwn) {
    ScanOutcome outcome;
    outcome.width = 2480;
    outcome.height = 3508;
    outcome.recorded = Dpi{72, 72};
    outcome.conflict = RecordConflict{{72, 72}, {180, 180}};
    ScanNotice notice = DescribeScan(u"C:\\scans\\p1.jpg", outcome, 0, 250, 1);
    EXPECT_EQ(std::u16string_view(notice.text),
              std::u16string_view(u"宽 2480 × 高 3508 像素\n文件记录的分辨率：72 DPI\n"
                                  u"记录不一致（JFIF 72，EXIF 180）\n"
                                  u"与按尺寸推算的 250 DPI 不符"));
    outcome.conflict = RecordConflict{{300, 300}, {300, 600}};
    outcome.recorded = Dpi{300, 300};
    notice = DescribeScan(u"C:\\scans\\p1.jpg", outcome, 0, std::nullopt, 1);
    EXPECT_EQ(std::u16string_view(notice.text),
              std::u16string_view(u"宽 2480 × 高 3508 像素\n文件记录的分辨率：300 DPI\n"
                                  u"记录不一致（JFIF 300，EXIF 300×600）\n"
                                  u"选好开本或填入尺寸后按“=”即得 DPI"));
}

}  // namespace
