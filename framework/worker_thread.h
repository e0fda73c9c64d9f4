#pragma once
// CWorkerThread: one thread running a routine, joined before the object
// goes. The routine is asked to stop through a flag it checks between
// steps of its work; nothing is ever killed.
#include <windows.h>

class CWorkerThread {
   public:
    // Runs on the new thread; `thread` is this object, for StopRequested.
    using Routine = void (*)(void* context, const CWorkerThread& thread);

    CWorkerThread() = default;
    ~CWorkerThread() { Join(); }
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // FALSE when a thread is still held (Join it first) or none can start.
    BOOL Start(Routine routine, void* context);
    // The routine sees it from its next check on.
    void RequestStop() { ::InterlockedExchange(&m_nStop, 1); }
    bool StopRequested() const;
    bool IsRunning() const { return m_hThread != nullptr; }
    // True once the routine has returned (or no thread is held).
    bool HasFinished() const;
    // Waits for the routine to return and lets go of the thread.
    void Join();

   private:
    static DWORD WINAPI Entry(void* self);

    HANDLE m_hThread = nullptr;
    Routine m_pfnRoutine = nullptr;
    void* m_pContext = nullptr;
    mutable volatile LONG m_nStop = 0;
};
