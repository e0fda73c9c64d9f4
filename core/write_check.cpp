/*
 * Checks that decide whether a write counts. Before an in-place write, SaveSurroundings copies the
 * original bytes around each change. Afterwards, ReadsAsPlanned compares the written file with
 * those bytes plus the plan's, so both calls must get the same plan and the same saved record.
 * RecordsHoldWrittenDpi compares the header walk of the written file with the walk the plan came
 * from, format by format, through the helpers in the anonymous namespace. It then asks the scan
 * reading for the DPI the file now records. FrameMatches and CodecKeepsItsView judge the image
 * codec's view of a grown file.
 */
#include "write_check.h"

#include <cmath>
#include <cstring>

#include "scan_reading.h"

namespace {

constexpr uint16_t kInches = 2;
// A density kept in pixels per metre reads back this close to the DPI.
constexpr double kPerMetreTolerance = 0.02;

// The directories `before` walked, in the same places. A chain that was
// whole stays so; one that was broken may now read on where its broken link
// points into a value that was written.
bool SameTiffPlaces(const TiffLayout& before, const TiffLayout& after) {
    // Only the directories `before` found are compared; any further ones a broken chain now
    // reaches are accepted unseen.
    const size_t count = before.directories.size();
    // Presence, damage, base and byte order must all match. A whole chain must stay whole and keep
    // its length; a broken one may grow but never shrink.
    if (before.present != after.present || after.damaged != before.damaged ||
        after.base != before.base || after.bigEndian != before.bigEndian ||
        after.directories.size() < count ||
        (before.chainComplete && (!after.chainComplete || after.directories.size() != count))) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const TiffDirectory& old = before.directories[i];
        const TiffDirectory& now = after.directories[i];
        if (now.offset != old.offset || now.entryCount != old.entryCount) return false;
    }
    return true;
}

// Within 0.02 either way: for 300, a read of 299.99 passes and 299.97 fails.
bool Near(double value, uint32_t dpi) {
    return std::fabs(value - dpi) <= kPerMetreTolerance;
}

// The entry where it was, holding `holds` of its value.
template <typename Holds>
bool EntryHolds(const TiffEntry& before, const TiffEntry& after, Holds holds) {
    // An entry absent on both sides passes. One present on both must be usable, keep its entry and
    // value offsets, and satisfy `holds`.
    if (after.present != before.present) return false;
    return !after.present || (after.usable && after.offset == before.offset &&
                              after.valueOffset == before.valueOffset && holds(after.value));
}

bool DirectoryHolds(const TiffDirectory& before, const TiffDirectory& after, uint32_t dpi) {
    // The unit stays, or becomes inches; either way an absolute one (or
    // none, which means inches), and the values read the DPI in it.
    const double oldUnit = before.resolutionUnit.value;
    // Accepts only kInches or 3, and only when the value is the old unit or kInches. An old 3 kept
    // as 3 passes, an old 1 turned into kInches passes, and an old 1 kept as 1 fails.
    if (!EntryHolds(before.resolutionUnit, after.resolutionUnit, [oldUnit](double value) {
            return (value == oldUnit || value == kInches) && (value == kInches || value == 3);
        })) {
        return false;
    }
    // The values are read in the unit now in the file, so a kept unit of 3 has them converted from
    // that unit, not from inches.
    const DensityUnit unit = TiffDensityUnit(
        after.resolutionUnit.present
            ? std::optional<uint32_t>(static_cast<uint32_t>(after.resolutionUnit.value))
            : std::nullopt);
    const auto holdsDpi = [unit, dpi](double value) {
        const std::optional<double> read = DensityToDpi(value, unit);
        return read && Near(*read, dpi);
    };
    return EntryHolds(before.xResolution, after.xResolution, holdsDpi) &&
           EntryHolds(before.yResolution, after.yResolution, holdsDpi);
}

// The packet where it was, its length kept, and each property it had
// holding the DPI: the unit kept, or made inches.
bool XmpHolds(const XmpRecord& before, const XmpRecord& after, uint32_t dpi) {
    if (after.present != before.present) return false;
    // A packet that recorded no resolution before is not inspected further, wherever it now lies.
    if (!before.present || !XmpHasResolution(before)) return true;
    // The walk must find the packet sure, at the same offset and with the same length.
    if (after.unsure || after.packetOffset != before.packetOffset ||
        after.packetLength != before.packetLength) {
        return false;
    }
    const XmpValue* pairs[3][2] = {{&before.xResolution, &after.xResolution},
                                   {&before.yResolution, &after.yResolution},
                                   {&before.resolutionUnit, &after.resolutionUnit}};
    // None of the three properties may appear or vanish.
    for (const auto& pair : pairs) {
        if (pair[0]->present != pair[1]->present) return false;
    }
    std::optional<uint32_t> unitCode;
    if (after.resolutionUnit.present) {
        const double unit = after.resolutionUnit.value;
        // The same unit rule as DirectoryHolds: kInches or 3, and either kept or turned into
        // kInches.
        if ((unit != before.resolutionUnit.value && unit != kInches) ||
            (unit != kInches && unit != 3)) {
            return false;
        }
        unitCode = static_cast<uint32_t>(unit);
    }
    const DensityUnit unit = TiffDensityUnit(unitCode);
    // An absent property is skipped; the presence check above has already tied that to the
    // original.
    for (const XmpValue* value : {&after.xResolution, &after.yResolution}) {
        if (!value->present) continue;
        const std::optional<double> read = DensityToDpi(value->value, unit);
        if (!read || !Near(*read, dpi)) return false;
    }
    return true;
}

