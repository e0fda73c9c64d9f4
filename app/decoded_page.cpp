#include "decoded_page.h"

#include "ole_library.h"

namespace {

// One page with transparency in memory at most this large (4 bytes a
// pixel, and one more for its alpha): an A3 page at 600 DPI fits.
constexpr uint64_t kLargestDecodedPage = 384ull * 1024 * 1024;

// Memory for a decoded page, taken from the process heap so that a page too
// large for what is left is refused rather than ending the program.
class CPageMemory {
   public:
    explicit CPageMemory(size_t size)
        : m_pBytes(static_cast<uint8_t*>(::HeapAlloc(::GetProcessHeap(), 0, size))) {}
    ~CPageMemory() {
        if (m_pBytes != nullptr) ::HeapFree(::GetProcessHeap(), 0, m_pBytes);
    }
    CPageMemory(const CPageMemory&) = delete;
    CPageMemory& operator=(const CPageMemory&) = delete;
    uint8_t* Get() const { return m_pBytes; }

   private:
    uint8_t* m_pBytes;
};

// What the PNG encoder is given for each format a codec decodes to, where
// that keeps every pixel; `alpha` formats are split into colour and
// transparency first.
struct Route {
    const GUID* decoded;
    const GUID* stored;
    bool alpha;
};
const Route kRoutes[] = {
    {&GUID_WICPixelFormatBlackWhite, &GUID_WICPixelFormatBlackWhite, false},
    {&GUID_WICPixelFormat2bppGray, &GUID_WICPixelFormat2bppGray, false},
    {&GUID_WICPixelFormat4bppGray, &GUID_WICPixelFormat4bppGray, false},
    {&GUID_WICPixelFormat8bppGray, &GUID_WICPixelFormat8bppGray, false},
    {&GUID_WICPixelFormat16bppGray, &GUID_WICPixelFormat16bppGray, false},
    {&GUID_WICPixelFormat1bppIndexed, &GUID_WICPixelFormat1bppIndexed, false},
    {&GUID_WICPixelFormat2bppIndexed, &GUID_WICPixelFormat2bppIndexed, false},
    {&GUID_WICPixelFormat4bppIndexed, &GUID_WICPixelFormat4bppIndexed, false},
    {&GUID_WICPixelFormat8bppIndexed, &GUID_WICPixelFormat8bppIndexed, false},
    {&GUID_WICPixelFormat16bppBGR555, &GUID_WICPixelFormat24bppBGR, false},
    {&GUID_WICPixelFormat16bppBGR565, &GUID_WICPixelFormat24bppBGR, false},
    {&GUID_WICPixelFormat24bppBGR, &GUID_WICPixelFormat24bppBGR, false},
    {&GUID_WICPixelFormat24bppRGB, &GUID_WICPixelFormat24bppBGR, false},
    {&GUID_WICPixelFormat32bppBGR, &GUID_WICPixelFormat24bppBGR, false},
    {&GUID_WICPixelFormat48bppRGB, &GUID_WICPixelFormat48bppRGB, false},
    {&GUID_WICPixelFormat48bppBGR, &GUID_WICPixelFormat48bppRGB, false},
    {&GUID_WICPixelFormat32bppBGRA, &GUID_WICPixelFormat24bppBGR, true},
    {&GUID_WICPixelFormat32bppRGBA, &GUID_WICPixelFormat24bppBGR, true},
};

const Route* RouteFor(const GUID& decoded) {
    for (const Route& route : kRoutes) {
        if (IsEqualGUID(*route.decoded, decoded)) return &route;
    }
    return nullptr;
}

bool IsIndexed(const GUID& format) {
    return IsEqualGUID(format, GUID_WICPixelFormat1bppIndexed) ||
           IsEqualGUID(format, GUID_WICPixelFormat2bppIndexed) ||
           IsEqualGUID(format, GUID_WICPixelFormat4bppIndexed) ||
           IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed);
}

