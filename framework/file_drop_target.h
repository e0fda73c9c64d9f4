#pragma once
// CFileDropTarget: lets a window take files dragged onto it from any
// program (Explorer, a browser, a file manager through Wine) through OLE.
// Drags that carry no file are refused, and so is every drag while the
// window is disabled (a modal box of its own is open).
#include <ole2.h>
#include <windows.h>

#include <cstddef>

#include "wide_string.h"

// Told about each drop that carried files.
class CFileDropSink {
   public:
    // `first` is the first file of the drop, `count` how many it carried (>= 1).
    virtual void OnFilesDropped(const CString& first, size_t count) = 0;

   protected:
    ~CFileDropSink() = default;
};

class CFileDropTarget final : public IDropTarget {
   public:
    explicit CFileDropTarget(CFileDropSink& sink) : m_sink(sink) {}
    ~CFileDropTarget();
    CFileDropTarget(const CFileDropTarget&) = delete;
    CFileDropTarget& operator=(const CFileDropTarget&) = delete;

    // Loads and starts OLE on this thread and registers `window`. FALSE (and
    // nothing left behind) when any of it fails or a window is registered
    // already. Drops arrive only while registered, so OLE is loaded then.
    BOOL Register(HWND window);
    // Unregisters the window and ends this object's use of OLE; nothing
    // when not registered. Must run before the window is destroyed.
    void Revoke();

    // The drop itself, also for callers that hold a data object of their own.
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                   DWORD* effect) override;

    // The object belongs to its owner, who outlives every reference OLE
    // holds (Revoke drops OLE's), so counting never deletes it.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

   private:
    DWORD EffectFor(DWORD allowed) const;

    CFileDropSink& m_sink;
    HWND m_hWnd = nullptr;
    bool m_bDragHasFiles = false;
    ULONG m_nRefs = 0;
};
