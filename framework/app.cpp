/*
 * Runs the process's single application object through start-up and makes it reachable from the
 * rest of the program. Constructing a CWinApp stores it in a global. AfxWinMain then calls
 * AfxWinInit, which records the instance, the command line, and the name and help path taken from
 * the module's path. It follows with InitApplication, InitInstance and ExitInstance, and calls
 * AfxWinTerm at the end whatever happened before. The accessors, the help commands and
 * AfxMessageBox all read that global.
 */
#include "app.h"

#include <commctrl.h>

#include "app_name.h"
#include "wnd.h"

namespace {

// The process's one application object, as the entry routine must find it.
CWinApp* g_application = nullptr;

CString ModulePath(HINSTANCE instance) {
    PlainArray<wchar_t> buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = ::GetModuleFileNameW(instance, buffer.data(), size);
        if (length == 0) return CString();
        // GetModuleFileNameW returns the buffer size when it truncates, so a length below size is
        // complete; 0 is a failure and gives an empty path.
        if (length < size) return CString(buffer.data(), static_cast<int>(length));
        buffer.resize(buffer.size() * 2, L'\0');  // truncated: try again with more room
    }
}

}  // namespace

CWinApp::CWinApp(LPCWSTR) {
    g_application = this;
}

CWinApp::~CWinApp() {
    // Clears the global only if no later application object replaced it.
    if (g_application == this) g_application = nullptr;
}

HICON CWinApp::LoadIcon(UINT id) const {
    return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
}

void CWinApp::OnHelp() {
    CWnd* source = CWnd::FromHandlePermanent(::GetActiveWindow());
    // The active window counts only when it has a permanent wrapper. Otherwise, or when its id is
    // 0, the main window's id is tried, and with none the help contents open.
    DWORD topic = source != nullptr ? source->GetHelpContextId() : 0;
    if (topic == 0 && m_pMainWnd != nullptr) topic = m_pMainWnd->GetHelpContextId();
    if (topic != 0) {
        WinHelp(topic, HELP_CONTEXT);
    } else {
        WinHelp(0, HELP_FINDER);
    }
}

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
    if (!CallHelpViewer(CWnd::SafeHwnd(m_pMainWnd), m_pszHelpFilePath, command, data)) {
        AfxMessageBox(L"启动帮助失败。", MB_OK | MB_ICONEXCLAMATION);
    }
}

BOOL CWinApp::CallHelpViewer(HWND owner, LPCWSTR helpFile, UINT command, ULONG_PTR data) {
    return ::WinHelpW(owner, helpFile, command, data);
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

BOOL AfxWinInit(HINSTANCE instance, HINSTANCE, LPWSTR cmdLine, int cmdShow) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);

    CWinApp* app = g_application;
    // Common controls are initialised even when no application object exists; the call then fails.
    if (app == nullptr) return FALSE;
    app->m_hInstance = instance;
    app->m_lpCmdLine = cmdLine;
    app->m_nCmdShow = cmdShow;
    const CString path = ModulePath(instance);
    app->m_strAppName = FromUtf16(AppNameFromModulePath(AsUtf16(path)));
    app->m_strHelpFilePath = FromUtf16(HelpFilePathFromModulePath(AsUtf16(path)));
    // The pointers refer into the member strings, so they stay valid while the object lives and
    // those strings are unchanged.
    app->m_pszAppName = app->m_strAppName.GetString();
    app->m_pszHelpFilePath = app->m_strHelpFilePath.GetString();
    return TRUE;
}

void AfxWinTerm() {
    CWnd::DeleteTempMap();
}

int AfxWinMain(HINSTANCE instance, HINSTANCE prevInstance, LPWSTR cmdLine, int cmdShow) {
    int result = -1;
    CWinApp* app = AfxGetApp();
    if (app != nullptr && AfxWinInit(instance, prevInstance, cmdLine, cmdShow) &&
        app->InitApplication()) {
        // The result of InitInstance is not used; the exit code comes from ExitInstance, and -1 is
        // returned when start-up fails.
        app->InitInstance();
        // The main window may have lived in InitInstance's own frame: the
        // reference is dropped, never followed.
        app->m_pMainWnd = nullptr;
        result = app->ExitInstance();
    }
    AfxWinTerm();
    return result;
}

CWinApp* AfxGetApp() {
    return g_application;
}

CWnd* AfxGetMainWnd() {
    return g_application ? g_application->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetResourceHandle() {
    return AfxGetInstanceHandle();
}

HINSTANCE AfxGetInstanceHandle() {
    if (g_application != nullptr && g_application->m_hInstance != nullptr) {
        return g_application->m_hInstance;
    }
    // Before AfxWinInit has run, the executable's own module handle is used.
    return ::GetModuleHandleW(nullptr);
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
    CWinApp* app = AfxGetApp();
    HWND owner = nullptr;
    const HWND mainWindow = CWnd::SafeHwnd(AfxGetMainWnd());
    // The IsWindow check covers a main window that is already destroyed; GetLastActivePopup places
    // the box over the main window's most recent pop-up.
    if (mainWindow != nullptr && ::IsWindow(mainWindow)) {
        owner = ::GetLastActivePopup(mainWindow);
    } else {
        owner = ::GetActiveWindow();
    }
    return ::MessageBoxW(owner, text, app ? app->m_pszAppName : L"", type);
}
