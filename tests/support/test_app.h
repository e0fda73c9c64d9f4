#pragma once
// Application objects for test programs. A program holds at most one: the
// framework keeps a single current application, so each is made on first
// use only, never as a global of this library (which every test program
// links whole).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "calculator_app.h"
#include "framework.h"

struct HelpRequest {
    std::wstring file;
    UINT command;
    ULONG_PTR data;
};

// `App` with the system's help viewer replaced by a recorder: with no help
// file, the real viewer blocks in a message box of its own.
template <class App>
class HelpRecordingApp : public App {
   public:
    BOOL CallHelpViewer(HWND, LPCWSTR helpFile, UINT command, ULONG_PTR data) override {
        helpRequests.push_back({helpFile ? helpFile : L"", command, data});
        return helpViewerStarts ? TRUE : FALSE;
    }

    std::vector<HelpRequest> helpRequests;
    // False makes the recorded viewer fail to start.
    bool helpViewerStarts = true;
};

// A bare application object of the window layer whose start-up the test
// supplies; F1 goes to the layer's own help handler.
class ScriptedApp : public HelpRecordingApp<CWinApp> {
   public:
    BOOL InitInstance() override { return initInstance ? initInstance() : FALSE; }
    int ExitInstance() override {
        ++exitCount;
        return CWinApp::ExitInstance();
    }

    std::function<BOOL()> initInstance;
    int exitCount = 0;

    DECLARE_MESSAGE_MAP()
};

// The program's real application object, help requests recorded.
using CalculatorTestApp = HelpRecordingApp<CCalculatorApp>;

// The test program's ScriptedApp, started for this module on first use.
// Every call resets what a test may have changed: the main window, the help
// records and the viewer's outcome, InitInstance and the exit count.
ScriptedApp& PrepareScriptedApp();

// The test program's CalculatorTestApp, made on first use (AddAppEnvironment
// starts it).
CalculatorTestApp& TheCalculatorTestApp();
