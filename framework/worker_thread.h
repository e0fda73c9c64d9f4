#pragma once
// CWorkerThread: one thread running a routine, joined before the object
// goes. The routine is asked to stop through an event it checks between
// steps of its work, and that ends its waits; nothing is ever killed.
#include <windows.h>

#include "file_handle.h"

class CWorkerThread {
   public:
    // Runs on the new thread; `thread` is this object, for StopRequested.
    using Routine = void (*)(void* context, const CWorkerThread& thread);

    CWorkerThread();
    ~CWorkerThread() { Join(); }
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // FALSE when a thread is still held (Join it first) or none can start.
    BOOL Start(Routine routine, void* context);
    // The routine sees it from its next check on.
    void RequestStop() { ::SetEvent(m_stop.Get()); }
    bool StopRequested() const;
    // Waits for `handle` (an event, a semaphore...); false when a stop was
    // asked for first.
    bool WaitUnlessStopped(HANDLE handle) const;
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
    CFileHandle m_stop;  // manual reset, cleared at each start
};
