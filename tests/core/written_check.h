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

// How much the changes that start in [from, to) add to the file.
inline int64_t Growth(const WritePlan& plan, uint64_t from, uint64_t to) {
    int64_t growth = 0;
    for (const ByteChange& change : plan.changes) {
        if (change.offset >= from && change.offset < to) {
            growth += static_cast<int64_t>(change.length) - static_cast<int64_t>(change.removed);
        }
    }
    return growth;
}

// From the packet's container to its end; an iTXt chunk's CRC follows.
inline uint64_t XmpStart(const XmpRecord& xmp) {
    return xmp.containerOffset;
}
inline uint64_t XmpEnd(const XmpRecord& xmp) {
    return xmp.packetOffset + xmp.packetLength + 4;
}

// Each resolution property the packet had holds the DPI: in centimetres
// where it kept them, else in inches; a packet without them is untouched.
inline std::string CheckXmp(const XmpRecord& before, const XmpRecord& after, uint32_t dpi,
                            const WritePlan& plan) {
    if (before.present != after.present) return "XMP packet appeared or vanished";
    if (!before.present) return "";
    if (!XmpHasResolution(before)) {
        // Its bytes untouched; they may have moved with what was added before
        // them, or with a copied directory that holds them in its entry.
        for (const ByteChange& change : plan.changes) {
            if (change.offset < before.packetOffset + before.packetLength &&
                change.offset + change.removed > before.packetOffset) {
                return "XMP packet without resolution changed";
            }
        }
        return after.packetLength == before.packetLength ? ""
                                                         : "XMP packet without resolution changed";
    }
    if (after.unsure) return "XMP packet can no longer be followed";
    const bool centimetres = before.resolutionUnit.present && before.resolutionUnit.value == 3;
    const double value = centimetres ? static_cast<double>(dpi * 50) / 127.0 : dpi;
    const XmpValue* pairs[2][2] = {{&before.xResolution, &after.xResolution},
                                   {&before.yResolution, &after.yResolution}};
    for (const auto& pair : pairs) {
        if (pair[0]->present != pair[1]->present) return "XMP property appeared or vanished";
        if (pair[1]->present && pair[1]->value != value) return "XMP value not written";
    }
    if (before.resolutionUnit.present != after.resolutionUnit.present ||
        (after.resolutionUnit.present && after.resolutionUnit.value != (centimetres ? 3 : 2))) {
        return "XMP unit not as written";
    }
    return "";
}

inline std::string CheckLayout(const ImageHeader& before, const ImageHeader& after, uint32_t dpi,
                               const WritePlan& plan) {
    const int64_t grown = Growth(plan, 0, UINT64_MAX);
    switch (after.format) {
        case ImageFormat::Jpeg: {
            const JfifRecord& jfif = after.jpeg.jfif;
            const XmpRecord& xmp = before.jpeg.xmp;
            const int64_t xmpGrown = xmp.present ? Growth(plan, XmpStart(xmp), XmpEnd(xmp)) : 0;
            // An RGB JPEG without JFIF gets none: its EXIF block carries the DPI.
            if (!jfif.present && !before.jpeg.jfif.present && grown == xmpGrown) {
                if (!before.jpeg.exif.present) return "nothing carries the DPI";
            } else if (!jfif.present || jfif.units != 1 || jfif.densityX != dpi ||
                       jfif.densityY != dpi) {
                return "JFIF density not written";
            }
            if (after.jpeg.scanOffset != before.jpeg.scanOffset + static_cast<uint64_t>(grown)) {
                return "scan moved";
            }
            const std::string xmpFault = CheckXmp(xmp, after.jpeg.xmp, dpi, plan);
            if (!xmpFault.empty()) return xmpFault;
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
            if (after.png.firstDataOffset !=
                before.png.firstDataOffset +
                    static_cast<uint64_t>(Growth(plan, 0, before.png.firstDataOffset + 1))) {
                return "image data moved";
            }
            return CheckXmp(before.png.xmp, after.png.xmp, dpi, plan);
        case ImageFormat::Tiff: {
            const std::string fault = CheckTiff(before.tiff, after.tiff, dpi, true);
            if (!fault.empty()) return fault;
            for (size_t i = 0; i < before.tiff.directories.size(); ++i) {
                const std::string xmpFault = CheckXmp(before.tiff.directories[i].xmp,
                                                      after.tiff.directories[i].xmp, dpi, plan);
                if (!xmpFault.empty()) return xmpFault + " in directory " + std::to_string(i);
            }
            return "";
        }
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

// A change of a PNG's pHYs or XMP chunk that follows the data.
inline bool InLateChunk(const ImageHeader& header, const ByteChange& change) {
    if (header.format != ImageFormat::Png) return false;
    const uint64_t phys = header.png.physOffset;
    const XmpRecord& xmp = header.png.xmp;
    return (phys > header.png.firstDataOffset && change.offset >= phys + 8 &&
            change.offset + change.removed <= phys + 8 + 9 + 4) ||
           (xmp.present && xmp.containerOffset > header.png.firstDataOffset &&
            change.offset >= XmpStart(xmp) && change.offset + change.removed <= XmpEnd(xmp));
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
        if (change.offset + change.removed > headersEnd && !InLateChunk(before, change)) {
            return "a change reaches the image data";
        }
    }
    const double tolerance = dpi == 1 ? kLeastPerMetreTolerance : kPerMetreTolerance;
    if (!outcome.recorded || !Near(outcome.recorded->x, dpi, tolerance) ||
        !Near(outcome.recorded->y, dpi, tolerance)) {
        return "result does not record the DPI";
    }
    if (outcome.conflict) return "result has conflicting records";
    const std::string fault = CheckLayout(before, after, dpi, plan);
    if (!fault.empty()) return fault;
    if (written != nullptr) *written = static_cast<PlainArray<uint8_t>&&>(result);
    return "";
}

}  // namespace written_check