// `source` in `format`, converted when it comes in another one.
HRESULT InFormat(IWICImagingFactory* factory, IWICBitmapSource* source, const GUID& format,
                 ComPtr<IWICBitmapSource>& result) {
    GUID own{};
    HRESULT hr = source->GetPixelFormat(&own);
    if (FAILED(hr)) return hr;
    if (IsEqualGUID(own, format)) {
        source->AddRef();
        *result.Receive() = source;
        return S_OK;
    }
    ComPtr<IWICFormatConverter> converter;
    hr = factory->CreateFormatConverter(converter.Receive());
    if (SUCCEEDED(hr)) {
        hr = converter->Initialize(source, format, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    }
    if (SUCCEEDED(hr)) hr = converter->QueryInterface(IID_IWICBitmapSource, result.ReceiveVoid());
    return hr;
}

// Encodes `source`'s pixels as a PNG of `format` into `png`; the encoder
// must take that format as it is, or the page is not lossless.
PageDecoding EncodePng(IWICImagingFactory* factory, IWICBitmapSource* source, const GUID& format,
                       CMemoryPng& png, HRESULT& hr) {
    ComPtr<IStream> stream;
    hr = Ole()->CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive());
    if (FAILED(hr)) return PageDecoding::Failed;
    ComPtr<IWICBitmapEncoder> encoder;
    hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Receive());
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.Receive(), options.Receive());
    if (SUCCEEDED(hr)) hr = frame->Initialize(options.Get());
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(hr)) hr = source->GetSize(&width, &height);
    if (SUCCEEDED(hr)) hr = frame->SetSize(width, height);
    GUID taken = format;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&taken);
    if (FAILED(hr)) return PageDecoding::Failed;
    if (!IsEqualGUID(taken, format)) return PageDecoding::NotLossless;
    if (IsIndexed(format)) {
        ComPtr<IWICPalette> palette;
        hr = factory->CreatePalette(palette.Receive());
        if (SUCCEEDED(hr)) hr = source->CopyPalette(palette.Get());
        if (SUCCEEDED(hr)) hr = frame->SetPalette(palette.Get());
        if (FAILED(hr)) return PageDecoding::Failed;
    }
    hr = frame->WriteSource(source, nullptr);
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (SUCCEEDED(hr)) hr = png.Take(stream);
    return SUCCEEDED(hr) ? PageDecoding::Done : PageDecoding::Failed;
}

// True when an indexed frame's palette has a colour that is not fully
// opaque: its pixels then go the way of a frame with alpha.
bool PaletteHasAlpha(IWICImagingFactory* factory, IWICBitmapSource* frame) {
    ComPtr<IWICPalette> palette;
    BOOL alpha = FALSE;
    return SUCCEEDED(factory->CreatePalette(palette.Receive())) &&
           SUCCEEDED(frame->CopyPalette(palette.Get())) && SUCCEEDED(palette->HasAlpha(&alpha)) &&
           alpha;
}

