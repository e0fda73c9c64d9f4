#include "file_drop_target.h"

#include <shellapi.h>

#include "ole_library.h"

namespace {

FORMATETC FileListFormat() {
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

// The first file of the list and the number of files, or 0 files.
size_t ReadFileList(IDataObject* data, CString& first) {
    StorageMedium medium;
    if (!medium.Fetch(data, FileListFormat()) || medium.Global() == nullptr) return 0;
    auto drop = static_cast<HDROP>(::GlobalLock(medium.Global()));
    if (drop == nullptr) return 0;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    if (count > 0) {
        const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
        PlainArray<wchar_t> name(static_cast<size_t>(length) + 1, L'\0');
        ::DragQueryFileW(drop, 0, name.data(), length + 1);
        first = CString(name.data(), static_cast<int>(length));
    }
    ::GlobalUnlock(medium.Global());
    return count;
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
    m_hWnd = nullptr;
    Ole()->OleUninitialize();
}

DWORD CFileDropTarget::EffectFor(DWORD allowed) const {
    if (!m_bDragHasFiles || (m_hWnd != nullptr && !::IsWindowEnabled(m_hWnd))) {
        return DROPEFFECT_NONE;
    }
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
    m_bDragHasFiles = CarriesFiles(data);
    *effect = EffectFor(*effect);
    m_bDragHasFiles = false;
    if (*effect == DROPEFFECT_NONE) return S_OK;
    CString first;
    const size_t count = ReadFileList(data, first);
    if (count == 0) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    m_sink.OnFilesDropped(first, count);
    return S_OK;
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
    return m_nRefs > 0 ? --m_nRefs : 0;
}
