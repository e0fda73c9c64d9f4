#pragma once
// A page the platform's codec decodes, encoded again losslessly by the
// platform's PNG encoder into memory: its colours as grey, palette or RGB,
// and its transparency, when it has any, as a second PNG of 8-bit grey.
#include <objidl.h>
#include <wincodec.h>

#include <cstddef>
#include <cstdint>

#include "com_ptr.h"

// PNG bytes in memory, readable while this lives.
class CMemoryPng {
   public:
    CMemoryPng() = default;
    ~CMemoryPng() { Release(); }
    CMemoryPng(const CMemoryPng&) = delete;
    CMemoryPng& operator=(const CMemoryPng&) = delete;

    bool IsEmpty() const { return m_pData == nullptr; }
    const uint8_t* Data() const { return m_pData; }
    size_t Size() const { return m_nSize; }
    // Takes the bytes the stream holds (made by CreateStreamOnHGlobal).
    HRESULT Take(ComPtr<IStream>& stream);
    void Release();

   private:
    ComPtr<IStream> m_stream;
    HGLOBAL m_hMemory = nullptr;
    const uint8_t* m_pData = nullptr;
    size_t m_nSize = 0;
};

enum class PageDecoding {
    Done,
    NotLossless,  // the pixels would not survive as PNG (CMYK, 16-bit alpha, ...)
    TooLarge,     // more pixels than one page in memory may hold
    Failed,       // the codec could not decode it: `hr` says why
};

// Decodes frame `frame` of `decoder` into `colour`, and into `alpha` when
// some pixel is not fully opaque (`alpha` stays empty otherwise).
PageDecoding EncodeFrameAsPng(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, UINT frame,
                              CMemoryPng& colour, CMemoryPng& alpha, HRESULT& hr);
