// Scans dropped on the real main dialog in this process: the dialog's own
// drop target is fed data objects for files the test makes, and the fields,
// the result and the balloon are read back.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "calculator_dlg.h"
#include "dialog_script.h"
#include "file_data_object.h"
#include "gdi_count.h"
#include "keyboard.h"
#include "resource.h"
#include "scratch_files.h"
#include "thread_windows.h"
#include "tool_tips.h"
#include "utf8_text.h"

// The tool tip messages and the shortcut interfaces; after windows.h.
#include <commctrl.h>
#include <shlguid.h>
#include <shobjidl.h>

namespace {

// The main dialog with its drop target within the test's reach.
class DropTestDlg : public CCalculatorDlg {
   public:
    IDropTarget& DropTarget() { return m_fileDrop; }
};

// A drag over the window and its drop; the effect the drop ended with.
DWORD DragAndDrop(IDropTarget& target, IDataObject* data) {
    // One fixed point serves all three calls, so the drag never moves between entering, hovering
    // and dropping.
    const POINTL point{10, 10};
    // Each call writes the effect it allows back through the pointer, so the full set is offered
    // again before every call. Otherwise a NONE from DragEnter would be what DragOver is offered,
    // and the returned value would not be Drop's own choice.
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    target.DragEnter(data, MK_LBUTTON, point, &effect);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    target.DragOver(MK_LBUTTON, point, &effect);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    target.Drop(data, 0, point, &effect);
    // DragAndDrop owns one reference to `data` and releases it here. Callers therefore pass a
    // freshly made object and must not touch it afterwards.
    data->Release();
    // The effect Drop left: COPY when the dialog took the drop, NONE when it refused it.
    return effect;
}

// Wraps the paths in a file-list data object and runs the whole drag. The dialog reads only the
// first path, and the cases count the rest.
DWORD DropFiles(IDropTarget& target, const std::vector<std::wstring>& paths) {
    return DragAndDrop(target, NewFileListData(paths));
}

// ------------------------------------------------------------ files

std::wstring WindowsPath(const char* unixPath) {
    std::wstring path = L"Z:";
    for (const char* p = unixPath; *p != '\0'; ++p) path += *p == '/' ? L'\\' : wchar_t(*p);
    return path;
}

// The images ImageMagick made before the test (make_scan_images.sh).
std::wstring Image(const wchar_t* name) {
    // The directory arrives as a Unix path in TARVEX_SCAN_IMAGES; when it is unset, the images are
    // looked for in the current directory.
    const char* dir = std::getenv("TARVEX_SCAN_IMAGES");
    return (dir ? WindowsPath(dir) : std::wstring(L".")) + L"\\" + name;
}

// Bitwise CRC-32 as PNG chunks use it: start from all ones, reflected polynomial, invert at the
// end. `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the polynomial
// is XORed in without a branch.
uint32_t Crc32(const char* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint8_t>(data[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four bytes that must already exist, most significant first.
void PutBigEndian(std::vector<char>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// The PNG with its header claiming another size (the header's CRC made right).
std::vector<char> PngClaiming(std::vector<char> png, uint32_t width, uint32_t height) {
    // PNG layout: an 8-byte signature, the IHDR length at 8 and its type at 12, then width at 16
    // and height at 20. The CRC covers the type plus the 13 data bytes (17 bytes from 12) and sits
    // at 29. Fixing the CRC keeps a checking decoder from calling the file corrupt, so the size
    // claim is what gets judged.
    PutBigEndian(png, 16, width);
    PutBigEndian(png, 20, height);
    PutBigEndian(png, 29, Crc32(png.data() + 12, 17));
    return png;
}

// Appends the low `size` bytes of `value`, least significant first; a size of 2 drops the upper
// half.
void PutLittleEndian(std::vector<char>& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

// One TIFF directory entry. It is always written with a count of 1, so `value` is the value
// itself, never an offset.
struct TiffTag {
    uint16_t id, type;
    uint32_t value;
};
// TIFF field type codes. A SHORT stored in the 4-byte value slot occupies its first two bytes,
// which little-endian order gives for free.
const uint16_t kTiffShort = 3, kTiffLong = 4;

// An uncompressed 8-bit grey TIFF of any size, its pixels all 0 (ImageMagick
// refuses to make very wide ones), with `more` tags (ids above 279, one
// value each, in order) after the ones it needs.
std::vector<char> GreyTiff(uint32_t width, uint32_t height, const std::vector<TiffTag>& more = {}) {
    // The eight entries every file gets, plus the caller's extras.
    const uint32_t count = static_cast<uint32_t>(8 + more.size());
    // Header (8) + entry count (2) + 12 bytes per entry + next-directory offset (4); the pixels
    // follow straight after. With no extra tags: 8 + 2 + 96 + 4 = 110.
    const uint32_t pixelsAt = 8 + 2 + count * 12 + 4;
    // TIFF wants entries in ascending id order, which is why `more` must use ids above 279. These
    // are width, length, 8 bits per sample, no compression, black-is-zero, the strip offset, one
    // strip of `height` rows and its byte count. The byte count is a 32-bit product: 70000 × 2
    // gives 140000.
    std::vector<TiffTag> tags = {{256, kTiffLong, width},  {257, kTiffLong, height},
                                 {258, kTiffShort, 8},     {259, kTiffShort, 1},
                                 {262, kTiffShort, 1},     {273, kTiffLong, pixelsAt},
                                 {278, kTiffLong, height}, {279, kTiffLong, width * height}};
    tags.insert(tags.end(), more.begin(), more.end());
    // "II" marks little-endian and 42 is the TIFF magic number.
    std::vector<char> bytes = {'I', 'I', 42, 0};
    // The first directory starts right after the 8-byte header.
    PutLittleEndian(bytes, 8, 4);
    PutLittleEndian(bytes, count, 2);
    for (const TiffTag& tag : tags) {
        PutLittleEndian(bytes, tag.id, 2);
        PutLittleEndian(bytes, tag.type, 2);
        PutLittleEndian(bytes, 1, 4);
        PutLittleEndian(bytes, tag.value, 4);
    }
    PutLittleEndian(bytes, 0, 4);  // no next directory
    // The zero pixels, sized in size_t; GreyTiff(70000, 2) appends 140000 bytes.
    bytes.resize(bytes.size() + static_cast<size_t>(width) * height, '\0');
    return bytes;
}

// ------------------------------------------------------------ the window

// Every text a user sees in the two rows and the lists.
struct WindowState {
    // The six fields in kAllFields order, followed by the format and side list selections;
    // positions matter when two states are compared.
    std::vector<std::wstring> texts;
    // Only the texts are compared, so two snapshots match exactly when every visible value
    // matches.
    bool operator==(const WindowState& o) const { return texts == o.texts; }
};

// The order Snapshot reads the fields in.
const int kAllFields[] = {IDC_SIZE1,  IDC_DPI,   IDC_PIXELS_RESULT,
                          IDC_PIXELS, IDC_SIZE2, IDC_DPI_RESULT};

// Fields listed in `except` are recorded as "-" rather than dropped, so every snapshot has the
// same length and each text stays in its position.
WindowState Snapshot(HWND dlg, std::initializer_list<int> except = {}) {
    WindowState state;
    for (int id : kAllFields) {
        bool skip = false;
        for (int e : except) skip = skip || e == id;
        state.texts.push_back(skip ? L"-" : Text(dlg, id));
    }
    state.texts.push_back(ListSelection(dlg, IDC_FORMAT));
    state.texts.push_back(ListSelection(dlg, IDC_SIDE));
    return state;
}

// Lets EXPECT_EQ print a WindowState on failure. It prints only a placeholder, so the case's
// `what` message is what identifies the failure.
std::ostream& operator<<(std::ostream& out, const WindowState&) {
    return out << "(window texts)";
}

// Picks, among this thread's tool tips, the one owned by the dialog that holds the balloon's tool.
// TTM_GETTOOLINFOW returns nonzero only when a tool with that window and id is registered on it.
HWND ScanTipWindow(HWND dlg) {
    for (HWND tip : ToolTipsOfThread()) {
        TTTOOLINFOW info{};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.hwnd = dlg;
        info.uId = CBalloonTip::kToolId;
        if (GetWindow(tip, GW_OWNER) == dlg &&
            SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info))) {
            return tip;
        }
    }
    return nullptr;
}

// The balloon's text while it shows, else "".
std::wstring ShownTip(HWND dlg) {
    // A balloon that exists but is hidden counts as none, so tests can compare against "".
    const HWND tip = ScanTipWindow(dlg);
    if (tip == nullptr || !IsWindowVisible(tip)) return L"";
    return ToolTipText(tip, dlg, CBalloonTip::kToolId);
}

// Runs the main dialog; `body` gets the window once its drop target is
// registered, and Esc ends the run.
void WithDropReadyDialog(const std::function<void(HWND, DropTestDlg&)>& body) {
    // The dialog lives on this stack frame for the whole modal run, and `body` gets a reference to
    // it.
    DropTestDlg dlg;
    // The window takes drops from a start-up timer of its own; the steps
    // wait for the mark OLE leaves on a window it has registered, since
    // which of two due timers runs first is not said.
    const auto takingDrops = [] {
        // Handed to RunWithTimedSteps as the condition to wait for before the first step runs.
        return FindThreadWindow([](HWND window) {
            return WindowClassName(window) == L"#32770" && IsWindowVisible(window) &&
                   GetPropW(window, L"OleDropTargetInterface") != nullptr;
        });
    };
    std::vector<Step> steps;
    // A second registration must fail with ALREADYREGISTERED. That proves the dialog registered
    // itself; had it not, this call would register the target instead and hide the missing
    // registration.
    steps.push_back([&](HWND hwnd) {
        EXPECT_EQ(RegisterDragDrop(hwnd, &dlg.DropTarget()), DRAGDROP_E_ALREADYREGISTERED)
            << "the window takes drops once it is up";
        body(hwnd, dlg);
    });
    // The last step: Esc to whatever has focus, or to the dialog itself, ends DoModal with
    // IDCANCEL.
    steps.push_back([](HWND hwnd) { PostKey(GetFocus() ? GetFocus() : hwnd, VK_ESCAPE); });
    // Runs DoModal with the steps in order; any other return code means the run did not end
    // through the Esc step.
    EXPECT_EQ(RunWithTimedSteps([&dlg] { return dlg.DoModal(); }, std::move(steps), takingDrops,
                                "the window taking drops"),
              IDCANCEL);
}

// In a case, this marks a field that must keep the value CheckDrop seeded: "7" in the pixels
// field, "22" in the result.
const std::wstring kOtherRow = L"-";

// `side` is the IDC_SIDE entry to choose (0 width, 1 height, going by the expected pixels),
// `size2` the size typed into row two, and `pixels`, `result` and `tip` the expected IDC_PIXELS,
// IDC_DPI_RESULT and balloon texts.
struct DropCase {
    const char* what;
    std::vector<std::wstring> files;
    int side;
    std::wstring size2;
    std::wstring pixels;  // kOtherRow: unchanged
    std::wstring result;  // kOtherRow: unchanged
    std::wstring tip;
    // Where the platform's codecs may refuse earlier with a cause of their own.
    std::vector<std::wstring> otherTips = {};
};

// Prepares row 2 the way the user would, drops, and checks every field.
void CheckDrop(HWND dlg, DropTestDlg& target, const DropCase& c) {
    // Every field is seeded with a non-empty value, even an invalid "300abc". A drop that writes
    // anywhere other than the two expected fields then shows up as a snapshot difference.
    SetText(dlg, IDC_SIZE1, L"18.5");
    SetText(dlg, IDC_DPI, L"300abc");
    SetText(dlg, IDC_PIXELS, L"7");
    SetText(dlg, IDC_SIZE2, c.size2);
    SetText(dlg, IDC_PIXELS_RESULT, L"11");
    SetText(dlg, IDC_DPI_RESULT, L"22");
    ChooseEntry(dlg, IDC_SIDE, c.side);
    // The two fields a drop may change are masked; everything else, the lists included, must come
    // back identical.
    const WindowState before = Snapshot(dlg, {IDC_PIXELS, IDC_DPI_RESULT});

    const DWORD effect = DropFiles(target.DropTarget(), c.files);

    // Failing drops expect COPY too: the drop itself is accepted, and the failure is reported only
    // in the balloon.
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY)) << c.what;
    EXPECT_EQ(Text(dlg, IDC_PIXELS), c.pixels == kOtherRow ? L"7" : c.pixels) << c.what;
    EXPECT_EQ(Text(dlg, IDC_DPI_RESULT), c.result == kOtherRow ? L"22" : c.result) << c.what;
    EXPECT_EQ(Snapshot(dlg, {IDC_PIXELS, IDC_DPI_RESULT}), before) << c.what;
    const std::wstring tip = ShownTip(dlg);
    // A balloon matching one of the codec's own refusals is accepted, and the expected tip is then
    // not checked.
    if (std::find(c.otherTips.begin(), c.otherTips.end(), tip) == c.otherTips.end()) {
        // Compared as UTF-8 so that a failure prints readable text.
        EXPECT_EQ(Utf8(tip), Utf8(c.tip)) << c.what;
    }
}

class ScanDrop : public ::testing::Test {
   protected:
    // A scratch directory per test; `/` joins a name onto its path.
    ScratchDir m_scratch;
};

TEST_F(ScanDrop, ImagesFillRowTwoAndSayWhatWasRead) {
    const std::wstring chinese = m_scratch / L"扫描 第1页.png";
    CopyFileW(Image(L"png_300.png").c_str(), chinese.c_str(), FALSE);
    std::wstring deep = m_scratch.Path();
    while (deep.size() < 220) {
        deep += L"\\" + std::wstring(40, L'd');
        CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr);
    }
    // The 5 counts the backslash and ".jpg". If deep is 221 long, 73 'n's give 221 + 1 + 73 + 4 =
    // 299.
    const std::wstring longPath =
        deep + L"\\" + std::wstring(299 - deep.size() - 5, L'n') + L".jpg";
    ASSERT_EQ(longPath.size(), 299u);
    ASSERT_TRUE(CopyFileW(Image(L"jpeg_332.jpg").c_str(), (L"\\\\?\\" + longPath).c_str(), FALSE));

    const std::wstring at300 = L"\n文件记录的分辨率：300 DPI";
    const std::wstring none = L"\n文件未记录分辨率";
    const std::wstring hint = L"\n选好开本或填入尺寸后按“=”即得 DPI";
    // The expected results fit sizes in centimetres rounded to whole DPI: 2185 px / 18.5 cm × 2.54
    // = 300, 2185 / 26 × 2.54 = 213.5 → 213, and a height of 200 / 10 × 2.54 = 50.8 → 51. An empty
    // or zero size leaves the result alone and adds the hint.
    const DropCase cases[] = {
        {"PNG at 300 DPI",
         {Image(L"png_300.png")},
         0,
         L"18.5",
         L"2185",
         L"300",
         L"宽 2185 × 高 120 像素" + at300},
        {"PNG against a size that gives another DPI",
         {Image(L"png_300.png")},
         0,
         L"26",
         L"2185",
         L"213",
         L"宽 2185 × 高 120 像素" + at300 + L"\n与按尺寸推算的 213 DPI 不符"},
        {"JPEG at 332 DPI",
         {Image(L"jpeg_332.jpg")},
         0,
         L"18.5",
         L"2416",
         L"332",
         L"宽 2416 × 高 130 像素\n文件记录的分辨率：332 DPI"},
        {"TIFF in pixels per centimetre, height, no size",
         {Image(L"tiff_cm.tif")},
         1,
         L"0",
         L"600",
         kOtherRow,
         L"宽 400 × 高 600 像素" + at300 + hint},
        {"two-page TIFF: the first page",
         {Image(L"tiff_two_pages.tif")},
         0,
         L"5.42",
         L"640",
         L"300",
         L"宽 640 × 高 480 像素" + at300},
        {"TIFF with X and Y apart",
         {Image(L"tiff_x_y.tif")},
         0,
         L"2.54",
         L"150",
         L"150",
         L"宽 150 × 高 90 像素\n文件记录的分辨率：横向 150 DPI，纵向 300 DPI"},
        {"BMP with no resolution",
         {Image(L"bmp_no_resolution.bmp")},
         1,
         L"10",
         L"200",
         L"51",
         L"宽 300 × 高 200 像素" + none},
        {"PNG with no resolution",
         {Image(L"png_no_resolution.png")},
         1,
         L"10",
         L"200",
         L"51",
         L"宽 300 × 高 200 像素" + none},
        {"JPEG with JFIF units 0, empty size",
         {Image(L"jpeg_units_0.jpg")},
         0,
         L"",
         L"400",
         kOtherRow,
         L"宽 400 × 高 250 像素" + none + hint},
        {"GIF", {Image(L"gif.gif")}, 0, L"2.54", L"120", L"120", L"宽 120 × 高 80 像素" + none},
        {"Chinese file name",
         {chinese},
         0,
         L"18.5",
         L"2185",
         L"300",
         L"宽 2185 × 高 120 像素" + at300},
        {"a path of 299 characters",
         {longPath},
         0,
         L"18.5",
         L"2416",
         L"332",
         L"宽 2416 × 高 130 像素\n文件记录的分辨率：332 DPI"},
        {"two files at once",
         {Image(L"png_300.png"), Image(L"jpeg_332.jpg")},
         0,
         L"18.5",
         L"2185",
         L"300",
         L"宽 2185 × 高 120 像素" + at300 + L"\n共拖入 2 个文件，只读取了第一个"},
    };
    // All cases share one dialog run. CheckDrop reseeds the fields and the side before each drop,
    // so no case depends on the one before it.
    WithDropReadyDialog([&](HWND dlg, DropTestDlg& target) {
        for (const DropCase& c : cases) CheckDrop(dlg, target, c);
    });
}

// Files whose resolution or orientation only the records themselves tell:
// read through the platform's codec alone, each of them gives another
// answer (96 or 72 taken for no record, the stored sides).
TEST_F(ScanDrop, TheFilesOwnRecordsDecideNotTheCodecsDefault) {
    // Tags 282 and 283 are the X and Y resolutions, stored here as a SHORT and a LONG, and 296 is
    // the unit, 2 meaning inches. Their ids keep the ascending order GreyTiff needs.
    const std::wstring shortDpi = m_scratch / L"short_dpi.tif";
    WriteBytes(
        shortDpi,
        GreyTiff(400, 600, {{282, kTiffShort, 300}, {283, kTiffLong, 300}, {296, kTiffShort, 2}}));
    // Here too 2185 / 18.5 × 2.54 gives 300 and 120 / 1.016 × 2.54 gives 300. When a file records
    // 72 instead, the balloon adds the mismatch with the size.
    const DropCase cases[] = {
        {"TIFF resolution as SHORT and LONG",
         {shortDpi},
         1,
         L"5.08",
         L"600",
         L"300",
         L"宽 400 × 高 600 像素\n文件记录的分辨率：300 DPI"},
        {"EXIF only, 300 DPI",
         {Image(L"jpeg_exif_only_300.jpg")},
         0,
         L"18.5",
         L"2185",
         L"300",
         L"宽 2185 × 高 120 像素\n文件记录的分辨率：300 DPI"},
        {"JFIF that really records 72",
         {Image(L"jpeg_jfif_72.jpg")},
         0,
         L"18.5",
         L"2185",
         L"300",
         L"宽 2185 × 高 120 像素\n文件记录的分辨率：72 DPI\n与按尺寸推算的 300 DPI 不符"},
        {"TIFF whose unit is none",
         {Image(L"tiff_unit_1.tif")},
         1,
         L"5.08",
         L"600",
         L"300",
         L"宽 400 × 高 600 像素\n文件未记录分辨率"},
        {"orientation 6: the width as shown",
         {Image(L"jpeg_orientation_6.jpg")},
         0,
         L"1.016",
         L"120",
         L"300",
         L"宽 120 × 高 2185 像素\n文件记录的分辨率：300 DPI"},
        {"JFIF and EXIF disagree",
         {Image(L"jpeg_jfif_72_exif_180.jpg")},
         0,
         L"18.5",
         L"2185",
         L"300",
         L"宽 2185 × 高 120 像素\n文件记录的分辨率：72 DPI\n记录不一致（JFIF 72，EXIF 180）\n"
         L"与按尺寸推算的 300 DPI 不符"},
    };
    WithDropReadyDialog([&](HWND dlg, DropTestDlg& target) {
        for (const DropCase& c : cases) CheckDrop(dlg, target, c);
    });
}

TEST_F(ScanDrop, EveryFailureLeavesTheWindowAsItWasAndSaysWhy) {
    const std::vector<char> png = ReadBytes(Image(L"png_300.png"));
    // The cut at 20 bytes and the header rewrite at offsets 16 to 32 both need a real PNG longer
    // than that.
    ASSERT_GT(png.size(), 40u);
    const std::wstring truncated = m_scratch / L"cut.png";
    // The signature plus the start of IHDR, cut off in the middle of the width.
    WriteBytes(truncated, std::vector<char>(png.begin(), png.begin() + 20));
    const std::wstring text = m_scratch / L"扫描.png";
    WriteBytes(text, {'h', 'e', 'l', 'l', 'o', '\n'});
    const std::wstring empty = m_scratch / L"empty.png";
    WriteBytes(empty, {});
    const std::wstring huge = m_scratch / L"huge.png";
    // The header CRC stays valid, so only the claimed 100000 × 100000 is wrong.
    WriteBytes(huge, PngClaiming(png, 100000, 100000));
    const std::wstring wide = m_scratch / L"wide.tif";
    // 70000 is above the 65535 the damaged-images test accepts as a width.
    WriteBytes(wide, GreyTiff(70000, 2));

    // A directory with an image extension, to reach the folder refusal.
    const std::wstring folder = m_scratch / L"folder.png";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring locked = m_scratch / L"locked.png";
    WriteBytes(locked, png);
    // Share mode 0 makes every other open fail with a sharing violation until the handle is closed
    // after the dialog run.
    const HANDLE lock =
        CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    // Every failure leaves both result fields as seeded, yet the drop still ends in COPY.
    const DropCase cases[] = {
        {"truncated PNG",
         {truncated},
         0,
         L"18.5",
         kOtherRow,
         kOtherRow,
         L"无法读取“cut.png”：文件已损坏或不完整。"},
        {"text named .png",
         {text},
         0,
         L"18.5",
         kOtherRow,
         kOtherRow,
         L"无法读取“扫描.png”：不是可识别的图像文件。"},
        {"empty file",
         {empty},
         0,
         L"18.5",
         kOtherRow,
         kOtherRow,
         L"无法读取“empty.png”：文件是空的。"},
        {"header claims 100000 x 100000",
         {huge},
         0,
         L"18.5",
         kOtherRow,
         kOtherRow,
         L"无法读取“huge.png”：图像尺寸不可信（宽 100000 × 高 100000 像素）。",
         // Wine's PNG codec decodes the pixels as it opens the file: it runs
         // out of memory (32-bit) or out of data (64-bit) first.
         {L"无法读取“huge.png”：图像太大，系统无法打开。",
          L"无法读取“huge.png”：文件已损坏或不完整。"}},
        {"70000 pixels wide",
         {wide},
         0,
         L"18.5",
         kOtherRow,
         kOtherRow,
         L"无法读取“wide.tif”：图像尺寸不可信（宽 70000 × 高 2 像素）。"},
        {"folder",
         {folder},
         0,
         L"18.5",
         kOtherRow,
         kOtherRow,
         L"无法读取“folder.png”：这是一个文件夹，不是图像文件。"},
        {"missing file",
         {m_scratch / L"gone.png"},
         0,
         L"18.5",
         kOtherRow,
         kOtherRow,
         L"无法读取“gone.png”：找不到这个文件，它可能已被移动或删除。"},
        {"locked by another program",
         {locked},
         0,
         L"18.5",
         kOtherRow,
         kOtherRow,
         L"无法读取“locked.png”：文件正被其他程序占用。"},
        {"two files, the first unreadable",
         {text, Image(L"png_300.png")},
         1,
         L"18.5",
         kOtherRow,
         kOtherRow,
         L"无法读取“扫描.png”：不是可识别的图像文件。\n共拖入 2 个文件，只读取了第一个"},
    };
    WithDropReadyDialog([&](HWND dlg, DropTestDlg& target) {
        for (const DropCase& c : cases) CheckDrop(dlg, target, c);
    });
    // Closed only after the run, so the locked case ran while the lock was held.
    CloseHandle(lock);
    // Nothing was written: the files are as the test made them.
    EXPECT_EQ(ReadBytes(locked), png);
    // The file named .png that holds text is compared too: refusing a file must not write to it.
    EXPECT_EQ(ReadBytes(text), (std::vector<char>{'h', 'e', 'l', 'l', 'o', '\n'}));
}

TEST_F(ScanDrop, RefusesTextAndEveryDropWhileTheWindowIsDisabled) {
    WithDropReadyDialog([](HWND dlg, DropTestDlg& target) {
        const WindowState before = Snapshot(dlg);
        const POINTL point{10, 10};
        // Text that looks like a path, offered as text rather than as a file list.
        IDataObject* text = NewTextData(L"C:\\scan.png");
        DWORD effect = DROPEFFECT_COPY;
        // DragEnter succeeds but offers NONE, so the cursor shows no drop.
        EXPECT_EQ(target.DropTarget().DragEnter(text, MK_LBUTTON, point, &effect), S_OK);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE)) << "a drag of text shows no drop";
        // The drag is left rather than dropped, so this test releases the data object itself.
        target.DropTarget().DragLeave();
        text->Release();
        // A full drag and drop of the same text also ends in NONE.
        EXPECT_EQ(DragAndDrop(target.DropTarget(), NewTextData(L"C:\\scan.png")),
                  static_cast<DWORD>(DROPEFFECT_NONE));

        // A modal box of the window (the about box) disables it.
        EnableWindow(dlg, FALSE);
        // While the window is disabled, even a readable image is refused with NONE.
        EXPECT_EQ(DropFiles(target.DropTarget(), {Image(L"png_300.png")}),
                  static_cast<DWORD>(DROPEFFECT_NONE));
        EnableWindow(dlg, TRUE);
        // Neither refusal changed a field or showed a balloon.
        EXPECT_EQ(Snapshot(dlg), before);
        EXPECT_EQ(ShownTip(dlg), L"");
    });
}

