/*
 * Sorts item indices stably with a bottom-up merge sort driven by the caller's comparison.
 * ItemsToAdd uses it to pick which new items join a list: indices below `listed` are already
 * listed, and the next `added` are new. A new item is kept only when it equals no listed item and
 * no new item before it.
 */
#include "item_order.h"

void StableSort(PlainArray<size_t>& items, ItemBefore before, const void* context) {
    const size_t count = items.size();
    PlainArray<size_t> buffer(count, 0);
    size_t* from = items.data();
    size_t* to = buffer.data();
    // Runs of width 1, 2, 4… are merged from one array into the other, which then swap roles. For
    // five items the widths 1, 2 and 4 make three passes, so the result ends in the buffer.
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t left = 0; left < count; left += 2 * width) {
            const size_t middle = left + width < count ? left + width : count;
            const size_t right = middle + width < count ? middle + width : count;
            size_t a = left, b = middle, out = left;
            // Ties take from the left run: that keeps the sort stable.
            while (a < middle && b < right)
                to[out++] = before(context, from[b], from[a]) ? from[b++] : from[a++];
            while (a < middle) to[out++] = from[a++];
            while (b < right) to[out++] = from[b++];
        }
        size_t* swap = from;
        from = to;
        to = swap;
    }
    // After an odd number of passes the sorted order lies in the buffer and is copied back.
    if (from != items.data()) {
        for (size_t i = 0; i < count; ++i) items[i] = from[i];
    }
}

namespace {

struct Comparison {
    ItemCompare compare;
    const void* context;
};

// Turns the three-way comparison into the "before" predicate that StableSort takes.
bool Below(const void* comparison, size_t a, size_t b) {
    const auto* c = static_cast<const Comparison*>(comparison);
    return c->compare(c->context, a, b) < 0;
}

}  // namespace

PlainArray<size_t> ItemsToAdd(size_t listed, size_t added, ItemCompare compare,
                              const void* context) {
    const Comparison comparison{compare, context};
    PlainArray<size_t> old;
    for (size_t i = 0; i < listed; ++i) old.push_back(i);
    StableSort(old, &Below, &comparison);
    PlainArray<size_t> fresh;
    for (size_t i = listed; i < listed + added; ++i) fresh.push_back(i);
    // Stable: of equal items, the first comes first and is the one kept.
    StableSort(fresh, &Below, &comparison);

    PlainArray<bool> joins(added, false);
    for (size_t k = 0; k < fresh.size(); ++k) {
        const size_t item = fresh[k];
        // Sorting puts equal new items side by side, and stability keeps the lowest index first,
        // so only the first of each run goes on.
        if (k > 0 && compare(context, fresh[k - 1], item) == 0) continue;
        // Lower bound: finds the first listed item not below this one; if it compares equal, the
        // item is already listed.
        size_t low = 0, high = old.size();
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (compare(context, old[middle], item) < 0) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        if (low < old.size() && compare(context, old[low], item) == 0) continue;
        joins[item - listed] = true;
    }
    PlainArray<size_t> result;
    // Results come back in index order, not in sorted order.
    for (size_t i = 0; i < added; ++i) {
        if (joins[i]) result.push_back(listed + i);
    }
    return result;
}
