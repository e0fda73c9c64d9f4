#include "worker_thread.h"

#include <cassert>

namespace {

HANDLE NewStopEvent() {
    const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event != nullptr ? event : INVALID_HANDLE_VALUE;
}

}  // namespace

CWorkerThread::CWorkerThread() : m_stop(NewStopEvent()) {}

BOOL CWorkerThread::Start(Routine routine, void* context) {
    if (m_hThread != nullptr || routine == nullptr || !m_stop.IsOpen()) return FALSE;
    m_pfnRoutine = routine;
    m_pContext = context;
    ::ResetEvent(m_stop.Get());
    m_hThread = ::CreateThread(nullptr, 0, &Entry, this, 0, nullptr);
    return m_hThread != nullptr;
}

bool CWorkerThread::StopRequested() const {
    return ::WaitForSingleObject(m_stop.Get(), 0) == WAIT_OBJECT_0;
}

bool CWorkerThread::WaitUnlessStopped(HANDLE handle) const {
    assert(handle != nullptr);
    // The stop comes first in the array: when both are set, it wins.
    const HANDLE handles[] = {m_stop.Get(), handle};
    return ::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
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