TEST_F(ScanDrop, TheBalloonStaysUntilTheNextKeyOrClick) {
    WithDropReadyDialog([](HWND dlg, DropTestDlg& target) {
        const HWND field = GetDlgItem(dlg, IDC_SIZE2);
        // Each of these must close the balloon, whether it arrives from the keyboard, a mouse
        // button, or a click on the frame.
        const UINT ends[] = {WM_KEYDOWN, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN,
                             WM_NCLBUTTONDOWN};
        for (UINT message : ends) {
            // Every round starts with a fresh balloon from a readable GIF.
            DropFiles(target.DropTarget(), {Image(L"gif.gif")});
            ASSERT_NE(ShownTip(dlg), L"");
            // What passes by on its way to a window does not end it.
            MSG passing{field, WM_MOUSEMOVE, 0, 0, 0, {}};
            // The message goes through the dialog's PreTranslateMessage, the path the message loop
            // gives it.
            target.PreTranslateMessage(&passing);
            EXPECT_NE(ShownTip(dlg), L"");
            MSG msg{field, message, VK_RIGHT, 0, 0, {}};
            // FALSE means the message is still dispatched: closing the balloon must not swallow
            // the key or click that closed it. VK_RIGHT is simply the wParam each message carries.
            EXPECT_FALSE(target.PreTranslateMessage(&msg)) << "the key or click still counts";
            EXPECT_EQ(ShownTip(dlg), L"") << message;
        }
    });
}

