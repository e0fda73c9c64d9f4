#pragma once
// Orders and de-duplicates numbered items (rows, paths) whose comparison
// the caller supplies: the batch list's rules without the platform's way of
// comparing names.
#include <cstddef>

#include "plain_array.h"

// Whether item a goes before item b.
using ItemBefore = bool (*)(const void* context, size_t a, size_t b);
// How item a compares with item b: below, equal to or above zero.
using ItemCompare = int (*)(const void* context, size_t a, size_t b);

// Sorts `items` stably by `before`: a merge sort, without recursion and
// with one buffer.
void StableSort(PlainArray<size_t>& items, ItemBefore before, const void* context);

// Items 0 to listed-1 are in a list already; items listed to
// listed+added-1 come to join it. Returns those that join, in ascending
// order: each one equal to no listed item and to no earlier one that
// joins. O((listed + added) log).
PlainArray<size_t> ItemsToAdd(size_t listed, size_t added, ItemCompare compare,
                              const void* context);
