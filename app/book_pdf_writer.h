#pragma once
// Makes a book's PDF on disk from listed scans, one scan at a time. The
// PDF is written to a hidden temporary file beside the target and takes the
// target's name only once it is complete, so that a stop, a failure or a
// full disk leaves no PDF and no temporary file, and a file of that name
// stays as it was. Pages the core cannot take as they are stored are
// decoded by the platform's codec and handed in losslessly, one page in
// memory at a time. The scans are opened for reading only.
#include <cstdint>

#include "book_pdf_report.h"
#include "file_handle.h"
#include "pdf_book.h"
#include "wide_string.h"

// Where the PDF's bytes go: the temporary file. The writer hands over
// large pieces itself.
class CPdfFileSink final : public ByteSink {
   public:
    void Attach(HANDLE file) { m_hFile = file; }
    bool Write(const uint8_t* data, size_t length) override;
    // The platform's code of the first failed write; 0 while none failed.
    uint32_t Error() const { return m_nError; }

   private:
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    uint32_t m_nError = 0;
};

class CBookPdfWriter {
   public:
    // `title`: the PDF's title; `dpi`: 1 to 65535, for every page.
    CBookPdfWriter(const CString& target, const Text16& title, uint32_t dpi);
    // An unfinished PDF is abandoned.
    ~CBookPdfWriter();
    CBookPdfWriter(const CBookPdfWriter&) = delete;
    CBookPdfWriter& operator=(const CBookPdfWriter&) = delete;

    enum class Added {
        Pages,    // every page of the scan went in
        LeftOut,  // some or all of its pages did not: `reason` says why
        Failed,   // the PDF itself cannot go on: Result() says why
    };
    // Puts the pages of the scan at `path` in, in order. The temporary file
    // is made at the first call. Needs COM on the calling thread.
    Added AddScan(const CString& path, Text16& reason);
    // Completes the PDF and moves it over the target; Result() says how it
    // went.
    void Finish();
    // Removes the temporary file of a PDF that was not completed; the
    // result says it was stopped unless a failure came first.
    void Abandon();

    const PdfResult& Result() const { return m_result; }

   private:
    bool Begin();
    void Fail(PdfFailure failure, uint32_t error = 0);
    // The core's failure: the sink's own error when the disk refused bytes.
    void FailWith(PdfWriteFailure failure);
    // A page of `file` that the codec decodes; false when the PDF failed.
    bool AddDecodedPage(HANDLE file, uint32_t frame, uint16_t orientation, PdfLeftOut& leftOut);

    CString m_strTarget;
    Text16 m_title;
    CString m_strTemporary;
    CFileHandle m_file;
    CPdfFileSink m_sink;
    PdfBookWriter m_book;
    PdfResult m_result;
    bool m_bBegun = false;
    bool m_bEnded = false;  // completed, failed or abandoned
};
