#pragma once
// A book's PDF: one page per planned page, in the order they are added,
// each sized by the book's one DPI, then the page tree, the document
// information (title, producer) and the cross-reference table. Written in
// one pass; the caller owns the sink and throws its bytes away after any
// failure.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "byte_source.h"
#include "pdf_pages.h"
#include "pdf_writer.h"

// What adding a page gave: a failure ends the book; a page left out leaves
// the book as it was, and the next page may follow.
struct PdfPageResult {
    PdfWriteFailure failure = PdfWriteFailure::None;
    PdfLeftOut leftOut = PdfLeftOut::None;
};

// "Tarvex " and the version: the PDF's producer.
const char* PdfProducer();

class PdfBookWriter {
   public:
    // `dpi`: 1 to 65535, the same for every page.
    PdfBookWriter(ByteSink& sink, uint32_t dpi);

    // The file's header; first, once.
    PdfWriteFailure Begin();
    // Page `pageIndex` of `plan`, whose route is AsStored, with its data
    // copied from `file` (the source the plan was made from, unchanged since).
    PdfWriteFailure AddStoredPage(ByteSource& file, const PdfFilePlan& plan, size_t pageIndex);
    // A page the platform's codec decoded, handed in as the platform's PNG
    // encoding of its pixels (grey, RGB or palette, not interlaced, without
    // transparency), with its alpha, when it has any, as a second PNG of 8-bit
    // grey of the same size (it becomes the page's soft mask). The PNG's
    // compressed data goes in as it is; a PNG that cannot is left out with
    // PdfLeftOut::NotLossless and nothing written.
    PdfPageResult AddDecodedPage(ByteSource& png, ByteSource* alphaPng, uint16_t orientation);
    // The page tree, the document information and the cross-reference
    // table; PdfWriteFailure::NoPages when no page went in.
    PdfWriteFailure Finish(std::u16string_view title);

    size_t PageCount() const { return m_pageObjects.size(); }
    // Bytes written so far.
    uint64_t Size() const { return m_writer.Offset(); }

   private:
    // The image XObject (and its profile) of a page; its object number.
    uint32_t WriteImage(ByteSource& file, const PdfFilePlan& plan, const PdfPagePlan& page,
                        uint32_t softMask);
    // The page that draws `image`, and its content stream.
    PdfWriteFailure WritePage(uint32_t image, const PdfPagePlan& page, uint16_t orientation);
    PdfWriteFailure Failure() const;

    PdfObjectWriter m_writer;
    PdfWriteFailure m_failure = PdfWriteFailure::None;
    uint32_t m_dpi;
    uint32_t m_catalog = 0;
    uint32_t m_pages = 0;
    uint32_t m_info = 0;
    PlainArray<uint32_t> m_pageObjects;
};
