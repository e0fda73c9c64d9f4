/*
 * Checks how ApplyPlan carries out a WritePlan: a sorted list of changes, each removing a range of
 * the original and writing bytes drawn from a pool the plan holds. PlannedSize must predict the
 * result's length. IsInPlace must hold only when every change writes as many bytes as it removes.
 * PlanFits must reject plans whose ranges are out of order, overlap, or run past the original or
 * the pool, or only fit by wrapping; ApplyPlan then gives an empty result.
 */
#include "write_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "plan_edits.h"

namespace {

// Passes the string's characters to ApplyPlan as bytes and turns the result back into a string, so
// an empty result compares as "".
std::string Applied(const std::string& original, const WritePlan& plan) {
    const PlainArray<uint8_t> result =
        ApplyPlan(reinterpret_cast<const uint8_t*>(original.data()), original.size(), plan);
    return std::string(reinterpret_cast<const char*>(result.data()), result.size());
}

struct ApplyCase {
    const char* what;
    WritePlan plan;
    std::string expected;
    bool inPlace;
};

TEST(WritePlan, CarriesOutChangesInsertionsAndAppends) {
    const std::string original = "0123456789";
    // An insertion listed first at the same offset as a replacement lands ahead of it, and an
    // insertion at the end of a replaced range follows it. An append sits at offset 10, the
    // original's size.
    const ApplyCase cases[] = {
        {"no change", PlanOf({}), original, true},
        {"one replacement", PlanOf({{2, 3, "abc"}}), "01abc56789", true},
        {"at the start and the end", PlanOf({{0, 1, "A"}, {9, 1, "Z"}}), "A12345678Z", true},
        {"adjacent replacements", PlanOf({{3, 2, "ab"}, {5, 2, "cd"}}), "012abcd789", true},
        {"insertion", PlanOf({{1, 0, "xyz"}}), "0xyz123456789", false},
        {"insertion at the start", PlanOf({{0, 0, "JF"}}), "JF0123456789", false},
        {"append", PlanOf({{10, 0, "tail"}}), "0123456789tail", false},
        {"replacement, insertion and append", PlanOf({{1, 2, "ab"}, {6, 0, "++"}, {10, 0, "!"}}),
         "0ab345++6789!", false},
        {"insertion right after a replacement", PlanOf({{2, 2, "ab"}, {4, 0, "-"}}), "01ab-456789",
         false},
        {"insertion right before a replacement", PlanOf({{2, 0, "-"}, {2, 2, "ab"}}), "01-ab456789",
         false},
        {"shorter replacement", PlanOf({{2, 4, "x"}}), "01x6789", false},
        {"removal only", PlanOf({{8, 2, ""}}), "01234567", false},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Applied(original, c.plan), c.expected);
        // For "replacement, insertion and append" the size is 10 - 2 + 2 + 2 + 1 = 13, the length
        // of "0ab345++6789!".
        EXPECT_EQ(PlannedSize(c.plan, original.size()), c.expected.size());
        EXPECT_EQ(IsInPlace(c.plan), c.inPlace);
        EXPECT_TRUE(PlanFits(c.plan, original.size()));
    }
}

TEST(WritePlan, ChangesCanShareThePoolsBytes) {
    WritePlan plan = PlanOf({{0, 2, "AB"}});
    // Pool start 0 and length 2 point at the "AB" the first change already put in the pool,
    // written again over original bytes 6 and 7.
    plan.changes.push_back({6, 2, 0, 2, false});  // the same two pool bytes again
    EXPECT_EQ(Applied("01234567", plan), "AB2345AB");
}

TEST(WritePlan, RefusesPlansThatDoNotFitTheOriginal) {
    const std::string original = "0123456789";
    struct MisfitCase {
        const char* what;
        WritePlan plan;
    };
    // Each pool misfit edits a fitting change whose pool holds only the one byte "a". A length of
    // 2, a start of 2 even with length 0, and a start of 1 with a length large enough to wrap
    // their sum all point outside it.
    WritePlan poolPastEnd = PlanOf({{1, 1, "a"}});
    poolPastEnd.changes[0].length = 2;
    WritePlan poolStartPastEnd = PlanOf({{1, 0, "a"}});
    poolStartPastEnd.changes[0].poolStart = 2;
    poolStartPastEnd.changes[0].length = 0;
    WritePlan poolWraps = PlanOf({{1, 1, "a"}});
    poolWraps.changes[0].poolStart = 1;
    poolWraps.changes[0].length = 0xFFFFFFFFu;
    // An insertion at 3 falls inside 2..5, which the first change removes. Offsets and lengths
    // that would only fit after wrapping, such as ~0 plus 2, are refused rather than read as
    // small.
    MisfitCase cases[] = {
        {"unsorted", PlanOf({{5, 1, "a"}, {2, 1, "b"}})},
        {"overlapping", PlanOf({{2, 3, "abc"}, {4, 1, "d"}})},
        {"insertion inside a replaced range", PlanOf({{2, 3, "abc"}, {3, 0, "d"}})},
        {"starts past the end", PlanOf({{11, 0, "a"}})},
        {"removes past the end", PlanOf({{8, 3, "abc"}})},
        {"removed length wraps", PlanOf({{2, ~uint64_t{0}, ""}})},
        {"offset wraps", PlanOf({{~uint64_t{0}, 2, "ab"}})},
        {"pool range past the pool", std::move(poolPastEnd)},
        {"pool start past the pool", std::move(poolStartPastEnd)},
        {"pool range wraps", std::move(poolWraps)},
    };
    for (const MisfitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(PlanFits(c.plan, original.size()));
        EXPECT_EQ(Applied(original, c.plan), "");
    }
}

TEST(WritePlan, PlannedSizeGoesBeyondFourGigabytes) {
    // Five billion is above 2^32, so offsets and sizes must be 64-bit. Ten bytes replaced by
    // twelve add 2, and the append adds 4. With an original one byte shorter, the append's offset
    // lies past its end.
    const uint64_t big = 5'000'000'000;
    const WritePlan plan = PlanOf({{100, 10, "abcdefghijkl"}, {big, 0, "tail"}});
    EXPECT_TRUE(PlanFits(plan, big));
    EXPECT_EQ(PlannedSize(plan, big), big + 2 + 4);
    EXPECT_FALSE(PlanFits(plan, big - 1));
}

}  // namespace
