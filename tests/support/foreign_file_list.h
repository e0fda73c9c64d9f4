#pragma once
// A list of files as a drag from another program hands it over: the data
// object lives on a thread (and COM apartment) of its own, and the caller
// holds only a proxy to it, so a drop target sees a drop from elsewhere.
// The caller's thread must have COM (OLE) started.
#include <ole2.h>
#include <windows.h>

#include <string>
#include <vector>

class ForeignFileList {
   public:
    explicit ForeignFileList(std::vector<std::wstring> paths);
    ~ForeignFileList();
    ForeignFileList(const ForeignFileList&) = delete;
    ForeignFileList& operator=(const ForeignFileList&) = delete;

    // Null when the object could not be made or marshalled.
    IDataObject* Proxy() const { return m_proxy; }

   private:
    static DWORD WINAPI Serve(void* self);

    std::vector<std::wstring> m_paths;
    HANDLE m_ready = nullptr;
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    IStream* m_stream = nullptr;
    IDataObject* m_proxy = nullptr;
};
