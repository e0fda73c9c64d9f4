#pragma once
// A paper format's place in the preset list, found by its name: tests that
// mean a format rather than a place keep working when a row is added before it.
#include <cstdint>
#include <string_view>

#include "paper_formats.h"

// The list index of the row named `name`; 0, the placeholder's, when no row has it.
constexpr int32_t FormatListIndex(std::u16string_view name) {
    for (int32_t row = 0; row < PAPER_FORMAT_COUNT; ++row) {
        if (PAPER_FORMATS[row].name == name) return row + 1;
    }
    return 0;
}
