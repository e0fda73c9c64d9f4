#include "pdf_book.h"

const char* PdfProducer() {
    return "Tarvex " TARVEX_DISPLAY_VERSION;
}

PdfBookWriter::PdfBookWriter(ByteSink& sink, uint32_t dpi) : m_writer(sink), m_dpi(dpi) {}

PdfWriteFailure PdfBookWriter::Begin() {
    return PdfWriteFailure::NoPages;
}

PdfWriteFailure PdfBookWriter::AddStoredPage(ByteSource&, const PdfFilePlan&, size_t) {
    return PdfWriteFailure::NoPages;
}

PdfPageResult PdfBookWriter::AddDecodedPage(ByteSource&, ByteSource*, uint16_t) {
    return {PdfWriteFailure::NoPages, PdfLeftOut::None};
}

PdfWriteFailure PdfBookWriter::Finish(std::u16string_view) {
    return PdfWriteFailure::NoPages;
}