TEST_F(ScanDrop, TwoHundredDropsLeakNoWindowsAndNoGdiObjects) {
    const std::wstring text = m_scratch / L"text.png";
    // A one-byte "PNG" that can only be refused.
    WriteBytes(text, {'x'});
    WithDropReadyDialog([&](HWND dlg, DropTestDlg& target) {
        SetText(dlg, IDC_SIZE2, L"18.5");
        // Two readable images, a TIFF, a refusal and a missing file, so both the filling and the
        // failing paths run in the loop.
        const std::vector<std::wstring> files = {Image(L"png_300.png"), Image(L"jpeg_332.jpg"),
                                                 Image(L"tiff_cm.tif"), text,
                                                 m_scratch / L"gone.png"};
        // Ten warm-up drops come first, so whatever the first drops create and keep is already
        // part of the baseline.
        for (int i = 0; i < 10; ++i) DropFiles(target.DropTarget(), {files[i % files.size()]});
        const auto windows = ThreadWindowsByClass();
        const GdiCount gdi = CountGdiObjects();
        // i % 5 cycles through the files, dropping each one 40 times.
        for (int i = 0; i < 200; ++i) DropFiles(target.DropTarget(), {files[i % files.size()]});
        // Window counts are compared class by class and GDI counts type by type; any object a drop
        // leaves behind changes one of them.
        EXPECT_EQ(ThreadWindowsByClass(), windows);
        EXPECT_EQ(CountGdiObjects().byType, gdi.byType);
    });
}

