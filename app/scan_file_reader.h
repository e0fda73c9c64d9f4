#pragma once
// Reads a scan's first image: its size as shown and the resolution the file
// records. JPEG, PNG, classic TIFF and BMP through our own header walker,
// every other format through the platform's image codecs. Header and
// metadata only: the pixels are never decoded, and the file is opened for
// reading only.
#include <wincodec.h>

#include "com_ptr.h"
#include "file_handle.h"
#include "scan_reading.h"
#include "wide_string.h"

// Needs COM on the calling thread (the drop target starts OLE; a worker
// thread initialises its own) and the OLE functions loaded.
ScanOutcome ReadScanFile(const CString& path);

// Opens `path` (at any length) to look at it: others may go on reading,
// writing or even deleting it.
CFileHandle OpenToLook(const CString& path);

// A codec factory of the calling thread's own; E_NOINTERFACE without OLE.
HRESULT CreateImagingFactory(ComPtr<IWICImagingFactory>& factory);
// The codec's first frame of an open file.
HRESULT OpenCodecFrame(IWICImagingFactory* factory, HANDLE file, ComPtr<IWICBitmapDecoder>& decoder,
                       ComPtr<IWICBitmapFrameDecode>& frame);
