/*
 * Turns what a codec or a header walk reports about a dropped scan into the values and words the
 * window uses. Density units are mapped to one DensityUnit, converted to DPI by DensityToDpi and
 * range-checked. RecordedDpi and WeighRecords then choose which record counts, and WeighRecords
 * keeps the first record that disagrees as a conflict. Platform error codes become ScanFailure
 * values. DescribeScan assembles the notice from a ScanOutcome, shortening the name with
 * ShownFileName and printing densities through DpiText. No state is shared: every function works
 * only on its arguments.
 */
#include "scan_reading.h"

#include <cmath>

#include "number_text.h"

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr double kCentimetresPerInch = 2.54;

// Both directions are compared exactly: 96×96 and 72×72 count as a codec's default, while 96×72 or
// 96.0001×96 do not.
bool IsCodecDefault(const Dpi& dpi) {
    return (dpi.x == 96.0 && dpi.y == 96.0) || (dpi.x == 72.0 && dpi.y == 72.0);
}

// A pair counts only when both directions convert: 300 per inch across and 0 per inch down gives
// nullopt, not a half result.
std::optional<Dpi> UsableDpi(double x, double y, DensityUnit unit) {
    const std::optional<double> dpiX = DensityToDpi(x, unit);
    const std::optional<double> dpiY = DensityToDpi(y, unit);
    if (!dpiX || !dpiY) return std::nullopt;
    return Dpi{*dpiX, *dpiY};
}

// Without substr, whose range check would throw.
bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    // The size test comes first, so the view built from the prefix's length never reaches past the
    // text.
    return text.size() >= prefix.size() &&
           std::u16string_view(text.data(), prefix.size()) == prefix;
}

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// A drive or a share itself (D:\ or \\server\share\ with the closing
// separator), as a drop from "此电脑" or the network gives it.
bool IsRootPath(std::u16string_view path) {
    if (StartsWith(path, u"\\\\?\\")) path.remove_prefix(4);
    // A drive root is exactly a letter, a colon and a separator: D: and D:\Scans both fail here.
    if (path.size() == 3 && path[1] == u':' && IsSeparator(path[2])) {
        return (path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z');
    }
    // A share needs two leading separators and a closing one; a path shorter than three characters
    // cannot hold them.
    if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1]) ||
        !IsSeparator(path.back())) {
        return false;
    }
    path.remove_prefix(2);
    path.remove_suffix(1);
    // Exactly "server\share" is left.
    const size_t middle = path.find_first_of(u"\\/");
    return middle != std::u16string_view::npos && middle > 0 && middle + 1 < path.size() &&
           path.find_first_of(u"\\/", middle + 1) == std::u16string_view::npos;
}

Text16 Quoted(const Text16& name) {
    return u"“" + name + u"”";
}

}  // namespace

Text16 ErrorCodeText(uint32_t code) {
    Text16 text(u"0x");
    // Eight hex digits are written from the top nibble down, zero-padded and upper-case, so 5
    // gives 0x00000005.
    for (int shift = 28; shift >= 0; shift -= 4) text += u"0123456789ABCDEF"[(code >> shift) & 0xF];
    return text;
}

Text16 TruncatedFileText() {
    return u"文件不完整";
}

// Each known failure has its own words, and SizeOutOfRange also shows the sides that were refused.
// None and Other both end in the generic line that shows the platform's code.
Text16 FailureCauseText(const ScanOutcome& outcome) {
    switch (outcome.failure) {
        case ScanFailure::NotAnImage: return u"不是可识别的图像文件";
        case ScanFailure::Damaged: return u"文件已损坏或不完整";
        case ScanFailure::Truncated: return TruncatedFileText();
        case ScanFailure::Empty: return u"文件是空的";
        case ScanFailure::Folder: return u"这是一个文件夹，不是图像文件";
        case ScanFailure::Missing: return u"找不到这个文件，它可能已被移动或删除";
        case ScanFailure::Locked: return u"文件正被其他程序占用";
        case ScanFailure::AccessDenied: return u"没有读取这个文件的权限";
        case ScanFailure::SizeOutOfRange:
            return u"图像尺寸不可信（宽 " + UIntToText(outcome.width) + u" × 高 " +
                   UIntToText(outcome.height) + u" 像素）";
        case ScanFailure::TooLarge: return u"图像太大，系统无法打开";
        case ScanFailure::None:
        case ScanFailure::Other: break;
    }
    return u"读取时出错（错误代码 " + ErrorCodeText(outcome.errorCode) + u"）";
}

