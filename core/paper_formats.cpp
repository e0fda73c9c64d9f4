#include "paper_formats.h"

#include <array>

namespace {
struct PaperSize {
    double width;
    double height;
};

// The sizes alone, taken from the table while compiling: the program shows
// the names from its resources, so only the sizes need to ship in the code.
constexpr std::array<PaperSize, PAPER_FORMAT_COUNT> PAPER_SIZES = [] {
    std::array<PaperSize, PAPER_FORMAT_COUNT> sizes{};
    for (size_t row = 0; row < sizes.size(); ++row) {
        sizes[row] = {PAPER_FORMATS[row].width, PAPER_FORMATS[row].height};
    }
    return sizes;
}();
}  // namespace

void GetPaperSize(int32_t index, double& width, double& height) {
    width = 0.0;
    height = 0.0;
    // One unsigned comparison rejects the placeholder, negative indices and
    // every index past the last row.
    const uint32_t row = static_cast<uint32_t>(index) - 1u;
    if (row >= static_cast<uint32_t>(PAPER_FORMAT_COUNT)) return;
    width = PAPER_SIZES[row].width;
    height = PAPER_SIZES[row].height;
}