// A frame with transparency: its pixels once in memory as 32-bit BGRA,
// split into BGR and alpha, each encoded on its own. A frame whose every
// pixel is opaque gets no alpha.
PageDecoding EncodeWithAlpha(IWICImagingFactory* factory, IWICBitmapSource* frame,
                             CMemoryPng& colour, CMemoryPng& alpha, HRESULT& hr) {
    UINT width = 0;
    UINT height = 0;
    hr = frame->GetSize(&width, &height);
    if (FAILED(hr)) return PageDecoding::Failed;
    const uint64_t bytes = uint64_t{width} * height * 4;
    if (bytes == 0 || bytes + bytes / 4 > kLargestDecodedPage) return PageDecoding::TooLarge;
    ComPtr<IWICBitmapSource> bgra;
    hr = InFormat(factory, frame, GUID_WICPixelFormat32bppBGRA, bgra);
    if (FAILED(hr)) return PageDecoding::Failed;
    const UINT stride = width * 4;
    const size_t count = static_cast<size_t>(width) * height;
    const CPageMemory pixels(static_cast<size_t>(bytes));
    const CPageMemory alphas(count);
    if (pixels.Get() == nullptr || alphas.Get() == nullptr) return PageDecoding::TooLarge;
    hr = bgra->CopyPixels(nullptr, stride, static_cast<UINT>(bytes), pixels.Get());
    if (FAILED(hr)) return PageDecoding::Failed;
    bgra.Reset();

    // BGR packed in place at the buffer's start (each pixel moves down),
    // alpha beside it.
    bool opaque = true;
    uint8_t* const data = pixels.Get();
    uint8_t* const alphaBytes = alphas.Get();
    for (size_t i = 0; i < count; ++i) {
        data[i * 3] = data[i * 4];
        data[i * 3 + 1] = data[i * 4 + 1];
        data[i * 3 + 2] = data[i * 4 + 2];
        alphaBytes[i] = data[i * 4 + 3];
        opaque = opaque && alphaBytes[i] == 0xFF;
    }
    ComPtr<IWICBitmap> colourBitmap;
    hr =
        factory->CreateBitmapFromMemory(width, height, GUID_WICPixelFormat24bppBGR, width * 3,
                                        static_cast<UINT>(count * 3), data, colourBitmap.Receive());
    if (FAILED(hr)) return PageDecoding::Failed;
    const PageDecoding colourDone =
        EncodePng(factory, colourBitmap.Get(), GUID_WICPixelFormat24bppBGR, colour, hr);
    if (colourDone != PageDecoding::Done || opaque) return colourDone;
    ComPtr<IWICBitmap> alphaBitmap;
    hr = factory->CreateBitmapFromMemory(width, height, GUID_WICPixelFormat8bppGray, width,
                                         static_cast<UINT>(count), alphaBytes,
                                         alphaBitmap.Receive());
    if (FAILED(hr)) return PageDecoding::Failed;
    return EncodePng(factory, alphaBitmap.Get(), GUID_WICPixelFormat8bppGray, alpha, hr);
}

}  // namespace

HRESULT CMemoryPng::Take(ComPtr<IStream>& stream) {
    Release();
    STATSTG status{};
    HRESULT hr = stream->Stat(&status, STATFLAG_NONAME);
    if (FAILED(hr)) return hr;
    if (status.cbSize.QuadPart == 0 || status.cbSize.HighPart != 0) return E_FAIL;
    hr = Ole()->GetHGlobalFromStream(stream.Get(), &m_hMemory);
    if (FAILED(hr)) return hr;
    m_pData = static_cast<const uint8_t*>(::GlobalLock(m_hMemory));
    if (m_pData == nullptr) return E_OUTOFMEMORY;
    m_nSize = static_cast<size_t>(status.cbSize.QuadPart);
    m_stream = std::move(stream);
    return S_OK;
}

void CMemoryPng::Release() {
    if (m_pData != nullptr) ::GlobalUnlock(m_hMemory);
    m_pData = nullptr;
    m_hMemory = nullptr;
    m_nSize = 0;
    m_stream.Reset();  // frees the memory
}

PageDecoding EncodeFrameAsPng(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, UINT frame,
                              CMemoryPng& colour, CMemoryPng& alpha, HRESULT& hr) {
    colour.Release();
    alpha.Release();
    ComPtr<IWICBitmapFrameDecode> decoded;
    hr = decoder->GetFrame(frame, decoded.Receive());
    GUID format{};
    if (SUCCEEDED(hr)) hr = decoded->GetPixelFormat(&format);
    if (FAILED(hr)) return PageDecoding::Failed;
    const Route* route = RouteFor(format);
    if (route == nullptr) return PageDecoding::NotLossless;
    if (route->alpha || (IsIndexed(format) && PaletteHasAlpha(factory, decoded.Get()))) {
        return EncodeWithAlpha(factory, decoded.Get(), colour, alpha, hr);
    }
    ComPtr<IWICBitmapSource> stored;
    hr = InFormat(factory, decoded.Get(), *route->stored, stored);
    if (FAILED(hr)) return PageDecoding::Failed;
    return EncodePng(factory, stored.Get(), *route->stored, colour, hr);
}