// Images damaged in every way a download or a disk can damage them: each
// drop either fills the field with the size the balloon reports or changes
// nothing, and never brings the window down. (Wine's TIFF codec faults on
// some damaged TIFFs inside its own library, so TIFF is left out here.)
TEST_F(ScanDrop, DamagedImagesAtVolumeFillCorrectlyOrChangeNothing) {
    const wchar_t* sources[] = {L"png_300.png", L"jpeg_332.jpg",          L"jpeg_units_0.jpg",
                                L"gif.gif",     L"png_no_resolution.png", L"bmp_no_resolution.bmp"};
    // A fixed seed, so every run makes the same damaged files.
    std::mt19937 rng(20261212);
    std::vector<std::wstring> files;
    int n = 0;
    for (const wchar_t* source : sources) {
        const std::vector<char> original = ReadBytes(Image(source));
        ASSERT_FALSE(original.empty());
        // 60 rounds for each of the 6 sources, 360 files in all; round % 4 picks the kind of
        // damage, 15 rounds of each kind per source.
        for (int round = 0; round < 60; ++round) {
            std::vector<char> bytes = original;
            // A number in [0, limit); the small bias from the modulo does not matter here.
            auto below = [&rng](size_t limit) {
                return static_cast<size_t>(rng() % static_cast<uint32_t>(limit));
            };
            switch (round % 4) {
                case 0:  // a few bytes flipped, most likely in the header
                    // 1 + round % 5 flips within the first 64 bytes. XOR with 1..255 always
                    // changes the byte.
                    for (int i = 0; i < 1 + round % 5; ++i) {
                        bytes[below(std::min<size_t>(bytes.size(), 64))] ^=
                            static_cast<char>(1 + below(255));
                    }
                    break;
                // Keeps between 1 and size − 1 bytes, so the file is always shorter but never
                // empty.
                case 1: bytes.resize(1 + below(bytes.size() - 1)); break;  // cut short
                case 2:  // a 32-bit length or size field replaced
                    for (int i = 0; i < 4; ++i) {
                        // Four consecutive bytes starting at 8 + [0, min(size, 48) − 12). For a
                        // file of 48 bytes or more, the start lies between 8 and 43 and the write
                        // ends by byte 46, inside the header.
                        bytes[(8 + below(std::min<size_t>(bytes.size(), 48) - 12)) + i] =
                            static_cast<char>(below(256));
                    }
                    break;
                default:  // bytes flipped anywhere
                    for (int i = 0; i < 8; ++i)
                        bytes[below(bytes.size())] ^= static_cast<char>(0xFF);
                    break;
            }
            // The source name keeps its extension, and the running number keeps each name unique.
            files.push_back(m_scratch / (L"m" + std::to_wstring(n++) + L"_" + source));
            WriteBytes(files.back(), bytes);
        }
    }
    int filled = 0, refused = 0;
    WithDropReadyDialog([&](HWND dlg, DropTestDlg& target) {
        // A size of "0" leaves the result alone, so IDC_PIXELS is the only field a successful drop
        // may change.
        SetText(dlg, IDC_SIZE2, L"0");
        SetText(dlg, IDC_PIXELS, L"7");
        const WindowState untouched = Snapshot(dlg, {IDC_PIXELS});
        for (const std::wstring& file : files) {
            // A success changes the pixels field, so each refusal is checked against the value the
            // previous drop left.
            const std::wstring pixelsBefore = Text(dlg, IDC_PIXELS);
            DropFiles(target.DropTarget(), {file});
            const std::wstring tip = ShownTip(dlg);
            ASSERT_NE(tip, L"") << Utf8(file);
            EXPECT_EQ(Snapshot(dlg, {IDC_PIXELS}), untouched) << Utf8(file);
            unsigned width = 0, height = 0;
            // The balloon of a successful read starts with the width and height line; two
            // conversions means it was read. The field must then show exactly the width the
            // balloon reports.
            if (swscanf(tip.c_str(), L"宽 %u × 高 %u 像素", &width, &height) == 2) {
                EXPECT_GE(width, 1u);
                EXPECT_LE(width, 65535u);
                EXPECT_GE(height, 1u);
                EXPECT_LE(height, 65535u);
                EXPECT_EQ(Text(dlg, IDC_PIXELS), std::to_wstring(width)) << Utf8(file);
                ++filled;
            } else {
                ++refused;
                // rfind at position 0 tests whether the tip starts with the failure message's
                // opening.
                EXPECT_EQ(tip.rfind(L"无法读取“", 0), 0u) << Utf8(tip);
                EXPECT_EQ(Text(dlg, IDC_PIXELS), pixelsBefore) << Utf8(file);
            }
        }
    });
    // Every drop came back, and the damage reached both ways out.
    EXPECT_EQ(static_cast<size_t>(filled + refused), files.size());
    // More than 20 of each ensures the damage reached both the filling and the refusing paths.
    EXPECT_GT(filled, 20);
    EXPECT_GT(refused, 20);
    std::printf("damaged images: %zu made, %d read, %d refused\n", files.size(), filled, refused);
}

