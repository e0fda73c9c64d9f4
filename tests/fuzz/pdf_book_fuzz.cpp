// Arbitrary bytes as a scan and as a decoded page's PNG, through the PDF
// page plan and the book writer: the plan must point only inside the file
// and add up, and every book that is finished must read back whole: each
// cross-reference entry at its object, each stream as long as it says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_input.h"
#include "pdf_book.h"
#include "pdf_structure.h"

namespace {

using pdf_structure::MemorySink;

// Counts what it is given and keeps none of it, for books too big to read back.
class CountingSink final : public ByteSink {
   public:
    bool Write(const uint8_t*, size_t length) override {
        size += length;
        return true;
    }
    uint64_t size = 0;
};

// Beyond this a finished book is only counted.
constexpr uint64_t kReadBackLimit = uint64_t{16} << 20;

void CheckPlan(const PdfFilePlan& plan, uint64_t size) {
    Require(plan.decodeEveryFrame == plan.pages.empty());
    for (const PdfByteRange& range : plan.ranges) {
        Require(range.length > 0 && range.offset <= size && range.length <= size - range.offset);
    }
    for (const PdfPagePlan& page : plan.pages) {
        Require((page.route == PdfRoute::LeftOut) == (page.reason != PdfLeftOut::None));
        Require(page.orientation >= 1 && page.orientation <= 8);
        if (page.route != PdfRoute::AsStored) continue;
        Require(page.width >= 1 && page.width <= 65535 && page.height >= 1 && page.height <= 65535);
        Require(page.dataRangeCount >= 1 &&
                page.firstDataRange + uint64_t{page.dataRangeCount} <= plan.ranges.size());
        uint64_t total = 0;
        for (uint32_t i = 0; i < page.dataRangeCount; ++i) {
            total += plan.ranges[page.firstDataRange + i].length;
        }
        Require(total == page.dataLength);
        total = 0;
        Require(page.firstIccRange + uint64_t{page.iccRangeCount} <= plan.ranges.size());
        for (uint32_t i = 0; i < page.iccRangeCount; ++i) {
            total += plan.ranges[page.firstIccRange + i].length;
        }
        Require(total == page.iccLength);
        const PdfImageCoding& coding = page.coding;
        if (coding.colours == PdfColours::Indexed) {
            Require(coding.paletteEntries >= 1 && coding.paletteEntries <= 256);
            Require(page.palette.offset <= size &&
                    page.palette.length <= size - page.palette.offset);
            Require(page.palette.length ==
                    coding.paletteEntries * (coding.palette == PdfPalette::Rgb8 ? 3u : 6u));
        }
    }
}

// The book of every stored page of the file and the file as a decoded page.
PdfWriteFailure WriteBook(ByteSink& sink, MemorySource& source, const PdfFilePlan& plan,
                          uint32_t dpi, uint64_t& written) {
    PdfBookWriter book(sink, dpi);
    Require(book.Begin() == PdfWriteFailure::None);
    for (size_t i = 0; i < plan.pages.size(); ++i) {
        if (plan.pages[i].route != PdfRoute::AsStored) continue;
        // Memory holds every byte the plan names: no page may fail.
        Require(book.AddStoredPage(source, plan, i) == PdfWriteFailure::None);
    }
    const PdfPageResult decoded =
        book.AddDecodedPage(source, &source, plan.pages.size() % 9 == 0 ? 1 : 5);
    Require(decoded.failure == PdfWriteFailure::None);
    const PdfWriteFailure failure = book.Finish(u"扫描(1)\\");
    Require(failure == PdfWriteFailure::None ||
            (failure == PdfWriteFailure::NoPages && book.PageCount() == 0));
    written = book.Size();
    return failure;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySource source(data, size);
    const PdfFilePlan plan = PlanPdfFile(source);
    CheckPlan(plan, size);

    uint64_t stored = 0;
    for (const PdfPagePlan& page : plan.pages) {
        if (page.route == PdfRoute::AsStored) stored += page.dataLength + page.iccLength;
    }
    const uint32_t dpi = 1 + static_cast<uint32_t>(size % 65535);
    if (stored + size > kReadBackLimit) {
        CountingSink sink;
        uint64_t written = 0;
        if (WriteBook(sink, source, plan, dpi, written) == PdfWriteFailure::None) {
            Require(written == sink.size);
        }
        return 0;
    }
    MemorySink sink;
    uint64_t written = 0;
    if (WriteBook(sink, source, plan, dpi, written) != PdfWriteFailure::None) return 0;
    // A finished book has handed every byte to the sink.
    Require(written == sink.bytes.size());
    MemorySource book(sink.bytes.data(), sink.bytes.size());
    const pdf_structure::PdfFile file = pdf_structure::ReadPdf(book);
    Require(file.fault.empty());
    return 0;
}
