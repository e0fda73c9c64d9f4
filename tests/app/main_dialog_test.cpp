// The main dialog run modally in this process, driven through its window
// the way the keyboard, the mouse and the lists would drive it.
#include <gtest/gtest.h>

#include <string>

#include "calculator_dlg.h"
#include "dialog_script.h"
#include "format_by_name.h"
#include "number_text.h"
#include "paper_formats.h"
#include "resource.h"
#include "test_app.h"

namespace {

const std::wstring kPlaceholder = L"\uFF08\u8BF7\u9009\u62E9\uFF09";  // （请选择）
const std::wstring kWidth = L"\u5BBD\u5EA6";                          // 宽度
// The text of the smallest 32-bit int, which the result fields show whenever the inputs cannot
// give a result.
const std::wstring kInvalid = L"-2147483648";
// Evaluated at compile time. Entry 0 of the format list is the placeholder, so a real format must
// have a nonzero index; PAPER_FORMATS[index - 1] is its entry.
constexpr int32_t kFormat787x1092Sixteenth = FormatListIndex(u"787x1092mm, 1/16");
static_assert(kFormat787x1092Sixteenth != 0);

// Copies each UTF-16 unit into a wchar_t unchanged; both are 16 bits wide on Windows.
std::wstring Wide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

// The user's way out: Esc in the focused control.
void PressEsc(HWND dialog) {
    // Falls back to the dialog itself when nothing has the focus.
    PostKey(GetFocus() ? GetFocus() : dialog, VK_ESCAPE);
}

int RunMainDialog(std::vector<Step> steps) {
    CCalculatorDlg dlg;
    return RunWithScript([&dlg] { return dlg.DoModal(); }, std::move(steps));
}

// Runs the dialog with `steps`, then Esc, and expects the normal end.
void Play(std::vector<Step> steps) {
    // Esc is added last so that every run ends the modal loop, and the normal end is IDCANCEL.
    steps.push_back(PressEsc);
    EXPECT_EQ(RunMainDialog(std::move(steps)), IDCANCEL);
}

TEST(MainDialog, StartsWithZerosPlaceholderWidthAndFocusInFirstSize) {
    Play({[](HWND dlg) {
        for (int id : {IDC_SIZE1, IDC_DPI, IDC_PIXELS, IDC_SIZE2}) {
            EXPECT_EQ(Text(dlg, id), L"0") << "field " << id;
        }
        EXPECT_EQ(Text(dlg, IDC_PIXELS_RESULT), L"");
        EXPECT_EQ(Text(dlg, IDC_DPI_RESULT), L"");
        EXPECT_EQ(ListSelection(dlg, IDC_FORMAT), kPlaceholder);
        EXPECT_EQ(ListSelection(dlg, IDC_SIDE), kWidth);
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_SIZE1));
        wchar_t caption[32] = {};
        GetWindowTextW(dlg, caption, 32);
        EXPECT_STREQ(caption, L"\u5854\u7EF4\u65AF");  // 塔维斯
    }});
}

// LoadIconW hands back the shared handle for the resource, so comparing handles shows that the
// very program icon was set for both sizes.
TEST(MainDialog, WindowIconIsTheProgramIcon) {
    Play({[](HWND dlg) {
        const HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN_ICON));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(dlg, WM_GETICON, ICON_BIG, 0)), icon);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(dlg, WM_GETICON, ICON_SMALL, 0)), icon);
    }});
}

TEST(MainDialog, ListsHoldTheCoreTablesInOrder) {
    Play({[](HWND dlg) {
        // The expected format list is the placeholder followed by the core table in its own order.
        std::vector<std::wstring> formats{Wide(FORMAT_PLACEHOLDER)}, sides;
        for (const PaperFormat& format : PAPER_FORMATS) formats.push_back(Wide(format.name));
        for (auto text : SIDE_TEXTS) sides.push_back(Wide(text));
        EXPECT_EQ(ListEntries(dlg, IDC_FORMAT), formats);
        EXPECT_EQ(ListEntries(dlg, IDC_SIDE), sides);
    }});
}

