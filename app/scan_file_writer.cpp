#include "scan_file_writer.h"

#include "file_byte_source.h"
#include "plan_file_writer.h"
#include "resolution_writer.h"
#include "scan_file_reader.h"

namespace {

// A written file must read back with the same pixels and the new DPI.
class CReadBackCheck final : public CWrittenFileCheck {
   public:
    CReadBackCheck(uint32_t width, uint32_t height, uint32_t dpi)
        : m_nWidth(width), m_nHeight(height), m_nDpi(dpi) {}

    bool Accepts(const CString& path) override {
        return ShowsWrittenDpi(ReadScanFile(path), m_nWidth, m_nHeight, m_nDpi);
    }

   private:
    uint32_t m_nWidth;
    uint32_t m_nHeight;
    uint32_t m_nDpi;
};

WriteOutcome Planned(const CString& path, uint32_t expectedWidth, uint32_t expectedHeight,
                     uint32_t dpi) {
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
        outcome = ApplyPlanToOpenFile(path, file, planned.plan, check);
    }
    return outcome;
}

}  // namespace

WriteOutcome WriteScanFile(const CString& path, uint32_t expectedWidth, uint32_t expectedHeight,
                           uint32_t dpi) {
    WriteOutcome outcome = Planned(path, expectedWidth, expectedHeight, dpi);
    // Read again once the file is closed: what it records now, and for a
    // swapped-in file one more check that the swap left it right.
    const ScanOutcome after = ReadScanFile(path);
    if (after.failure == ScanFailure::None) outcome.recorded = after.recorded;
    if (outcome.reason == WriteReason::Written &&
        !ShowsWrittenDpi(after, expectedWidth, expectedHeight, dpi)) {
        outcome.reason = WriteReason::VerifyFailed;
    }
    return outcome;
}
