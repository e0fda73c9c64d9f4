/*
 * Reads a scan's size and recorded resolution without decoding pixels. The file is opened once,
 * shared with other readers, writers and deleters, and walked through a block cache. Only a format
 * the walker does not know, or a BigTIFF, goes on to the platform codecs, which read the same
 * handle's first frame. Its size, the codec's resolution and any TIFF resolution tags are then
 * joined by RecordedDpi. Every failure becomes a ScanOutcome carrying a failure kind and the raw
 * error code.
 */
#include "scan_file_reader.h"

#include <wincodec.h>
#include <windows.h>

#include "block_cache_source.h"
#include "file_byte_source.h"
#include "image_header.h"
#include "ole_library.h"

namespace {

// Only the failure and the code are set; size and resolution keep their defaults.
ScanOutcome Failed(ScanFailure failure, uint32_t code) {
    ScanOutcome outcome;
    outcome.failure = failure;
    outcome.errorCode = code;
    return outcome;
}

// The same HRESULT picks the failure kind and is kept whole as the code.
ScanOutcome CodecFailed(HRESULT hr) {
    return Failed(FailureFromHresult(static_cast<uint32_t>(hr)), static_cast<uint32_t>(hr));
}

ScanOutcome OpenFailed(DWORD error) {
    return Failed(FailureFromOpenError(error), error);
}

// An unsigned metadata value; TIFF rationals come packed in 64 bits.
std::optional<uint64_t> QueryUnsigned(IWICMetadataQueryReader* reader, LPCWSTR query) {
    // Initialised first so that PropVariantClear is valid whatever type the query leaves; a failed
    // query returns before any clear.
    PROPVARIANT value;
    ::PropVariantInit(&value);
    if (FAILED(reader->GetMetadataByName(query, &value))) return std::nullopt;
    std::optional<uint64_t> result;
    // Only unsigned integer types count: a signed, floating or string value gives nullopt. A
    // VT_UI8 rational is passed on whole to TiffRationalValue.
    switch (value.vt) {
        case VT_UI1: result = value.bVal; break;
        case VT_UI2: result = value.uiVal; break;
        case VT_UI4: result = value.ulVal; break;
        case VT_UI8: result = value.uhVal.QuadPart; break;
        default: break;
    }
    Ole()->PropVariantClear(&value);
    return result;
}

// XResolution, YResolution and ResolutionUnit of a TIFF or EXIF directory.
void AddTiffDensity(IWICMetadataQueryReader* reader, LPCWSTR x, LPCWSTR y, LPCWSTR unit,
                    PlainArray<RecordedDensity>& entries) {
    const auto xValue = QueryUnsigned(reader, x);
    const auto yValue = QueryUnsigned(reader, y);
    // Both X and Y must be present. A missing unit still adds the entry, with nullopt for
    // TiffDensityUnit to settle.
    if (!xValue || !yValue) return;
    const auto unitValue = QueryUnsigned(reader, unit);
    entries.push_back(
        {TiffRationalValue(*xValue), TiffRationalValue(*yValue),
         TiffDensityUnit(unitValue ? std::optional<uint32_t>(static_cast<uint32_t>(*unitValue))
                                   : std::nullopt)});
}

// What the format's own metadata says about the resolution, as far as this
// system's codecs can read it. JPEG, PNG, classic TIFF and BMP never come
// here (the header walker reads them); a BigTIFF does.
PlainArray<RecordedDensity> MetadataDensities(IWICBitmapDecoder* decoder,
                                              IWICBitmapFrameDecode* frame) {
    PlainArray<RecordedDensity> entries;
    GUID container{};
    ComPtr<IWICMetadataQueryReader> reader;
    // Either failure gives an empty list, so the codec's own resolution is all RecordedDpi gets.
    if (FAILED(decoder->GetContainerFormat(&container)) ||
        FAILED(frame->GetMetadataQueryReader(reader.Receive()))) {
        return entries;
    }
    // Only a TIFF container is asked, for tags 282, 283 and 296: XResolution, YResolution and
    // ResolutionUnit. Any other container gives an empty list.
    if (IsEqualGUID(container, GUID_ContainerFormatTiff)) {
        AddTiffDensity(reader.Get(), L"/ifd/{ushort=282}", L"/ifd/{ushort=283}",
                       L"/ifd/{ushort=296}", entries);
    }
    return entries;
}

}  // namespace

