/*
 * Checks the paper format table against texts and sizes typed out separately here. It covers the
 * list text of each row, the two side labels, the width and height that GetPaperSize gives for
 * each list index, and the showing and reading back of those sizes through the number text calls.
 * List index 0 is the placeholder, so row r of PAPER_FORMATS is list index r + 1, and indices
 * outside 1 to PAPER_FORMAT_COUNT must give zero sizes. The last suite finds a row by its name
 * through FormatListIndex and compares the texts shown for its sizes.
 */
#include "paper_formats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "format_by_name.h"
#include "number_text.h"
#include "text16_print.h"

namespace {

// Typed from the product's format table, independently of the sources.
const std::u16string EXPECTED_FORMAT_TEXTS[] = {
    u"（请选择）",
    u"4开报纸",
    u"8开报纸",
    u"787x1092mm, 1/16",
    u"787x1092mm, 1/32",
    u"787x1092mm, 1/64",
    u"787x1092mm, 1/128",
    u"850x1168mm, 1/16",
    u"850x1168mm, 1/32",
    u"850x1168mm, 1/64",
    u"850x1168mm, 1/128",
    u"889x1194mm, 1/16",
    u"889x1194mm, 1/32",
    u"889x1194mm, 1/64",
    u"889x1194mm, 1/128",
    u"890x1240mm, 1/16",
    u"890x1240mm, 1/32",
    u"890x1240mm, 1/64",
    u"890x1240mm, 1/128",
    u"1000x1400mm, 1/32",
    u"1000x1400mm, 1/64",
    u"1000x1400mm, 1/128",
    u"A2",
    u"A3",
    u"A4",
    u"A5",
    u"A6",
    u"B5",
    u"B6",
    u"B7",
};

struct SizeRow {
    double width;
    double height;
};

// Entry i holds the size expected for list index i + 1. The placeholder has no size and so no
// entry.
const SizeRow EXPECTED_SIZES[] = {
    {55.0, 39.0}, {27.5, 39.0}, {18.5, 26.0}, {13.0, 18.5}, {9.2, 12.7},  {6.0, 8.7},
    {20.0, 28.5}, {14.0, 20.3}, {10.1, 13.7}, {6.5, 9.7},   {21.0, 28.5}, {14.3, 21.0},
    {10.5, 14.0}, {6.7, 10.0},  {20.1, 29.7}, {14.8, 21.0}, {10.5, 14.4}, {6.9, 10.0},
    {16.9, 23.9}, {11.9, 16.5}, {8.2, 11.5},  {42.0, 59.4}, {29.7, 42.0}, {21.0, 29.7},
    {14.8, 21.0}, {10.5, 14.4}, {16.9, 23.9}, {11.9, 16.5}, {8.2, 11.5},
};

// A row added to or removed from PAPER_FORMATS without matching entries here stops the build,
// instead of making the loops below read past these arrays.
static_assert(std::size(EXPECTED_FORMAT_TEXTS) == PAPER_FORMAT_COUNT + 1,
              "one text here for the placeholder and one for each row of PAPER_FORMATS");
static_assert(std::size(EXPECTED_SIZES) == PAPER_FORMAT_COUNT,
              "one size here for each row of PAPER_FORMATS");

TEST(PaperFormats, ListTextsMatchCharacterForCharacter) {
    EXPECT_EQ(std::u16string(FORMAT_PLACEHOLDER), EXPECTED_FORMAT_TEXTS[0]);
    // Row r is compared with entry r + 1, since entry 0 is the placeholder checked just above.
    for (int32_t row = 0; row < PAPER_FORMAT_COUNT; ++row) {
        EXPECT_EQ(std::u16string(PAPER_FORMATS[row].name), EXPECTED_FORMAT_TEXTS[row + 1])
            << "entry " << row + 1;
    }
    // Full-width parentheses, ASCII x.
    EXPECT_EQ(FORMAT_PLACEHOLDER.front(), u'\uFF08');
    // Row 2 is "787x1092mm, 1/16", and unit 3 is the first character after "787".
    EXPECT_EQ(PAPER_FORMATS[2].name[3], u'x');
}

TEST(PaperFormats, SideTexts) {
    ASSERT_EQ(std::size(SIDE_TEXTS), 2u);
    // SIDE_WIDTH and SIDE_HEIGHT index the two labels, and the size check above confirms there are
    // exactly two.
    EXPECT_EQ(std::u16string(SIDE_TEXTS[SIDE_WIDTH]), u"宽度");
    EXPECT_EQ(std::u16string(SIDE_TEXTS[SIDE_HEIGHT]), u"高度");
}

TEST(PaperFormats, EveryFormatHasItsWidthAndHeight) {
    // The list indices run from 1 to PAPER_FORMAT_COUNT inclusive, so each one is looked up at
    // index - 1 in EXPECTED_SIZES.
    for (int32_t index = 1; index <= PAPER_FORMAT_COUNT; ++index) {
        double width = -1.0;
        double height = -1.0;
        GetPaperSize(index, width, height);
        EXPECT_EQ(width, EXPECTED_SIZES[index - 1].width) << "entry " << index;
        EXPECT_EQ(height, EXPECTED_SIZES[index - 1].height) << "entry " << index;
    }
}

TEST(PaperFormats, IndicesOutsideTheTableGiveZeroSizes) {
    for (const int32_t index : {0, -1, PAPER_FORMAT_COUNT + 1, PAPER_FORMAT_COUNT + 2, 1000,
                                INT32_MAX, INT32_MIN, INT32_MIN + 1}) {
        // The nonzero starting values show that zeros are really stored for an unknown index. The
        // indices cover zero, negatives, just past the end and both int32 extremes.
        double width = 5.0;
        double height = 6.0;
        GetPaperSize(index, width, height);
        EXPECT_EQ(width, 0.0) << "index " << index;
        EXPECT_EQ(height, 0.0) << "index " << index;
    }
}

// The sizes are shown through the number text: none may need a second decimal.
TEST(PaperFormats, EverySizeShowsWithAtMostOneDecimal) {
    for (int32_t index = 1; index <= PAPER_FORMAT_COUNT; ++index) {
        double width = 0.0;
        double height = 0.0;
        GetPaperSize(index, width, height);
        for (const double size : {width, height}) {
            const std::u16string text(DoubleToText(size));
            // When a point is shown it must be followed by exactly one digit. For "20.3" the size
            // is 4 and the point is at 2, giving 2. Whole sizes such as "55" have no point at all.
            const size_t point = text.find(u'.');
            if (point != std::u16string::npos) {
                EXPECT_EQ(text.size() - point, 2u) << "entry " << index;
            }
            double readBack = 0.0;
            // The fallback -1 is never a size, so a text that failed to read would not match.
            TextToDouble(text, readBack, -1.0);
            EXPECT_EQ(readBack, size) << "entry " << index;
        }
    }
}

struct ShownSize {
    std::u16string_view format;
    std::u16string width;
    std::u16string height;
};

// Prints the case in UTF-8 so that a failure names the format readably.
void PrintTo(const ShownSize& c, std::ostream* out) {
    *out << Utf8(c.format) << " shown as " << Utf8(c.width) << " x " << Utf8(c.height);
}

class ShownSizes : public ::testing::TestWithParam<ShownSize> {};

TEST_P(ShownSizes, ReadAsTheTableWritesThem) {
    double width = 0.0;
    double height = 0.0;
    // A result of 0 would be the placeholder index, so the test stops there rather than look up a
    // size for an unmatched name.
    const int32_t index = FormatListIndex(GetParam().format);
    ASSERT_NE(index, 0) << "no row has this name";
    GetPaperSize(index, width, height);
    EXPECT_EQ(DoubleToText(width), GetParam().width);
    EXPECT_EQ(DoubleToText(height), GetParam().height);
}

// The samples include whole sizes, which must show without a point ("55", "14", "6"), and
// single-decimal sizes such as "27.5" and "59.4".
INSTANTIATE_TEST_SUITE_P(Samples, ShownSizes,
                         ::testing::Values(ShownSize{u"4开报纸", u"55", u"39"},
                                           ShownSize{u"8开报纸", u"27.5", u"39"},
                                           ShownSize{u"787x1092mm, 1/64", u"9.2", u"12.7"},
                                           ShownSize{u"850x1168mm, 1/32", u"14", u"20.3"},
                                           ShownSize{u"890x1240mm, 1/16", u"20.1", u"29.7"},
                                           ShownSize{u"A2", u"42", u"59.4"},
                                           ShownSize{u"787x1092mm, 1/128", u"6", u"8.7"}));

}  // namespace