namespace {

// x and y are compared as printed, so 300.02 and 299.98 both read 300 and give the single-value
// line.
Text16 RecordedLine(const std::optional<Dpi>& recorded) {
    if (!recorded) return u"文件未记录分辨率";
    const Text16 x = DpiText(recorded->x);
    const Text16 y = DpiText(recorded->y);
    if (x == y) return u"文件记录的分辨率：" + x + u" DPI";
    return u"文件记录的分辨率：横向 " + x + u" DPI，纵向 " + y + u" DPI";
}

// The count is narrowed to 32 bits before it is printed.
Text16 CountLine(size_t droppedCount) {
    return u"共拖入 " + UIntToText(static_cast<uint32_t>(droppedCount)) +
           u" 个文件，只读取了第一个";
}

}  // namespace

// Only specifier 1 gives a unit; 0 and any other value leave the numbers as an aspect ratio.
DensityUnit PngDensityUnit(uint32_t specifier) {
    return specifier == 1 ? DensityUnit::PerMetre : DensityUnit::AspectOnly;
}

// Units other than 1 and 2 are treated like 0, which gives no density.
DensityUnit JfifDensityUnit(uint32_t units) {
    switch (units) {
        case 1: return DensityUnit::PerInch;
        case 2: return DensityUnit::PerCentimetre;
        default: return DensityUnit::AspectOnly;
    }
}

// A missing tag and value 2 both mean inches, and 3 means centimetres; 1 and any other value give
// no density.
DensityUnit TiffDensityUnit(std::optional<uint32_t> unit) {
    if (!unit || *unit == 2) return DensityUnit::PerInch;
    if (*unit == 3) return DensityUnit::PerCentimetre;
    return DensityUnit::AspectOnly;
}

