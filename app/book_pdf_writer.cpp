/*
 * Builds a book PDF through CBookPdfWriter. AddScan opens each scan, plans its pages with
 * PlanPdfFile, and then for each page either copies it as stored, decodes it through
 * AddDecodedPage, or notes it as left out. Begin runs at the first AddScan or Finish and creates
 * the temporary file that CPdfFileSink writes into. Fail keeps only the first failure and calls
 * Abandon, which deletes the temporary file and sets m_bEnded, so every later call does nothing.
 * Finish flushes the file, closes it and renames it onto the target.
 */
#include "book_pdf_writer.h"

#include <windows.h>

#include "block_cache_source.h"
#include "decoded_page.h"
#include "file_byte_source.h"
#include "plan_file_writer.h"
#include "scan_file_reader.h"
#include "scan_reading.h"

namespace {

CString LongPath(const CString& path) {
    return FromUtf16(LongPathForm(AsUtf16(path)));
}

// "D:\out\book.pdf" gives "book.pdf"; a path with no separator is returned whole.
CString FileNameOf(const CString& path) {
    const LPCWSTR text = path.GetString();
    int start = path.GetLength();
    while (start > 0 && text[start - 1] != L'\\' && text[start - 1] != L'/') --start;
    return CString(text + start);
}

// It is only called for a decoding other than Done, so Failed, and anything unexpected, counts as
// Unreadable.
PdfLeftOut LeftOutFor(PageDecoding decoding) {
    switch (decoding) {
        case PageDecoding::NotLossless: return PdfLeftOut::NotLossless;
        case PageDecoding::TooLarge: return PdfLeftOut::SizeOutOfRange;
        case PageDecoding::Done:
        case PageDecoding::Failed: break;
    }
    return PdfLeftOut::Unreadable;
}

}  // namespace

bool CPdfFileSink::Write(const uint8_t* data, size_t length) {
    // After the first failed write, later writes are skipped and return false, so m_nError keeps
    // the first error code.
    if (m_nError == 0) m_nError = WriteAll(m_hFile, nullptr, data, length);
    return m_nError == 0;
}

// Members start in their declared order, and m_sink is declared before m_book, so the sink exists
// when the book is built on it.
CBookPdfWriter::CBookPdfWriter(const CString& target, const Text16& title, uint32_t dpi)
    : m_strTarget(target), m_title(title), m_book(m_sink, dpi) {
    m_result.dpi = dpi;
    // The file name is set before any writing, so a result can name the file even after a failure.
    m_result.fileName = AsUtf16(FileNameOf(target));
}

CBookPdfWriter::~CBookPdfWriter() {
    Abandon();
}

bool CBookPdfWriter::Begin() {
    // m_bBegun is set first, so a Begin that failed is not retried; the Fail it calls also sets
    // m_bEnded.
    m_bBegun = true;
    // A read-only file of that name is not replaced: said before any work
    // (Windows would refuse the rename only at the end; Wine would not).
    const DWORD existing = ::GetFileAttributesW(LongPath(m_strTarget));
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY) != 0) {
        Fail(PdfFailure::TargetReadOnly);
        return false;
    }
    const WriteOutcome created = CreateTemporaryFile(m_strTarget, m_strTemporary, m_file);
    if (created.reason != WriteReason::Written) {
        // Cleared before Fail, so that Abandon tries to delete no path.
        m_strTemporary = CString();
        Fail(PdfFailureFromError(created.errorCode), created.errorCode);
        return false;
    }
    // The sink is attached before m_book.Begin, so anything it writes goes to the temporary file.
    m_sink.Attach(m_file.Get());
    const PdfWriteFailure failure = m_book.Begin();
    if (failure != PdfWriteFailure::None) {
        FailWith(failure);
        return false;
    }
    return true;
}

void CBookPdfWriter::Fail(PdfFailure failure, uint32_t error) {
    // Only the first failure is kept; a later one, such as one that follows the first, leaves it
    // alone.
    if (m_result.failure == PdfFailure::None) {
        m_result.failure = failure;
        m_result.errorCode = error;
    }
    Abandon();
}

