/*
 * Start records the routine and context, clears the stop flag and starts Entry on a new thread
 * with this object as its argument. Entry runs the routine, which polls StopRequested between
 * steps. Join waits for that thread and closes its handle, which lets Start run again.
 */
#include "worker_thread.h"

BOOL CWorkerThread::Start(Routine routine, void* context) {
    if (m_hThread != nullptr || routine == nullptr) return FALSE;
    m_pfnRoutine = routine;
    m_pContext = context;
    ::InterlockedExchange(&m_nStop, 0);
    m_hThread = ::CreateThread(nullptr, 0, &Entry, this, 0, nullptr);
    return m_hThread != nullptr;
}

bool CWorkerThread::StopRequested() const {
    return ::InterlockedCompareExchange(&m_nStop, 0, 0) != 0;
}

bool CWorkerThread::HasFinished() const {
    return m_hThread == nullptr || ::WaitForSingleObject(m_hThread, 0) == WAIT_OBJECT_0;
}

void CWorkerThread::Join() {
    if (m_hThread == nullptr) return;
    ::WaitForSingleObject(m_hThread, INFINITE);
    ::CloseHandle(m_hThread);
    m_hThread = nullptr;
}

DWORD WINAPI CWorkerThread::Entry(void* self) {
    const auto* thread = static_cast<const CWorkerThread*>(self);
    thread->m_pfnRoutine(thread->m_pContext, *thread);
    return 0;
}