// A numerator of 300 over a denominator of 1 gives 300.0. The NaN from a zero denominator is later
// turned away by DensityToDpi's range test.
double TiffRationalValue(uint64_t packed) {
    const auto numerator = static_cast<uint32_t>(packed & 0xFFFFFFFFu);
    const auto denominator = static_cast<uint32_t>(packed >> 32);
    if (denominator == 0) return std::nan("");
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

// Centimetres and metres are multiplied up to inches: 118 per centimetre is 299.72 DPI, and 11811
// per metre is 299.9994, which DpiText prints as 300. AspectOnly never yields a value.
std::optional<double> DensityToDpi(double value, DensityUnit unit) {
    double dpi = 0.0;
    switch (unit) {
        case DensityUnit::AspectOnly: return std::nullopt;
        case DensityUnit::PerInch: dpi = value; break;
        case DensityUnit::PerCentimetre: dpi = value * kCentimetresPerInch; break;
        case DensityUnit::PerMetre: dpi = value * kMetresPerInch; break;
    }
    // Written so that NaN fails too. Below 1 DPI (a pHYs of 1 pixel per
    // metre) is a placeholder, not a density.
    if (!(dpi >= 1.0 && dpi <= MAX_RECORDED_DPI)) return std::nullopt;
    return dpi;
}

std::optional<Dpi> RecordedDpi(const PlainArray<RecordedDensity>& metadata, Dpi codec) {
    // Entries are tried in the caller's order, and the first usable pair is returned even when
    // later entries hold another value.
    for (const RecordedDensity& entry : metadata) {
        if (std::optional<Dpi> dpi = UsableDpi(entry.x, entry.y, entry.unit)) return dpi;
    }
    // Metadata that answered but held nothing usable means no resolution, and the codec's figure
    // is not consulted. Only an empty list falls back to the codec, read as inches: a codec figure
    // of 300×300 gives 300, and 96×96 gives nullopt.
    if (!metadata.empty() || IsCodecDefault(codec)) return std::nullopt;
    return UsableDpi(codec.x, codec.y, DensityUnit::PerInch);
}

// Records without a DPI are skipped. The first one that has a DPI becomes the result, and later
// ones that print the same are ignored. The first that prints differently is kept as the conflict
// and ends the loop, so at most one conflict is reported. For example, JFIF none, EXIF 300 and XMP
// 72 give 300, with EXIF 300 against XMP 72.
WeighedRecords WeighRecords(std::initializer_list<NamedRecord> records) {
    WeighedRecords weighed;
    const NamedRecord* counting = nullptr;
    for (const NamedRecord& record : records) {
        if (!record.dpi) continue;
        if (counting == nullptr) {
            counting = &record;
            weighed.recorded = record.dpi;
        } else if (DpiPairText(*record.dpi) != DpiPairText(*counting->dpi)) {
            // Compared as the window shows them, so that 118 px/cm and
            // 300 DPI agree where they read the same.
            weighed.conflict =
                RecordConflict{counting->name, *counting->dpi, record.name, *record.dpi};
            break;
        }
    }
    return weighed;
}

bool SwapsSides(uint16_t orientation) {
    return orientation >= 5 && orientation <= 8;
}

// Only index 0 picks the width; every other index, negative ones included, picks the height.
uint32_t PixelsForSide(int32_t side, uint32_t width, uint32_t height) {
    return side == 0 ? width : height;
}

// The component-not-found code lies within the codec facility, so it must be tested before the
// facility mask, or an unrecognised format would read as damaged.
ScanFailure FailureFromHresult(uint32_t hresult) {
    constexpr uint32_t kComponentNotFound = 0x88982F50;  // no codec knows the format
    constexpr uint32_t kCodecFacility = 0x88980000;      // every other codec complaint
    constexpr uint32_t kEndOfFile = 0x80070026;          // ERROR_HANDLE_EOF
    constexpr uint32_t kFileInvalid = 0x800703EE;        // ERROR_FILE_INVALID
    constexpr uint32_t kUnspecified = 0x80004005;        // E_FAIL
    constexpr uint32_t kSharingViolation = 0x80070020;
    constexpr uint32_t kAccessDenied = 0x80070005;
    constexpr uint32_t kOutOfMemory = 0x8007000E;
    if (hresult == kComponentNotFound) return ScanFailure::NotAnImage;
    if (hresult == kOutOfMemory) return ScanFailure::TooLarge;
    if ((hresult & 0xFFFF0000u) == kCodecFacility) return ScanFailure::Damaged;
    if (hresult == kEndOfFile || hresult == kFileInvalid || hresult == kUnspecified) {
        return ScanFailure::Damaged;
    }
    if (hresult == kSharingViolation) return ScanFailure::Locked;
    if (hresult == kAccessDenied) return ScanFailure::AccessDenied;
    return ScanFailure::Other;
}

// Win32 codes the user can act on get their own failure. Any other code becomes Other, for which
// the message shows the code itself.
ScanFailure FailureFromOpenError(uint32_t error) {
    switch (error) {
        case 2:    // ERROR_FILE_NOT_FOUND
        case 3:    // ERROR_PATH_NOT_FOUND
        case 15:   // ERROR_INVALID_DRIVE
        case 53:   // ERROR_BAD_NETPATH
        case 67:   // ERROR_BAD_NET_NAME
        case 123:  // ERROR_INVALID_NAME
            return ScanFailure::Missing;
        case 32:  // ERROR_SHARING_VIOLATION
        case 33:  // ERROR_LOCK_VIOLATION
            return ScanFailure::Locked;
        case 5:  // ERROR_ACCESS_DENIED
            return ScanFailure::AccessDenied;
        default: return ScanFailure::Other;
    }
}

ScanOutcome CheckedImageSize(ScanOutcome outcome) {
    // A failure passes through unchanged, keeping its own cause.
    if (outcome.failure != ScanFailure::None) return outcome;
    // The sides stay in the outcome so the message can name them, while the recorded DPI is
    // dropped. A width of 70000 becomes SizeOutOfRange, and 70000 is shown.
    if (outcome.width == 0 || outcome.height == 0 || outcome.width > MAX_IMAGE_SIDE ||
        outcome.height > MAX_IMAGE_SIDE) {
        outcome.failure = ScanFailure::SizeOutOfRange;
        outcome.recorded.reset();
    }
    return outcome;
}

Text16 ShownFileName(std::u16string_view path) {
    // The name is whatever follows the last separator of either kind.
    const size_t separator = path.find_last_of(u"\\/");
    std::u16string_view name = path;
    if (separator != std::u16string_view::npos) name.remove_prefix(separator + 1);
    // A root has no name of its own: it is shown as it is.
    if (name.empty() && IsRootPath(path)) name = path;
    if (name.size() <= MAX_SHOWN_NAME) return Text16(name);
    // With MAX_SHOWN_NAME at 48, 23 units are kept from each end around the ellipsis, 47 in all. A
    // high surrogate at the head's end or a low surrogate at the tail's start is dropped along
    // with its pair, so the result may be one or two units shorter.
    const size_t keep = (MAX_SHOWN_NAME - 1) / 2;
    size_t headEnd = keep;
    if (IsHighSurrogate(name[headEnd - 1])) --headEnd;
    size_t tailStart = name.size() - keep;
    if (IsLowSurrogate(name[tailStart])) ++tailStart;
    return Text16(name.data(), headEnd) + u"…" +
           Text16(name.data() + tailStart, name.size() - tailStart);
}

Text16 LongPathForm(std::u16string_view path) {
    if (path.size() < SHORT_PATH_LIMIT || StartsWith(path, u"\\\\?\\")) return Text16(path);
    if (StartsWith(path, u"\\\\")) {
        std::u16string_view share = path;
        share.remove_prefix(2);
        return u"\\\\?\\UNC\\" + Text16(share);
    }
    return u"\\\\?\\" + Text16(path);
}

Text16 DpiText(double dpi) {
    // The value is rounded to tenths, half up: 299.46 gives 2995.1, floored to 2995 and printed as
    // 299.5; 299.96 gives 3000, printed as 300 with no .0.
    const auto tenths = static_cast<uint64_t>(std::floor(dpi * 10.0 + 0.5));
    Text16 text = UIntToText(static_cast<uint32_t>(tenths / 10));
    if (tenths % 10 != 0) {
        text += u'.';
        text += static_cast<char16_t>(u'0' + tenths % 10);
    }
    return text;
}

Text16 DpiPairText(const Dpi& dpi) {
    // The directions are compared as printed, so 300.02×299.98 prints as a single 300.
    const Text16 x = DpiText(dpi.x);
    const Text16 y = DpiText(dpi.y);
    if (x == y) return x;
    return x + u"×" + y;
}

namespace {

Text16 RecordNameText(RecordName name) {
    switch (name) {
        case RecordName::Jfif: return u"JFIF";
        case RecordName::Exif: return u"EXIF";
        case RecordName::Tiff: return u"TIFF";
        case RecordName::Phys: return u"pHYs";
        case RecordName::Xmp: return u"XMP";
    }
    // A value outside the enum gives empty text.
    return Text16();
}

}  // namespace

Text16 ConflictText(const RecordConflict& conflict) {
    return u"记录不一致（" + RecordNameText(conflict.firstName) + u" " +
           DpiPairText(conflict.first) + u"，" + RecordNameText(conflict.otherName) + u" " +
           DpiPairText(conflict.other) + u"）";
}

bool DisagreesWithRecorded(int32_t computedDpi, double recordedDpi) {
    if (computedDpi < 0) return false;  // no number to compare
    // The result must be off by strictly more than 5 % of the recorded value: against 300, 315
    // agrees and 316 does not.
    return std::fabs(static_cast<double>(computedDpi) - recordedDpi) > 0.05 * recordedDpi;
}

ScanNotice DescribeScan(std::u16string_view path, const ScanOutcome& outcome, int32_t side,
                        std::optional<int32_t> computedDpi, size_t droppedCount) {
    const Text16 name = ShownFileName(path);
    ScanNotice notice;
    // A failed read is titled as an error and shows its cause. A success is titled with the name
    // and shows the sides and the recorded line.
    if (outcome.failure != ScanFailure::None) {
        notice.isError = true;
        notice.title = u"无法读取图像";
        notice.text = u"无法读取" + Quoted(name) + u"：" + FailureCauseText(outcome) + u"。";
    } else {
        notice.title = name;
        notice.text = u"宽 " + UIntToText(outcome.width) + u" × 高 " + UIntToText(outcome.height) +
                      u" 像素\n" + RecordedLine(outcome.recorded);
        if (outcome.conflict) notice.text += u"\n" + ConflictText(*outcome.conflict);
        // Without row 2's result, the hint is shown instead of a comparison. With a result, it is
        // compared only when the file records a DPI.
        if (!computedDpi) {
            notice.text += u"\n选好开本或填入尺寸后按“=”即得 DPI";
        } else if (outcome.recorded) {
            // The recorded direction follows the side row 2 counts: side 0 takes the horizontal
            // value, and any other side the vertical one.
            const double recorded = side == 0 ? outcome.recorded->x : outcome.recorded->y;
            if (DisagreesWithRecorded(*computedDpi, recorded)) {
                notice.text += u"\n与按尺寸推算的 " +
                               UIntToText(static_cast<uint32_t>(*computedDpi)) + u" DPI 不符";
            }
        }
    }
    // The count line is added after errors and successes alike.
    if (droppedCount > 1) notice.text += u"\n" + CountLine(droppedCount);
    return notice;
}
