/*
 * An OLE drop target for one registered window. It offers copy only while the dragged data holds a
 * CF_HDROP file list, the window is enabled and no earlier drop waits in m_posted. On Drop the
 * names are read into a CPathList. Data reaching it through a proxy is kept in m_posted and
 * announced with kDroppedMessage for DeliverPosted to hand on, and other data goes to the sink at
 * once. Register takes one OLE initialisation, which Revoke gives back.
 */
#include "file_drop_target.h"

#include <shellapi.h>

#include "ole_library.h"

namespace {

FORMATETC FileListFormat() {
    // The whole content as a global memory block; -1 asks for every index.
    return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

bool CarriesFiles(IDataObject* data) {
    FORMATETC format = FileListFormat();
    return data != nullptr && data->QueryGetData(&format) == S_OK;
}

// The medium of one GetData call, released when it goes.
class StorageMedium {
   public:
    StorageMedium() = default;
    ~StorageMedium() {
        const OleFunctions* ole = Ole();
        // Only a medium that GetData filled is released, and OLE must still be loaded to do it.
        if (m_bHeld && ole != nullptr) ole->ReleaseStgMedium(&m_medium);
    }
    StorageMedium(const StorageMedium&) = delete;
    StorageMedium& operator=(const StorageMedium&) = delete;

    bool Fetch(IDataObject* data, FORMATETC format) {
        m_bHeld = SUCCEEDED(data->GetData(&format, &m_medium));
        return m_bHeld;
    }
    HGLOBAL Global() const {
        return m_bHeld && m_medium.tymed == TYMED_HGLOBAL ? m_medium.hGlobal : nullptr;
    }

   private:
    STGMEDIUM m_medium{};
    bool m_bHeld = false;
};

// Every file of the list, added to `paths` (empty names skipped).
void ReadFileList(IDataObject* data, CPathList& paths) {
    StorageMedium medium;
    if (!medium.Fetch(data, FileListFormat()) || medium.Global() == nullptr) return;
    auto drop = static_cast<HDROP>(::GlobalLock(medium.Global()));
    if (drop == nullptr) return;
    // Index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    PlainArray<wchar_t> name;
    for (UINT i = 0; i < count; ++i) {
        // The first call leaves out the closing zero, so the buffer and the second call allow one
        // more.
        const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) continue;
        name.resize(static_cast<size_t>(length) + 1, L'\0');
        ::DragQueryFileW(drop, i, name.data(), length + 1);
        paths.Add(name.data(), length);
    }
    ::GlobalUnlock(medium.Global());
}

// Data marshalled from another apartment reaches us through a proxy, and
// every proxy answers for IClientSecurity; an object of our own does not.
bool ComesFromAnotherApartment(IDataObject* data) {
    IUnknown* security = nullptr;
    if (FAILED(data->QueryInterface(IID_IClientSecurity, reinterpret_cast<void**>(&security))) ||
        security == nullptr) {
        return false;
    }
    security->Release();
    return true;
}

}  // namespace

CFileDropTarget::~CFileDropTarget() {
    Revoke();
}

BOOL CFileDropTarget::Register(HWND window) {
    const OleFunctions* ole = Ole();
    if (m_hWnd != nullptr || window == nullptr || ole == nullptr) return FALSE;
    if (FAILED(ole->OleInitialize(nullptr))) return FALSE;
    if (FAILED(ole->RegisterDragDrop(window, this))) {
        ole->OleUninitialize();
        return FALSE;
    }
    m_hWnd = window;
    return TRUE;
}

void CFileDropTarget::Revoke() {
    if (m_hWnd == nullptr) return;
    // Registered, so OLE is loaded.
    Ole()->RevokeDragDrop(m_hWnd);
    // A call already on its way from another program finds no object.
    Ole()->CoDisconnectObject(static_cast<IDropTarget*>(this), 0);
    m_hWnd = nullptr;
    // Paths still waiting for their message are dropped together with the registration.
    m_posted.RemoveAll();
    Ole()->OleUninitialize();
}

DWORD CFileDropTarget::EffectFor(DWORD allowed) const {
    // A drop still waiting for delivery takes no other with it.
    if (!m_bDragHasFiles || m_hWnd == nullptr || !::IsWindowEnabled(m_hWnd) ||
        !m_posted.IsEmpty()) {
        return DROPEFFECT_NONE;
    }
    // Only copy is ever offered, and only when the source allows it; a source that allows move
    // alone gets none.
    return allowed & DROPEFFECT_COPY;
}

HRESULT CFileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    if (effect == nullptr) return E_INVALIDARG;
    m_bDragHasFiles = CarriesFiles(data);
    *effect = EffectFor(*effect);
    return S_OK;
}

HRESULT CFileDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    if (effect == nullptr) return E_INVALIDARG;
    *effect = EffectFor(*effect);
    return S_OK;
}

HRESULT CFileDropTarget::DragLeave() {
    m_bDragHasFiles = false;
    return S_OK;
}

HRESULT CFileDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    if (effect == nullptr) return E_INVALIDARG;
    // The data is checked afresh here and the flag cleared straight after, so the drop ends the
    // drag as DragLeave would.
    m_bDragHasFiles = CarriesFiles(data);
    *effect = EffectFor(*effect);
    m_bDragHasFiles = false;
    if (*effect == DROPEFFECT_NONE) return S_OK;
    CPathList paths;
    ReadFileList(data, paths);
    if (paths.IsEmpty()) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    if (ComesFromAnotherApartment(data)) {
        // The copy waits for the window's message, and EffectFor refuses further drops until
        // DeliverPosted empties it.
        m_posted = paths;
        // If the message cannot be posted, nothing is kept and the source is told that nothing was
        // copied.
        if (!::PostMessageW(m_hWnd, kDroppedMessage, 0, 0)) {
            m_posted.RemoveAll();
            *effect = DROPEFFECT_NONE;
        }
        return S_OK;
    }
    m_sink.OnFilesDropped(paths, DropDelivery::Direct);
    return S_OK;
}

void CFileDropTarget::DeliverPosted() {
    if (m_posted.IsEmpty()) return;
    // Emptied before the sink runs, so drops are accepted again while it works and a new posted
    // list is not wiped.
    const CPathList paths = m_posted;
    m_posted.RemoveAll();
    m_sink.OnFilesDropped(paths, DropDelivery::Posted);
}

HRESULT CFileDropTarget::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CFileDropTarget::AddRef() {
    return ++m_nRefs;
}

ULONG CFileDropTarget::Release() {
    // The count stops at zero, and reaching zero never deletes the object.
    return m_nRefs > 0 ? --m_nRefs : 0;
}