// Each field lets through only the characters of its kind once the dialog
// has initialised: digits everywhere, the point only in the sizes.
TEST(MainDialog, FieldsFilterTypedCharacters) {
    struct FieldCase {
        int id;
        const wchar_t* typed;
        const wchar_t* shown;
    };
    // For example, "1a.5-x" keeps digits and the point in a size field, giving "1.5", while the
    // DPI field drops the point, so "3.0e0," becomes "300".
    const FieldCase cases[] = {
        {IDC_SIZE1, L"1a.5-x", L"1.5"},
        {IDC_DPI, L"3.0e0,", L"300"},
        {IDC_PIXELS, L"2+4 16", L"2416"},
        {IDC_SIZE2, L"1e8.5%", L"18.5"},
    };
    std::vector<Step> steps;
    for (const FieldCase& c : cases) {
        steps.push_back([c](HWND dlg) {
            const HWND field = GetDlgItem(dlg, c.id);
            SetText(dlg, c.id, L"");
            // Posted characters go through the control's filtering as typing would; SetText
            // bypasses it, as the pasted-text tests show.
            for (const wchar_t* ch = c.typed; *ch; ++ch) PostChar(field, *ch);
        });
        // A separate step, so the posted characters have been handled before the text is checked.
        steps.push_back([c](HWND dlg) { EXPECT_EQ(Text(dlg, c.id), c.shown) << "field " << c.id; });
    }
    Play(std::move(steps));
}

struct RowCase {
    int button;
    int result;
    int firstField;
    const wchar_t* firstText;
    int secondField;
    const wchar_t* secondText;
    const wchar_t* expected;
};

class MainDialogRows : public ::testing::TestWithParam<RowCase> {};

// A row's "=" reads the texts by the number rules, shows the result and
// leaves the texts exactly as typed.
TEST_P(MainDialogRows, EqualsShowsTheRowResultAndKeepsTheTexts) {
    const RowCase c = GetParam();
    Play({[c](HWND dlg) {
        SetText(dlg, c.firstField, c.firstText);
        SetText(dlg, c.secondField, c.secondText);
        Click(dlg, c.button);
        EXPECT_EQ(Text(dlg, c.result), c.expected);
        EXPECT_EQ(Text(dlg, c.firstField), c.firstText);
        EXPECT_EQ(Text(dlg, c.secondField), c.secondText);
        // Results start empty, so the other row's result must still be empty.
        const int otherResult = c.result == IDC_PIXELS_RESULT ? IDC_DPI_RESULT : IDC_PIXELS_RESULT;
        EXPECT_EQ(Text(dlg, otherResult), L"") << "the other row must not change";
    }});
}

// 18.5 cm at 300 DPI is 18.5 / 2.54 × 300 ≈ 2185.04, giving 2185, and trailing letters are
// ignored. 2416 px over 18.5 cm is about 331.7, giving 332. A DPI of 4294967295 or -1, a size of
// 0, or text with no number gives the invalid text.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamplesAndEdges, MainDialogRows,
    ::testing::Values(
        RowCase{IDC_CALC_PIXELS, IDC_PIXELS_RESULT, IDC_SIZE1, L"18.5", IDC_DPI, L"300", L"2185"},
        RowCase{IDC_CALC_PIXELS, IDC_PIXELS_RESULT, IDC_SIZE1, L"18.5cm", IDC_DPI, L"300abc",
                L"2185"},
        RowCase{IDC_CALC_PIXELS, IDC_PIXELS_RESULT, IDC_SIZE1, L"0", IDC_DPI, L"300", L"0"},
        RowCase{IDC_CALC_PIXELS, IDC_PIXELS_RESULT, IDC_SIZE1, L"-5", IDC_DPI, L"300", L"-590"},
        RowCase{IDC_CALC_PIXELS, IDC_PIXELS_RESULT, IDC_SIZE1, L"55", IDC_DPI, L"4294967295",
                kInvalid.c_str()},
        RowCase{IDC_CALC_PIXELS, IDC_PIXELS_RESULT, IDC_SIZE1, L"2.54", IDC_DPI, L"-1",
                kInvalid.c_str()},
        RowCase{IDC_CALC_DPI, IDC_DPI_RESULT, IDC_PIXELS, L"2416", IDC_SIZE2, L"18.5", L"332"},
        RowCase{IDC_CALC_DPI, IDC_DPI_RESULT, IDC_PIXELS, L"2480", IDC_SIZE2, L"21", L"300"},
        RowCase{IDC_CALC_DPI, IDC_DPI_RESULT, IDC_PIXELS, L"1", IDC_SIZE2, L"0", kInvalid.c_str()},
        RowCase{IDC_CALC_DPI, IDC_DPI_RESULT, IDC_PIXELS, L"", IDC_SIZE2, L"abc",
                kInvalid.c_str()}));

