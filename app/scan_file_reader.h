#pragma once
// Reads a scan's first image: its size as shown and the resolution the file
// records. JPEG, PNG, classic TIFF and BMP through our own header walker,
// every other format through the platform's image codecs. Header and
// metadata only: the pixels are never decoded, and the file is opened for
// reading only.
#include "scan_reading.h"
#include "wide_string.h"

// Needs COM on the calling thread (the drop target starts OLE; a worker
// thread initialises its own) and the OLE functions loaded.
ScanOutcome ReadScanFile(const CString& path);
