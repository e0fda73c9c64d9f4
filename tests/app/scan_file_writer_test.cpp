// A DPI written into real scans (made by ImageMagick before the run) the
// way the batch window writes it: planned by the resolution writer, carried
// out on the file, read back. Files it must not write keep every byte.
#include "scan_file_writer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "com_ptr.h"
#include "ole_library.h"
#include "scan_file_reader.h"
#include "scratch_files.h"

namespace {

std::wstring ScanImage(const wchar_t* name) {
    const char* dir = std::getenv("TARVEX_SCAN_IMAGES");
    std::wstring path = L"Z:";
    for (const char* p = dir ? dir : "."; *p != '\0'; ++p) path += *p == '/' ? L'\\' : wchar_t(*p);
    return path + L"\\" + name;
}

class ScanFileWriter : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { ASSERT_TRUE(SUCCEEDED(Ole()->OleInitialize(nullptr))); }
    static void TearDownTestSuite() { Ole()->OleUninitialize(); }

    // A copy of one of the made images in the test's own folder.
    std::wstring Copy(const wchar_t* name) {
        const std::wstring path = m_dir / name;
        const std::vector<char> bytes = ReadBytes(ScanImage(name));
        EXPECT_FALSE(bytes.empty()) << "no image made before the run";
        WriteBytes(path, bytes);
        return path;
    }

    ScratchDir m_dir{L"scan-writer"};
};

size_t DifferingBytes(const std::vector<char>& a, const std::vector<char>& b) {
    size_t count = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
    return count;
}

TEST_F(ScanFileWriter, WritesTheDpiAndReadsItBack) {
    struct Case {
        const wchar_t* name;
        bool grows;
    };
    const Case cases[] = {
        {L"jpeg_332.jpg", false},           // JFIF density in place
        {L"png_300.png", false},            // pHYs in place
        {L"png_no_resolution.png", true},   // pHYs inserted
        {L"tiff_cm.tif", false},            // resolution tags in place
        {L"tiff_two_pages.tif", false},     // every page's tags
        {L"bmp_no_resolution.bmp", false},  // pixels per metre in the header
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        const std::wstring path = Copy(c.name);
        const std::vector<char> before = ReadBytes(path);
        const ScanOutcome read = ReadScanFile(path.c_str());
        ASSERT_EQ(read.failure, ScanFailure::None);

        const WriteOutcome outcome = WriteScanFile(path.c_str(), read.width, read.height, 417);

        EXPECT_EQ(outcome.reason, WriteReason::Written) << "error " << outcome.errorCode;
        ASSERT_TRUE(outcome.recorded.has_value());
        EXPECT_NEAR(outcome.recorded->x, 417.0, 0.02);
        EXPECT_NEAR(outcome.recorded->y, 417.0, 0.02);
        const ScanOutcome again = ReadScanFile(path.c_str());
        EXPECT_EQ(again.width, read.width);
        EXPECT_EQ(again.height, read.height);
        const std::vector<char> after = ReadBytes(path);
        EXPECT_EQ(after.size() > before.size(), c.grows);
        if (!c.grows) {
            EXPECT_LE(DifferingBytes(before, after), 48u) << "only the records change";
        }
        EXPECT_EQ(m_dir.Names().size(), 1u) << "no temporary file left";
        DeleteFileW(path.c_str());
    }
}

// The image codec is asked only where a write changed the file's
// structure, and then judged against what it said of the original. A file
// it never could open (Wine's codec and 16-bit grey with alpha) is written
// all the same: in place without it, grown with no opinion from it.
TEST_F(ScanFileWriter, AFileTheCodecCannotOpenIsWrittenInPlaceAndGrown) {
    struct Case {
        const wchar_t* name;
        bool grows;
    };
    const Case cases[] = {
        {L"tiff_gray_alpha_16.tif", false},
        {L"tiff_gray_alpha_16_no_resolution.tif", true},
    };
    ComPtr<IWICImagingFactory> factory;
    ASSERT_TRUE(SUCCEEDED(CreateImagingFactory(factory)));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        const std::wstring path = Copy(c.name);
        {
            // What the test stands on: the codec cannot open it.
            const CFileHandle file = OpenToLook(path.c_str());
            ComPtr<IWICBitmapDecoder> decoder;
            ComPtr<IWICBitmapFrameDecode> frame;
            UINT width = 0;
            UINT height = 0;
            ASSERT_TRUE(FAILED(OpenCodecFrame(factory.Get(), file.Get(), decoder, frame)) ||
                        FAILED(frame->GetSize(&width, &height)))
                << "the codec opens it here: the case shows nothing";
        }
        const std::vector<char> before = ReadBytes(path);
        const ScanOutcome read = ReadScanFile(path.c_str());
        ASSERT_EQ(read.failure, ScanFailure::None);

        const WriteOutcome outcome = WriteScanFile(path.c_str(), read.width, read.height, 300);

        EXPECT_EQ(outcome.reason, WriteReason::Written) << "error " << outcome.errorCode;
        ASSERT_TRUE(outcome.recorded.has_value());
        EXPECT_NEAR(outcome.recorded->x, 300.0, 0.02);
        const std::vector<char> after = ReadBytes(path);
        EXPECT_EQ(after.size() > before.size(), c.grows);
        if (!c.grows) {
            EXPECT_LE(DifferingBytes(before, after), 16u) << "only the records change";
        }
        EXPECT_EQ(m_dir.Names().size(), 1u) << "no temporary file left";
        DeleteFileW(path.c_str());
    }
}

TEST_F(ScanFileWriter, FilesItMustNotWriteKeepEveryByte) {
    struct Case {
        const char* what;
        const wchar_t* name;
        WriteReason reason;
        uint32_t widthOffset;  // added to the width the list shows
        std::function<std::function<void()>(const std::wstring&)> obstruct;
    };
    const auto none = [](const std::wstring&) { return std::function<void()>([] {}); };
    const Case cases[] = {
        {"keeps no resolution", L"gif.gif", WriteReason::NoResolutionRecord, 0, none},
        {"changed since reading", L"jpeg_332.jpg", WriteReason::ChangedSinceReading, 1, none},
        {"grown file changed since reading", L"png_no_resolution.png",
         WriteReason::ChangedSinceReading, 7, none},
        {"read-only", L"jpeg_332.jpg", WriteReason::ReadOnly, 0,
         [](const std::wstring& path) {
             SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
             return std::function<void()>([] {});
         }},
        {"locked", L"png_no_resolution.png", WriteReason::Locked, 0,
         [](const std::wstring& path) {
             const HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, 0, nullptr);
             return std::function<void()>([other] { CloseHandle(other); });
         }},
        {"vanished", L"tiff_cm.tif", WriteReason::Missing, 0,
         [](const std::wstring& path) {
             DeleteFileW(path.c_str());
             return std::function<void()>([] {});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = Copy(c.name);
        const std::vector<char> before = ReadBytes(path);
        const ScanOutcome read = ReadScanFile(path.c_str());
        const std::function<void()> release = c.obstruct(path);

        const WriteOutcome outcome =
            WriteScanFile(path.c_str(), read.width + c.widthOffset, read.height, 300);
        release();

        EXPECT_EQ(outcome.reason, c.reason) << "error " << outcome.errorCode;
        if (c.reason != WriteReason::Missing) {
            EXPECT_TRUE(ReadBytes(path) == before);
            EXPECT_EQ(m_dir.Names().size(), 1u);
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
        EXPECT_TRUE(m_dir.Names().empty());
    }
}

}  // namespace
