// Plans writing a DPI into one file and carries the plan out in memory, for
// the outside programs to judge: write_resolution_tool IN OUT DPI. Prints
// the sides as shown when written (exit 0), or the refusal (exit 3).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "byte_source.h"
#include "resolution_writer.h"
#include "write_plan.h"

namespace {

// Gives each refusal a fixed lowercase name for the line printed after "refused", so outside
// programs can match on it. A value that no case covers prints "?".
const char* RefusalName(WriteRefusal refusal) {
    switch (refusal) {
        case WriteRefusal::None: return "none";
        case WriteRefusal::NoResolutionRecord: return "no-resolution-record";
        case WriteRefusal::Unsupported: return "unsupported";
        case WriteRefusal::BigTiff: return "bigtiff";
        case WriteRefusal::NotUnderstood: return "not-understood";
        case WriteRefusal::Truncated: return "truncated";
        case WriteRefusal::XmpUnsure: return "xmp-unsure";
    }
    return "?";
}

}  // namespace

// Exits with 2 for wrong arguments or a file that could not be read or written, 3 for a refusal
// and 0 for a written result.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s IN OUT DPI\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    // Reads the whole input into memory, so the plan is made from the same bytes it is then
    // applied to.
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    MemorySource source(file.data(), file.size());
    const ResolutionWritePlan planned =
        PlanResolutionWrite(source, static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    if (planned.refusal != WriteRefusal::None) {
        std::printf("refused %s\n", RefusalName(planned.refusal));
        return 3;
    }
    const PlainArray<uint8_t> result = ApplyPlan(file.data(), file.size(), planned.plan);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(result.data()),
              static_cast<std::streamsize>(result.size()));
    // flush reports whether the stream is still good after the write, so a failed open or write of
    // the output shows up here.
    if (!out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 2;
    }
    // Ends the line with "in-place" when IsInPlace holds for the plan and "grown" otherwise, so an
    // outside program knows which kind of file it is judging.
    std::printf("written %u %u %s\n", planned.width, planned.height,
                IsInPlace(planned.plan) ? "in-place" : "grown");
    return 0;
}