void CBookPdfWriter::FailWith(PdfWriteFailure failure) {
    // A Sink failure that carries an error code is reported as the platform's error, for example a
    // full disk, rather than as the writer's.
    if (failure == PdfWriteFailure::Sink && m_sink.Error() != 0) {
        Fail(PdfFailureFromError(m_sink.Error()), m_sink.Error());
        return;
    }
    if (m_result.failure == PdfFailure::None) m_result.writerFailure = failure;
    Fail(PdfFailure::Writer);
}

CBookPdfWriter::Added CBookPdfWriter::AddScan(const CString& path, Text16& reason) {
    // Once the PDF has ended, every call fails; the first call also creates the temporary file.
    if (m_bEnded || (!m_bBegun && !Begin())) return Added::Failed;
    const CFileHandle file = OpenToLook(path);
    if (!file.IsOpen()) {
        reason = PdfLeftOutText(PdfLeftOut::Unreadable);
        ++m_result.leftOut;
        // A scan that cannot be opened is left out and the PDF goes on; leftOut counts scans, not
        // pages.
        return Added::LeftOut;
    }
    // Plan and pages from one look at the file: the planner's many small
    // reads come from the cache, the pages' large ones pass through it.
    CFileByteSource disk(file.Get());
    BlockCacheSource source(disk);
    PdfFilePlan plan;
    // An invalid byte source gives a plan of one left-out page marked Unreadable, so the loop
    // below reports the scan once.
    if (disk.IsValid()) {
        plan = PlanPdfFile(source);
    } else {
        plan.pages.push_back(PdfPagePlan{});
        plan.pages.back().reason = PdfLeftOut::Unreadable;
    }

    PdfLeftOut leftOut = PdfLeftOut::None;
    if (plan.decodeEveryFrame) {
        // A format only the codec knows: each of its frames, upright.
        ComPtr<IWICImagingFactory> factory;
        ComPtr<IWICBitmapDecoder> decoder;
        UINT frames = 0;
        // If any step fails, frames stays 0, so no page is added and the scan is reported
        // Unreadable. This decoder only counts the frames; each page opens its own in
        // AddDecodedPage.
        if (FAILED(CreateImagingFactory(factory)) ||
            FAILED(factory->CreateDecoderFromFileHandle(reinterpret_cast<ULONG_PTR>(file.Get()),
                                                        nullptr, WICDecodeMetadataCacheOnDemand,
                                                        decoder.Receive())) ||
            FAILED(decoder->GetFrameCount(&frames)) || frames == 0) {
            leftOut = PdfLeftOut::Unreadable;
        }
        for (UINT frame = 0; frame < frames; ++frame) {
            if (!AddDecodedPage(file.Get(), frame, 1, leftOut)) return Added::Failed;
        }
    }
    for (size_t page = 0; page < plan.pages.size(); ++page) {
        const PdfPagePlan& pagePlan = plan.pages[page];
        switch (pagePlan.route) {
            case PdfRoute::AsStored: {
                const PdfWriteFailure failure = m_book.AddStoredPage(source, plan, page);
                if (failure != PdfWriteFailure::None) {
                    FailWith(failure);
                    return Added::Failed;
                }
                break;
            }
            case PdfRoute::Decode:
                if (!AddDecodedPage(file.Get(), pagePlan.frame, pagePlan.orientation, leftOut)) {
                    return Added::Failed;
                }
                break;
            case PdfRoute::LeftOut:
                // Only the first reason is kept, so a scan with several left-out pages counts
                // once.
                if (leftOut == PdfLeftOut::None) leftOut = pagePlan.reason;
                break;
        }
    }
    // Updated after each scan, so a result read after a later failure shows the pages that went
    // in.
    m_result.pages = m_book.PageCount();
    if (leftOut == PdfLeftOut::None) return Added::Pages;
    reason = PdfLeftOutText(leftOut);
    ++m_result.leftOut;
    return Added::LeftOut;
}

