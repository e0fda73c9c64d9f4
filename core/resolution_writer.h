#pragma once
// Plans writing one DPI into a scan's resolution records without touching
// anything else: JPEG (JFIF density, EXIF resolution tags and the like),
// PNG (pHYs), classic TIFF (every directory), the XMP packet of each of
// these, and BMP. The file is walked
// afresh by the same header walker the reading uses; whatever the walker
// does not fully understand is refused, never guessed at.
#include <cstdint>

#include "byte_source.h"
#include "image_header.h"
#include "write_plan.h"

enum class WriteRefusal {
    None,
    NoResolutionRecord,  // the format keeps no resolution (GIF, ICO, ...)
    Unsupported,         // a format this writer does not write (WebP, HEIF, ...)
    BigTiff,
    NotUnderstood,  // damaged, or a structure the walker does not know
    Truncated,      // the file ends before its image does
    XmpUnsure,      // an XMP packet that may record a resolution, and cannot be followed
};

struct ResolutionWritePlan {
    WriteRefusal refusal = WriteRefusal::None;
    // The image's sides as shown (orientation applied), as the reading gives them.
    uint32_t width = 0;
    uint32_t height = 0;
    WritePlan plan;
};

// The highest DPI the records can hold everywhere (a 16-bit JFIF density).
inline constexpr uint32_t MAX_WRITTEN_DPI = 65535;

// `dpi` from 1 to MAX_WRITTEN_DPI, the same in X and Y, in inches.
ResolutionWritePlan PlanResolutionWrite(ByteSource& file, uint32_t dpi);
// The same from the file's walk (every page), when the caller keeps it to
// check the written file against.
ResolutionWritePlan PlanResolutionWrite(ByteSource& file, const ImageHeader& header, uint32_t dpi);
