#pragma once
// The paper formats of the preset list and the two sides.
#include <cstdint>
#include <iterator>
#include <string_view>

struct PaperFormat {
    std::u16string_view name;
    double width;   // centimetres
    double height;  // centimetres
};

// The preset list shows FORMAT_PLACEHOLDER first, then these rows in order:
// list entry i is row i - 1. res/gen_dlginit.py reads this file for the
// list's resource data: one row to a line, written as the rows below are;
// it refuses a line it does not understand. Some values are deliberately
// not what a neighbour or a familiar standard suggests (890x1240mm, 1/16
// is 20.1 wide, 850x1168mm, 1/32 is 20.3 high, A6 is 14.4 high).
inline constexpr PaperFormat PAPER_FORMATS[] = {
    {u"4开报纸", 55.0, 39.0},
    {u"8开报纸", 27.5, 39.0},
    {u"787x1092mm, 1/16", 18.5, 26.0},
    {u"787x1092mm, 1/32", 13.0, 18.5},
    {u"787x1092mm, 1/64", 9.2, 12.7},
    {u"787x1092mm, 1/128", 6.0, 8.7},
    {u"850x1168mm, 1/16", 20.0, 28.5},
    {u"850x1168mm, 1/32", 14.0, 20.3},
    {u"850x1168mm, 1/64", 10.1, 13.7},
    {u"850x1168mm, 1/128", 6.5, 9.7},
    {u"889x1194mm, 1/16", 21.0, 28.5},
    {u"889x1194mm, 1/32", 14.3, 21.0},
    {u"889x1194mm, 1/64", 10.5, 14.0},
    {u"889x1194mm, 1/128", 6.7, 10.0},
    {u"890x1240mm, 1/16", 20.1, 29.7},
    {u"890x1240mm, 1/32", 14.8, 21.0},
    {u"890x1240mm, 1/64", 10.5, 14.4},
    {u"890x1240mm, 1/128", 6.9, 10.0},
    {u"1000x1400mm, 1/32", 16.9, 23.9},
    {u"1000x1400mm, 1/64", 11.9, 16.5},
    {u"1000x1400mm, 1/128", 8.2, 11.5},
    {u"A2", 42.0, 59.4},
    {u"A3", 29.7, 42.0},
    {u"A4", 21.0, 29.7},
    {u"A5", 14.8, 21.0},
    {u"A6", 10.5, 14.4},
    {u"B5", 16.9, 23.9},
    {u"B6", 11.9, 16.5},
    {u"B7", 8.2, 11.5},
};
inline constexpr int32_t PAPER_FORMAT_COUNT = static_cast<int32_t>(std::size(PAPER_FORMATS));

inline constexpr std::u16string_view FORMAT_PLACEHOLDER = u"（请选择）";

inline constexpr int32_t SIDE_WIDTH = 0;
inline constexpr int32_t SIDE_HEIGHT = 1;
// The side list, in list order (index SIDE_WIDTH, then SIDE_HEIGHT).
inline constexpr std::u16string_view SIDE_TEXTS[] = {u"宽度", u"高度"};

// Width and height in centimetres of list entry `index`; 0.0 and 0.0 for the
// placeholder and for every index outside the table.
void GetPaperSize(int32_t index, double& width, double& height);
