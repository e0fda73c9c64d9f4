// Arbitrary plans carried out on arbitrary originals: a plan that fits must
// give exactly what a plain splice gives, one that does not must give
// nothing, and the planned size must agree with the result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "write_plan.h"

namespace {

// The same splice done the slow, obvious way, with every check spelled out.
bool Splice(const std::string& original, const WritePlan& plan, std::string& result) {
    result.clear();
    uint64_t kept = 0;
    for (const ByteChange& change : plan.changes) {
        if (change.offset < kept || change.offset > original.size()) return false;
        if (change.removed > original.size() - change.offset) return false;
        if (uint64_t{change.poolStart} + change.length > plan.pool.size()) return false;
        result.append(original, kept, change.offset - kept);
        result.append(reinterpret_cast<const char*>(plan.pool.data()) + change.poolStart,
                      change.length);
        kept = change.offset + change.removed;
    }
    result.append(original, kept, std::string::npos);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small numbers mostly, so that many plans fit; now and then huge ones.
    const auto originalSize = Take<uint8_t>(data, size);
    const auto poolSize = Take<uint8_t>(data, size);
    const auto count = Take<uint8_t>(data, size) % 8;
    WritePlan plan;
    for (int i = 0; i < count; ++i) {
        const auto wide = Take<uint8_t>(data, size);
        ByteChange change{};
        change.offset = (wide & 1) ? Take<uint64_t>(data, size) : Take<uint8_t>(data, size);
        change.removed = (wide & 2) ? Take<uint64_t>(data, size) : Take<uint8_t>(data, size);
        change.poolStart = (wide & 4) ? Take<uint32_t>(data, size) : Take<uint8_t>(data, size);
        change.length = (wide & 8) ? Take<uint32_t>(data, size) : Take<uint8_t>(data, size);
        plan.changes.push_back(change);
    }
    for (int i = 0; i < poolSize; ++i) plan.pool.push_back(Take<uint8_t>(data, size));
    std::string original(originalSize, '\0');
    for (char& byte : original) byte = static_cast<char>(Take<uint8_t>(data, size));

    std::string expected;
    const bool fits = Splice(original, plan, expected);
    Require(PlanFits(plan, original.size()) == fits);
    const PlainArray<uint8_t> result =
        ApplyPlan(reinterpret_cast<const uint8_t*>(original.data()), original.size(), plan);
    if (!fits) {
        Require(result.empty());
        return 0;
    }
    Require(result.size() == expected.size());
    Require(expected.empty() || std::memcmp(result.data(), expected.data(), expected.size()) == 0);
    Require(PlannedSize(plan, original.size()) == expected.size());
    bool sameLayout = true;
    for (const ByteChange& change : plan.changes)
        sameLayout = sameLayout && change.removed == change.length;
    Require(IsInPlace(plan) == sameLayout);
    return 0;
}
