#pragma once
// Reads a scan's first image through the platform's image codecs: its size
// and the resolution the file records. Header and metadata only: the pixels
// are never decoded, and the file is opened for reading only.
#include "scan_reading.h"
#include "wide_string.h"

// Needs COM on the calling thread (the drop target starts OLE).
ScanOutcome ReadScanFile(const CString& path);
