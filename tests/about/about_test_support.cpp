/*
 * Registers the test application's environment with the test framework, and supplies what the
 * about tests need to drive the about box: a visible main window, made the application's main
 * window for as long as a fixture lives, and a runner that plays timed steps during a modal run.
 * The runner finds the about box among this thread's visible windows by its caption.
 */
#include "about_test_support.h"

#include <gtest/gtest.h>

#include "app_environment.h"

namespace {

const wchar_t kAboutCaption[] = L"关于塔维斯";

// A namespace-scope constant is initialized before the tests start, so the environment is already
// added when the first test runs.
[[maybe_unused]] ::testing::Environment* const g_environment =
    AddAppEnvironment(TheCalculatorTestApp());

HWND FindAboutBox() {
    return FindThreadWindow(
        [](HWND window) { return IsWindowVisible(window) && WindowText(window) == kAboutCaption; });
}

}  // namespace

MainWindowFixture::MainWindowFixture() {
    static const ATOM windowClass = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"TarvexAboutTestMain";
        return RegisterClassW(&wc);
    }();
    EXPECT_NE(windowClass, 0);
    const HWND window =
        CreateWindowExW(0, L"TarvexAboutTestMain", L"main", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                        200, 150, 700, 500, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(m_wnd.SubclassWindow(window));
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    AfxGetApp()->m_pMainWnd = &m_wnd;
}

MainWindowFixture::~MainWindowFixture() {
    AfxGetApp()->m_pMainWnd = nullptr;
    m_wnd.DestroyWindow();
}

int RunWithAboutSteps(const std::function<int()>& runModal, std::vector<AboutStep> steps) {
    return RunWithTimedSteps(runModal, std::move(steps), &FindAboutBox, "the about box");
}
