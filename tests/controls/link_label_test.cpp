// The hyperlink label on real windows: a plain parent window holds static
// controls, and a label attaches to one of them the way a dialog's would.
#include "link_label.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app_environment.h"
#include "cursor_release.h"
#include "framework.h"
#include "link_platform_fakes.h"
#include "message_box_watcher.h"
#include "resource.h"
#include "test_app.h"
#include "thread_windows.h"
#include "tool_tips.h"

namespace {

// The caption every report box must carry. The click tests compare it with what MessageBoxWatcher
// saw, so it has to match the name this test program gives the app.
constexpr wchar_t kProgramName[] = L"link_label_tests";
// The text colour of a label that has not been opened, or whose last open failed.
// ColourFollowsHoverThenOpenedThenNormal expects it in its "fresh" and "failed open" steps.
constexpr COLORREF kNormalColor = 0x00EE0000;
// The text colour after a successful open. It stays after the pointer leaves, and a later failed
// open drops the label back to kNormalColor.
constexpr COLORREF kOpenedColor = 0x008B1A55;
// The default id that AddStatic gives a control and that SubclassDlgItem looks up.
// AttachingTwiceKeepsOneFontAndOneTip gives its second static kLabelId + 1 so the two ids stay
// apart.
constexpr int kLabelId = 301;
// Each report box's text is this prefix followed by the reason for the failure code. The tests
// build the expected text as kErrorPrefix + reason.
const std::wstring kErrorPrefix = L"Unable to open hyperlink:\n\n";

// Registering the environment from a namespace-scope initialiser makes the call run before any
// test starts. The pointer itself is never read.
[[maybe_unused]] ::testing::Environment* const g_environment =
    AddAppEnvironment(PrepareScriptedApp());

// Casting through short, then WORD, keeps negative coordinates as their 16-bit two's complement.
// So -1 is packed as 0xFFFF and reads back as -1 on the receiving side; the "left again" and
// "left_of_it" moves depend on this.
LPARAM PointParam(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(static_cast<short>(y)));
}

// What the parent's WM_CTLCOLORSTATIC answer gave back (the brush) and what it left in the device
// context (text colour and background mode).
struct TextColor {
    LRESULT brush;
    COLORREF color;
    int backgroundMode;
};

class LinkLabelTest : public ::testing::Test {
   protected:
    // Creates a visible popup parent and wraps it in the MFC object m_parent. Messages the tests
    // send through m_parent then pass MFC's routing, which is how WM_COMMAND and WM_CTLCOLORSTATIC
    // reach the label. The parent is also made the app's main window.
    void SetUp() override {
        // The function-local static registers the class once per process. A second RegisterClassW
        // of the same name would fail, so every later SetUp reuses the first atom.
        static const ATOM parentClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            // A system colour index plus one is the Win32 way of naming that colour's brush in a
            // window class.
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            wc.lpszClassName = L"TarvexLinkTestParent";
            return RegisterClassW(&wc);
        }();
        ASSERT_NE(parentClass, 0);
        const HWND parent = CreateWindowExW(0, L"TarvexLinkTestParent", L"parent",
                                            WS_POPUP | WS_CAPTION | WS_VISIBLE, 60, 60, 520, 320,
                                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
        ASSERT_TRUE(m_parent.SubclassWindow(parent));
        // The negative height asks for a character height of 16 logical units.
        // DrawsWithAnUnderlinedCopyOfItsFont compares the label's underlined copy field by field
        // against this font.
        m_font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH, L"SimSun");
        ASSERT_NE(m_font, nullptr);
        // The fall-back open is expected to pass the main window as its owner (see
        // OpensFallsBackOrReports), so the parent must be the main window while a test runs.
        AfxGetApp()->m_pMainWnd = &m_parent;
    }

    // The main-window pointer is cleared before the window goes away. Destroying the parent
    // destroys every static on it, and only after that is m_font deleted, so no control is left
    // naming a deleted font.
    void TearDown() override {
        AfxGetApp()->m_pMainWnd = nullptr;
        m_parent.DestroyWindow();
        DeleteObject(m_font);
    }

    // Creates a child static in the parent's client coordinates. By default it sets m_font without
    // a redraw; passing withFont = false leaves the control on the system font.
    HWND AddStatic(LPCWSTR text, DWORD style = SS_LEFT, RECT rect = {10, 10, 110, 30},
                   int id = kLabelId, bool withFont = true) {
        const HWND control = CreateWindowExW(
            0, L"STATIC", text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
            rect.right - rect.left, rect.bottom - rect.top, m_parent.m_hWnd,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
        if (withFont) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        return control;
    }

    // The control's rectangle in the parent's client coordinates.
    RECT PlaceOf(HWND control) const {
        // GetWindowRect gives screen coordinates. MapWindowPoints converts both corners, the count
        // of 2, into the parent's client coordinates, so results compare directly with AddStatic's
        // rectangles.
        RECT rect{};
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, m_parent.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    // The control's text measured as one line in the font it draws with.
    static SIZE MeasureText(HWND control) {
        const std::wstring text = WindowText(control);
        const HDC dc = GetDC(control);
        // Measuring needs the font the control reports, not the device context's default. The
        // previous font is selected back before the device context is released.
        const HGDIOBJ previous =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, previous);
        ReleaseDC(control, dc);
        return size;
    }

    // A memory device context is preset to an unrelated colour and to OPAQUE. Whatever differs
    // afterwards was set by the label's answer to WM_CTLCOLORSTATIC, routed through the parent.
    TextColor ColorOf(HWND label) {
        const HDC dc = CreateCompatibleDC(nullptr);
        SetTextColor(dc, 0x00123456);
        SetBkMode(dc, OPAQUE);
        TextColor result{};
        result.brush = m_parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                            reinterpret_cast<LPARAM>(label));
        result.color = GetTextColor(dc);
        result.backgroundMode = GetBkMode(dc);
        DeleteDC(dc);
        return result;
    }

    // What the static sends its parent on a click.
    void Click(HWND label) {
        // Sending STN_CLICKED directly needs no mouse input. A real click produces this
        // notification only because attaching adds SS_NOTIFY, which TargetAndTextFillEachOther
        // checks.
        m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(label), STN_CLICKED),
                             reinterpret_cast<LPARAM>(label));
    }

    static void MoveTo(HWND label, int x, int y) {
        // The coordinates are in the label's client space. The message is sent, not posted, so the
        // capture and hover state can be checked right after the call returns.
        SendMessageW(label, WM_MOUSEMOVE, 0, PointParam(x, y));
    }

    CWnd m_parent;
    HFONT m_font = nullptr;
};

