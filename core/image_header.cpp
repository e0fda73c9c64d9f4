/*
 * Identifies a file's format from its first eight bytes, hands the walk to that format's reader,
 * and then turns the walked header into a ScanOutcome. The frame's sides are swapped when
 * SwapsSides holds for its orientation. The resolution is weighed across the records the format
 * carries: a JPEG's JFIF, EXIF first directory and XMP; a PNG's pHYs and XMP; a TIFF's
 * first-directory tags and XMP. A BMP takes its pixels per metre alone, and any walk fault ends
 * the reading with a failure and no size.
 */
#include "image_header.h"

#include <cstring>

#include "format_walkers.h"

namespace {

// Each signature needs only as many bytes as it tests, so a two-byte "BM" file is still found.
// TIFF's magic is read in the header's own byte order: after "II" its low byte is at offset 2 and
// offset 3 is zero, after "MM" the reverse; 42 gives Tiff and 43 BigTiff.
ImageFormat FormatOf(const uint8_t* start, size_t length) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (length >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF) {
        return ImageFormat::Jpeg;
    }
    if (length >= 8 && std::memcmp(start, kPng, 8) == 0) return ImageFormat::Png;
    if (length >= 4 && ((start[0] == 'I' && start[1] == 'I' && start[3] == 0) ||
                        (start[0] == 'M' && start[1] == 'M' && start[2] == 0))) {
        const uint8_t magic = start[0] == 'I' ? start[2] : start[3];
        if (magic == 42) return ImageFormat::Tiff;
        if (magic == 43) return ImageFormat::BigTiff;
    }
    if (length >= 2 && start[0] == 'B' && start[1] == 'M') return ImageFormat::Bmp;
    return ImageFormat::Unknown;
}

// Both axes must convert, or there is no DPI at all: one unusable density drops the whole pair.
std::optional<Dpi> PairToDpi(double x, double y, DensityUnit unit) {
    const std::optional<double> dpiX = DensityToDpi(x, unit);
    const std::optional<double> dpiY = DensityToDpi(y, unit);
    if (!dpiX || !dpiY) return std::nullopt;
    return Dpi{*dpiX, *dpiY};
}

// Reads directories[0] only when the stream exists and its first directory was read; otherwise the
// EXIF or TIFF tags count as recording nothing.
std::optional<Dpi> FirstDirectoryDpi(const TiffLayout& layout) {
    if (!layout.present || layout.damaged) return std::nullopt;
    return TiffDirectoryDpi(layout.directories[0]);
}

// Copies only the resolution and the conflict flag; the sides and any failure already in `outcome`
// stay as they are.
void Take(const WeighedRecords& records, ScanOutcome& outcome) {
    outcome.recorded = records.recorded;
    outcome.conflict = records.conflict;
}

}  // namespace

// Reflected CRC-32, computed bit by bit from an all-ones start and inverted at the end. `0u - (crc
// & 1u)` is all ones when the low bit is set and zero otherwise, so the polynomial is XORed in
// only on a set bit.
uint32_t Crc32(const uint8_t* data, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Reads at most eight bytes, and fewer for a shorter file, so FormatOf sees only bytes that exist.
// A failed read returns the default header, Unknown with no fault.
ImageHeader WalkImageHeader(ByteSource& source, bool everyPage) {
    ImageHeader header;
    uint8_t start[8] = {};
    const size_t length =
        source.Size() < sizeof start ? static_cast<size_t>(source.Size()) : sizeof start;
    if (!source.ReadAt(0, start, length)) return header;
    header.format = FormatOf(start, length);
    switch (header.format) {
        case ImageFormat::Jpeg: ReadJpeg(source, header); break;
        case ImageFormat::Png: ReadPng(source, header); break;
        case ImageFormat::Tiff: ReadTiffFile(source, everyPage, header); break;
        case ImageFormat::Bmp: ReadBmp(source, header); break;
        case ImageFormat::Unknown:
        case ImageFormat::BigTiff: break;
    }
    return header;
}

// An absent unit goes to TiffDensityUnit as nullopt. A present unit that is not a whole SHORT or
// LONG voids the resolution rather than being guessed.
std::optional<Dpi> TiffDirectoryDpi(const TiffDirectory& directory) {
    const TiffEntry& x = directory.xResolution;
    const TiffEntry& y = directory.yResolution;
    const TiffEntry& unit = directory.resolutionUnit;
    if (!x.present || !x.usable || !y.present || !y.usable) return std::nullopt;
    std::optional<uint32_t> unitCode;
    if (unit.present) {
        if (!WholeNumberField(unit)) return std::nullopt;
        unitCode = static_cast<uint32_t>(unit.value);
    }
    return PairToDpi(x.value, y.value, TiffDensityUnit(unitCode));
}

ScanOutcome ScanOutcomeFromHeader(const ImageHeader& header) {
    ScanOutcome outcome;
    // Checked before anything else, so a faulted header leaves width and height at zero.
    if (header.fault != HeaderFault::None) {
        outcome.failure =
            header.fault == HeaderFault::Truncated ? ScanFailure::Truncated : ScanFailure::Damaged;
        return outcome;
    }
    outcome.width = header.storedWidth;
    outcome.height = header.storedHeight;
    if (SwapsSides(header.orientation)) {
        outcome.width = header.storedHeight;
        outcome.height = header.storedWidth;
    }
    switch (header.format) {
        case ImageFormat::Jpeg: {
            const JfifRecord& jfif = header.jpeg.jfif;
            std::optional<Dpi> jfifDpi;
            if (jfif.present) {
                jfifDpi = PairToDpi(jfif.densityX, jfif.densityY, JfifDensityUnit(jfif.units));
            }
            Take(WeighRecords({{RecordName::Jfif, jfifDpi},
                               {RecordName::Exif, FirstDirectoryDpi(header.jpeg.exif)},
                               {RecordName::Xmp, XmpRecordedDpi(header.jpeg.xmp)}}),
                 outcome);
            break;
        }
        case ImageFormat::Png: {
            std::optional<Dpi> physDpi;
            // A physOffset of 0 means no pHYs chunk.
            if (header.png.physOffset != 0 && !header.png.physDamaged) {
                physDpi = PairToDpi(header.png.pixelsPerUnitX, header.png.pixelsPerUnitY,
                                    PngDensityUnit(header.png.unit));
            }
            Take(WeighRecords({{RecordName::Phys, physDpi},
                               {RecordName::Xmp, XmpRecordedDpi(header.png.xmp)}}),
                 outcome);
            break;
        }
        case ImageFormat::Tiff: {
            const TiffLayout& tiff = header.tiff;
            Take(WeighRecords({{RecordName::Tiff, FirstDirectoryDpi(tiff)},
                               {RecordName::Xmp, XmpRecordedDpi(tiff.directories[0].xmp)}}),
                 outcome);
            break;
        }
        case ImageFormat::Bmp:
            // A 12-byte info header has no resolution fields. BMP has no second record, so
            // `recorded` is set directly and no conflict is weighed.
            if (header.bmp.infoSize >= 40) {
                outcome.recorded = PairToDpi(header.bmp.xPelsPerMetre, header.bmp.yPelsPerMetre,
                                             DensityUnit::PerMetre);
            }
            break;
        case ImageFormat::Unknown:
        case ImageFormat::BigTiff: break;
    }
    return CheckedImageSize(outcome);
}