CFileHandle OpenToLook(const CString& path) {
    // The long path form lets paths longer than MAX_PATH open.
    return CFileHandle(::CreateFileW(FromUtf16(LongPathForm(AsUtf16(path))), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

HRESULT CreateImagingFactory(ComPtr<IWICImagingFactory>& factory) {
    const OleFunctions* ole = Ole();
    // Without the loaded OLE functions nothing is created.
    if (ole == nullptr) return E_NOINTERFACE;
    return ole->CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IWICImagingFactory, factory.ReceiveVoid());
}

HRESULT OpenCodecFrame(IWICImagingFactory* factory, HANDLE file, ComPtr<IWICBitmapDecoder>& decoder,
                       ComPtr<IWICBitmapFrameDecode>& frame) {
    // The decoder reads through the caller's handle. On-demand caching leaves the metadata unread
    // until it is queried.
    const HRESULT hr =
        factory->CreateDecoderFromFileHandle(reinterpret_cast<ULONG_PTR>(file), nullptr,
                                             WICDecodeMetadataCacheOnDemand, decoder.Receive());
    if (FAILED(hr)) return hr;
    return decoder->GetFrame(0, frame.Receive());
}

ScanOutcome ReadScanFile(const CString& path) {
    // Opened first: a book's thousand pages each save a look-up. Only a
    // failed open asks whether the name is a folder.
    const CFileHandle file = OpenToLook(path);
    if (!file.IsOpen()) {
        // Taken before GetFileAttributesW, which may overwrite the last error.
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(FromUtf16(LongPathForm(AsUtf16(path))));
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return Failed(ScanFailure::Folder, 0);
        }
        return OpenFailed(error);
    }
    CFileByteSource disk(file.Get());
    if (!disk.IsValid()) return OpenFailed(::GetLastError());
    // A zero-length file is reported as Empty before any walk.
    if (disk.Size() == 0) return Failed(ScanFailure::Empty, 0);

    // The four formats books are scanned to: our own walk is the whole read,
    // and one read of the file serves most walks.
    BlockCacheSource source(disk);
    const ImageHeader header = WalkImageHeader(source, false);
    // The walker recognises BigTIFF but does not complete its read, so BigTIFF goes on to the
    // codec like an unknown format.
    if (header.format != ImageFormat::Unknown && header.format != ImageFormat::BigTiff) {
        return ScanOutcomeFromHeader(header);
    }

    ComPtr<IWICImagingFactory> factory;
    HRESULT hr = CreateImagingFactory(factory);
    // A factory failure is always Other, not mapped through FailureFromHresult.
    if (FAILED(hr)) return Failed(ScanFailure::Other, static_cast<uint32_t>(hr));
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    hr = OpenCodecFrame(factory.Get(), file.Get(), decoder, frame);
    if (FAILED(hr)) return CodecFailed(hr);

    ScanOutcome outcome;
    UINT width = 0;
    UINT height = 0;
    hr = frame->GetSize(&width, &height);
    if (FAILED(hr)) return CodecFailed(hr);
    outcome.width = width;
    outcome.height = height;
    Dpi codec;
    // A failed resolution query is not fatal: the codec value becomes a zeroed Dpi, and the
    // metadata may still supply one.
    if (FAILED(frame->GetResolution(&codec.x, &codec.y))) codec = Dpi{};
    outcome.recorded = RecordedDpi(MetadataDensities(decoder.Get(), frame.Get()), codec);
    return CheckedImageSize(outcome);
}