// The hand cursor is loaded from this program's own resources. LoadCursorW returns the same shared
// handle on every call, which is why the tests can compare the label's handle with this by
// equality.
HCURSOR HandCursor() {
    return LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_HAND_POINTER));
}

// ---------------------------------------------------------------- attaching

struct AttachCase {
    const char* name;
    const wchar_t* text;
    const wchar_t* presetTarget;  // null: no target before attaching
    // The target the label must hold after attaching.
    const wchar_t* target;
    // The text the static must show after attaching.
    const wchar_t* shownText;
};

class LinkLabelAttach : public LinkLabelTest, public ::testing::WithParamInterface<AttachCase> {};

// A preset target is stored before attaching, then attaching fills whichever of target and text is
// empty from the other. The tip's tool, id 1 on the control, must carry the target.
TEST_P(LinkLabelAttach, TargetAndTextFillEachOther) {
    const AttachCase& c = GetParam();
    const HWND control = AddStatic(c.text);
    CLinkLabel label;
    if (c.presetTarget != nullptr) label.SetLinkTarget(c.presetTarget);
    ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));

    EXPECT_EQ(std::wstring(label.m_strTarget), c.target);
    EXPECT_EQ(WindowText(control), c.shownText);
    ASSERT_NE(label.m_tipCtrl.m_hWnd, nullptr);
    EXPECT_EQ(ToolTipText(label.m_tipCtrl.m_hWnd, control, 1), c.target);
    // Without SS_NOTIFY a static sends no STN_CLICKED, so the label could never be clicked.
    EXPECT_TRUE(GetWindowLongPtrW(control, GWL_STYLE) & SS_NOTIFY);
    EXPECT_EQ(label.m_hHandCursor, HandCursor());
}

// The five cases cover every fill direction: the text becomes the target, the target becomes the
// text, both given stay as given, both empty stay empty, and non-ASCII text is carried unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, LinkLabelAttach,
    ::testing::Values(AttachCase{"text_becomes_target", L"X", nullptr, L"X", L"X"},
                      AttachCase{"target_becomes_text", L"", L"http://t.example.org/",
                                 L"http://t.example.org/", L"http://t.example.org/"},
                      AttachCase{"both_given_both_stay", L"Shown", L"mailto:a@example.org",
                                 L"mailto:a@example.org", L"Shown"},
                      AttachCase{"both_empty", L"", nullptr, L"", L""},
                      AttachCase{"chinese_text", L"塔维斯主页", nullptr, L"塔维斯主页",
                                 L"塔维斯主页"}),
    [](const ::testing::TestParamInfo<AttachCase>& param) {
        // Google Test appends this name to the test name. Each name must be unique and made only
        // of letters, digits and underscores.
        return std::string(param.param.name);
    });

// The window already has a label object. The second attach must fail before it creates a tip or a
// font, so it leaves nothing behind to free.
TEST_F(LinkLabelTest, AttachingStopsBeforeAWindowThatHasAnObject) {
    AddStatic(L"X");
    CLinkLabel first;
    CLinkLabel second;
    ASSERT_TRUE(first.SubclassDlgItem(kLabelId, &m_parent));
    EXPECT_FALSE(second.SubclassDlgItem(kLabelId, &m_parent));
    EXPECT_EQ(second.m_tipCtrl.m_hWnd, nullptr);
    EXPECT_EQ(second.m_fontLink.GetSafeHandle(), nullptr);
}

TEST_F(LinkLabelTest, DrawsWithAnUnderlinedCopyOfItsFont) {
    const HWND control = AddStatic(L"link");
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));

    // The static now draws with the label's own font, so WM_GETFONT must return m_fontLink's
    // handle rather than the fixture's m_font.
    const auto used = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    ASSERT_NE(used, nullptr);
    EXPECT_NE(used, m_font);
    EXPECT_EQ(used, label.m_fontLink.GetSafeHandle());
    LOGFONTW original{};
    LOGFONTW underlined{};
    // GetObjectW returns the number of bytes it copied. A full LOGFONTW proves that both handles
    // name live fonts before their fields are compared.
    ASSERT_EQ(GetObjectW(m_font, sizeof original, &original), static_cast<int>(sizeof original));
    ASSERT_EQ(GetObjectW(used, sizeof underlined, &underlined),
              static_cast<int>(sizeof underlined));
    EXPECT_EQ(underlined.lfUnderline, 1);
    EXPECT_EQ(original.lfUnderline, 0);  // the dialog's font is left as it was
    EXPECT_EQ(underlined.lfHeight, original.lfHeight);
    EXPECT_EQ(underlined.lfWeight, original.lfWeight);
    EXPECT_EQ(underlined.lfItalic, original.lfItalic);
    EXPECT_EQ(underlined.lfCharSet, original.lfCharSet);
    EXPECT_STREQ(underlined.lfFaceName, original.lfFaceName);
}

// A static that was never given a font answers WM_GETFONT with null, meaning the system font. The
// label must then underline a copy of the stock SYSTEM_FONT.
TEST_F(LinkLabelTest, StaticWithoutFontGetsTheSystemFontUnderlined) {
    const HWND control = AddStatic(L"link", SS_LEFT, {10, 10, 110, 30}, kLabelId, false);
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));
    const auto used = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    ASSERT_NE(used, nullptr);
    LOGFONTW system{};
    LOGFONTW underlined{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof system, &system);
    GetObjectW(used, sizeof underlined, &underlined);
    EXPECT_EQ(underlined.lfUnderline, 1);
    EXPECT_EQ(underlined.lfHeight, system.lfHeight);
    EXPECT_STREQ(underlined.lfFaceName, system.lfFaceName);
}