bool JpegHolds(const JpegLayout& before, const JpegLayout& after, uint32_t dpi) {
    // The frame and scan markers must not have moved, and a repeated record fails outright.
    if (after.frameOffset != before.frameOffset || after.scanOffset != before.scanOffset ||
        after.repeatedRecord) {
        return false;
    }
    // An RGB JPEG without JFIF gets none.
    const JfifRecord& jfif = after.jfif;
    // JFIF densities are whole numbers, so they must equal `dpi` exactly, with units 1 and both
    // offsets unchanged.
    if (jfif.present != before.jfif.present ||
        (jfif.present && (jfif.unitsOffset != before.jfif.unitsOffset ||
                          jfif.densityOffset != before.jfif.densityOffset || jfif.units != 1 ||
                          jfif.densityX != dpi || jfif.densityY != dpi))) {
        return false;
    }
    if (!SameTiffPlaces(before.exif, after.exif)) return false;
    // Only the first EXIF directory is held to the DPI. SameTiffPlaces has made `after` have at
    // least as many directories as `before`, so index 0 is in range whenever `before` has one.
    // EXIF with no directory before fails.
    if (after.exif.present &&
        (before.exif.directories.empty() ||
         !DirectoryHolds(before.exif.directories[0], after.exif.directories[0], dpi))) {
        return false;
    }
    if (!XmpHolds(before.xmp, after.xmp, dpi)) return false;
    // Both values must carry `dpi` in their upper 16 bits, with both units 1; for 300 that is
    // 19660800.
    const PhotoshopResolution& ps = after.photoshop;
    if (ps.present != before.photoshop.present) return false;
    return !ps.present ||
           (ps.valueOffset == before.photoshop.valueOffset && ps.xFixed == dpi << 16 &&
            ps.yFixed == dpi << 16 && ps.xUnit == 1 && ps.yUnit == 1);
}

// Unlike the JPEG's EXIF, every directory the original walk found must hold the DPI, along with
// any XMP packet it carries.
bool TiffHolds(const TiffLayout& before, const TiffLayout& after, uint32_t dpi) {
    if (!after.present || !SameTiffPlaces(before, after)) return false;
    for (size_t i = 0; i < before.directories.size(); ++i) {
        if (!DirectoryHolds(before.directories[i], after.directories[i], dpi) ||
            !XmpHolds(before.directories[i].xmp, after.directories[i].xmp, dpi)) {
            return false;
        }
    }
    return true;
}

bool LayoutHolds(const ImageHeader& before, const ImageHeader& after, uint32_t dpi) {
    switch (after.format) {
        case ImageFormat::Jpeg: return JpegHolds(before.jpeg, after.jpeg, dpi);
        case ImageFormat::Png:
            // The physical-size chunk must exist after the write (offset nonzero), lie where it
            // did, be undamaged, use unit 1 and leave the first data chunk in place. Its values
            // themselves are judged later through the scan outcome.
            return after.png.physOffset != 0 && after.png.physOffset == before.png.physOffset &&
                   !after.png.physDamaged && after.png.unit == 1 &&
                   after.png.firstDataOffset == before.png.firstDataOffset &&
                   XmpHolds(before.png.xmp, after.png.xmp, dpi);
        case ImageFormat::Tiff: return TiffHolds(before.tiff, after.tiff, dpi);
        case ImageFormat::Bmp:
            // Only the layout is compared here; the density values are judged through the scan
            // outcome in RecordsHoldWrittenDpi.
            return after.bmp.infoSize == before.bmp.infoSize &&
                   after.bmp.xPelsOffset == before.bmp.xPelsOffset;
        // An unknown format or BigTIFF never passes.
        case ImageFormat::Unknown:
        case ImageFormat::BigTiff: break;
    }
    return false;
}

}  // namespace

