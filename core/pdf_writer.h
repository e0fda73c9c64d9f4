#pragma once
// The PDF object writer: a header, numbered objects, streams whose length is
// known before their data, a classic cross-reference table and a trailer,
// all written in one pass to a sink. Numbers, strings and names are written
// by our own formatting, never through the C library's locale.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "byte_source.h"
#include "plain_array.h"

// Where the PDF goes: a file in the program, memory or a counter in tests.
class ByteSink {
   public:
    // False when the bytes could not all be written (a full disk, a lost
    // share); the writer then stops and reports PdfWriteFailure::Sink.
    virtual bool Write(const uint8_t* data, size_t length) = 0;

   protected:
    ~ByteSink() = default;
};

// Why a PDF could not be finished. Any of these leaves the sink's bytes
// unusable: the caller throws them away.
enum class PdfWriteFailure {
    None,
    Sink,        // the sink refused bytes
    SourceRead,  // a page's file could not be read where its plan said
    TooLarge,    // past 9 999 999 999 bytes, more than a classic cross-reference table holds
    NoPages,     // a document needs at least one page
};

// The failure as the summary shows it after "PDF未生成：".
Text16 PdfWriteFailureText(PdfWriteFailure failure);

// The largest offset a cross-reference entry's ten digits hold.
inline constexpr uint64_t MAX_PDF_OFFSET = 9999999999ull;

// Appends `value` with at most `decimals` decimals (rounded half away from
// zero), trailing zeros and a bare point dropped: 595.2, 0.5, -12, 0.
void AppendPdfNumber(AsciiText& out, double value, unsigned decimals = 4);
// `pattern` with each '%' replaced by the next of `numbers` as
// AppendPdfNumber writes it: "/Width % /Height %", {40, 30}.
void AppendPdfText(AsciiText& out, const char* pattern, std::initializer_list<double> numbers = {});
// A literal string "(...)" holding `bytes`: '(', ')' and '\\' escaped, CR
// and LF written as \r and \n (a reader would otherwise normalise them),
// other bytes as they are.
void AppendPdfLiteralString(AsciiText& out, const uint8_t* bytes, size_t length);
// A text string: UTF-16BE with its byte order mark, as a literal string.
void AppendPdfTextString(AsciiText& out, std::u16string_view text);
// A name "/..." with every byte outside '!'..'~', every delimiter and '#'
// written as #xx.
void AppendPdfName(AsciiText& out, std::string_view name);

// A piece of a source file that goes into a stream as it is.
struct PdfByteRange {
    uint64_t offset;
    uint64_t length;
};

// Writes objects in any order of their numbers and remembers where each
// begins. Text is gathered in a buffer and handed to the sink in large
// pieces; stream data from a file is copied through the same buffer, so the
// writer's memory stays the same whatever the size of the data.
class PdfObjectWriter {
   public:
    explicit PdfObjectWriter(ByteSink& sink);
    PdfObjectWriter(const PdfObjectWriter&) = delete;
    PdfObjectWriter& operator=(const PdfObjectWriter&) = delete;

    // "%PDF-1.5" and a comment of four bytes above 127, which tells
    // transfer programs the file is binary.
    bool WriteHeader();
    // A number for an object written later (object 0 is never given).
    uint32_t Reserve();
    // "n 0 obj\n" for a reserved number, recording its offset.
    bool BeginObject(uint32_t number);
    // Text inside an object: dictionaries, arrays, numbers.
    bool Write(std::string_view text);
    // Ends a dictionary begun with Write("<<...") as a stream's:
    // "/Length n >>\nstream\n". The data that follows must be exactly
    // `length` bytes.
    bool BeginStream(uint64_t length);
    bool StreamBytes(const uint8_t* data, size_t length);
    // Copies the ranges of `source` into the stream in pieces of the
    // buffer's size.
    bool StreamRanges(ByteSource& source, const PdfByteRange* ranges, size_t count);
    // "\nendstream\n", after checking the data had its announced length.
    bool EndStream();
    bool EndObject();
    // The cross-reference table of every reserved object (all must have been
    // written), the trailer naming `root` and `info`, startxref and %%EOF;
    // then the buffer goes to the sink.
    bool Finish(uint32_t root, uint32_t info);

    // Bytes written so far, buffered ones included.
    uint64_t Offset() const { return m_offset; }
    PdfWriteFailure Failure() const { return m_failure; }

   private:
    bool Append(const void* data, size_t length);
    bool Flush();
    bool Fail(PdfWriteFailure failure);

    ByteSink& m_sink;
    PlainArray<uint8_t> m_buffer;  // of a fixed size; the first m_used bytes wait for the sink
    size_t m_used = 0;
    PlainArray<uint64_t> m_objectOffsets;  // index = number; 0 until written
    uint64_t m_offset = 0;
    uint64_t m_streamLeft = 0;
    PdfWriteFailure m_failure = PdfWriteFailure::None;
};
