// The application object: names from the module path (also for a copy of
// this program under another name), message boxes and the entry routine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app_name.h"
#include "message_box_watcher.h"
#include "scripted_dialog.h"
#include "test_app.h"

namespace {

// Resource ID of the dialog template that the message box test runs as a modal dialog, so that the
// box has a dialog to be owned by.
constexpr UINT kListDialog = 300;
// When set, this variable names the report file the child test writes. The parent test skips when
// it is set, so a started copy never starts another copy.
const wchar_t kReportVariable[] = L"TARVEX_NAME_REPORT";

// Returns the full path of this process's executable, with the unused zeros trimmed.
std::wstring ModuleFileName() {
    // 32768 wide characters is large enough for an extended-length path. GetModuleFileNameW
    // returns the count of characters copied, not counting the terminator, so the resize keeps
    // exactly the path. The count is 0 on failure, which gives an empty string.
    std::wstring path(32768, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

class AppTest : public testing::Test {
   protected:
    // Tests set m_pMainWnd to windows on their own stack. TearDown clears it so the shared app
    // object never keeps a pointer to a destroyed window.
    void SetUp() override { m_app = &PrepareScriptedApp(); }
    void TearDown() override { m_app->m_pMainWnd = nullptr; }
    ScriptedApp* m_app = nullptr;
};

TEST_F(AppTest, NamesComeFromThisModule) {
    const std::wstring path = ModuleFileName();
    // The base name starts after the last backslash. With no backslash, npos + 1 wraps to 0 and
    // the whole path is used.
    const std::wstring base = path.substr(path.find_last_of(L'\\') + 1);
    // The app name is the base name without its extension, for example "test.exe" gives "test".
    EXPECT_EQ(std::wstring(m_app->m_pszAppName) + L".exe", base);
    // The help path is the full path with its last four characters replaced, for example
    // C:\t\a.exe gives C:\t\a.HLP.
    EXPECT_EQ(std::wstring(m_app->m_pszHelpFilePath), path.substr(0, path.size() - 4) + L".HLP");
    EXPECT_EQ(AfxGetApp(), m_app);
    EXPECT_EQ(AfxGetResourceHandle(), ::GetModuleHandleW(nullptr));
}

// Run only inside the copy started by the next test: writes the names.
TEST(AppNameChild, WritesNames) {
    // GetEnvironmentVariableW returns 0 when the variable is unset, which is the normal run, so
    // the test skips.
    wchar_t report[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(kReportVariable, report, MAX_PATH) == 0) {
        GTEST_SKIP() << "runs only as the renamed copy";
    }
    // Inside the renamed copy, the names come from the copy's own module path.
    ScriptedApp& app = PrepareScriptedApp();
    const HANDLE file = ::CreateFileW(report, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Both names are joined by a newline and written as raw UTF-16 with no terminator. The parent
    // divides the byte count by sizeof(wchar_t) to rebuild the string.
    const std::wstring text = std::wstring(app.m_pszAppName) + L"\n" + app.m_pszHelpFilePath;
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written,
                nullptr);
    ::CloseHandle(file);
}

TEST_F(AppTest, ACopyUnderAnotherNameTakesThatName) {
    // With a null buffer, GetEnvironmentVariableW returns the size it needs, which is nonzero only
    // when the variable is set. That happens only inside the child.
    if (::GetEnvironmentVariableW(kReportVariable, nullptr, 0) != 0) GTEST_SKIP();
    wchar_t tempDir[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, tempDir);
    const std::wstring dir = std::wstring(tempDir) + L"tarvex.name test";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    // The name has a space, non-ASCII characters and an inner dot. The expected app name therefore
    // keeps ".v2" and drops only the final ".exe".
    const std::wstring copy = dir + L"\\塔维斯 副本.v2.exe";
    const std::wstring report = dir + L"\\names.txt";
    ::DeleteFileW(report.c_str());
    ASSERT_TRUE(::CopyFileW(ModuleFileName().c_str(), copy.c_str(), FALSE));

    ::SetEnvironmentVariableW(kReportVariable, report.c_str());
    // The path is quoted because it contains a space. The filter runs only the child test.
    std::wstring commandLine = L"\"" + copy + L"\" --gtest_filter=AppNameChild.WritesNames";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                          0, nullptr, nullptr, &startup, &process);
    ::SetEnvironmentVariableW(kReportVariable, nullptr);
    ASSERT_TRUE(started);
    // Waits up to 120000 ms for the child to exit.
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 120000), WAIT_OBJECT_0);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);

    std::wstring names;
    const HANDLE file =
        ::CreateFileW(report.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    wchar_t buffer[2048] = {};
    DWORD read = 0;
    ::ReadFile(file, buffer, sizeof(buffer) - sizeof(wchar_t), &read, nullptr);
    ::CloseHandle(file);
    names.assign(buffer, read / sizeof(wchar_t));
    EXPECT_EQ(names, L"塔维斯 副本.v2\n" + dir + L"\\塔维斯 副本.v2.HLP");
    ::DeleteFileW(copy.c_str());
    ::DeleteFileW(report.c_str());
    ::RemoveDirectoryW(dir.c_str());
}

