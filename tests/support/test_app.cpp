/*
 * Makes each application object a function-local static, so it exists only once a test asks for
 * it, and checks that it is the framework's current application.
 */
#include "test_app.h"

#include <gtest/gtest.h>

namespace {

// A second application object would silently take over from the first.
template <class App>
App& TheOnlyApp(App& app) {
    EXPECT_EQ(AfxGetApp(), &app) << "two application objects in one test program";
    return app;
}

}  // namespace

BEGIN_MESSAGE_MAP(ScriptedApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

ScriptedApp& PrepareScriptedApp() {
    static ScriptedApp app;
    // AfxWinInit runs once per program, on the first call; later calls only reset the state a test
    // may have changed.
    static const bool started =
        AfxWinInit(::GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW) != 0;
    EXPECT_TRUE(started);
    app.m_pMainWnd = nullptr;
    app.helpRequests.clear();
    app.helpViewerStarts = true;
    app.initInstance = nullptr;
    app.exitCount = 0;
    return TheOnlyApp(app);
}

CalculatorTestApp& TheCalculatorTestApp() {
    static CalculatorTestApp app;
    return TheOnlyApp(app);
}