// ------------------------------------------------------------------ fitting

struct FitCase {
    const char* name;
    DWORD style;
    RECT rect;
    const wchar_t* text;
};

class LinkLabelFit : public LinkLabelTest, public ::testing::WithParamInterface<FitCase> {};

// Fitting keeps the edge or centre that the alignment style anchors and resizes the control to the
// text measured in its own font. The tip's tool must then cover the fitted client area.
TEST_P(LinkLabelFit, MovesAndSizesToItsText) {
    const FitCase& c = GetParam();
    const HWND control = AddStatic(c.text, c.style, c.rect);
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));

    const SIZE text = MeasureText(control);
    ASSERT_GT(text.cx, 0);
    const RECT r = PlaceOf(control);
    const int oldWidth = c.rect.right - c.rect.left;
    const int oldHeight = c.rect.bottom - c.rect.top;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;

    // A centred height keeps top + bottom fixed. For example, a 41-high box and a 16-high text
    // differ by 25; each edge moves 12, leaving 17, within one of the text and an even 24 off the
    // old height.
    if (c.style & SS_CENTERIMAGE) {
        // Both edges move by the same amount, halved toward zero.
        EXPECT_EQ(r.top + r.bottom, c.rect.top + c.rect.bottom);
        EXPECT_LE(std::abs(height - text.cy), 1);
        EXPECT_EQ((oldHeight - height) % 2, 0);
    } else {
        // Without SS_CENTERIMAGE the top edge stays put and the height becomes exactly the text
        // height.
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(height, text.cy);
    }
    // SS_LEFT is 0, SS_CENTER 1 and SS_RIGHT 2, so masking with the last two picks the horizontal
    // alignment.
    switch (c.style & (SS_CENTER | SS_RIGHT)) {
        case SS_LEFT:
            EXPECT_EQ(r.left, c.rect.left);
            EXPECT_EQ(width, text.cx);
            break;
        case SS_RIGHT:
            EXPECT_EQ(r.right, c.rect.right);
            EXPECT_EQ(width, text.cx);
            break;
        default:
            // A centred width keeps left + right fixed. When the box grows, as in
            // centre_narrower_box, the difference is negative; C++ still gives remainder 0 for an
            // even negative number, so the parity check holds both ways.
            EXPECT_EQ(r.left + r.right, c.rect.left + c.rect.right);
            EXPECT_LE(std::abs(width - text.cx), 1);
            EXPECT_EQ((oldWidth - width) % 2, 0);
            break;
    }

    // The tip's tool covers the fitted client area.
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = control;
    // The tool is named by the control's window plus id 1, not by the window handle alone. The
    // TTF_IDISHWND check below confirms this.
    info.uId = 1;
    ASSERT_TRUE(
        SendMessageW(label.m_tipCtrl.m_hWnd, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(info.rect.left, 0);
    EXPECT_EQ(info.rect.top, 0);
    EXPECT_EQ(info.rect.right, width);
    EXPECT_EQ(info.rect.bottom, height);
    // Neither flag is set, so the tip does not subclass the control. Mouse moves reach it only
    // when they are relayed, as RelayedMovesShowTheTip does.
    EXPECT_EQ(info.uFlags & (TTF_IDISHWND | TTF_SUBCLASS), 0u);
}

// left_grows and centre_narrower_box start smaller than their text. The two centred boxes are an
// odd 301 and 31 wide, so halving the width change has to round.
INSTANTIATE_TEST_SUITE_P(
    Alignments, LinkLabelFit,
    ::testing::Values(
        FitCase{"left", SS_LEFT, {10, 10, 110, 30}, L"tarvex@example.org"},
        FitCase{"left_grows", SS_LEFT, {10, 10, 30, 14}, L"a text wider than its box"},
        FitCase{"right", SS_RIGHT, {10, 10, 310, 30}, L"tarvex@example.org"},
        FitCase{"centre", SS_CENTER, {10, 10, 311, 30}, L"tarvex@example.org"},
        FitCase{"centre_narrower_box", SS_CENTER, {40, 10, 71, 30}, L"a text wider than its box"},
        FitCase{"centre_image", SS_LEFT | SS_CENTERIMAGE, {10, 10, 110, 51}, L"link"},
        FitCase{"centre_both", SS_CENTER | SS_CENTERIMAGE, {20, 20, 221, 71}, L"塔维斯主页"}),
    [](const ::testing::TestParamInfo<FitCase>& param) { return std::string(param.param.name); });

// ---------------------------------------------------------- setting target

TEST_F(LinkLabelTest, TargetSetBeforeAttachingOnlyStoresIt) {
    // With no window there is nothing to refit or retitle, so only the target string changes.
    CLinkLabel label;
    label.SetLinkTarget(L"https://before.example.org/");
    EXPECT_EQ(label.m_hWnd, nullptr);
    EXPECT_EQ(std::wstring(label.m_strTarget), L"https://before.example.org/");
    EXPECT_EQ(label.m_tipCtrl.m_hWnd, nullptr);
}

TEST_F(LinkLabelTest, TargetSetAfterAttachingRefitsAndRetitlesTheTipButKeepsTheText) {
    const HWND control = AddStatic(L"Old");
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));
    // The control's place right after attaching; the refit and the tool's rectangle are compared
    // against it.
    const RECT attached = PlaceOf(control);

    // Someone changed the text behind the label's back: the next target refits it.
    SetWindowTextW(control, L"a considerably longer text");
    label.SetLinkTarget(L"https://new.example.org/");

    EXPECT_EQ(WindowText(control), L"a considerably longer text");
    EXPECT_EQ(std::wstring(label.m_strTarget), L"https://new.example.org/");
    EXPECT_EQ(ToolTipText(label.m_tipCtrl.m_hWnd, control, 1), L"https://new.example.org/");
    const RECT refitted = PlaceOf(control);
    // The control is SS_LEFT, so its left edge stays and its width follows the new, longer text.
    EXPECT_EQ(refitted.left, attached.left);
    EXPECT_EQ(refitted.right - refitted.left, MeasureText(control).cx);
    EXPECT_GT(refitted.right, attached.right);

    // The tool keeps the rectangle of attaching.
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = control;
    info.uId = 1;
    ASSERT_TRUE(
        SendMessageW(label.m_tipCtrl.m_hWnd, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
    // SetLinkTarget retitles the tool but leaves its rectangle at the width taken when attaching.
    EXPECT_EQ(info.rect.right, attached.right - attached.left);
}

// ------------------------------------------------------- colour and hover

TEST_F(LinkLabelTest, ColourFollowsHoverThenOpenedThenNormal) {
    const HWND control = AddStatic(L"link");
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));
    ScriptedLinkPlatform platform;
    ScopedLinkPlatform scoped(platform);
    // The failed-open step raises a report box, so a watcher must be present for it.
    MessageBoxWatcher boxes;
    const COLORREF hoverColor = GetSysColor(COLOR_HIGHLIGHT);
    // The hover colour is the system highlight colour. If it equalled either fixed colour, the
    // steps could not tell the states apart.
    ASSERT_NE(hoverColor, kNormalColor);
    ASSERT_NE(hoverColor, kOpenedColor);

    struct Expectation {
        const char* state;
        std::function<void()> act;
        COLORREF color;
    };
    const std::vector<Expectation> steps = {
        {"fresh", [] {}, kNormalColor},
        {"opened",
         [&] {
             platform.openResults = {33};
             Click(control);
         },
         kOpenedColor},
        {"hover over opened", [&] { MoveTo(control, 1, 1); }, hoverColor},
        {"left again", [&] { MoveTo(control, -1, 1); }, kOpenedColor},
        {"failed open",
         [&] {
             platform.openResults = {2};
             Click(control);
         },
         kNormalColor},
        {"hover", [&] { MoveTo(control, 0, 0); }, hoverColor},
    };
    for (const Expectation& step : steps) {
        // The platform is reset in place before each step, so open results and records from the
        // previous step never carry over.
        platform = ScriptedLinkPlatform{};
        step.act();
        const TextColor got = ColorOf(control);
        EXPECT_EQ(got.color, step.color) << step.state;
        // Every state draws transparently with the stock null brush, so the parent's background
        // shows behind the text.
        EXPECT_EQ(got.backgroundMode, TRANSPARENT) << step.state;
        EXPECT_EQ(got.brush, reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH))) << step.state;
    }
}

