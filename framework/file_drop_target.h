#pragma once
// CFileDropTarget: lets a window take files dragged onto it from any
// program (Explorer, a browser, a file manager through Wine) through OLE.
// Drags that carry no file are refused, and so is every drag while the
// window is disabled (a modal box of its own is open) or after Revoke.
//
// A drop from another program is answered at once: its paths are copied,
// the window is posted kDroppedMessage and the program the drag came from
// goes on; the window's handler for that message calls DeliverPosted,
// which hands the paths to the sink. A drop whose data lives in this
// thread's own apartment keeps nobody else waiting and is handed over
// within Drop.
#include <ole2.h>
#include <windows.h>

#include <cstddef>

#include "path_list.h"
#include "wide_string.h"

// How a drop reached the sink.
enum class DropDelivery {
    Direct,  // within Drop: the data lives in this thread's apartment
    Posted,  // from another program, after its Drop call had returned
};

// Told about each drop that carried files.
class CFileDropSink {
   public:
    // Every file of the drop, in the order the drag carried them (>= 1).
    virtual void OnFilesDropped(const CPathList& paths, DropDelivery delivery) = 0;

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
    // Unregisters the window, cuts OLE's remaining references to this
    // object, drops a drop not yet delivered and ends this object's use of
    // OLE; nothing when not registered. Must run before the window is
    // destroyed.
    void Revoke();

    // The private message a posted drop sends the window.
    static constexpr UINT kDroppedMessage = WM_APP + 0x3D0;
    // Hands a posted drop to the sink; nothing when none waits.
    void DeliverPosted();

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
    CPathList m_posted;  // a drop from another program, not yet delivered
    bool m_bDragHasFiles = false;
    ULONG m_nRefs = 0;
};