bool SaveSurroundings(ByteSource& file, const WritePlan& plan, ChangeSurroundings& saved) {
    // Cleared first, so stretches from an earlier call never mix in.
    saved = ChangeSurroundings{};
    const uint64_t size = file.Size();
    for (const ByteChange& change : plan.changes) {
        // Only in-place changes lying inside the file are accepted; the subtraction form keeps
        // offset plus length from overflowing.
        if (change.removed != change.length || change.offset > size ||
            change.length > size - change.offset) {
            return false;
        }
        // The stretch reaches up to SURROUNDING_BYTES on each side, clipped to the file; a change
        // at 10 starts its stretch at 0.
        const uint64_t start =
            change.offset > SURROUNDING_BYTES ? change.offset - SURROUNDING_BYTES : 0;
        const uint64_t end = size - (change.offset + change.length) > SURROUNDING_BYTES
                                 ? change.offset + change.length + SURROUNDING_BYTES
                                 : size;
        if (!saved.stretches.empty()) {
            FileStretch& last = saved.stretches.back();
            if (start < last.offset) return false;  // the changes are not in order
            // A stretch that overlaps or touches the last one extends it. In a 1000-byte file,
            // changes of 4 bytes at 100 and 2 bytes at 150 give 68–136, then 118–184. These merge
            // into one stretch of 116 bytes from 68.
            if (start <= last.offset + last.length) {
                if (end > last.offset + last.length) last.length = end - last.offset;
                continue;
            }
        }
        saved.stretches.push_back({start, end - start});
    }
    // The bytes of all stretches go into `original` back to back, in stretch order, so a reader
    // walks them with a running offset.
    for (const FileStretch& stretch : saved.stretches) {
        const size_t at = saved.original.size();
        saved.original.resize(at + static_cast<size_t>(stretch.length));
        if (!file.ReadAt(stretch.offset, saved.original.data() + at,
                         static_cast<size_t>(stretch.length))) {
            return false;
        }
    }
    return true;
}

bool ReadsAsPlanned(ByteSource& written, const WritePlan& plan, const ChangeSurroundings& saved) {
    PlainArray<uint8_t> expected;
    PlainArray<uint8_t> found;
    size_t savedAt = 0;
    size_t next = 0;  // the first change not yet laid in
    // `savedAt` follows the stretches through `original`. `next` carries over from stretch to
    // stretch, since the stretches and the changes are both sorted.
    for (const FileStretch& stretch : saved.stretches) {
        const auto length = static_cast<size_t>(stretch.length);
        expected = PlainArray<uint8_t>(saved.original.data() + savedAt, length);
        savedAt += length;
        // Every change that starts before this stretch ends belongs to it and must lie wholly
        // inside, as SaveSurroundings built it.
        for (; next < plan.changes.size() &&
               plan.changes[next].offset < stretch.offset + stretch.length;
             ++next) {
            const ByteChange& change = plan.changes[next];
            if (change.offset < stretch.offset ||
                change.offset + change.length > stretch.offset + stretch.length) {
                return false;
            }
            std::memcpy(expected.data() + (change.offset - stretch.offset),
                        plan.pool.data() + change.poolStart, change.length);
        }
        found.resize(length);
        if (!written.ReadAt(stretch.offset, found.data(), length) ||
            std::memcmp(found.data(), expected.data(), length) != 0) {
            return false;
        }
    }
    // A change left over past the last stretch means `saved` was not made from this plan.
    return next == plan.changes.size();
}

bool RecordsHoldWrittenDpi(const ImageHeader& before, const ImageHeader& after, uint32_t dpi) {
    // A fault, another format, other stored sides or orientation, or a record that moved fails
    // before any value is read.
    if (after.fault != HeaderFault::None || after.format != before.format ||
        after.storedWidth != before.storedWidth || after.storedHeight != before.storedHeight ||
        after.orientation != before.orientation || !LayoutHolds(before, after, dpi)) {
        return false;
    }
    // The scan reading must then agree: no failure, no conflict between records, and a recorded
    // DPI near `dpi` on both axes.
    const ScanOutcome outcome = ScanOutcomeFromHeader(after);
    return outcome.failure == ScanFailure::None && !outcome.conflict && outcome.recorded &&
           Near(outcome.recorded->x, dpi) && Near(outcome.recorded->y, dpi);
}

// A 4000 × 3000 frame also matches a call with width 3000 and height 4000.
bool FrameMatches(const FrameSides& frame, uint32_t width, uint32_t height) {
    return (frame.width == width && frame.height == height) ||
           (frame.width == height && frame.height == width);
}

bool CodecKeepsItsView(const std::optional<FrameSides>& before,
                       const std::optional<FrameSides>& after) {
    // No view of the original means no verdict: the result is true even when the grown file cannot
    // be opened.
    if (!before) return true;
    // Here the sides must match in the same order, unlike FrameMatches.
    return after && after->width == before->width && after->height == before->height;
}