// Straight after start every field holds "0": the pixel row gives 0, and the DPI row divides by a
// zero size and is invalid.
TEST(MainDialog, EqualsRightAfterStartShowsZeroAndInvalid) {
    Play({[](HWND dlg) {
        Click(dlg, IDC_CALC_PIXELS);
        Click(dlg, IDC_CALC_DPI);
        EXPECT_EQ(Text(dlg, IDC_PIXELS_RESULT), L"0");
        EXPECT_EQ(Text(dlg, IDC_DPI_RESULT), kInvalid);
    }});
}

TEST(MainDialog, PresetFillsBothSizesAndThePlaceholderChangesNothing) {
    Play({
        [](HWND dlg) {
            ChooseEntry(dlg, IDC_FORMAT, kFormat787x1092Sixteenth);
            EXPECT_EQ(Text(dlg, IDC_SIZE1), L"18.5");
            EXPECT_EQ(Text(dlg, IDC_SIZE2), L"18.5");
        },
        [](HWND dlg) {
            // With a format selected, changing the side refills both sizes from it: 26, the height
            // of the same format.
            ChooseEntry(dlg, IDC_SIDE, SIDE_HEIGHT);
            EXPECT_EQ(Text(dlg, IDC_SIZE1), L"26");
            EXPECT_EQ(Text(dlg, IDC_SIZE2), L"26");
            EXPECT_EQ(ListSelection(dlg, IDC_FORMAT),
                      Wide(PAPER_FORMATS[kFormat787x1092Sixteenth - 1].name));
        },
        [](HWND dlg) {
            // Choosing the placeholder leaves the sizes as they are and only resets the selection.
            ChooseEntry(dlg, IDC_FORMAT, 0);
            EXPECT_EQ(Text(dlg, IDC_SIZE1), L"26");
            EXPECT_EQ(Text(dlg, IDC_SIZE2), L"26");
            EXPECT_EQ(ListSelection(dlg, IDC_FORMAT), kPlaceholder);
        },
    });
}

// Every format, both sides: the fields show the core's size in the core's text.
TEST(MainDialog, EveryFormatShowsItsSizeOnBothRows) {
    std::vector<Step> steps;
    // Index 0 is the placeholder, so real formats run from 1 to PAPER_FORMAT_COUNT. The side is
    // chosen before the format so that each format's fill is checked under both sides.
    for (int32_t format = 1; format <= PAPER_FORMAT_COUNT; ++format) {
        steps.push_back([format](HWND dlg) {
            for (int32_t side : {SIDE_WIDTH, SIDE_HEIGHT}) {
                ChooseEntry(dlg, IDC_SIDE, side);
                ChooseEntry(dlg, IDC_FORMAT, format);
                double width = 0, height = 0;
                GetPaperSize(format, width, height);
                // Expected text is made by the core's DoubleToText, so the check covers the dialog
                // using the core's formatting rather than a number format of its own.
                const std::wstring expected =
                    Wide(DoubleToText(side == SIDE_WIDTH ? width : height));
                EXPECT_EQ(Text(dlg, IDC_SIZE1), expected)
                    << "format " << format << " side " << side;
                EXPECT_EQ(Text(dlg, IDC_SIZE2), expected)
                    << "format " << format << " side " << side;
            }
        });
    }
    Play(std::move(steps));
}

TEST(MainDialog, SideChangeWithPlaceholderLeavesPastedTextAlone) {
    Play({[](HWND dlg) {
        SetText(dlg, IDC_DPI, L"300abc");
        SetText(dlg, IDC_SIZE1, L"7.25x");
        ChooseEntry(dlg, IDC_SIDE, SIDE_HEIGHT);
        EXPECT_EQ(Text(dlg, IDC_DPI), L"300abc");
        EXPECT_EQ(Text(dlg, IDC_SIZE1), L"7.25x");
        // Without a format, changing the side touches no field, so SIZE2 keeps its initial "0".
        EXPECT_EQ(Text(dlg, IDC_SIZE2), L"0");
    }});
}