// Records what the label receives, and who holds the capture at that moment.
struct Delivery {
    UINT message;
    HWND capture;
};
// A hook procedure gets no context of its own, so the recorder reaches its vector and its window
// through these globals.
std::vector<Delivery>* g_deliveries = nullptr;
HWND g_watched = nullptr;

// A WH_CALLWNDPROC hook sees messages sent to windows of this thread before their window procedure
// runs. It records paints and capture changes of the watched control together with who held the
// capture at that moment.
LRESULT CALLBACK RecordDelivery(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && g_deliveries != nullptr && call->hwnd == g_watched &&
        (call->message == WM_PAINT || call->message == WM_CAPTURECHANGED)) {
        g_deliveries->push_back({call->message, GetCapture()});
    }
    // Passes the call on so any other hook on the thread still runs.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class DeliveryRecorder {
   public:
    // Installs the hook for the current thread only. The destructor unhooks before it clears the
    // globals, so the hook never runs against a vector that is gone.
    explicit DeliveryRecorder(HWND watched)
        : m_hook(
              SetWindowsHookExW(WH_CALLWNDPROC, &RecordDelivery, nullptr, GetCurrentThreadId())) {
        g_watched = watched;
        // The globals point into this object, so it must stay in place for as long as it exists.
        g_deliveries = &deliveries;
    }
    ~DeliveryRecorder() {
        UnhookWindowsHookEx(m_hook);
        g_deliveries = nullptr;
        g_watched = nullptr;
    }
    std::vector<Delivery> deliveries;

   private:
    HHOOK m_hook;
};

TEST_F(LinkLabelTest, FirstMoveRedrawsThenCaptures) {
    const HWND control = AddStatic(L"link");
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));
    // Finishes the paints pending since the windows were created, so the first paint recorded is
    // the one the mouse move causes.
    UpdateWindow(m_parent.m_hWnd);
    DeliveryRecorder recorder(control);

    MoveTo(control, 2, 2);
    EXPECT_EQ(GetCapture(), control);
    EXPECT_TRUE(label.m_bHover);
    ASSERT_FALSE(recorder.deliveries.empty());
    EXPECT_EQ(recorder.deliveries.front().message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(recorder.deliveries.front().capture, nullptr) << "painted before the capture";

    recorder.deliveries.clear();
    // Moving outside must release the capture first (WM_CAPTURECHANGED) and repaint afterwards,
    // with no capture held.
    MoveTo(control, -5, 2);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(label.m_bHover);
    ASSERT_GE(recorder.deliveries.size(), 2u);
    EXPECT_EQ(recorder.deliveries[0].message, static_cast<UINT>(WM_CAPTURECHANGED));
    EXPECT_EQ(recorder.deliveries[1].message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(recorder.deliveries[1].capture, nullptr) << "released before the repaint";
}

struct LeaveCase {
    const char* name;
    // With fromLeft, dx and dy are offsets from the left and top edges instead.
    int dx;  // offset from the right edge (0 = on it)
    int dy;  // offset from the bottom edge
    bool fromLeft;
    bool leaves;
};

class LinkLabelHover : public LinkLabelTest, public ::testing::WithParamInterface<LeaveCase> {};

// The client rectangle's right and bottom are exclusive. With an 80-by-16 client, for example,
// (79,15) keeps the hover while (80,15) and (79,16) leave it.
TEST_P(LinkLabelHover, RightAndBottomEdgesAreOutside) {
    const LeaveCase& c = GetParam();
    const HWND control = AddStatic(L"link text");
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));
    RECT client{};
    GetClientRect(control, &client);

    // The first move, at the origin, enters the label and takes the capture that the second move
    // then keeps or gives up.
    MoveTo(control, 0, 0);
    ASSERT_EQ(GetCapture(), control);
    const int x = c.fromLeft ? c.dx : client.right + c.dx;
    const int y = c.fromLeft ? c.dy : client.bottom + c.dy;
    MoveTo(control, x, y);
    EXPECT_EQ(label.m_bHover, c.leaves ? FALSE : TRUE) << x << "," << y;
    EXPECT_EQ(GetCapture(), c.leaves ? nullptr : control);
    // Releases any capture the label kept, so it does not outlive the test.
    ReleaseCapture();
}

