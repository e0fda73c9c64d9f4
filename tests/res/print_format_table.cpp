// Prints the format table as the compiler reads it, one entry to a line in
// UTF-8 with tab-separated fields, for the check that the resource generator
// reads the same table.
#include <cstdio>

#include "paper_formats.h"
#include "text16_print.h"

int main() {
    std::printf("placeholder\t%s\n", Utf8(FORMAT_PLACEHOLDER).c_str());
    for (const std::u16string_view side : SIDE_TEXTS) {
        std::printf("side\t%s\n", Utf8(side).c_str());
    }
    // Every digit, so that the reading compares exactly.
    for (const PaperFormat& format : PAPER_FORMATS) {
        std::printf("format\t%s\t%.17g\t%.17g\n", Utf8(format.name).c_str(), format.width,
                    format.height);
    }
    return 0;
}
