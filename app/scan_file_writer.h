#pragma once
// Writes one DPI into a scan's resolution records: the file is walked
// afresh, planned by the resolution writer and changed by the plan, then
// read again. Needs COM on the calling thread (the reading uses the codecs).
#include <cstdint>

#include "wide_string.h"
#include "write_report.h"

// `expectedWidth` × `expectedHeight` are the pixels the list shows: a file
// that no longer has them is not written. The outcome's `recorded` is what
// the file records when read again afterwards (whether written or not).
WriteOutcome WriteScanFile(const CString& path, uint32_t expectedWidth, uint32_t expectedHeight,
                           uint32_t dpi);
