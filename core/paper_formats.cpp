#include "paper_formats.h"

void GetPaperSize(int32_t index, double& width, double& height) {
    width = 0.0;
    height = 0.0;
    // One unsigned comparison rejects the placeholder, negative indices and
    // every index past the last row.
    const uint32_t row = static_cast<uint32_t>(index) - 1u;
    if (row >= static_cast<uint32_t>(PAPER_FORMAT_COUNT)) return;
    width = PAPER_FORMATS[row].width;
    height = PAPER_FORMATS[row].height;
}
