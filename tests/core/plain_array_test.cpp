/*
 * Tests PlainArray, both as Text16 (UTF-16 text) and holding plain numbers. Each test edits,
 * grows, copies or joins arrays and compares the result with a std::u16string or a plain array
 * built the same way. ExpectText also checks that a zero unit follows the last unit after every
 * step.
 */
#include "plain_array.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text as the standard string it must equal, terminator included.
void ExpectText(const Text16& text, const std::u16string& expected) {
    EXPECT_EQ(std::u16string(text), expected);
    // Reading one unit past size() checks that c_str() keeps a zero unit after the contents, for
    // an empty text too.
    EXPECT_EQ(text.c_str()[text.size()], u'\0');
}

TEST(PlainArray, EditsKeepTheTextAndItsTerminator) {
    Text16 text;
    ExpectText(text, u"");
    text += u"塔维斯";
    text.push_back(u'!');
    ExpectText(text, u"塔维斯!");
    // Inserting at size() appends, so the two inserts make "--塔维斯!+", seven units.
    text.insert(0, 2, u'-');
    text.insert(text.size(), 1, u'+');
    ExpectText(text, u"--塔维斯!+");
    // erase(1, 4) removes indices 1 to 4: the second dash and the three Chinese units, leaving
    // "-!+".
    text.erase(1, 4);
    ExpectText(text, u"-!+");
    text.pop_back();
    // pop_back leaves "-!", which resize pads with '0' to five units; the later resize(1) shortens
    // and needs no fill unit.
    text.resize(5, u'0');
    ExpectText(text, u"-!000");
    text.resize(1);
    ExpectText(text, u"-");
    text.clear();
    ExpectText(text, u"");
}

TEST(PlainArray, GrowsFarBeyondItsFirstStorage) {
    Text16 text;
    std::u16string expected;
    for (int i = 0; i < 5000; ++i) {
        const auto unit = static_cast<char16_t>(u'a' + i % 26);
        text.push_back(unit);
        expected.push_back(unit);
    }
    ExpectText(text, expected);
}

TEST(PlainArray, AppendsItsOwnContentsWhileGrowing) {
    Text16 text(u"abc");
    std::u16string expected = u"abc";
    for (int i = 0; i < 6; ++i) {
        // The source is the array's own storage, which the append may reallocate while it copies;
        // six doublings take 3 units to 192.
        text.append(text.data(), text.size());
        expected += expected;
    }
    ExpectText(text, expected);
}

TEST(PlainArray, CopiesAndMovesAreIndependent) {
    Text16 original(u"scan");
    Text16 copy = original;
    copy += u"ner";
    ExpectText(original, u"scan");
    ExpectText(copy, u"scanner");
    Text16 moved = std::move(copy);
    ExpectText(moved, u"scanner");
    // Copy-assigning from moved and then clearing moved must not touch what original now holds.
    original = moved;
    moved.clear();
    ExpectText(original, u"scanner");
}

TEST(PlainArray, JoinsWithLiteralsAndOtherTexts) {
    const Text16 middle(u"维");
    ExpectText(u"塔" + middle, u"塔维");
    ExpectText(middle + u"斯", u"维斯");
    ExpectText(u"塔" + middle + u"斯" + middle, u"塔维斯维");
    ExpectText(Text16() + u"", u"");
    ExpectText(middle, u"维");
}

TEST(PlainArray, ComparesByContents) {
    const Text16 text(u"dpi");
    EXPECT_TRUE(text == u"dpi");
    EXPECT_TRUE(u"dpi" == text);
    EXPECT_TRUE(text == Text16(u"dpi"));
    EXPECT_TRUE(text != u"dp");
    EXPECT_TRUE(text != u"dpI");
    EXPECT_TRUE(Text16() == u"");
    EXPECT_TRUE(Text16() != text);
}

TEST(PlainArray, HoldsNumbersToo) {
    PlainArray<uint32_t> limbs(3, 7u);
    limbs.insert(0, 2, 0u);
    // Three 7s with two zeros inserted in front give 0,0,7,7,7; erasing index 4 leaves 0,0,7,7.
    limbs.erase(4, 1);
    ASSERT_EQ(limbs.size(), 4u);
    const uint32_t expected[] = {0u, 0u, 7u, 7u};
    for (size_t i = 0; i < limbs.size(); ++i) EXPECT_EQ(limbs[i], expected[i]) << i;
}

}  // namespace
