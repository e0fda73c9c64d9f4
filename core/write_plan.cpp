/*
 * Checks and carries out a WritePlan. IsInPlace and PlannedSize summarise it, PlanFits guards it,
 * and ApplyPlan, which calls PlanFits first, builds the changed bytes in memory.
 */
#include "write_plan.h"

bool IsInPlace(const WritePlan& plan) {
    for (const ByteChange& change : plan.changes) {
        if (change.removed != change.length) return false;
    }
    return true;
}

uint64_t PlannedSize(const WritePlan& plan, uint64_t originalSize) {
    uint64_t size = originalSize;
    // An insertion of 3 bytes into a 10-byte file gives 13; replacing 2 bytes with 3 gives 11.
    for (const ByteChange& change : plan.changes) size = size - change.removed + change.length;
    return size;
}

bool PlanFits(const WritePlan& plan, uint64_t originalSize) {
    uint64_t earliest = 0;  // where the previous change's removed bytes end
    for (const ByteChange& change : plan.changes) {
        // An offset may not fall behind the previous change's removed bytes, so changes placed end
        // to end, or insertions at one offset, still pass.
        if (change.offset < earliest || change.offset > originalSize ||
            change.removed > originalSize - change.offset) {
            return false;
        }
        if (change.poolStart > plan.pool.size() ||
            change.length > plan.pool.size() - change.poolStart) {
            return false;
        }
        earliest = change.offset + change.removed;
    }
    return true;
}

PlainArray<uint8_t> ApplyPlan(const uint8_t* original, size_t size, const WritePlan& plan) {
    PlainArray<uint8_t> result;
    if (!PlanFits(plan, size)) return result;
    result.reserve(static_cast<size_t>(PlannedSize(plan, size)));
    size_t kept = 0;  // the original's bytes up to here are done with
    for (const ByteChange& change : plan.changes) {
        const auto offset = static_cast<size_t>(change.offset);
        // PlanFits has made every offset at least `kept`, so the gap never underflows.
        result.append(original + kept, offset - kept);
        result.append(plan.pool.data() + change.poolStart, change.length);
        kept = offset + static_cast<size_t>(change.removed);
    }
    result.append(original + kept, size - kept);
    return result;
}
