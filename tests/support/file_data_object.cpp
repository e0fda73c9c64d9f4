#include "file_data_object.h"

#include <shlobj.h>

#include <cstring>

namespace {

class OneFormatData final : public IDataObject {
   public:
    OneFormatData(CLIPFORMAT format, std::vector<BYTE> bytes)
        : m_format(format), m_bytes(std::move(bytes)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
            *object = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) return E_INVALIDARG;
        const HRESULT hr = QueryGetData(format);
        if (hr != S_OK) return hr;
        const HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, m_bytes.size());
        if (copy == nullptr) return E_OUTOFMEMORY;
        std::memcpy(GlobalLock(copy), m_bytes.data(), m_bytes.size());
        GlobalUnlock(copy);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = copy;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (format == nullptr) return E_INVALIDARG;
        if (format->cfFormat != m_format) return DV_E_FORMATETC;
        if ((format->tymed & TYMED_HGLOBAL) == 0) return DV_E_TYMED;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out != nullptr) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC format{m_format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return SHCreateStdEnumFmtEtc(1, &format, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }

   private:
    ~OneFormatData() = default;

    LONG m_refs = 1;
    CLIPFORMAT m_format;
    std::vector<BYTE> m_bytes;
};

void Append(std::vector<BYTE>& bytes, const void* data, size_t size) {
    const auto* first = static_cast<const BYTE*>(data);
    bytes.insert(bytes.end(), first, first + size);
}

}  // namespace

IDataObject* NewFileListData(const std::vector<std::wstring>& paths) {
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::vector<BYTE> bytes;
    Append(bytes, &header, sizeof header);
    for (const std::wstring& path : paths) {
        Append(bytes, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    }
    const wchar_t end = L'\0';
    Append(bytes, &end, sizeof end);
    return new OneFormatData(CF_HDROP, std::move(bytes));
}

IDataObject* NewTextData(const std::wstring& text) {
    std::vector<BYTE> bytes;
    Append(bytes, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return new OneFormatData(CF_UNICODETEXT, std::move(bytes));
}
