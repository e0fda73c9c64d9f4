// CMyEdit on a real edit control: typed characters per mode, the Ctrl
// shortcuts with Ctrl really down for the thread, and key-downs passed on.
#include "my_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "keyboard.h"
#include "test_app.h"
#include "thread_windows.h"

namespace {

// The byte count includes the terminator, so "abc" needs 8 bytes, and the clipboard takes the
// memory once SetClipboardData succeeds. If OpenClipboard fails, ASSERT_TRUE returns from this
// helper at once.
void SetClipboardText(const std::wstring& text) {
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();
}

// A clipboard that cannot be opened yields a marker text so that a comparison fails visibly. A
// clipboard without Unicode text yields an empty string.
std::wstring ClipboardText() {
    std::wstring text;
    if (!::OpenClipboard(nullptr)) return L"<no clipboard>";
    if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(::GlobalLock(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
}

class MyEditTest : public testing::Test {
   protected:
    void SetUp() override {
        PrepareScriptedApp();
        // The parent has no WS_VISIBLE and only gives the edit a window to live in. Destroying it
        // in TearDown also destroys the edit.
        m_parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 80, nullptr, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr);
        const HWND edit =
            ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5, 280,
                              24, m_parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        // CMyEdit subclasses before any message is sent, so its handlers see every character and
        // key. If subclassing fails, SetUp stops here.
        ASSERT_TRUE(m_edit.SubclassWindow(edit));
        ::SetFocus(edit);
    }
    void TearDown() override { ::DestroyWindow(m_parent); }

    void Type(const std::u16string& chars) {
        // WM_CHAR goes straight to the edit with a repeat count of 1, bypassing keyboard
        // translation, so a control code such as \x16 arrives even without a key-down.
        for (char16_t ch : chars) ::SendMessageW(m_edit.m_hWnd, WM_CHAR, ch, 1);
    }
    // Only the key-down is sent. No character message follows unless the test types it separately,
    // as the shortcut cases do.
    void KeyDown(UINT vk) { ::SendMessageW(m_edit.m_hWnd, WM_KEYDOWN, vk, 1); }
    void SetText(const wchar_t* text, int selStart, int selEnd) {
        ::SetWindowTextW(m_edit.m_hWnd, text);
        ::SendMessageW(m_edit.m_hWnd, EM_SETSEL, static_cast<WPARAM>(selStart), selEnd);
    }
    std::wstring Text() const { return WindowText(m_edit.m_hWnd); }
    std::pair<int, int> Selection() const {
        int start = 0, end = 0;
        m_edit.GetSel(start, end);
        return {start, end};
    }

    HWND m_parent = nullptr;
    CMyEdit m_edit;
};

TEST_F(MyEditTest, StartsInModeAnyText) {
    CMyEdit fresh;
    EXPECT_EQ(fresh.m_nMode, modeAnyText);
    EXPECT_EQ(fresh.m_hWnd, nullptr);
}

struct TypingCase {
    const char* name;
    int32_t mode;
    std::u16string typed;
    std::wstring expected;
};

class TypingTest : public MyEditTest, public testing::WithParamInterface<TypingCase> {};

TEST_P(TypingTest, OnlyTheModesCharactersEnter) {
    m_edit.m_nMode = GetParam().mode;
    Type(GetParam().typed);
    EXPECT_EQ(Text(), GetParam().expected);
}

// In unsigned mode only ASCII digits enter, so "7.,-+e %1", a full-width two and "0" leave "710".
// Decimal mode keeps digits and every ASCII point; it drops the sign, the e, the comma, the
// full-width digit and point, and the ideographic stop, leaving "15.5". Backspace passes in both
// modes, and modes 7 and -1 behave like modeAnyText.
INSTANTIATE_TEST_SUITE_P(
    Modes, TypingTest,
    testing::Values(TypingCase{"AnyTextTakesEverything", modeAnyText, u"1.2.-ab%中", L"1.2.-ab%中"},
                    TypingCase{"UnsignedDigitsOnly", modeUnsigned, u"7.,-+e %1\uFF120", L"710"},
                    TypingCase{"DecimalSecondPointPasses", modeDecimal, u"1.2.3", L"1.2.3"},
                    TypingCase{"DecimalRejectsSignExponentAndWideForms", modeDecimal,
                               u"-1e5,\uFF12\uFF0E\u3002.5", L"15.5"},
                    TypingCase{"UnsignedBackspaceWorks", modeUnsigned, u"123\b\b4", L"14"},
                    TypingCase{"DecimalBackspaceWorks", modeDecimal, u"1.5\b7", L"1.7"},
                    TypingCase{"UnknownModeActsAsAnyText", 7, u"a-%", L"a-%"},
                    TypingCase{"NegativeModeActsAsAnyText", -1, u"x.y", L"x.y"}),
    [](const testing::TestParamInfo<TypingCase>& paramInfo) { return paramInfo.param.name; });

struct ControlCodeCase {
    const char* name;
    int32_t mode;
    bool passes;
};

class ControlCodeTest : public MyEditTest, public testing::WithParamInterface<ControlCodeCase> {};

// The character messages of Ctrl chords never reach the edit in modes 1
// and 2: the edit would otherwise act on them (Ctrl+V as a second paste).
TEST_P(ControlCodeTest, ChordCharactersAreDroppedInNumericModes) {
    m_edit.m_nMode = GetParam().mode;
    // The codes are the characters of Ctrl+A, C, V, X and Z, then Return, Tab and Escape. Each one
    // starts from "12345" with 1..3 selected, and in numeric modes both text and selection must
    // stay unchanged. Mode 0 is not checked per code because the edit acts on some of them.
    for (char16_t code : {u'\x01', u'\x03', u'\x16', u'\x18', u'\x1A', u'\r', u'\t', u'\x1B'}) {
        SetText(L"12345", 1, 3);
        Type(std::u16string(1, code));
        if (!GetParam().passes) {
            EXPECT_EQ(Text(), L"12345") << "code " << static_cast<int>(code);
            EXPECT_EQ(Selection(), std::make_pair(1, 3)) << "code " << static_cast<int>(code);
        }
    }
    // In mode 0 the edit's own processing gets Ctrl+V's character: it pastes.
    SetClipboardText(L"99");
    // With the caret at the end, Ctrl+V's character alone appends "99" in mode 0 but leaves
    // "12345" in modes 1 and 2.
    SetText(L"12345", 5, 5);
    Type(u"\x16");
    EXPECT_EQ(Text(), GetParam().passes ? L"1234599" : L"12345");
}

INSTANTIATE_TEST_SUITE_P(Modes, ControlCodeTest,
                         testing::Values(ControlCodeCase{"AnyText", modeAnyText, true},
                                         ControlCodeCase{"Unsigned", modeUnsigned, false},
                                         ControlCodeCase{"Decimal", modeDecimal, false}),
                         [](const testing::TestParamInfo<ControlCodeCase>& paramInfo) {
                             return paramInfo.param.name;
                         });

struct ShortcutCase {
    const char* name;
    std::vector<int> keysHeld;
    UINT key;
    char16_t chord;  // the character message the keyboard makes of the chord
    int selStart, selEnd;
    std::wstring expectedText;
    std::pair<int, int> expectedSelection;
    const wchar_t* expectedClipboard;  // null: not checked
};

class ShortcutTest : public MyEditTest, public testing::WithParamInterface<ShortcutCase> {};

TEST_P(ShortcutTest, CtrlShortcutsActOnTheField) {
    const ShortcutCase& c = GetParam();
    m_edit.m_nMode = modeUnsigned;
    SetClipboardText(L"abc");
    SetText(L"12345", c.selStart, c.selEnd);
    {
        // The inner block ends the held keys before the checks, so the keys are down only while
        // the key-down and its character arrive.
        KeyboardState held(c.keysHeld);
        KeyDown(c.key);
        if (c.chord != 0) Type(std::u16string(1, c.chord));
    }
    EXPECT_EQ(Text(), c.expectedText);
    EXPECT_EQ(Selection(), c.expectedSelection);
    if (c.expectedClipboard != nullptr) {
        EXPECT_EQ(ClipboardText(), c.expectedClipboard);
    }
}

// Each case sends the key-down and then the chord's character, as the keyboard would; PasteOnce
// shows the pair pastes only once, giving "abc12345" with the caret at 3. SelectAll from a caret
// at 2 selects 0..5, and Cut of 0..2 leaves "345" and puts "12" on the clipboard. Cases that copy
// nothing still expect the preset "abc".
INSTANTIATE_TEST_SUITE_P(
    Shortcuts, ShortcutTest,
    testing::Values(
        ShortcutCase{"SelectAll", {VK_CONTROL}, 'A', u'\x01', 2, 2, L"12345", {0, 5}, L"abc"},
        ShortcutCase{"Copy", {VK_CONTROL}, 'C', u'\x03', 1, 3, L"12345", {1, 3}, L"23"},
        ShortcutCase{
            "CopyWithShift", {VK_CONTROL, VK_SHIFT}, 'C', u'\x03', 0, 2, L"12345", {0, 2}, L"12"},
        // Letters pasted into a digits-only field stay: paste is not filtered.
        ShortcutCase{"PasteOnce", {VK_CONTROL}, 'V', u'\x16', 0, 0, L"abc12345", {3, 3}, L"abc"},
        ShortcutCase{"PasteWithShift",
                     {VK_CONTROL, VK_SHIFT},
                     'V',
                     u'\x16',
                     5,
                     5,
                     L"12345abc",
                     {8, 8},
                     nullptr},
        ShortcutCase{
            "PasteOverSelection", {VK_CONTROL}, 'V', u'\x16', 1, 4, L"1abc5", {4, 4}, nullptr},
        ShortcutCase{"Cut", {VK_CONTROL}, 'X', u'\x18', 0, 2, L"345", {0, 0}, L"12"},
        ShortcutCase{
            "CtrlBDoesNothing", {VK_CONTROL}, 'B', u'\x02', 1, 3, L"12345", {1, 3}, L"abc"},
        // Without Ctrl a letter key is just a key: no shortcut.
        ShortcutCase{"VWithoutCtrl", {}, 'V', 0, 0, 0, L"12345", {0, 0}, L"abc"}),
    [](const testing::TestParamInfo<ShortcutCase>& paramInfo) { return paramInfo.param.name; });

TEST_F(MyEditTest, CtrlZUndoesTheLastEdit) {
    m_edit.m_nMode = modeDecimal;
    SetText(L"12345", 5, 5);
    Type(u"9");
    ASSERT_EQ(Text(), L"123459");
    // Both Ctrl and Ctrl+Shift must undo. Each round restores "12345" and types 9, so there is
    // exactly one edit to revert. The \x1A character then follows the key-down, and a second undo
    // would put the 9 back, because the standard edit's undo can itself be undone.
    for (const std::vector<int>& held :
         {std::vector<int>{VK_CONTROL}, std::vector<int>{VK_CONTROL, VK_SHIFT}}) {
        SetText(L"12345", 5, 5);
        Type(u"9");
        // The keys are held until the end of each round, so they are released before the next
        // SetText.
        KeyboardState keys(held);
        KeyDown('Z');
        Type(u"\x1A");
        EXPECT_EQ(Text(), L"12345");
    }
}

struct KeyCase {
    const char* name;
    std::vector<int> keysHeld;
    UINT key;
    int caretBefore;
    std::wstring expectedText;
    int expectedCaret;
};

class KeyPassTest : public MyEditTest, public testing::WithParamInterface<KeyCase> {};

// In unsigned mode the edit's own key handling still runs: Delete at 0 leaves "2345", Left from 3
// goes to 2, and Ctrl+Home from 5 goes to 0. Shift+Insert at 2 pastes "abc" unfiltered, giving
// "12abc345" with the caret at 5.
TEST_P(KeyPassTest, KeyDownsAreNeverSwallowed) {
    const KeyCase& c = GetParam();
    m_edit.m_nMode = modeUnsigned;
    SetClipboardText(L"abc");
    SetText(L"12345", c.caretBefore, c.caretBefore);
    {
        KeyboardState held(c.keysHeld);
        KeyDown(c.key);
    }
    EXPECT_EQ(Text(), c.expectedText);
    EXPECT_EQ(Selection(), std::make_pair(c.expectedCaret, c.expectedCaret));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPassTest,
    testing::Values(KeyCase{"Delete", {}, VK_DELETE, 0, L"2345", 0},
                    KeyCase{"Right", {}, VK_RIGHT, 1, L"12345", 2},
                    KeyCase{"Left", {}, VK_LEFT, 3, L"12345", 2},
                    KeyCase{"Home", {}, VK_HOME, 4, L"12345", 0},
                    KeyCase{"End", {}, VK_END, 1, L"12345", 5},
                    KeyCase{"CtrlHome", {VK_CONTROL}, VK_HOME, 5, L"12345", 0},
                    KeyCase{"ShiftInsertPastes", {VK_SHIFT}, VK_INSERT, 2, L"12abc345", 5}),
    [](const testing::TestParamInfo<KeyCase>& paramInfo) { return paramInfo.param.name; });

}  // namespace