INSTANTIATE_TEST_SUITE_P(Points, LinkLabelHover,
                         ::testing::Values(LeaveCase{"last_pixel", -1, -1, false, false},
                                           LeaveCase{"right_edge", 0, -1, false, true},
                                           LeaveCase{"bottom_edge", -1, 0, false, true},
                                           LeaveCase{"far_outside", 200, 200, false, true},
                                           LeaveCase{"origin", 0, 0, true, false},
                                           LeaveCase{"left_of_it", -1, 0, true, true},
                                           LeaveCase{"above_it", 0, -1, true, true}),
                         [](const ::testing::TestParamInfo<LeaveCase>& param) {
                             return std::string(param.param.name);
                         });

// Another window takes the capture while the pointer is still inside. A later move inside keeps
// the hover and the highlight colour and does not take the capture back.
TEST_F(LinkLabelTest, LostCaptureGoesUnnoticedUntilAMoveOutside) {
    const HWND control = AddStatic(L"link");
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));
    MoveTo(control, 1, 1);
    SetCapture(m_parent.m_hWnd);  // another window takes it
    MoveTo(control, 2, 2);
    EXPECT_TRUE(label.m_bHover);
    EXPECT_EQ(GetCapture(), m_parent.m_hWnd) << "a move inside takes no capture back";
    EXPECT_EQ(ColorOf(control).color, GetSysColor(COLOR_HIGHLIGHT));
    ReleaseCapture();
}

// ------------------------------------------------------------------ cursor

TEST_F(LinkLabelTest, ShowsTheHandCursorOfTheResources) {
    const HWND control = AddStatic(L"link");
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    // Answering TRUE tells the system that the label set the cursor itself, so the default
    // handling must not put the arrow back.
    EXPECT_TRUE(SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), HandCursor());

    ICONINFO info{};
    // GetIconInfo makes bitmaps that the caller owns, which is why the mask is deleted below. A
    // monochrome cursor has no colour bitmap, and its AND and XOR masks are stacked in one
    // 32-by-64 mask.
    ASSERT_TRUE(GetIconInfo(HandCursor(), &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 6u);
    EXPECT_EQ(info.yHotspot, 0u);
    EXPECT_EQ(info.hbmColor, nullptr) << "monochrome";
    BITMAP mask{};
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32);
    EXPECT_EQ(mask.bmHeight, 64);  // AND and XOR masks stacked
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
}

TEST_F(LinkLabelTest, WithoutACursorItSetsNone) {
    const HWND control = AddStatic(L"link");
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));
    // With no cursor the label answers FALSE and leaves the arrow alone, so default processing
    // decides the cursor.
    label.m_hHandCursor = nullptr;  // as when the resource could not be loaded
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(arrow);
    EXPECT_FALSE(SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control),
                              MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), arrow);
}

// ----------------------------------------------------------------- opening

struct ClickCase {
    const char* name;
    // The results returned by successive open calls, in order.
    std::vector<intptr_t> openResults;
    // The scripted registry's default values by key. std::nullopt stands for a key whose value
    // cannot be read as text.
    std::map<std::wstring, std::optional<std::wstring>> classesRoot;
    // The registry keys the label must read, in order.
    std::vector<std::wstring> expectedReads;
    std::vector<std::wstring> expectedOpens;
    const wchar_t* reason;  // null: opened without a report
};

const wchar_t kTarget[] = L"http://target.example.org/";
const wchar_t kCommandKey[] = L"htmlfile\\shell\\open\\command";
// .htm points to htmlfile, whose open command quotes "%1". That is the association the fall-back
// follows.
const std::map<std::wstring, std::optional<std::wstring>> kAssociation = {
    {L".htm", L"htmlfile"}, {kCommandKey, L"\"C:\\b.exe\" \"%1\""}};

class LinkLabelClick : public LinkLabelTest, public ::testing::WithParamInterface<ClickCase> {};

// If the first open fails, the label reads .htm, then the class's open command, cuts the command
// before "%1" (dropping its opening quote when there is one) and appends a space and the target. A
// failure beeps once and shows one report box with a single button.
TEST_P(LinkLabelClick, OpensFallsBackOrReports) {
    const ClickCase& c = GetParam();
    const HWND control = AddStatic(L"link");
    CLinkLabel label;
    label.SetLinkTarget(kTarget);
    ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));
    ScriptedLinkPlatform platform;
    platform.openResults = c.openResults;
    platform.classesRoot = c.classesRoot;
    ScopedLinkPlatform scoped(platform);
    MessageBoxWatcher boxes;
    // Validates the freshly created windows, so the later GetUpdateRect check sees only what the
    // click itself invalidated.
    UpdateWindow(m_parent.m_hWnd);

    Click(control);

    EXPECT_EQ(platform.reads, c.expectedReads);
    ASSERT_EQ(platform.opens.size(), c.expectedOpens.size());
    for (size_t i = 0; i < platform.opens.size(); ++i) {
        EXPECT_EQ(platform.opens[i].file, c.expectedOpens[i]) << i;
        // The first request has no owner; the fall-back's is the main window.
        EXPECT_EQ(platform.opens[i].owner, i == 0 ? nullptr : m_parent.m_hWnd) << i;
    }
    if (c.reason == nullptr) {
        EXPECT_TRUE(label.m_bOpened);
        EXPECT_TRUE(platform.beeps.empty());
        EXPECT_TRUE(boxes.seen.empty());
        EXPECT_TRUE(GetUpdateRect(control, nullptr, FALSE)) << "repaint in the opened colour";
    } else {
        EXPECT_FALSE(label.m_bOpened);
        EXPECT_EQ(platform.beeps, std::vector<UINT>{MB_ICONEXCLAMATION});
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].caption, kProgramName);
        EXPECT_EQ(boxes.seen[0].text, kErrorPrefix + c.reason);
        EXPECT_EQ(boxes.seen[0].buttons, 1);
        EXPECT_TRUE(boxes.seen[0].exclamationIcon);
    }
}