// ------------------------------------------------------------ the balloon among other windows

// A window of "another program": a plain top-level window of the test.
class OtherWindow {
   public:
    // A visible top-level window at the screen's corner, destroyed when it goes out of scope.
    OtherWindow()
        : m_hwnd(CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 0, 0, 1200, 900, nullptr, nullptr, nullptr, nullptr)) {}
    ~OtherWindow() { DestroyWindow(m_hwnd); }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    HWND Get() const { return m_hwnd; }

   private:
    HWND m_hwnd;
};

// True when `upper` comes before `lower` in the order of the screen's windows.
bool IsAbove(HWND upper, HWND lower) {
    // Walks the top-level windows from the top of the z-order down; the first of the two met is
    // the upper one, and false also covers neither being found.
    for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == upper) return true;
        if (w == lower) return false;
    }
    return false;
}

// The dialog active again, so that the script's Esc reaches it. (Every
// call here sends its messages at once: pumping the queue inside a step
// would run the script's next step too.)
void ActivateAgain(HWND dlg) {
    ShowWindow(dlg, SW_RESTORE);
    SetForegroundWindow(dlg);
    SetActiveWindow(dlg);
    SetFocus(GetDlgItem(dlg, IDC_SIZE1));
}

TEST_F(ScanDrop, TheBalloonGoesWhenTheWindowIsDeactivatedOrMinimised) {
    WithDropReadyDialog([](HWND dlg, DropTestDlg& target) {
        DropFiles(target.DropTarget(), {Image(L"gif.gif")});
        ASSERT_NE(ShownTip(dlg), L"");
        {
            // The inner scope destroys the other window before the dialog is activated again.
            OtherWindow other;
            // Activating another window must remove the balloon.
            SetActiveWindow(other.Get());
            EXPECT_EQ(ShownTip(dlg), L"") << "the user turned to another window";

            // A drop does not activate the window: the balloon shows, but
            // as the other program comes forward it goes under it.
            DropFiles(target.DropTarget(), {Image(L"gif.gif")});
            EXPECT_NE(GetActiveWindow(), dlg);
            ASSERT_NE(ShownTip(dlg), L"") << "a drop on an inactive window still answers";
            // The balloon must not stay above other windows: once the other window is brought to
            // the top, it lies under it.
            BringWindowToTop(other.Get());
            EXPECT_TRUE(IsAbove(other.Get(), ScanTipWindow(dlg)))
                << "the balloon floats over another program";
            EXPECT_TRUE(IsAbove(ScanTipWindow(dlg), dlg)) << "the balloon stays above its window";

            // Minimised without being active: no activation message comes.
            ShowWindow(dlg, SW_SHOWMINNOACTIVE);
            EXPECT_TRUE(IsIconic(dlg));
            EXPECT_EQ(ShownTip(dlg), L"") << "minimised while inactive";
        }
        // The other window is gone; bring the dialog back before the second round.
        ActivateAgain(dlg);
        DropFiles(target.DropTarget(), {Image(L"gif.gif")});
        ASSERT_NE(ShownTip(dlg), L"");
        // A minimise while active must close it too, and a restore must not bring it back.
        ShowWindow(dlg, SW_MINIMIZE);
        EXPECT_EQ(ShownTip(dlg), L"") << "minimised";
        ShowWindow(dlg, SW_RESTORE);
        EXPECT_EQ(ShownTip(dlg), L"") << "a restore does not bring it back";
        // The dialog must be active again so that the script's Esc ends the run.
        ActivateAgain(dlg);
    });
}

