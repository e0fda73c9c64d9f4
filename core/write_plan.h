#pragma once
// A plan of byte changes to one file: what the resolution writer decides,
// and what the file glue carries out. Each change replaces `removed` bytes
// at `offset` with `length` bytes taken from the plan's pool at `poolStart`.
// Changes are sorted by offset and never overlap; an insertion removes
// nothing, an append inserts at the file's end.
#include <cstddef>
#include <cstdint>

#include "plain_array.h"

struct ByteChange {
    uint64_t offset;
    uint64_t removed;
    uint32_t poolStart;
    uint32_t length;
    // Reaches the disk after every change without the mark: a unit goes
    // after the values it scales, so that a write cut between them never
    // shows an old number in the new unit.
    bool writtenLast;
};

struct WritePlan {
    PlainArray<ByteChange> changes;
    PlainArray<uint8_t> pool;
};

// True when every change keeps the file's length and layout: it can be
// written over the old bytes where they are.
bool IsInPlace(const WritePlan& plan);
// The file's length once the plan is carried out.
uint64_t PlannedSize(const WritePlan& plan, uint64_t originalSize);
// True when the changes are sorted, do not overlap, stay within a file of
// `originalSize` bytes and take their bytes from within the pool.
bool PlanFits(const WritePlan& plan, uint64_t originalSize);
// Calls `visit` for each change in the order the file glue writes them:
// those marked `writtenLast` after the rest, each group by offset; stops
// at the first call that returns false, and returns false then.
template <typename Visit>
bool ForEachChangeInWriteOrder(const WritePlan& plan, Visit&& visit) {
    for (const bool last : {false, true}) {
        for (const ByteChange& change : plan.changes) {
            if (change.writtenLast == last && !visit(change)) return false;
        }
    }
    return true;
}
// The plan carried out on a copy of `original` held in memory (tests, fuzz
// targets); an empty array when the plan does not fit the original.
PlainArray<uint8_t> ApplyPlan(const uint8_t* original, size_t size, const WritePlan& plan);