// Trace of fallback_opens: the command "C:\b.exe" "%1" is cut to "C:\b.exe" plus its trailing
// space, then a space and the target follow, giving two spaces. When a registry step fails, the
// reason comes from the first open's code; when the fall-back fails, it comes from the second
// code.
INSTANTIATE_TEST_SUITE_P(
    Paths, LinkLabelClick,
    ::testing::Values(
        ClickCase{"shell_opens", {33}, kAssociation, {}, {kTarget}, nullptr},
        ClickCase{"fallback_opens",
                  {31, 42},
                  kAssociation,
                  {L".htm", kCommandKey},
                  {kTarget, L"\"C:\\b.exe\"  http://target.example.org/"},
                  nullptr},
        ClickCase{"no_htm_key",
                  {31},
                  {},
                  {L".htm"},
                  {kTarget},
                  L"There is no application associated\nwith the given filename extension."},
        ClickCase{"htm_value_unreadable",
                  {5},
                  {{L".htm", std::nullopt}},
                  {L".htm"},
                  {kTarget},
                  L"The operating system denied\naccess to the specified file."},
        ClickCase{"no_command_key",
                  {27},
                  {{L".htm", L"htmlfile"}},
                  {L".htm", kCommandKey},
                  {kTarget},
                  L"The filename association is\nincomplete or invalid."},
        ClickCase{"command_value_unreadable",
                  {0},
                  {{L".htm", L"htmlfile"}, {kCommandKey, std::nullopt}},
                  {L".htm", kCommandKey},
                  {kTarget},
                  L"The operating system is out\nof memory or resources."},
        ClickCase{"fallback_fails_too",
                  {31, 2},
                  kAssociation,
                  {L".htm", kCommandKey},
                  {kTarget, L"\"C:\\b.exe\"  http://target.example.org/"},
                  L"The specified file was not found."},
        ClickCase{"fallback_unknown_code",
                  {31, 12},
                  {{L".htm", L"cls"}, {L"cls\\shell\\open\\command", L"b.exe %1 -new"}},
                  {L".htm", L"cls\\shell\\open\\command"},
                  {kTarget, L"b.exe  http://target.example.org/"},
                  L"Unknown Error (12) occurred."}),
    [](const ::testing::TestParamInfo<ClickCase>& param) { return std::string(param.param.name); });

// The class derived from CLinkLabel only makes the protected ShowOpenError callable. The texts are
// compared exactly, including the trailing space after "occurred.".
TEST_F(LinkLabelTest, ReportTextComesFromTheCodeItIsGiven) {
    // Reached from a click only with a shell result; any code reads the same way.
    struct ReportLabel : CLinkLabel {
        using CLinkLabel::ShowOpenError;
    };
    MessageBoxWatcher boxes;
    ReportLabel label;
    label.ShowOpenError(-5);
    label.ShowOpenError(26);
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[0].text, kErrorPrefix + L"Unknown Error (-5) occurred.");
    EXPECT_EQ(boxes.seen[0].caption, kProgramName);
    EXPECT_EQ(boxes.seen[1].caption, kProgramName);
    EXPECT_EQ(boxes.seen[1].text, kErrorPrefix + L"A sharing violation occurred. ");
}

// ------------------------------------------------------------ the registry