bool CBookPdfWriter::AddDecodedPage(HANDLE file, uint32_t frame, uint16_t orientation,
                                    PdfLeftOut& leftOut) {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmapDecoder> decoder;
    HRESULT hr = CreateImagingFactory(factory);
    if (SUCCEEDED(hr)) {
        hr =
            factory->CreateDecoderFromFileHandle(reinterpret_cast<ULONG_PTR>(file), nullptr,
                                                 WICDecodeMetadataCacheOnDemand, decoder.Receive());
    }
    // The one decoded page held: encoded, handed in, then let go.
    CMemoryPng colour;
    CMemoryPng alpha;
    const PageDecoding decoding =
        SUCCEEDED(hr) ? EncodeFrameAsPng(factory.Get(), decoder.Get(), frame, colour, alpha, hr)
                      : PageDecoding::Failed;
    // Released before the page is handed to the book, so only the two encoded PNGs are held while
    // it goes in.
    decoder.Reset();
    if (decoding != PageDecoding::Done) {
        if (leftOut == PdfLeftOut::None) leftOut = LeftOutFor(decoding);
        // A page that cannot be decoded is left out with the first reason kept; true, because the
        // PDF itself can go on.
        return true;
    }
    MemorySource colourSource(colour.Data(), colour.Size());
    MemorySource alphaSource(alpha.Data(), alpha.Size());
    // An empty alpha PNG passes no alpha source.
    const PdfPageResult added =
        m_book.AddDecodedPage(colourSource, alpha.IsEmpty() ? nullptr : &alphaSource, orientation);
    if (added.failure != PdfWriteFailure::None) {
        FailWith(added.failure);
        return false;
    }
    // The book itself may still leave the page out; that reason is kept only if none came earlier.
    if (added.leftOut != PdfLeftOut::None && leftOut == PdfLeftOut::None) leftOut = added.leftOut;
    return true;
}

void CBookPdfWriter::Finish() {
    if (m_bEnded) return;
    // With no scan added, Begin runs here, so Finish still writes a PDF.
    if (!m_bBegun && !Begin()) return;
    const PdfWriteFailure finished =
        m_book.Finish(std::u16string_view(m_title.data(), m_title.size()));
    if (finished != PdfWriteFailure::None) {
        FailWith(finished);
        return;
    }
    // Flushed before the rename, so the bytes are on disk before the file takes the target's name;
    // a failed flush fails the PDF.
    if (!::FlushFileBuffers(m_file.Get())) {
        const DWORD error = ::GetLastError();
        Fail(PdfFailureFromError(error), error);
        return;
    }
    // The handle is closed before the file is moved.
    m_file.Close();
    // The new file shows once it has the target's name; one rename puts it
    // there, over a file of that name the user agreed to replace.
    const CString target = LongPath(m_strTarget);
    if (!::SetFileAttributesW(m_strTemporary, FILE_ATTRIBUTE_NORMAL) ||
        !::MoveFileExW(m_strTemporary, target,
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        // The target is looked at after the failure, so the reason can tell a missing, existing or
        // read-only target apart.
        const DWORD existing = ::GetFileAttributesW(target);
        Fail(PdfFailureOfReplacing(error, existing != INVALID_FILE_ATTRIBUTES,
                                   (existing & FILE_ATTRIBUTE_READONLY) != 0),
             error);
        return;
    }
    // Cleared because the file now has the target's name; Abandon from the destructor then deletes
    // nothing.
    m_strTemporary = CString();
    m_result.pages = m_book.PageCount();
    m_result.bytes = m_book.Size();
    m_bEnded = true;
}

void CBookPdfWriter::Abandon() {
    // Marked Stopped only when no failure came first and the PDF was not completed.
    if (m_result.failure == PdfFailure::None && !m_bEnded) m_result.failure = PdfFailure::Stopped;
    m_bEnded = true;
    m_file.Close();
    if (!m_strTemporary.IsEmpty()) ::DeleteFileW(m_strTemporary);
    m_strTemporary = CString();
}