TEST(MainDialog, FormatChangeRewritesCountsInNormalFormAndKeepsResults) {
    Play({[](HWND dlg) {
        SetText(dlg, IDC_SIZE1, L"18.5");
        SetText(dlg, IDC_DPI, L"300");
        Click(dlg, IDC_CALC_PIXELS);
        SetText(dlg, IDC_PIXELS, L"2416");
        SetText(dlg, IDC_SIZE2, L"18.5");
        Click(dlg, IDC_CALC_DPI);

        SetText(dlg, IDC_DPI, L"");
        SetText(dlg, IDC_PIXELS, L"300abc");
        ChooseEntry(dlg, IDC_FORMAT, FormatListIndex(u"A4"));
        // Choosing a format rewrites the count fields in normal form, turning "" into "0" and
        // "300abc" into "300", and leaves both results unchanged.
        EXPECT_EQ(Text(dlg, IDC_DPI), L"0");
        EXPECT_EQ(Text(dlg, IDC_PIXELS), L"300");
        EXPECT_EQ(Text(dlg, IDC_SIZE1), L"21");
        EXPECT_EQ(Text(dlg, IDC_SIZE2), L"21");
        EXPECT_EQ(Text(dlg, IDC_PIXELS_RESULT), L"2185");
        EXPECT_EQ(Text(dlg, IDC_DPI_RESULT), L"332");
    }});
}

TEST(MainDialog, EnterNeitherClosesNorComputes) {
    Play({
        [](HWND dlg) {
            SetText(dlg, IDC_SIZE1, L"18.5");
            SetText(dlg, IDC_DPI, L"300");
            for (int id : {IDC_SIZE1, IDC_DPI, IDC_PIXELS, IDC_SIZE2, IDC_FORMAT, IDC_SIDE}) {
                // Enter is posted to each field and list in turn, with its character; none may
                // close the dialog or compute.
                PostKey(GetDlgItem(dlg, id), VK_RETURN, L'\r');
            }
        },
        [](HWND dlg) {
            EXPECT_TRUE(IsWindowVisible(dlg));
            EXPECT_EQ(Text(dlg, IDC_PIXELS_RESULT), L"");
            EXPECT_EQ(Text(dlg, IDC_DPI_RESULT), L"");
            EXPECT_EQ(Text(dlg, IDC_SIZE1), L"18.5");
        },
    });
}

TEST(MainDialog, EnterOnAnEqualsButtonPressesIt) {
    Play({
        [](HWND dlg) {
            SetText(dlg, IDC_SIZE1, L"18.5");
            SetText(dlg, IDC_DPI, L"300");
            // As Tab would move it: the dialog manager makes the button the default.
            SendMessageW(dlg, WM_NEXTDLGCTL,
                         reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_CALC_PIXELS)), TRUE);
            // Only once the button is the default does Enter press it.
            PostKey(GetDlgItem(dlg, IDC_CALC_PIXELS), VK_RETURN, L'\r');
        },
        [](HWND dlg) { EXPECT_EQ(Text(dlg, IDC_PIXELS_RESULT), L"2185"); },
    });
}