// Writes test keys under HKEY_CLASSES_ROOT and puts everything back on the way out.
class ClassesRootSandbox {
   public:
    // Saves the .htm default value, its type and bytes, if there is one. The first query only gets
    // the size; the second reads into a buffer of that size.
    ClassesRootSandbox() {
        HKEY htm = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L".htm", 0, KEY_QUERY_VALUE, &htm) == ERROR_SUCCESS) {
            DWORD size = 0;
            if (RegQueryValueExW(htm, nullptr, nullptr, &m_htmType, nullptr, &size) ==
                ERROR_SUCCESS) {
                m_htmValue.resize(size);
                RegQueryValueExW(htm, nullptr, nullptr, &m_htmType, m_htmValue.data(), &size);
                m_htmHadValue = true;
            }
            RegCloseKey(htm);
            m_htmExisted = true;
        }
    }
    // Deletes every top key the sandbox created. .htm is then removed if it did not exist before,
    // or has its old default value restored, or has the value deleted if it had none.
    ~ClassesRootSandbox() {
        for (const std::wstring& key : m_created) RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
        if (!m_htmExisted) {
            RegDeleteTreeW(HKEY_CLASSES_ROOT, L".htm");
        } else {
            HKEY htm = nullptr;
            RegOpenKeyExW(HKEY_CLASSES_ROOT, L".htm", 0, KEY_SET_VALUE, &htm);
            if (m_htmHadValue) {
                RegSetValueExW(htm, nullptr, 0, m_htmType, m_htmValue.data(),
                               static_cast<DWORD>(m_htmValue.size()));
            } else {
                RegDeleteValueW(htm, nullptr);
            }
            RegCloseKey(htm);
        }
    }

    // Sets a key's default value, creating the key (a created top key is removed afterwards).
    void SetDefault(const std::wstring& key, DWORD type, const void* data, DWORD size) {
        // Only the top key, the part before the first backslash, is recorded, and each only once.
        // .htm is left out because the destructor restores it separately.
        const std::wstring top = key.substr(0, key.find(L'\\'));
        if (top != L".htm" &&
            std::find(m_created.begin(), m_created.end(), top) == m_created.end()) {
            m_created.push_back(top);
        }
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        // With null data the key is created without a default value, the state that
        // no_default_value reads.
        if (data != nullptr) {
            EXPECT_EQ(
                RegSetValueExW(handle, nullptr, 0, type, static_cast<const BYTE*>(data), size),
                ERROR_SUCCESS);
        }
        RegCloseKey(handle);
    }
    void SetText(const std::wstring& key, const std::wstring& text, DWORD type = REG_SZ) {
        // The size is in bytes and includes the terminator: "abc" is written as 4 characters, 8
        // bytes.
        SetDefault(key, type, text.c_str(),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

   private:
    bool m_htmExisted = false;
    bool m_htmHadValue = false;
    DWORD m_htmType = REG_SZ;
    std::vector<BYTE> m_htmValue;
    std::vector<std::wstring> m_created;
};

// Registry reads go to the real HKEY_CLASSES_ROOT while the opens stay scripted. The text after
// "%1" ("-new") is dropped, so the fall-back ends with the target.
TEST_F(LinkLabelTest, FallsBackThroughTheRealRegistry) {
    ClassesRootSandbox sandbox;
    sandbox.SetText(L".htm", L"TarvexTest.LinkClass");
    sandbox.SetText(L"TarvexTest.LinkClass\\shell\\open\\command",
                    L"\"C:\\tarvex\\browser.exe\" -page \"%1\" -new");
    const HWND control = AddStatic(L"mail");
    CLinkLabel label;
    label.SetLinkTarget(L"mailto:tarvex@example.org");
    ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));
    ScriptedLinkPlatform platform;
    platform.useRealRegistry = true;
    platform.openResults = {31, 42};
    ScopedLinkPlatform scoped(platform);

    Click(control);

    ASSERT_EQ(platform.opens.size(), 2u);
    EXPECT_EQ(platform.opens[1].file,
              L"\"C:\\tarvex\\browser.exe\" -page  mailto:tarvex@example.org");
    EXPECT_TRUE(label.m_bOpened);
}

struct RegistryValueCase {
    const char* name;
    DWORD type;
    std::vector<wchar_t> data;  // written as is, terminator or not
    bool createValue;
    // std::nullopt means the read is refused; an empty string is what a key with no default value
    // reads as.
    std::optional<std::wstring> expected;
};

class RealRegistryRead : public ::testing::TestWithParam<RegistryValueCase> {};

TEST_P(RealRegistryRead, ReadsTextWholeOrNothing) {
    const RegistryValueCase& c = GetParam();
    ClassesRootSandbox sandbox;
    const std::wstring key = L"TarvexTest.Values\\shell\\open\\command";
    // When createValue is false, null data makes the sandbox create the key without writing a
    // value.
    sandbox.SetDefault(key, c.type, c.createValue ? c.data.data() : nullptr,
                       static_cast<DWORD>(c.data.size() * sizeof(wchar_t)));
    // SystemLinkPlatform is the label's real platform; this reads the key's default value with no
    // scripting in between.
    EXPECT_EQ(SystemLinkPlatform().ReadClassesRootDefault(key.c_str()), c.expected);
}

// Copies the text as is and appends a terminator unless told not to, so a missing terminator can
// be written on purpose.
std::vector<wchar_t> Chars(const std::wstring& text, bool terminated = true) {
    std::vector<wchar_t> chars(text.begin(), text.end());
    if (terminated) chars.push_back(L'\0');
    return chars;
}

// 4 + 1200 + 10 characters, 1214 in all, far longer than a 260-character buffer.
const std::wstring kLongCommand = L"\"C:\\" + std::wstring(1200, L'p') + L".exe\" \"%1\"";

// REG_EXPAND_SZ comes back unexpanded. Text without a terminator, and a four-byte number, are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Values, RealRegistryRead,
    ::testing::Values(
        RegistryValueCase{"plain", REG_SZ, Chars(L"prog.exe \"%1\""), true, L"prog.exe \"%1\""},
        // far beyond any 260-character buffer
        RegistryValueCase{"long", REG_SZ, Chars(kLongCommand), true, kLongCommand},
        RegistryValueCase{"expandable", REG_EXPAND_SZ, Chars(L"%ProgramFiles%\\b.exe %1"), true,
                          L"%ProgramFiles%\\b.exe %1"},
        RegistryValueCase{"no_terminator", REG_SZ, Chars(L"prog.exe", false), true, std::nullopt},
        RegistryValueCase{"number", REG_DWORD, {L'\x2A', L'\0'}, true, std::nullopt},
        RegistryValueCase{"no_default_value", REG_SZ, {}, false, std::wstring()}),
    [](const ::testing::TestParamInfo<RegistryValueCase>& param) {
        return std::string(param.param.name);
    });

// Unlike a key with no default value, which reads as empty text, a missing key reads as nothing at
// all.
TEST(RealRegistryRead, MissingKeyReadsNothing) {
    EXPECT_EQ(SystemLinkPlatform().ReadClassesRootDefault(L"TarvexTest.NoSuchClass\\shell"),
              std::nullopt);
}

TEST(RealShell, UnknownSchemeIsRefusedWithoutAssociation) {
    // The real shell gives 31 for a scheme with no association, the same code the click tests use
    // to start the fall-back.
    EXPECT_EQ(SystemLinkPlatform().OpenTarget(nullptr, L"tarvex-no-such-scheme:x"), 31);
}

// ------------------------------------------------------------ giving back

