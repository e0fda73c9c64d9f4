// Plans writing a DPI into arbitrary files: the planner either refuses, or
// its plan carried out gives a file that walks again with the same sides,
// the new DPI in every record and every other byte kept.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "byte_source.h"
#include "resolution_writer.h"
#include "written_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the DPI (0 stands for the highest).
    const uint32_t chosen = static_cast<uint32_t>(data[0] << 8 | data[1]);
    const uint32_t dpi = chosen == 0 ? MAX_WRITTEN_DPI : chosen;
    const uint8_t* file = data + 2;
    const size_t fileSize = size - 2;

    MemorySource source(file, fileSize);
    const ResolutionWritePlan planned = PlanResolutionWrite(source, dpi);
    if (planned.refusal != WriteRefusal::None) {
        if (!planned.plan.changes.empty()) std::abort();
        return 0;
    }
    const std::string fault = written_check::CheckWrite(file, fileSize, planned, dpi);
    if (!fault.empty()) {
        std::fprintf(stderr, "%u DPI: %s\n", dpi, fault.c_str());
        std::abort();
    }
    return 0;
}
