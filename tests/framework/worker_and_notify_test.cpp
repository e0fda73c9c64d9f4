// The framework's pieces under the batch window: notifications and private
// messages through message maps, the worker thread's stop and join, and
// the path list.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "framework.h"
#include "path_list.h"
#include "worker_thread.h"

namespace {

// NotifyProbe subclasses a real window so that its message map routes WM_NOTIFY and the private
// message to these handlers. Its log records each notification that reached the click handler.
class NotifyProbe : public CWnd {
   public:
    std::vector<std::string> log;

   protected:
    // This is mapped only for NM_CLICK from control 42. The 7 it stores becomes SendMessageW's
    // return, which tells a handled notification (7) from one that fell through (0).
    void OnItemClick(NMHDR* header, LRESULT* result) {
        log.push_back("click " + std::to_string(header->idFrom));
        *result = 7;
    }
    // The result is wParam * 10 + lParam, so sending 4 and 2 gives 42.
    LRESULT OnPrivate(WPARAM wParam, LPARAM lParam) {
        return static_cast<LRESULT>(wParam) * 10 + lParam;
    }
    DECLARE_MESSAGE_MAP()
};

// WM_APP + 9 lies in the application-private range, so no system message shares the number.
constexpr UINT kPrivateMessage = WM_APP + 9;

// clang-format off
BEGIN_MESSAGE_MAP(NotifyProbe, CWnd)
    ON_NOTIFY(NM_CLICK, 42, &NotifyProbe::OnItemClick)
    ON_MESSAGE(kPrivateMessage, &NotifyProbe::OnPrivate)
END_MESSAGE_MAP()
// clang-format on

TEST(MessageMapNotify, ReachesOnlyTheEntryOfItsControlAndCode) {
    // A popup STATIC window that is never shown gives a real HWND to subclass.
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    NotifyProbe probe;
    ASSERT_TRUE(probe.SubclassWindow(window));
    // Only id 42 with NM_CLICK matches the map entry. Id 43, or code NM_DBLCLK, reaches no handler
    // and returns 0.
    const struct {
        UINT_PTR id;
        UINT code;
        LRESULT result;
    } cases[] = {{42, static_cast<UINT>(NM_CLICK), 7},
                 {43, static_cast<UINT>(NM_CLICK), 0},
                 {42, static_cast<UINT>(NM_DBLCLK), 0}};
    for (const auto& c : cases) {
        // ON_NOTIFY matches on the header's idFrom and code, so both come from the case.
        NMHDR header{window, c.id, c.code};
        EXPECT_EQ(SendMessageW(window, WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&header)),
                  c.result)
            << c.id << " " << c.code;
    }
    // A single entry shows that the two non-matching cases never reached the handler.
    EXPECT_EQ(probe.log, std::vector<std::string>{"click 42"});
    EXPECT_EQ(SendMessageW(window, kPrivateMessage, 4, 2), 42);
    probe.DestroyWindow();
}

// The test thread and the worker share these fields, so they are volatile and go through
// Interlocked calls. stopSeenAtStart starts at -1, which tells "not yet run" apart from 0 and 1.
struct Counting {
    volatile LONG rounds = 0;
    volatile LONG stopSeenAtStart = -1;
};

// The worker records whether a stop was already pending as it began, then counts rounds until a
// stop is requested. The Sleep(1) keeps the loop from spinning.
void CountUntilStopped(void* context, const CWorkerThread& thread) {
    auto* counting = static_cast<Counting*>(context);
    InterlockedExchange(&counting->stopSeenAtStart, thread.StopRequested() ? 1 : 0);
    while (!thread.StopRequested()) {
        InterlockedIncrement(&counting->rounds);
        Sleep(1);
    }
}

TEST(WorkerThread, RunsUntilAskedToStopAndIsJoinedAfterwards) {
    Counting counting;
    CWorkerThread thread;
    // With no thread started, HasFinished reports true.
    EXPECT_TRUE(thread.HasFinished()) << "no thread held";
    ASSERT_TRUE(thread.Start(&CountUntilStopped, &counting));
    EXPECT_FALSE(thread.Start(&CountUntilStopped, &counting)) << "one thread at a time";
    while (InterlockedCompareExchange(&counting.rounds, 0, 0) < 3) Sleep(1);
    // At least three rounds have been counted, so the thread has run and must not report finished.
    EXPECT_FALSE(thread.HasFinished());
    thread.RequestStop();
    // RequestStop only sets the flag that the loop polls, and Join then waits for the worker to
    // return.
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
    const LONG rounds = counting.rounds;
    // The 20 ms gives a still-running worker time to bump the count, so an unchanged count shows
    // that it ended.
    Sleep(20);
    EXPECT_EQ(counting.rounds, rounds) << "nothing runs after the join";

    // A new start begins without the old stop request.
    ASSERT_TRUE(thread.Start(&CountUntilStopped, &counting));
    while (InterlockedCompareExchange(&counting.rounds, 0, 0) == rounds) Sleep(1);
    // Rounds changed, so the new run has passed its first line and stopSeenAtStart holds this
    // run's value. A 0 means Start dropped the earlier request.
    EXPECT_EQ(counting.stopSeenAtStart, 0);
    thread.RequestStop();
}  // the destructor joins

TEST(PathList, KeepsEachPathWithItsLength) {
    CPathList list;
    EXPECT_TRUE(list.IsEmpty());
    // The length is 3 + 300 + 4 = 307 UTF-16 units, past MAX_PATH.
    const std::wstring longPath = L"C:\\" + std::wstring(300, L'长') + L".jpg";
    list.Add(L"D:\\", 3);
    list.Add(longPath.c_str(), longPath.size());
    list.Add(CString(L"扫描\\第2页.png"));
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(std::wstring(list[0]), L"D:\\");
    EXPECT_EQ(list.LengthOf(0), 3u);
    EXPECT_EQ(std::wstring(list[1]), longPath);
    EXPECT_EQ(list.LengthOf(1), longPath.size());
    EXPECT_EQ(std::wstring(list[2]), L"扫描\\第2页.png");
    // The length is 10 units: 2 for 扫描, 1 for the backslash, 3 for 第2页 and 4 for .png.
    EXPECT_EQ(list.LengthOf(2), 10u);
    // After RemoveAll on the original, the copy must still read its own strings.
    const CPathList copy = list;
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(std::wstring(copy[1]), longPath);
}

}  // namespace
