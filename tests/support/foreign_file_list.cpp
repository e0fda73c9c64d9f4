#include "foreign_file_list.h"

#include "file_data_object.h"

ForeignFileList::ForeignFileList(std::vector<std::wstring> paths) : m_paths(std::move(paths)) {
    m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_thread = CreateThread(nullptr, 0, &Serve, this, 0, &m_threadId);
    if (m_thread == nullptr) return;
    WaitForSingleObject(m_ready, INFINITE);
    if (m_stream != nullptr) {
        CoGetInterfaceAndReleaseStream(m_stream, IID_IDataObject,
                                       reinterpret_cast<void**>(&m_proxy));
    }
}

ForeignFileList::~ForeignFileList() {
    if (m_proxy != nullptr) m_proxy->Release();
    if (m_thread != nullptr) {
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    CloseHandle(m_ready);
}

DWORD WINAPI ForeignFileList::Serve(void* self) {
    auto* list = static_cast<ForeignFileList*>(self);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IDataObject* data = NewFileListData(list->m_paths);
    if (FAILED(CoMarshalInterThreadInterfaceInStream(IID_IDataObject, data, &list->m_stream))) {
        list->m_stream = nullptr;
    }
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before we say so
    SetEvent(list->m_ready);
    // Serves the proxy's calls until the owner is done with it.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    data->Release();
    CoUninitialize();
    return 0;
}