TEST(MainDialog, EscAndCloseEndTheRunWithCancel) {
    EXPECT_EQ(RunMainDialog({PressEsc}), IDCANCEL);
    // Posted rather than sent, so the close is handled inside the modal loop like the user's own.
    EXPECT_EQ(RunMainDialog({[](HWND dlg) { PostMessageW(dlg, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
              IDCANCEL);
    EXPECT_EQ(RunMainDialog({[](HWND dlg) { PostMessageW(dlg, WM_CLOSE, 0, 0); }}), IDCANCEL);
}

// Global because a hook procedure receives no context of its own.
std::vector<MSG> g_iconErases;  // WM_ICONERASEBKGND as sent, seen by the hook below

// A WH_CALLWNDPROC hook sees each sent message before the window procedure does; every call is
// passed on with CallNextHookEx.
LRESULT CALLBACK RecordIconErase(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_ICONERASEBKGND) {
        g_iconErases.push_back(MSG{sent->hwnd, sent->message, sent->wParam, sent->lParam, 0, {}});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(MainDialog, MinimisedWindowPaintsItsIconAndDragsIt) {
    g_iconErases.clear();
    // Hooks only this thread, which is the one that runs the modal dialog.
    const HHOOK hook =
        SetWindowsHookExW(WH_CALLWNDPROC, RecordIconErase, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    Play({
        [](HWND dlg) {
            SendMessageW(dlg, WM_PAINT, 0, 0);
            EXPECT_TRUE(g_iconErases.empty()) << "a normal window leaves painting to the dialog";
            ShowWindow(dlg, SW_MINIMIZE);
        },
        [](HWND dlg) {
            ASSERT_TRUE(IsIconic(dlg));
            SendMessageW(dlg, WM_PAINT, 0, 0);
            ASSERT_FALSE(g_iconErases.empty());
            EXPECT_EQ(g_iconErases.back().hwnd, dlg);
            EXPECT_NE(g_iconErases.back().wParam, 0u) << "the paint context's device context";
            EXPECT_EQ(g_iconErases.back().lParam, 0);
            const HICON icon =
                LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN_ICON));
            EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(dlg, WM_QUERYDRAGICON, 0, 0)), icon);
            ShowWindow(dlg, SW_RESTORE);
        },
    });
    // The hook outlives Play, so it is removed only after the dialog has closed.
    UnhookWindowsHookEx(hook);
}

// The cases fit (width − cx + 1) / 2 with truncation toward zero, as in (101 − 32 + 1) / 2 = 35.
// The client rectangle's offset does not move the result.
TEST(IconicIconOrigin, CentresAndTruncatesTowardZero) {
    struct Case {
        CRect client;
        int cx, cy;
        CPoint expected;
    };
    const Case cases[] = {
        {CRect(0, 0, 100, 80), 32, 32, CPoint(34, 24)},
        {CRect(0, 0, 101, 81), 32, 32, CPoint(35, 25)},
        {CRect(0, 0, 32, 32), 32, 32, CPoint(0, 0)},
        // Smaller than the icon: -31 / 2 is -15, not -16.
        {CRect(0, 0, 0, 0), 32, 32, CPoint(-15, -15)},
        {CRect(0, 0, 1, 0), 48, 32, CPoint(-23, -15)},
        {CRect(10, 20, 110, 100), 32, 32, CPoint(34, 24)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IconicIconOrigin(c.client, c.cx, c.cy), c.expected)
            << c.client.Width() << "x" << c.client.Height() << " icon " << c.cx << "x" << c.cy;
    }
}

// Far beyond the edit control's typing limit, set as a paste or the program
// would: the whole text is read.
TEST(MainDialog, HugeFieldTextIsReadWhole) {
    Play({[](HWND dlg) {
        SetText(dlg, IDC_DPI, std::wstring(99997, L' ') + L"300");
        SetText(dlg, IDC_SIZE1, L"18.5");
        ASSERT_EQ(GetWindowTextLengthW(GetDlgItem(dlg, IDC_DPI)), 100000);
        Click(dlg, IDC_CALC_PIXELS);
        EXPECT_EQ(Text(dlg, IDC_PIXELS_RESULT), L"2185");

        SetText(dlg, IDC_PIXELS, L"2416");
        // 100000 nines overflow the double to infinity.
        SetText(dlg, IDC_SIZE2, std::wstring(100000, L'9'));  // about 1e100000: infinity
        Click(dlg, IDC_CALC_DPI);
        EXPECT_EQ(Text(dlg, IDC_DPI_RESULT), L"0");  // 2416 / inf * 2.54 + 0.5
    }});
}

// A real paste through the clipboard: the field keeps what the edit control
// accepted, and "=" computes from exactly that text.
TEST(MainDialog, HugePasteThroughTheClipboardComputesFromTheFieldText) {
    // 99995 zeros followed by "12345", 100000 characters in all. The test does not rely on how
    // much of this the edit control keeps.
    const std::wstring pasted = std::wstring(99995, L'0') + L"12345";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Includes the terminating null, which CF_UNICODETEXT requires.
    const size_t bytes = (pasted.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    ASSERT_NE(memory, nullptr);
    memcpy(GlobalLock(memory), pasted.c_str(), bytes);
    GlobalUnlock(memory);
    // Once SetClipboardData succeeds, the clipboard owns the memory, so it is not freed here.
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
    CloseClipboard();

    Play({
        [](HWND dlg) {
            SetText(dlg, IDC_PIXELS, L"");
            SetText(dlg, IDC_SIZE2, L"2.54");
            SendDlgItemMessageW(dlg, IDC_PIXELS, WM_PASTE, 0, 0);
        },
        [](HWND dlg) {
            const std::wstring held = Text(dlg, IDC_PIXELS);
            EXPECT_FALSE(held.empty());
            Click(dlg, IDC_CALC_DPI);
            uint32_t pixels = 0;
            // The expected value comes from parsing the field's own text with the core routines,
            // so it holds whatever length the control accepted.
            TextToUInt(std::u16string(held.begin(), held.end()), pixels);
            CalcState state;
            state.m_nPixels = pixels;
            state.m_dSize2 = 2.54;
            EXPECT_EQ(Text(dlg, IDC_DPI_RESULT), std::to_wstring(CalcDpi(state)));
        },
    });
}

}  // namespace