struct BoxCase {
    const char* name;
    UINT type;
    // The button ID the watcher presses. AfxMessageBox is expected to return it.
    int answer;
};

class MessageBoxTest : public AppTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, CaptionIsTheAppNameAndTheOwnerTheMainWindowsActivePopup) {
    CWnd mainWindow;
    ASSERT_TRUE(mainWindow.SubclassWindow(
        ::CreateWindowExW(0, L"STATIC", L"main", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                          nullptr, ::GetModuleHandleW(nullptr), nullptr)));
    // The dialog below has no parent, so it runs over this main window. The box is expected to be
    // owned by the dialog, which is the main window's active popup.
    m_app->m_pMainWnd = &mainWindow;
    ScriptedDialog dialog(kListDialog);
    int result = 0;
    // Answers each box with the case's answer and records its caption, text and owner.
    MessageBoxWatcher watcher(GetParam().answer);
    dialog.steps.push_back(
        [&](ScriptedDialog&) { result = AfxMessageBox(L"第一行\n第二行", GetParam().type, 0); });
    HWND dialogWindow = nullptr;
    // Inserted at the front, so the dialog handle is captured before the step that shows the box.
    dialog.steps.insert(dialog.steps.begin(), [&](ScriptedDialog& d) { dialogWindow = d.m_hWnd; });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(result, GetParam().answer);
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].caption, m_app->m_pszAppName);
    EXPECT_EQ(watcher.seen[0].text, L"第一行\n第二行");
    EXPECT_EQ(watcher.seen[0].owner, dialogWindow) << "the dialog running over the main window";
    // Destroyed explicitly, before the CWnd that subclassed it goes out of scope.
    mainWindow.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBoxTest,
                         testing::Values(BoxCase{"Ok", MB_OK | MB_ICONEXCLAMATION, IDOK},
                                         BoxCase{"OkCancel", MB_OKCANCEL, IDCANCEL}),
                         [](const testing::TestParamInfo<BoxCase>& paramInfo) {
                             // The case name becomes the test name suffix, for example
                             // Boxes/MessageBoxTest.CaptionIs...Popup/Ok.
                             return paramInfo.param.name;
                         });

TEST_F(AppTest, EntryRoutineDropsTheMainWindowWhenInitInstanceReturnsFalse) {
    bool ran = false;
    // InitInstance leaves m_pMainWnd pointing at a dialog that no longer exists once it returns
    // FALSE. The entry routine must drop that pointer rather than use it.
    m_app->initInstance = [&]() -> BOOL {
        ScriptedDialog dialog(kListDialog);  // lives in this frame only
        m_app->m_pMainWnd = &dialog;
        dialog.DoModal();
        ran = true;
        return FALSE;
    };
    const int result =
        AfxWinMain(::GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW);
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    // The exit routine still runs exactly once when initialisation fails.
    EXPECT_EQ(m_app->exitCount, 1);
}

}  // namespace
