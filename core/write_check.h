#pragma once
// What a written file is checked against before the write counts, at the
// cost of the change itself. After an in-place write the bytes around each
// change read back as the original with the plan laid in, and the header
// walker finds the same records in the same places, holding the new DPI;
// the image data is never looked at, as the write touched none of it. A
// grown file's structure changed: there the image codec's view is asked
// for too, and judged against its view of the original.
#include <cstdint>
#include <optional>

#include "byte_source.h"
#include "image_header.h"
#include "plain_array.h"
#include "write_plan.h"

// How far either side of a change its surroundings reach.
inline constexpr uint64_t SURROUNDING_BYTES = 32;

struct FileStretch {
    uint64_t offset;
    uint64_t length;
};

// The original bytes around the changes of an in-place plan: what the
// written file must read there (with the plan's bytes laid in), and what an
// undo puts back, whatever landed there.
struct ChangeSurroundings {
    PlainArray<FileStretch> stretches;  // sorted and apart; each holds whole changes
    PlainArray<uint8_t> original;       // their bytes, one stretch after another
};

// Reads them from the file before the write; false when it cannot.
bool SaveSurroundings(ByteSource& file, const WritePlan& plan, ChangeSurroundings& saved);

// True when the written file reads, in every stretch, the plan's bytes at
// its changes and the original's everywhere else.
bool ReadsAsPlanned(ByteSource& written, const WritePlan& plan, const ChangeSurroundings& saved);

// True when `after`, the walk of the file an in-place write of `dpi` left,
// shows what `before` (the walk the plan was made from) showed, the records
// in the same places and the same sides and orientation, and every record
// the file had (an XMP packet's properties too) now holds the new DPI, in
// inches or in the centimetres it kept.
bool RecordsHoldWrittenDpi(const ImageHeader& before, const ImageHeader& after, uint32_t dpi);

// The sides of an image codec's first frame.
struct FrameSides {
    uint32_t width;
    uint32_t height;
};

// True when `frame` has `width` × `height` pixels either way round (a codec
// gives a sideways photo's sides as stored).
bool FrameMatches(const FrameSides& frame, uint32_t width, uint32_t height);

// The codec's verdict on a grown file (`after`, none when it could not open
// it), judged against its view of the original (`before`): the same frame
// as before; for an original it could not open either, it has no opinion.
bool CodecKeepsItsView(const std::optional<FrameSides>& before,
                       const std::optional<FrameSides>& after);