TEST_F(LinkLabelTest, GivesBackFontAndTipOnceAndLeavesTheSharedCursor) {
    DestroyCursorRecorder cursorCalls;
    // Counted before the label exists, so after the label is gone the thread must be back to the
    // same number of windows.
    const int windowsBefore = CountThreadWindows();
    HFONT font = nullptr;
    HWND tip = nullptr;
    {
        AddStatic(L"link");
        CLinkLabel label;
        ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));
        font = label.m_fontLink.GetSafeHandle();
        tip = label.m_tipCtrl.m_hWnd;
        EXPECT_EQ(label.m_hHandCursor, HandCursor());
        EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
        EXPECT_TRUE(IsWindow(tip));
    }
    // GetObjectType gives 0 for a handle that no longer names an object, so the label's font has
    // been deleted.
    EXPECT_EQ(GetObjectType(font), 0u) << "font deleted";
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(CountThreadWindows(), windowsBefore);
    EXPECT_TRUE(cursorCalls.calls.empty()) << "the shared hand cursor must not be destroyed";
    ICONINFO info{};
    // The shared cursor still answers GetIconInfo, so it is still alive. The mask bitmap that call
    // made is then freed.
    ASSERT_TRUE(GetIconInfo(HandCursor(), &info));
    DeleteObject(info.hbmMask);
}

TEST(CursorRelease, OnlyOwnedCopiesAreDestroyed) {
    DestroyCursorRecorder cursorCalls;
    HCURSOR shared = HandCursor();
    // A shared resource cursor is only forgotten, never destroyed; the handle is cleared so it
    // cannot be released again.
    ReleaseCursorHandle(shared, CursorOrigin::sharedResource);
    EXPECT_EQ(shared, nullptr);
    EXPECT_TRUE(cursorCalls.calls.empty());

    // CopyCursor makes a cursor this test owns, the only kind ReleaseCursorHandle passes to
    // DestroyCursor.
    const HCURSOR copy = CopyCursor(HandCursor());
    ASSERT_NE(copy, nullptr);
    HCURSOR held = copy;
    ReleaseCursorHandle(held, CursorOrigin::ownedCopy);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(cursorCalls.calls, std::vector<HCURSOR>{copy});
    DestroyCursor(copy);
}

TEST_F(LinkLabelTest, AttachingTwiceKeepsOneFontAndOneTip) {
    const HWND first = AddStatic(L"first", SS_LEFT, {10, 10, 110, 30}, kLabelId);
    const HWND second = AddStatic(L"second", SS_LEFT, {10, 40, 110, 60}, kLabelId + 1);
    const size_t tipsBefore = ToolTipsOfThread().size();
    HFONT secondFont = nullptr;
    {
        CLinkLabel label;
        ASSERT_TRUE(label.SubclassWindow(first));
        const HFONT firstFont = label.m_fontLink.GetSafeHandle();
        // Detaching gives back the first control. Reattaching to the second must delete the first
        // font, and the thread must still hold only one new tip.
        ASSERT_EQ(label.UnsubclassWindow(), first);
        ASSERT_TRUE(label.SubclassWindow(second));
        secondFont = label.m_fontLink.GetSafeHandle();
        EXPECT_EQ(GetObjectType(firstFont), 0u) << "the first font is gone";
        EXPECT_EQ(GetObjectType(secondFont), static_cast<DWORD>(OBJ_FONT));
        EXPECT_EQ(ToolTipsOfThread().size(), tipsBefore + 1);
        // The target was taken from the first control's text and is not refilled on the second
        // attach.
        EXPECT_EQ(ToolTipText(label.m_tipCtrl.m_hWnd, second, 1), L"first")
            << "the target stays the one taken on the first attach";
    }
    EXPECT_EQ(GetObjectType(secondFont), 0u);
    EXPECT_EQ(ToolTipsOfThread().size(), tipsBefore);
}

TEST_F(LinkLabelTest, UnreadableFontLeavesTheSystemFontAndNothingToFree) {
    const HWND control = AddStatic(L"link");
    const HFONT doomed = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                     DEFAULT_PITCH, L"SimSun");
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(doomed), FALSE);
    // Reading this handle fails from now on, which is how attaching meets an unreadable font.
    DeleteObject(doomed);  // the control now names a font that no longer exists
    const size_t tipsBefore = ToolTipsOfThread().size();
    {
        CLinkLabel label;
        ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));
        EXPECT_EQ(label.m_fontLink.GetSafeHandle(), nullptr);
        // With no copy to make, the label sets no font of its own, so the static draws with the
        // system font.
        EXPECT_EQ(SendMessageW(control, WM_GETFONT, 0, 0), 0);
        EXPECT_NE(label.m_tipCtrl.m_hWnd, nullptr) << "the rest of attaching still ran";
        RECT r = PlaceOf(control);
        EXPECT_GT(r.right - r.left, 0);
    }
    // The tip created while attaching is destroyed together with the label.
    EXPECT_EQ(ToolTipsOfThread().size(), tipsBefore);
}

// --------------------------------------------------------------- tool tip

TEST_F(LinkLabelTest, RelayedMovesShowTheTip) {
    const HWND control = AddStatic(L"link text");
    CLinkLabel label;
    label.SetLinkTarget(L"https://tip.example.org/");
    ASSERT_TRUE(label.SubclassDlgItem(kLabelId, &m_parent));
    const HWND tip = label.m_tipCtrl.m_hWnd;
    // A one-millisecond initial delay lets the tip appear quickly once it sees the relayed move.
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 1);
    RECT rect{};
    GetWindowRect(control, &rect);
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    // The real cursor is put on the same screen point that the relayed move names.
    SetCursorPos(centre.x, centre.y);

    MSG move{};
    move.hwnd = control;
    move.message = WM_MOUSEMOVE;
    move.lParam = PointParam(centre.x - rect.left, centre.y - rect.top);
    move.pt = centre;
    move.time = GetTickCount();
    EXPECT_FALSE(label.PreTranslateMessage(&move)) << "the message goes on as usual";

    const DWORD start = GetTickCount();
    // Pumps messages for up to three seconds so the tip's timers can run. Unsigned DWORD
    // subtraction keeps the elapsed time right even if the tick count wraps.
    while (!IsWindowVisible(tip) && GetTickCount() - start < 3000) {
        PumpMessages();
        Sleep(10);
    }
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(WindowText(tip), L"https://tip.example.org/");
}

}  // namespace
