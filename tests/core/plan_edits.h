#pragma once
// Write plans for tests, built from (offset, removed, replacement) triples
// with the replacement bytes laid end to end in the pool.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "write_plan.h"

struct Edit {
    uint64_t offset;
    uint64_t removed;
    std::string bytes;
};

inline WritePlan PlanOf(std::initializer_list<Edit> edits) {
    WritePlan plan;
    for (const Edit& edit : edits) {
        plan.changes.push_back({edit.offset, edit.removed, static_cast<uint32_t>(plan.pool.size()),
                                static_cast<uint32_t>(edit.bytes.size()), false});
        plan.pool.append(reinterpret_cast<const uint8_t*>(edit.bytes.data()), edit.bytes.size());
    }
    return plan;
}
