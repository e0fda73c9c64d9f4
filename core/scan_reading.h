#pragma once
// What a dropped scan tells row 2: which pixel count goes into the field,
// whether the file records a resolution (and which, in DPI), and the words
// the window shows about it. The platform's codecs deliver the raw facts;
// every decision about them is made here.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "plain_array.h"

// The unit a format stores its pixel density in.
enum class DensityUnit {
    AspectOnly,  // the numbers give only the pixels' shape
    PerInch,
    PerCentimetre,
    PerMetre,
};

// PNG pHYs unit specifier: 1 is the metre, 0 means aspect ratio only.
DensityUnit PngDensityUnit(uint32_t specifier);
// JFIF density units: 1 per inch, 2 per centimetre, 0 aspect ratio only.
DensityUnit JfifDensityUnit(uint32_t units);
// TIFF and EXIF ResolutionUnit; the tag's absence means inches.
DensityUnit TiffDensityUnit(std::optional<uint32_t> unit);
// A TIFF RATIONAL as the codecs hand it over: numerator in the low 32 bits,
// denominator in the high 32 bits. NaN for a zero denominator.
double TiffRationalValue(uint64_t packed);

// A density of `value` pixels per `unit` in DPI; nullopt unless it is a
// resolution a scan can have (at least 1 and at most MAX_RECORDED_DPI).
inline constexpr double MAX_RECORDED_DPI = 100000.0;
std::optional<double> DensityToDpi(double value, DensityUnit unit);

struct Dpi {
    double x = 0.0;
    double y = 0.0;
};

// One resolution entry of the file's own metadata (a PNG pHYs chunk, a JFIF
// header, an EXIF or TIFF directory), as far as the metadata answered.
// A plain record, so that a list of them is a PlainArray.
struct RecordedDensity {
    double x;
    double y;
    DensityUnit unit;
};

// The resolution the file records, if any. `metadata` lists the entries the
// format's metadata answered with, most authoritative first: the first with
// a usable value in both directions wins; entries that answered with none
// mean the file records none. With no answer at all (the format keeps no
// such metadata, or the codec cannot read it) the codec's own figure
// decides, except that exactly 96 or 72 in both directions is the default a
// codec reports for a file that records nothing.
std::optional<Dpi> RecordedDpi(const PlainArray<RecordedDensity>& metadata, Dpi codec);

// Row 2 counts the width while the side list shows "宽度" (index 0) and
// the height for any other index, as the format presets do.
uint32_t PixelsForSide(int32_t side, uint32_t width, uint32_t height);

// Sides beyond this are taken for a damaged header rather than a scan.
inline constexpr uint32_t MAX_IMAGE_SIDE = 65535;

// Why a dropped file gave no image size.
enum class ScanFailure {
    None,
    NotAnImage,
    Damaged,
    Truncated,  // the file ends before its image does: a copy broken off
    Empty,
    Folder,
    Missing,
    Locked,
    AccessDenied,
    SizeOutOfRange,
    TooLarge,  // the codec ran out of memory opening it
    Other,
};

// A codec's failure (an HRESULT) in the terms the user sees.
ScanFailure FailureFromHresult(uint32_t hresult);
// A failure to open the file (a Win32 error code) in the terms the user sees.
ScanFailure FailureFromOpenError(uint32_t error);

// The records a file may keep its resolution in, as the window names them.
enum class RecordName {
    Jfif,
    Exif,
    Tiff,  // a TIFF page's own tags
    Phys,  // a PNG's pHYs chunk
    Xmp,
};

// One record and the resolution it holds in DPI, when it holds one.
struct NamedRecord {
    RecordName name;
    std::optional<Dpi> dpi;
};

// Two of a file's records that both record a resolution, and different
// ones (some cameras write 72 in JFIF and 180 in EXIF; an image editor's
// XMP may keep the resolution it was given).
struct RecordConflict {
    RecordName firstName;
    Dpi first;  // the record that counts
    RecordName otherName;
    Dpi other;  // the first of the rest that reads differently
};

// What a file's records say together: the first that records a resolution
// counts; when a later one records another, the conflict is kept for the
// window to tell.
struct WeighedRecords {
    std::optional<Dpi> recorded;
    std::optional<RecordConflict> conflict;
};
// `records` in order of authority: JFIF, EXIF, XMP; pHYs, XMP; TIFF, XMP.
WeighedRecords WeighRecords(std::initializer_list<NamedRecord> records);

// EXIF and TIFF Orientation 5 to 8 store the image turned a quarter: the
// stored width is the height as shown.
bool SwapsSides(uint16_t orientation);

// What reading one file gave. A plain record, so that a list of them is a
// PlainArray.
struct ScanOutcome {
    ScanFailure failure = ScanFailure::None;
    uint32_t errorCode = 0;  // the platform's code, shown for ScanFailure::Other
    uint32_t width = 0;      // the sides as the image is shown
    uint32_t height = 0;
    std::optional<Dpi> recorded;
    std::optional<RecordConflict> conflict;
};

// The size check every read ends with: a side of 0 or above MAX_IMAGE_SIDE
// turns a success into ScanFailure::SizeOutOfRange.
ScanOutcome CheckedImageSize(ScanOutcome outcome);

// UTF-16 halves of a character outside the Basic Multilingual Plane, which
// a shortened text must never split.
inline bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The file's name as the message shows it: the part after the last
// separator, with the middle of a very long name left out (never splitting
// a surrogate pair).
inline constexpr size_t MAX_SHOWN_NAME = 48;
Text16 ShownFileName(std::u16string_view path);

// A path the file functions accept at any length: paths of MAX_PATH and
// more get the extended-length prefix ("\\?\" or "\\?\UNC\").
inline constexpr size_t SHORT_PATH_LIMIT = 260;
Text16 LongPathForm(std::u16string_view path);

// A DPI with at most one decimal: 299.9994 -> "300", 299.46 -> "299.5".
Text16 DpiText(double dpi);
// Both directions: "300" when they read the same, else "300×600".
Text16 DpiPairText(const Dpi& dpi);

// "0x8007000E": a platform error code as the messages show it, for looking up.
Text16 ErrorCodeText(uint32_t code);

// "文件不完整": a file that ends before its image does, read or written.
Text16 TruncatedFileText();
// Why a file could not be read, in the words of the balloon.
Text16 FailureCauseText(const ScanOutcome& outcome);
// "记录不一致（JFIF 72，EXIF 180）", "记录不一致（EXIF 300，XMP 72）".
Text16 ConflictText(const RecordConflict& conflict);

// True when row 2's result is more than 5 % away from the recorded DPI; a
// result that is no number (negative) disagrees with nothing.
bool DisagreesWithRecorded(int32_t computedDpi, double recordedDpi);

// What the window says after a drop.
struct ScanNotice {
    bool isError = false;
    Text16 title;
    Text16 text;
};

// `computedDpi` is row 2's result when its size read above zero (nullopt
// otherwise); `side` is the side list's index; `droppedCount` the number of
// files in the drop.
ScanNotice DescribeScan(std::u16string_view path, const ScanOutcome& outcome, int32_t side,
                        std::optional<int32_t> computedDpi, size_t droppedCount);
