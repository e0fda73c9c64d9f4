// Plans writing a DPI into arbitrary files: the planner either refuses, or
// its plan carried out gives a file that walks again with the same sides,
// the new DPI in every record and every other byte kept. Planned as the
// program plans (through a few cached blocks of the file), the plan is the
// same, and the writer's own check accepts an in-place write's result.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "block_cache_source.h"
#include "byte_source.h"
#include "resolution_writer.h"
#include "write_check.h"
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
    PlainArray<uint8_t> written;
    const std::string fault = written_check::CheckWrite(file, fileSize, planned, dpi, &written);
    if (!fault.empty()) {
        std::fprintf(stderr, "%u DPI: %s\n", dpi, fault.c_str());
        std::abort();
    }

    MemorySource again(file, fileSize);
    BlockCacheSource cached(again);
    const ImageHeader before = WalkImageHeader(cached);
    const ResolutionWritePlan same = PlanResolutionWrite(cached, before, dpi);
    const auto sameChange = [](const ByteChange& a, const ByteChange& b) {
        return a.offset == b.offset && a.removed == b.removed && a.poolStart == b.poolStart &&
               a.length == b.length && a.writtenLast == b.writtenLast;
    };
    if (same.plan.changes.size() != planned.plan.changes.size() ||
        same.plan.pool.size() != planned.plan.pool.size() ||
        !std::equal(same.plan.changes.begin(), same.plan.changes.end(),
                    planned.plan.changes.begin(), sameChange) ||
        std::memcmp(same.plan.pool.data(), planned.plan.pool.data(), planned.plan.pool.size()) !=
            0) {
        std::fprintf(stderr, "%u DPI: another plan through cached blocks\n", dpi);
        std::abort();
    }
    if (IsInPlace(planned.plan)) {
        ChangeSurroundings saved;
        MemorySource result(written.data(), written.size());
        if (!SaveSurroundings(cached, planned.plan, saved) ||
            !ReadsAsPlanned(result, planned.plan, saved) ||
            !RecordsHoldWrittenDpi(before, WalkImageHeader(result), dpi)) {
            std::fprintf(stderr, "%u DPI: the writer's check refuses a right write\n", dpi);
            std::abort();
        }
    }
    return 0;
}