// ------------------------------------------------------------ shortcuts and roots

// A shortcut to `target` saved at `path`, as Explorer makes one.
void MakeShortcut(const std::wstring& path, const std::wstring& target) {
    // Called within the dialog run, where the thread already has OLE initialised, as
    // RegisterDragDrop requires. A failed creation ends the helper through ASSERT_EQ.
    IShellLinkW* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    IPersistFile* file = nullptr;
    EXPECT_EQ(link->SetPath(target.c_str()), S_OK);
    EXPECT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    if (file != nullptr) {
        // TRUE makes `path` the link object's current file.
        EXPECT_EQ(file->Save(path.c_str(), TRUE), S_OK);
        file->Release();
    }
    link->Release();
}

TEST_F(ScanDrop, AShortcutIsReadAsTheScanItPointsAt) {
    // A copy whose shortcut is made first and then deleted, leaving the shortcut pointing at
    // nothing.
    const std::wstring gone = m_scratch / L"gone.jpg";
    CopyFileW(Image(L"jpeg_332.jpg").c_str(), gone.c_str(), FALSE);
    const std::wstring folder = m_scratch / L"pages";
    CreateDirectoryW(folder.c_str(), nullptr);
    // A PNG that only carries the shortcut's extension is read as what it is.
    const std::wstring notALink = m_scratch / L"scan.lnk";
    CopyFileW(Image(L"png_300.png").c_str(), notALink.c_str(), FALSE);
    const std::wstring at300 = L"\n文件记录的分辨率：300 DPI";

    WithDropReadyDialog([&](HWND dlg, DropTestDlg& target) {
        // Named the way Explorer names a new shortcut, with a space and a Chinese suffix.
        const std::wstring toJpeg = m_scratch / L"jpeg_332.jpg - 快捷方式.lnk";
        MakeShortcut(toJpeg, Image(L"jpeg_332.jpg"));
        // The shortcut extension in capitals.
        const std::wstring toPng = m_scratch / L"扫描.LNK";
        MakeShortcut(toPng, Image(L"png_300.png"));
        const std::wstring toGone = m_scratch / L"gone.lnk";
        MakeShortcut(toGone, gone);
        DeleteFileW(gone.c_str());
        const std::wstring toFolder = m_scratch / L"folder.lnk";
        MakeShortcut(toFolder, folder);

        // A failure names the target the shortcut points at ("gone.jpg", "pages"), never the
        // shortcut itself. The height case gives 120 / 1.016 × 2.54 = 300.
        const DropCase cases[] = {
            {"a shortcut to a JPEG",
             {toJpeg},
             0,
             L"18.5",
             L"2416",
             L"332",
             L"宽 2416 × 高 130 像素\n文件记录的分辨率：332 DPI"},
            {"the extension in capitals, the height",
             {toPng},
             1,
             L"1.016",
             L"120",
             L"300",
             L"宽 2185 × 高 120 像素" + at300},
            {"a shortcut first of two",
             {toPng, Image(L"gif.gif")},
             0,
             L"18.5",
             L"2185",
             L"300",
             L"宽 2185 × 高 120 像素" + at300 + L"\n共拖入 2 个文件，只读取了第一个"},
            {"the file it points at is gone",
             {toGone},
             0,
             L"18.5",
             kOtherRow,
             kOtherRow,
             L"无法读取“gone.jpg”：找不到这个文件，它可能已被移动或删除。"},
            {"a shortcut to a folder",
             {toFolder},
             0,
             L"18.5",
             kOtherRow,
             kOtherRow,
             L"无法读取“pages”：这是一个文件夹，不是图像文件。"},
            {"no shortcut inside",
             {notALink},
             0,
             L"18.5",
             L"2185",
             L"300",
             L"宽 2185 × 高 120 像素" + at300},
        };
        for (const DropCase& c : cases) CheckDrop(dlg, target, c);
    });
    // Reading a shortcut leaves it as it was.
    EXPECT_EQ(ReadBytes(notALink), ReadBytes(Image(L"png_300.png")));
}

TEST_F(ScanDrop, ADriveRootIsNamedAsItIs) {
    // A root has no last component, so the refusal names the whole "C:\".
    WithDropReadyDialog([](HWND dlg, DropTestDlg& target) {
        CheckDrop(dlg, target,
                  {"a drive from 此电脑",
                   {L"C:\\"},
                   0,
                   L"18.5",
                   kOtherRow,
                   kOtherRow,
                   L"无法读取“C:\\”：这是一个文件夹，不是图像文件。"});
    });
}

}  // namespace
