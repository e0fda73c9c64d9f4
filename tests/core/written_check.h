#pragma once
// What every planned resolution write must give, for the table tests and
// the fuzz target alike: the plan fits the file, the bytes outside its
// changes are kept (shifted past insertions), and the result walks again
// with the same sides and the new DPI in every record the original had
// (and in the one a write adds).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "byte_source.h"
#include "image_header.h"
#include "resolution_writer.h"
#include "write_plan.h"

namespace written_check {

// A density stored as pixels per metre reads back up to 0.0127 DPI away;
// 1 DPI, which rounds to 39 per metre (0.99 DPI, too little to read as a
// density), is written as 40 (1.016 DPI).
inline constexpr double kPerMetreTolerance = 0.0127;
inline constexpr double kLeastPerMetreTolerance = 0.0161;

inline uint32_t PerMetre(uint32_t dpi) {
    return dpi == 1 ? 40 : static_cast<uint32_t>(std::lround(dpi / 0.0254));
}

inline bool Near(double value, double wanted, double tolerance) {
    return std::fabs(value - wanted) <= tolerance;
}

inline std::string CheckEntry(const TiffEntry& before, const TiffEntry& after, double wanted,
                              const char* what) {
    if (before.present && !after.present) return std::string(what) + " vanished";
    if (after.present && (!after.usable || after.value != wanted)) {
        return std::string(what) + " does not hold the new value";
    }
    return "";
}

inline std::string CheckTiff(const TiffLayout& before, const TiffLayout& after, uint32_t dpi,
                             bool everyRecordAdded) {
    // A chain that was whole stays so. One that was broken (an EXIF block's
    // may be) may now read on where its broken link points into a value
    // that was written; the directories read before read the same.
    const size_t count = before.directories.size();
    if (after.damaged || after.directories.size() < count ||
        (before.chainComplete && (!after.chainComplete || after.directories.size() != count))) {
        return "directory chain changed";
    }
    // An EXIF block is written in place only.
    for (size_t i = 0; i < count && !everyRecordAdded; ++i) {
        if (after.directories[i].offset - after.base !=
                before.directories[i].offset - before.base ||
            after.directories[i].entryCount != before.directories[i].entryCount) {
            return "directory moved";
        }
    }
    // A TIFF file gets all three records in every page; an EXIF block keeps
    // the ones it had, in its first directory only.
    const size_t checked = everyRecordAdded ? after.directories.size() : 1;
    for (size_t i = 0; i < checked; ++i) {
        const TiffDirectory& old = before.directories[i];
        const TiffDirectory& now = after.directories[i];
        // Centimetres stay where the values can hold dpi / 2.54; the
        // values are then written in them.
        const auto rational = [](const TiffEntry& e) {
            return !e.present || IsRationalType(e.type);
        };
        // A TIFF page without X or Y is copied with all three records anew.
        const bool inPlace =
            !everyRecordAdded || (old.xResolution.present && old.yResolution.present);
        const bool keptCentimetres = inPlace && old.resolutionUnit.present &&
                                     old.resolutionUnit.value == 3 && rational(old.xResolution) &&
                                     rational(old.yResolution);
        const double value = keptCentimetres ? static_cast<double>(dpi * 50) / 127.0 : dpi;
        std::string fault = CheckEntry(old.xResolution, now.xResolution, value, "XResolution");
        if (fault.empty()) {
            fault = CheckEntry(old.yResolution, now.yResolution, value, "YResolution");
        }
        if (fault.empty()) {
            fault = CheckEntry(old.resolutionUnit, now.resolutionUnit, keptCentimetres ? 3 : 2,
                               "ResolutionUnit");
        }
        if (!fault.empty()) return fault + " in directory " + std::to_string(i);
        const TiffEntry* sides[2][2] = {{&old.width, &now.width}, {&old.height, &now.height}};
        for (const auto& side : sides) {
            if (side[0]->present != side[1]->present || side[0]->usable != side[1]->usable ||
                side[0]->value != side[1]->value) {
                return "a side changed in directory " + std::to_string(i);
            }
        }
        if (everyRecordAdded) {
            // A unit is added with the values; where X and Y were there
            // without one, inches stay implied.
            const bool unitImplied =
                old.xResolution.present && old.yResolution.present && !old.resolutionUnit.present;
            if (now.resolutionUnit.present == unitImplied) {
                return "directory " + std::to_string(i) + " gained or lost its unit";
            }
            const std::optional<Dpi> recorded = TiffDirectoryDpi(now);
            if (!recorded || !Near(recorded->x, dpi, 1e-9) || !Near(recorded->y, dpi, 1e-9)) {
                return "directory " + std::to_string(i) + " does not record the DPI";
            }
            if (now.entryCount < old.entryCount) {
                return "directory " + std::to_string(i) + " lost entries";
            }
        }
    }
    return "";
}

inline std::string CheckLayout(const ImageHeader& before, const ImageHeader& after, uint32_t dpi,
                               uint64_t grown) {
    switch (after.format) {
        case ImageFormat::Jpeg: {
            const JfifRecord& jfif = after.jpeg.jfif;
            // An RGB JPEG without JFIF gets none: its EXIF block carries the DPI.
            if (!jfif.present && !before.jpeg.jfif.present && grown == 0) {
                if (!before.jpeg.exif.present) return "nothing carries the DPI";
            } else if (!jfif.present || jfif.units != 1 || jfif.densityX != dpi ||
                       jfif.densityY != dpi) {
                return "JFIF density not written";
            }
            if (after.jpeg.scanOffset != before.jpeg.scanOffset + grown) return "scan moved";
            if (before.jpeg.exif.present) {
                if (!after.jpeg.exif.present) return "EXIF block lost";
                const std::string fault = CheckTiff(before.jpeg.exif, after.jpeg.exif, dpi, false);
                if (!fault.empty()) return "EXIF: " + fault;
            }
            const PhotoshopResolution& ps = after.jpeg.photoshop;
            if (ps.present != before.jpeg.photoshop.present) return "Photoshop resource changed";
            if (ps.present && (ps.xFixed != dpi << 16 || ps.yFixed != dpi << 16 || ps.xUnit != 1 ||
                               ps.yUnit != 1)) {
                return "Photoshop resolution not written";
            }
            return "";
        }
        case ImageFormat::Png:
            if (after.png.physOffset == 0 || after.png.physDamaged || after.png.unit != 1 ||
                after.png.pixelsPerUnitX != PerMetre(dpi) ||
                after.png.pixelsPerUnitY != PerMetre(dpi)) {
                return "pHYs not written";
            }
            if (after.png.firstDataOffset != before.png.firstDataOffset + grown) {
                return "image data moved";
            }
            return "";
        case ImageFormat::Tiff: return CheckTiff(before.tiff, after.tiff, dpi, true);
        case ImageFormat::Bmp:
            if (after.bmp.xPelsPerMetre != static_cast<int32_t>(PerMetre(dpi)) ||
                after.bmp.yPelsPerMetre != static_cast<int32_t>(PerMetre(dpi))) {
                return "pixels per metre not written";
            }
            return "";
        case ImageFormat::Unknown:
        case ImageFormat::BigTiff: break;
    }
    return "written file is not of a written format";
}

// A change of a PNG's pHYs that follows the data: its data and CRC.
inline bool InLatePhys(const ImageHeader& header, const ByteChange& change) {
    const uint64_t phys = header.png.physOffset;
    return header.format == ImageFormat::Png && phys > header.png.firstDataOffset &&
           change.offset >= phys + 8 && change.offset + change.removed <= phys + 8 + 9 + 4;
}

// Where a format's image data begins, as far as a write may reach; a TIFF's
// directories and values may lie anywhere.
inline uint64_t HeadersEnd(const ImageHeader& header) {
    switch (header.format) {
        case ImageFormat::Jpeg: return header.jpeg.scanOffset;
        case ImageFormat::Png: return header.png.firstDataOffset;
        case ImageFormat::Bmp: return 14 + header.bmp.infoSize;
        default: return UINT64_MAX;
    }
}

// The plan carried out on `original`; "" when all is as it must be, else
// what is wrong. `written` receives the result.
inline std::string CheckWrite(const uint8_t* original, size_t size,
                              const ResolutionWritePlan& planned, uint32_t dpi,
                              PlainArray<uint8_t>* written = nullptr) {
    if (planned.refusal != WriteRefusal::None) return "refused";
    const WritePlan& plan = planned.plan;
    if (!PlanFits(plan, size)) return "plan does not fit the file";
    for (size_t i = 1; i < plan.changes.size(); ++i) {
        const ByteChange& last = plan.changes[i - 1];
        if (plan.changes[i].offset < last.offset + last.removed) return "changes overlap";
    }
    PlainArray<uint8_t> result = ApplyPlan(original, size, plan);
    if (result.size() != PlannedSize(plan, size)) return "result has the wrong length";

    // Every byte outside the changes, in order, shifted past insertions.
    uint64_t kept = 0;
    uint64_t at = 0;  // in the result
    const auto keptSpan = [&](uint64_t end) {
        const uint64_t length = end - kept;
        const bool same =
            std::memcmp(original + kept, result.data() + at, static_cast<size_t>(length)) == 0;
        at += length;
        return same;
    };
    for (const ByteChange& change : plan.changes) {
        if (!keptSpan(change.offset)) return "a byte outside the changes differs";
        at += change.length;
        kept = change.offset + change.removed;
    }
    if (!keptSpan(size)) return "a byte outside the changes differs";

    MemorySource beforeSource(original, size);
    const ImageHeader before = WalkImageHeader(beforeSource);
    MemorySource afterSource(result.data(), result.size());
    const ImageHeader after = WalkImageHeader(afterSource);
    if (after.fault != HeaderFault::None || after.format != before.format) {
        return "result does not walk";
    }
    if (after.orientation != before.orientation) return "orientation changed";
    const ScanOutcome outcome = ScanOutcomeFromHeader(after);
    if (outcome.failure != ScanFailure::None || outcome.width != planned.width ||
        outcome.height != planned.height) {
        return "sides changed";
    }
    const ScanOutcome beforeOutcome = ScanOutcomeFromHeader(before);
    if (beforeOutcome.width != planned.width || beforeOutcome.height != planned.height) {
        return "plan tells other sides than the reading";
    }
    const uint64_t headersEnd = HeadersEnd(before);
    for (const ByteChange& change : plan.changes) {
        if (change.offset + change.removed > headersEnd && !InLatePhys(before, change)) {
            return "a change reaches the image data";
        }
    }
    const double tolerance = dpi == 1 ? kLeastPerMetreTolerance : kPerMetreTolerance;
    if (!outcome.recorded || !Near(outcome.recorded->x, dpi, tolerance) ||
        !Near(outcome.recorded->y, dpi, tolerance)) {
        return "result does not record the DPI";
    }
    if (outcome.conflict) return "result has conflicting records";
    const std::string fault = CheckLayout(before, after, dpi, result.size() - size);
    if (!fault.empty()) return fault;
    if (written != nullptr) *written = static_cast<PlainArray<uint8_t>&&>(result);
    return "";
}

}  // namespace written_check
