#include "scan_file_writer.h"

#include <wincodec.h>
#include <windows.h>

#include <optional>

#include "block_cache_source.h"
#include "com_ptr.h"
#include "file_byte_source.h"
#include "image_header.h"
#include "plan_file_writer.h"
#include "resolution_writer.h"
#include "scan_file_reader.h"
#include "write_check.h"

namespace {

// The sides of the codec's first frame, or none when it cannot open the
// file. Shared for writing: the writer may still hold the file open.
std::optional<FrameSides> CodecFrameSides(const CString& path) {
    const CFileHandle file = OpenToLook(path);
    if (!file.IsOpen()) return std::nullopt;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    UINT width = 0;
    UINT height = 0;
    if (FAILED(CreateImagingFactory(factory)) ||
        FAILED(OpenCodecFrame(factory.Get(), file.Get(), decoder, frame)) ||
        FAILED(frame->GetSize(&width, &height))) {
        return std::nullopt;
    }
    return FrameSides{width, height};
}

// An in-place write is checked by the header walker alone: the records it
// wrote, in their places, and the bytes around them (the plan file writer
// compares those). A grown file's structure changed, so the header reader
// reads it whole and the image codec must still see what it saw before.
class CReadBackCheck final : public CWrittenFileCheck {
   public:
    CReadBackCheck(const CString& path, const ImageHeader& before, uint32_t width, uint32_t height,
                   uint32_t dpi)
        : m_path(path), m_before(before), m_nWidth(width), m_nHeight(height), m_nDpi(dpi) {}

    bool AcceptsInPlace(ByteSource& written) override {
        const ImageHeader after = WalkImageHeader(written);
        m_readBack = ScanOutcomeFromHeader(after);
        return RecordsHoldWrittenDpi(m_before, after, m_nDpi) &&
               ShowsWrittenDpi(m_readBack, m_nWidth, m_nHeight, m_nDpi);
    }

    bool Accepts(const CString& path) override {
        if (!ShowsWrittenDpi(ReadScanFile(path), m_nWidth, m_nHeight, m_nDpi)) return false;
        // The original is asked only when the new file disappoints: opening
        // a page in the codec may decode all of it.
        const std::optional<FrameSides> after = CodecFrameSides(path);
        if (after && FrameMatches(*after, m_before.storedWidth, m_before.storedHeight)) return true;
        return CodecKeepsItsView(CodecFrameSides(m_path), after);
    }

    const ScanOutcome& ReadBack() const { return m_readBack; }

   private:
    CString m_path;
    const ImageHeader& m_before;
    uint32_t m_nWidth;
    uint32_t m_nHeight;
    uint32_t m_nDpi;
    ScanOutcome m_readBack;
};

// Plans and writes; `readBack` is set when the check already read the
// file itself as it now stays (an accepted in-place write).
WriteOutcome Planned(const CString& path, uint32_t expectedWidth, uint32_t expectedHeight,
                     uint32_t dpi, std::optional<ScanOutcome>& readBack) {
    CFileHandle file;
    const WriteOutcome opened = OpenForWriting(path, file);
    if (opened.reason != WriteReason::Written) return opened;
    CFileByteSource disk(file.Get());
    if (!disk.IsValid()) {
        WriteOutcome failed;
        failed.reason = WriteReason::Other;
        failed.errorCode = ::GetLastError();
        return failed;
    }
    // One read of the header region serves the walk, the plan and the
    // bytes an undo would need.
    BlockCacheSource source(disk);
    const ImageHeader header = WalkImageHeader(source);
    const ResolutionWritePlan planned = PlanResolutionWrite(source, header, dpi);
    WriteOutcome outcome;
    if (planned.refusal != WriteRefusal::None) {
        outcome.reason = ReasonFromRefusal(planned.refusal);
    } else if (planned.width != expectedWidth || planned.height != expectedHeight) {
        outcome.reason = WriteReason::ChangedSinceReading;
    } else {
        CReadBackCheck check(path, header, expectedWidth, expectedHeight, dpi);
        const bool inPlace = IsInPlace(planned.plan);
        outcome = ApplyPlanToOpenFile(path, file, source, planned.plan, check);
        if (inPlace && outcome.reason == WriteReason::Written) readBack = check.ReadBack();
    }
    return outcome;
}

}  // namespace

WriteOutcome WriteScanFile(const CString& path, uint32_t expectedWidth, uint32_t expectedHeight,
                           uint32_t dpi) {
    std::optional<ScanOutcome> readBack;
    WriteOutcome outcome = Planned(path, expectedWidth, expectedHeight, dpi, readBack);
    // What the file records now; for a swapped-in file one more check that
    // the swap left it right.
    const ScanOutcome after = readBack ? *readBack : ReadScanFile(path);
    if (after.failure == ScanFailure::None) outcome.recorded = after.recorded;
    if (outcome.reason == WriteReason::Written &&
        !ShowsWrittenDpi(after, expectedWidth, expectedHeight, dpi)) {
        outcome.reason = WriteReason::VerifyFailed;
    }
    return outcome;
}
