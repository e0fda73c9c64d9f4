#include "scan_file_writer.h"

#include <wincodec.h>
#include <windows.h>

#include <optional>

#include "com_ptr.h"
#include "file_byte_source.h"
#include "plan_file_writer.h"
#include "resolution_writer.h"
#include "scan_file_reader.h"

namespace {

// The image codec's own opinion: the file still opens and its first frame
// has the pixels the header reader found (as stored: a sideways photo's
// sides come swapped).
bool CodecOpens(const CString& path, uint32_t width, uint32_t height) {
    // Shared for writing: the writer may still hold the file open.
    const CFileHandle file = OpenToLook(path);
    if (!file.IsOpen()) return false;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    UINT frameWidth = 0;
    UINT frameHeight = 0;
    if (FAILED(CreateImagingFactory(factory)) ||
        FAILED(OpenCodecFrame(factory.Get(), file.Get(), decoder, frame)) ||
        FAILED(frame->GetSize(&frameWidth, &frameHeight))) {
        return false;
    }
    return (frameWidth == width && frameHeight == height) ||
           (frameWidth == height && frameHeight == width);
}

// A written file must read back with the same pixels and the new DPI, and
// still open in the image codec.
class CReadBackCheck final : public CWrittenFileCheck {
   public:
    CReadBackCheck(uint32_t width, uint32_t height, uint32_t dpi)
        : m_nWidth(width), m_nHeight(height), m_nDpi(dpi) {}

    bool Accepts(const CString& path) override {
        m_readBack = ReadScanFile(path);
        return ShowsWrittenDpi(m_readBack, m_nWidth, m_nHeight, m_nDpi) &&
               CodecOpens(path, m_nWidth, m_nHeight);
    }
    const ScanOutcome& ReadBack() const { return m_readBack; }

   private:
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
    CFileByteSource source(file.Get());
    if (!source.IsValid()) {
        WriteOutcome failed;
        failed.reason = WriteReason::Other;
        failed.errorCode = ::GetLastError();
        return failed;
    }
    const ResolutionWritePlan planned = PlanResolutionWrite(source, dpi);
    WriteOutcome outcome;
    if (planned.refusal != WriteRefusal::None) {
        outcome.reason = ReasonFromRefusal(planned.refusal);
    } else if (planned.width != expectedWidth || planned.height != expectedHeight) {
        outcome.reason = WriteReason::ChangedSinceReading;
    } else {
        CReadBackCheck check(expectedWidth, expectedHeight, dpi);
        const bool inPlace = IsInPlace(planned.plan);
        outcome = ApplyPlanToOpenFile(path, file, planned.plan, check);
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
