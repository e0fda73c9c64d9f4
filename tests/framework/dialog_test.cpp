// Modal dialogs from test templates: initial list data, the loading
// exchange, owner handling, the modal loop's pre-translation, reflection of
// control notifications, the exchange lock-out and F1 help.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog_script.h"
#include "message_box_watcher.h"
#include "scripted_dialog.h"
#include "test_app.h"
#include "thread_windows.h"

namespace {

constexpr UINT kListDialog = 300;
constexpr UINT kClassicDialog = 301;
// No template exists for this ID.
constexpr UINT kMissingDialog = 399;
constexpr int kEdit = 1000;
constexpr int kSideList = 1001;
constexpr int kFormatList = 1002;
// Subclassed by a reflecting control in the reflection test. kPlainStatic is left unsubclassed for
// comparison.
constexpr int kNotifyStatic = 1003;
constexpr int kButton = 1004;
constexpr int kPlainStatic = 1005;

class DialogTest : public testing::Test {
   protected:
    void SetUp() override { m_app = &PrepareScriptedApp(); }
    // Clears any pointer to a stack window the test set as the main window.
    void TearDown() override { m_app->m_pMainWnd = nullptr; }
    ScriptedApp* m_app = nullptr;
};

// A dialog that exchanges both list selections and logs each exchange.
class ListDialog : public ScriptedDialog {
   public:
    using ScriptedDialog::ScriptedDialog;
    // The defaults are loaded by the first exchange, so the lists are expected to show selections
    // 1 and 2.
    int side = 1;
    int format = 2;
    // One entry per exchange: false for loading, true for saving.
    std::vector<bool> exchanges;  // m_bSaveAndValidate of each run
    std::vector<std::wstring> listsAtFirstExchange;

