/*
 * Checks two ordering helpers from item_order.h that work on indices rather than on the items
 * themselves: StableSort reorders a PlainArray of indices with a before-callback, and ItemsToAdd
 * picks which added names to keep. Both callbacks get an untyped context pointer plus two indices.
 * Each test therefore keeps its data in a std::vector, passes the vector's address, and casts it
 * back inside the callback.
 */
#include "item_order.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// Copies the array into a std::vector so EXPECT_EQ can compare it with the expected indices and
// print both on failure.
std::vector<size_t> Values(const PlainArray<size_t>& items) {
    return std::vector<size_t>(items.begin(), items.end());
}

// Names compared as paths are on the platform: ignoring ASCII case.
int CompareNames(const void* names, size_t a, size_t b) {
    // Each byte is lower-cased after an unsigned char cast, since std::tolower must not get
    // negative char values; the first differing pair decides the sign of the result.
    const auto& list = *static_cast<const std::vector<std::string>*>(names);
    const std::string& x = list[a];
    const std::string& y = list[b];
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
        const int d = std::tolower(static_cast<unsigned char>(x[i])) -
                      std::tolower(static_cast<unsigned char>(y[i]));
        if (d != 0) return d;
    }
    // On a shared prefix the shorter name sorts first, so "page1" against "page10" gives -1 and
    // the two stay distinct names.
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

struct Pair {
    int key;
    int arrival;
};

bool KeyBefore(const void* pairs, size_t a, size_t b) {
    const auto& list = *static_cast<const std::vector<Pair>*>(pairs);
    // Only key is compared, so pairs with equal keys count as equivalent, and their final order
    // shows whether the sort kept arrival order.
    return list[a].key < list[b].key;
}

TEST(ItemOrder, TheSortKeepsEqualItemsInTheirOrderAtEverySize) {
    // Sizes around the merge's powers of two, each with many equal keys.
    for (size_t count : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 31u, 64u, 100u}) {
        std::vector<Pair> pairs;
        PlainArray<size_t> items;
        for (size_t i = 0; i < count; ++i) {
            // (i * 7) % 5 cycles 0, 2, 4, 1, 3 and repeats every five items, so each key recurs;
            // arrival keeps the original position i.
            pairs.push_back({static_cast<int>((i * 7) % 5), static_cast<int>(i)});
            items.push_back(i);
        }
        StableSort(items, &KeyBefore, &pairs);
        ASSERT_EQ(items.size(), count);
        for (size_t i = 1; i < count; ++i) {
            const Pair& before = pairs[items[i - 1]];
            const Pair& after = pairs[items[i]];
            EXPECT_TRUE(before.key < after.key ||
                        (before.key == after.key && before.arrival < after.arrival))
                << "at " << i << " of " << count;
        }
    }
}

struct JoinCase {
    const char* what;
    std::vector<std::string> listed;
    std::vector<std::string> added;
    std::vector<size_t> joining;  // numbered after the listed ones
};

void PrintTo(const JoinCase& c, std::ostream* out) {
    *out << c.what;
}

class ItemsToAddTest : public testing::TestWithParam<JoinCase> {};

TEST_P(ItemsToAddTest, KeepsTheFirstOfEachNewItem) {
    const JoinCase& c = GetParam();
    std::vector<std::string> names = c.listed;
    // Listed names come first, so added name j gets index listed.size() + j. In the
    // twice-in-one-drop case x is 0 and b, a, B, a, c are 1 to 5; 3 and 4 drop out as repeats of 1
    // and 2.
    names.insert(names.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(Values(ItemsToAdd(c.listed.size(), c.added.size(), &CompareNames, &names)),
              c.joining);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ItemsToAddTest,
    testing::Values(
        JoinCase{"nothing listed yet", {}, {"b", "a", "c"}, {0, 1, 2}},
        JoinCase{"nothing added", {"a"}, {}, {}},
        JoinCase{"listed already, in another case",
                 {"C:\\book\\p1.jpg", "C:\\book\\p2.jpg"},
                 {"c:\\BOOK\\P2.JPG", "C:\\book\\p3.jpg"},
                 {3}},
        JoinCase{"twice in one drop: the first stays", {"x"}, {"b", "a", "B", "a", "c"}, {1, 2, 5}},
        JoinCase{"every added one listed", {"a", "b", "c"}, {"c", "a", "b"}, {}},
        JoinCase{"a prefix is another path", {"page1"}, {"page10", "page"}, {1, 2}}));

}  // namespace