   protected:
    void DoDataExchange(CDataExchange* dx) override {
        // Snapshots the first list only on the first exchange. This shows whether the initial data
        // was already in place when the exchange ran.
        if (exchanges.empty()) listsAtFirstExchange.push_back(ComboItems(Item(kSideList)));
        exchanges.push_back(dx->m_bSaveAndValidate != FALSE);
        DDX_CBIndex(dx, kSideList, side);
        DDX_CBIndex(dx, kFormatList, format);
    }
};

TEST_F(DialogTest, InitialDataFillsListsInOrderBeforeTheLoadingExchange) {
    ListDialog dialog(kListDialog);
    std::wstring sideItems, formatItems;
    // -2 starts the selections apart from CB_ERR (-1), so a step that never ran cannot pass as "no
    // selection".
    int sideSelection = -2, formatSelection = -2;
    dialog.steps.push_back([&](ScriptedDialog& d) {
        sideItems = ComboItems(d.Item(kSideList));
        formatItems = ComboItems(d.Item(kFormatList));
        sideSelection = static_cast<int>(::SendMessageW(d.Item(kSideList), CB_GETCURSEL, 0, 0));
        formatSelection = static_cast<int>(::SendMessageW(d.Item(kFormatList), CB_GETCURSEL, 0, 0));
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(sideItems, L"宽度|高度");
    EXPECT_EQ(formatItems, L"（请选择）|16开|A4");
    // The first exchange loaded, and the lists were already full then.
    ASSERT_FALSE(dialog.exchanges.empty());
    EXPECT_FALSE(dialog.exchanges[0]);
    // A single snapshot, taken while the lists were already full.
    EXPECT_EQ(dialog.listsAtFirstExchange, std::vector<std::wstring>{L"宽度|高度"});
    EXPECT_EQ(sideSelection, 1);
    EXPECT_EQ(formatSelection, 2);
}

TEST_F(DialogTest, ClassicTemplateWithTruncatedInitialDataKeepsTheWholeRecordsOnly) {
    ScriptedDialog dialog(kClassicDialog);
    std::wstring items;
    dialog.steps.push_back([&](ScriptedDialog& d) { items = ComboItems(d.Item(kSideList)); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.initRan);
    // Only the whole first record survives. The truncated one is dropped instead of being added as
    // a partial item.
    EXPECT_EQ(items, L"宽度");
}

TEST_F(DialogTest, MissingTemplateReturnsMinusOneAndShowsNothing) {
    const int windowsBefore = CountThreadWindows();
    ScriptedDialog dialog(kMissingDialog);
    // A missing template returns -1 before initialisation, and creates no window, as the unchanged
    // window count shows.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(dialog.initRan);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(CountThreadWindows(), windowsBefore);
}

struct EndCase {
    const char* name;
    std::function<void(ScriptedDialog&)> end;
    int expectedResult;
    // Whether the last exchange is expected to have saved.
    bool expectSave;
};

class DialogEndTest : public DialogTest, public testing::WithParamInterface<EndCase> {};

TEST_P(DialogEndTest, EndsWithItsCodeAndSavesOnlyOnOk) {
    const int windowsBefore = CountThreadWindows();
    ListDialog dialog(kListDialog);
    dialog.steps.push_back(GetParam().end);
    EXPECT_EQ(dialog.DoModal(), GetParam().expectedResult);
    ASSERT_FALSE(dialog.exchanges.empty());
    // Only the endings that produce IDOK run a saving exchange. Cancel, Escape, Close and
    // EndDialog(42) do not.
    EXPECT_EQ(dialog.exchanges.back(), GetParam().expectSave);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    // The run destroys the dialog's window and clears m_hWnd, so the thread's window count returns
    // to its earlier value.
    EXPECT_EQ(CountThreadWindows(), windowsBefore) << "the dialog's window is gone";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DialogEndTest,
    testing::Values(
        EndCase{"OkCommand", [](ScriptedDialog& d) { d.PostMessage(WM_COMMAND, IDOK, 0); }, IDOK,
                true},
        EndCase{"EnterKey",
                [](ScriptedDialog& d) {
                    ::SetFocus(d.Item(kEdit));
                    ::PostMessageW(d.Item(kEdit), WM_KEYDOWN, VK_RETURN, 0x001C0001);
                },
                IDOK, true},
        EndCase{"CancelCommand", [](ScriptedDialog& d) { d.PostMessage(WM_COMMAND, IDCANCEL, 0); },
                IDCANCEL, false},
        EndCase{"EscapeKey",
                [](ScriptedDialog& d) {
                    ::SetFocus(d.Item(kEdit));
                    ::PostMessageW(d.Item(kEdit), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
                },
                IDCANCEL, false},
        EndCase{"Close", [](ScriptedDialog& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL, false},
        EndCase{"EndDialogCode", [](ScriptedDialog& d) { d.EndDialog(42); }, 42, false}),
    [](const testing::TestParamInfo<EndCase>& paramInfo) { return paramInfo.param.name; });

HWND CreateOwnerWindow() {
    // A visible, captioned popup 400x300 at (300,200) to act as the owner.
    return ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE | WS_CAPTION, 300, 200,
                             400, 300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

struct OwnerCase {
    const char* name;
    bool asMainWindow;  // else passed as the dialog's parent
};

class DialogOwnerTest : public DialogTest, public testing::WithParamInterface<OwnerCase> {};

TEST_P(DialogOwnerTest, OwnerIsDisabledDuringTheRunAndActiveAgainAfterwards) {
    CWnd owner;
    ASSERT_TRUE(owner.SubclassWindow(CreateOwnerWindow()));
    ::SetActiveWindow(owner.m_hWnd);
    // In the main window case no parent is passed, so the dialog must take the main window as its
    // owner.
    if (GetParam().asMainWindow) m_app->m_pMainWnd = &owner;
    ScriptedDialog dialog(kListDialog, GetParam().asMainWindow ? nullptr : &owner);
    HWND dialogWindow = nullptr, ownerSeen = nullptr;
    // Starts TRUE, so a step that never ran cannot pass as "disabled".
    BOOL ownerEnabledDuringRun = TRUE;
    RECT dialogRect{}, ownerRect{};
    dialog.steps.push_back([&](ScriptedDialog& d) {
        dialogWindow = d.m_hWnd;
        ownerSeen = ::GetWindow(d.m_hWnd, GW_OWNER);
        ownerEnabledDuringRun = ::IsWindowEnabled(owner.m_hWnd);
        ::GetWindowRect(d.m_hWnd, &dialogRect);
        ::GetWindowRect(owner.m_hWnd, &ownerRect);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(ownerSeen, owner.m_hWnd);
    EXPECT_FALSE(ownerEnabledDuringRun);
    EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
    // After the run the owner is enabled again and gets activation back.
    EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd);
    EXPECT_FALSE(::IsWindow(dialogWindow));
    // Centred over the owner (to the pixel, up to rounding of the halves).
    EXPECT_NEAR((dialogRect.left + dialogRect.right) / 2, (ownerRect.left + ownerRect.right) / 2,
                1);
    EXPECT_NEAR((dialogRect.top + dialogRect.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2,
                1);
    owner.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Owners, DialogOwnerTest,
                         testing::Values(OwnerCase{"MainWindow", true}, OwnerCase{"Parent", false}),
                         [](const testing::TestParamInfo<OwnerCase>& paramInfo) {
                             return paramInfo.param.name;
                         });

// TearDown cleared m_pMainWnd and no parent is passed, so the dialog has no owner to centre on.
TEST_F(DialogTest, WithoutOwnerTheDialogIsCentredInTheWorkArea) {
    ScriptedDialog dialog(kListDialog);
    RECT dialogRect{};
    dialog.steps.push_back([&](ScriptedDialog& d) { ::GetWindowRect(d.m_hWnd, &dialogRect); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_NEAR((dialogRect.left + dialogRect.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((dialogRect.top + dialogRect.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

// Records what the modal loop offers it; swallows one message.
class PreTranslateProbe : public CWnd {
   public:
    std::vector<UINT> offered;
    std::vector<UINT> delivered;
    UINT swallow = 0;
    // Records messages from WM_APP upward. Returning TRUE for the swallow message stops it before
    // any parent or window procedure sees it.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message >= WM_APP) offered.push_back(msg->message);
        return msg->message == swallow;
    }

   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Records only the WM_APP range that actually reaches the window procedure.
        if (message >= WM_APP && message < WM_APP + 0x100) delivered.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class PreTranslateDialog : public ScriptedDialog {
   public:
    using ScriptedDialog::ScriptedDialog;
    std::vector<UINT> offered;
    // Never swallows, so recording is its only effect.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message >= WM_APP && msg->message < WM_APP + 0x100)
            offered.push_back(msg->message);
        return FALSE;
    }
};

TEST_F(DialogTest, QueuedMessagesAreOfferedToTheChildThenItsParents) {
    PreTranslateDialog dialog(kListDialog);
    PreTranslateProbe edit;
    edit.swallow = WM_APP + 9;
    dialog.steps.push_back([&](ScriptedDialog& d) {
        ASSERT_TRUE(edit.SubclassDlgItem(kEdit, &d));
        ::PostMessageW(edit.m_hWnd, WM_APP + 8, 0, 0);
        ::PostMessageW(edit.m_hWnd, WM_APP + 9, 0, 0);
    });
    // An empty step keeps the run going until the loop has taken the posted messages.
    dialog.steps.push_back([](ScriptedDialog&) {});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(edit.offered, (std::vector<UINT>{WM_APP + 8, WM_APP + 9}));
    // The child is offered each message first. The dialog sees WM_APP+9 only if the child passed
    // it on.
    EXPECT_EQ(dialog.offered, (std::vector<UINT>{WM_APP + 8})) << "the child swallowed WM_APP+9";
    // A swallowed message is never dispatched, so only WM_APP+8 arrives.
    EXPECT_EQ(edit.delivered, (std::vector<UINT>{WM_APP + 8}));
}

// A control that takes its own click and colour notifications.
class ReflectingControl : public CWnd {
   public:
    int clicks = 0;
    HBRUSH brush = nullptr;
    std::vector<UINT> colourKinds;

   protected:
    void OnClicked() { ++clicks; }
    // Reached through the reflected colour request. It sets the text colour on the parent's DC and
    // returns the brush, which is null unless a test set one.
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) {
        colourKinds.push_back(ctlColor);
        dc->SetTextColor(RGB(1, 2, 3));
        return brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingControl, CWnd)
ON_CONTROL_REFLECT(BN_CLICKED, &ReflectingControl::OnClicked)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class ClickDialog : public ScriptedDialog {
   public:
    using ScriptedDialog::ScriptedDialog;
    std::vector<int> clicks;

   protected:
    void OnButton() { clicks.push_back(kButton); }
    void OnNotifyStatic() { clicks.push_back(kNotifyStatic); }
    void OnPlainStatic() { clicks.push_back(kPlainStatic); }
    DECLARE_MESSAGE_MAP()
};

// All three IDs have parent handlers, so a click missing from the dialog's list can only have been
// taken by reflection.
BEGIN_MESSAGE_MAP(ClickDialog, ScriptedDialog)
ON_BN_CLICKED(kButton, &ClickDialog::OnButton)
ON_BN_CLICKED(kNotifyStatic, &ClickDialog::OnNotifyStatic)
ON_BN_CLICKED(kPlainStatic, &ClickDialog::OnPlainStatic)
END_MESSAGE_MAP()

TEST_F(DialogTest, ReflectedNotificationsReachTheControlAndNotTheParent) {
    ClickDialog dialog(kListDialog);
    ReflectingControl button;
    // Reflects like the button but has no brush, so its colour answer is null.
    ReflectingControl notifyStatic;
    const HBRUSH brush = ::CreateSolidBrush(RGB(10, 20, 30));
    button.brush = brush;
    LRESULT staticColour = 0, nullBrushColour = 0, plainColour = 0;
    COLORREF textColour = 0;
    dialog.steps.push_back([&](ScriptedDialog& d) {
        ASSERT_TRUE(button.SubclassDlgItem(kButton, &d));
        ASSERT_TRUE(notifyStatic.SubclassDlgItem(kNotifyStatic, &d));
        ::SendMessageW(button.m_hWnd, BM_CLICK, 0, 0);  // the button tells its parent
        ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(kPlainStatic, STN_CLICKED),
                       reinterpret_cast<LPARAM>(d.Item(kPlainStatic)));
        const HDC dc = ::GetDC(d.m_hWnd);
        // Painting asks for colours too; count only the requests sent here.
        button.colourKinds.clear();
        notifyStatic.colourKinds.clear();
        // The request names the button, so it is reflected and answered with the button's brush.
        staticColour = ::SendMessageW(d.m_hWnd, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                      reinterpret_cast<LPARAM>(button.m_hWnd));
        // The control's handler changed the colour on this DC, which shows that the parent's DC
        // was passed on.
        textColour = ::GetTextColor(dc);
        nullBrushColour = ::SendMessageW(d.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                         reinterpret_cast<LPARAM>(notifyStatic.m_hWnd));
        plainColour = ::SendMessageW(d.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(d.Item(kPlainStatic)));
        ::ReleaseDC(d.m_hWnd, dc);
        EXPECT_EQ(button.colourKinds, std::vector<UINT>{CTLCOLOR_BTN});
        EXPECT_EQ(notifyStatic.colourKinds, std::vector<UINT>{CTLCOLOR_STATIC});
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(button.clicks, 1);
    EXPECT_EQ(dialog.clicks, std::vector<int>{kPlainStatic})
        << "the parent saw only the plain static";
    EXPECT_EQ(staticColour, reinterpret_cast<LRESULT>(brush));
    EXPECT_EQ(textColour, RGB(1, 2, 3));
    // A control answering with no brush leaves the request to the dialog.
    EXPECT_NE(nullBrushColour, 0);
    EXPECT_NE(nullBrushColour, reinterpret_cast<LRESULT>(brush));
    // An unsubclassed static gets the same default answer as a control that returned no brush.
    EXPECT_EQ(plainColour, nullBrushColour);
    ::DeleteObject(brush);
}

// Notifications arriving while an exchange runs never reach the handlers.
class LockoutDialog : public ScriptedDialog {
   public:
    using ScriptedDialog::ScriptedDialog;
    int selectionChanges = 0;
    int index = 1;

   protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_CBIndex(dx, kSideList, index);
        // What a list does when its selection is written like a user's.
        ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(kSideList, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, kSideList)));
    }
    void OnSelChange() { ++selectionChanges; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LockoutDialog, ScriptedDialog)
ON_CBN_SELCHANGE(kSideList, &LockoutDialog::OnSelChange)
END_MESSAGE_MAP()

TEST_F(DialogTest, NotificationsAreLockedOutWhileDataIsExchanged) {
    LockoutDialog dialog(kListDialog);
    std::vector<int> counts;
    dialog.steps.push_back([&](ScriptedDialog& d) {
        auto& self = static_cast<LockoutDialog&>(d);
        // Zero after initialisation, so the notification from the initial exchange did not reach
        // the handler.
        counts.push_back(self.selectionChanges);  // after the initial exchange
        self.UpdateData(FALSE);
        self.UpdateData(TRUE);
        counts.push_back(self.selectionChanges);
        ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(kSideList, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(d.Item(kSideList)));
        counts.push_back(self.selectionChanges);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Only the notification sent outside an exchange is counted.
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 1}));
}

struct HelpCase {
    const char* name;
    // Virtual keys that KeyboardState holds down while F1 is pressed.
    std::vector<int> keysDown;
    bool expectRequest;
};

class HelpKeyTest : public DialogTest, public testing::WithParamInterface<HelpCase> {};

TEST_P(HelpKeyTest, F1AsksForTheDialogTopicOnlyWithoutModifiers) {
    ScriptedDialog dialog(kListDialog);
    // A pointer, so the held state can be released in a later step, after the loop has handled the
    // key.
    std::unique_ptr<KeyboardState> held;
    dialog.steps.push_back([&](ScriptedDialog& d) {
        // Held until the loop has taken the key (the next step).
        held = std::make_unique<KeyboardState>(GetParam().keysDown);
        ::SetFocus(d.Item(kEdit));
        ::PostMessageW(d.Item(kEdit), WM_KEYDOWN, VK_F1, 0x003B0001);
    });
    dialog.steps.push_back([&](ScriptedDialog&) { held.reset(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    if (!GetParam().expectRequest) {
        EXPECT_TRUE(m_app->helpRequests.empty());
        return;
    }
    ASSERT_EQ(m_app->helpRequests.size(), 1u);
    EXPECT_EQ(m_app->helpRequests[0].command, static_cast<UINT>(HELP_CONTEXT));
    // The context is the template ID plus 0x20000, for example 300 gives 0x2012C.
    EXPECT_EQ(m_app->helpRequests[0].data, 0x20000u + kListDialog);
    EXPECT_EQ(m_app->helpRequests[0].file, m_app->m_pszHelpFilePath);
    const std::wstring file = m_app->helpRequests[0].file;
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(file.substr(file.size() - 4), L".HLP");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HelpKeyTest,
    testing::Values(HelpCase{"Plain", {}, true}, HelpCase{"Ctrl", {VK_CONTROL}, false},
                    HelpCase{"Shift", {VK_SHIFT}, false}, HelpCase{"Alt", {VK_MENU}, false}),
    [](const testing::TestParamInfo<HelpCase>& paramInfo) { return paramInfo.param.name; });

TEST_F(DialogTest, HelpViewerFailureIsReportedInAMessageBox) {
    // Makes the app's help viewer report a failed start.
    m_app->helpViewerStarts = false;
    ScriptedDialog dialog(kListDialog);
    MessageBoxWatcher watcher;
    HWND dialogWindow = nullptr;
    dialog.steps.push_back([&](ScriptedDialog& d) {
        dialogWindow = d.m_hWnd;
        ::SetFocus(d.Item(kEdit));
        ::PostMessageW(d.Item(kEdit), WM_KEYDOWN, VK_F1, 0x003B0001);
    });
    // Keeps the run going until the loop has taken F1 and the failure box has been answered.
    dialog.steps.push_back([](ScriptedDialog&) {});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(m_app->helpRequests.size(), 1u);
    ASSERT_EQ(watcher.seen.size(), 1u);
    // Exactly one box, with the fixed failure text and the application name as its caption.
    EXPECT_EQ(watcher.seen[0].text, L"启动帮助失败。");
    EXPECT_EQ(watcher.seen[0].caption, m_app->m_pszAppName);
}

}  // namespace
