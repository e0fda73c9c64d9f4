/*
 * Turns numbers, strings and names into PDF syntax with its own digit code, and writes a PDF in
 * one pass through PdfObjectWriter. Every write goes through Append into one fixed buffer that
 * Flush hands to the sink, while m_offset counts every byte, buffered or not, so BeginObject can
 * record each object's offset for the cross-reference table. A stream is announced with its length
 * in BeginStream; StreamBytes and StreamRanges count that length down, and EndStream insists it
 * reaches zero. The first failure is kept, and after it every write returns false. Finish writes
 * the table and trailer and flushes the rest.
 */
#include "pdf_writer.h"

#include <cmath>
#include <cstring>

namespace {

// Text and copied data gather here before they go to the sink: large
// enough that a file sink sees few writes, small beside a page.
constexpr size_t kBufferSize = size_t{1} << 18;

// Digits are gathered least significant first; 20 places hold the largest uint64_t. The do-while
// makes 0 give "0". Zeros then pad up to `minimumDigits`: 42 with 10 gives "0000000042", as a
// cross-reference entry needs.
void AppendUnsigned(AsciiText& out, uint64_t value, unsigned minimumDigits = 1) {
    char digits[20];
    unsigned count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (unsigned i = count; i < minimumDigits; ++i) out.push_back('0');
    while (count > 0) out.push_back(digits[--count]);
}

// strchr would find the string's own terminator for a zero byte, hence the second test; names go
// through here, so '#' counts as a delimiter and gets escaped.
bool IsDelimiter(uint8_t c) {
    return std::strchr("()<>[]{}/%#", c) != nullptr && c != 0;
}

}  // namespace

Text16 PdfWriteFailureText(PdfWriteFailure failure) {
    switch (failure) {
        case PdfWriteFailure::None: return u"";
        case PdfWriteFailure::Sink: return u"无法写入PDF文件";
        case PdfWriteFailure::SourceRead: return u"读取图像时出错";
        case PdfWriteFailure::TooLarge: return u"PDF超过 9 999 999 999 字节，无法生成";
        case PdfWriteFailure::NoPages: return u"没有可放入PDF的页面";
    }
    return u"";
}

// The value is scaled, rounded by adding 0.5 to its magnitude, and split into whole and fraction
// parts. Example: -12.345 with 4 decimals gives scale 10000 and scaled 123450, so "-12" and
// fraction 3450, trimmed to 345 with 3 places, gives "-12.345".
void AppendPdfNumber(AsciiText& out, double value, unsigned decimals) {
    uint64_t scale = 1;
    for (unsigned i = 0; i < decimals; ++i) scale *= 10;
    const double magnitude = std::fabs(value) * static_cast<double>(scale) + 0.5;
    // Nothing the writer draws comes near; a value beyond is no number to a reader.
    if (!(magnitude < 9.0e18)) {
        out.push_back('0');
        return;
    }
    const auto scaled = static_cast<uint64_t>(magnitude);
    // A value that rounds to nothing, such as -0.00004, is written as "0" with no minus sign.
    if (scaled == 0) {
        out.push_back('0');
        return;
    }
    if (value < 0) out.push_back('-');
    AppendUnsigned(out, scaled / scale);
    uint64_t fraction = scaled % scale;
    if (fraction == 0) return;
    // Dropping trailing zeros also lowers the places, so leading zeros survive: 0.05 gives scaled
    // 500, fraction 5 in 2 places, ".05".
    unsigned places = decimals;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    out.push_back('.');
    AppendUnsigned(out, fraction, places);
}

// A '%' after the numbers run out is copied as it is; numbers beyond the last '%' are ignored.
// Each number uses the default 4 decimals.
void AppendPdfText(AsciiText& out, const char* pattern, std::initializer_list<double> numbers) {
    const double* next = numbers.begin();
    for (; *pattern != 0; ++pattern) {
        if (*pattern == '%' && next != numbers.end()) {
            AppendPdfNumber(out, *next++);
        } else {
            out.push_back(*pattern);
        }
    }
}

void AppendPdfLiteralString(AsciiText& out, const uint8_t* bytes, size_t length) {
    out.push_back('(');
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = bytes[i];
        switch (c) {
            case '(':
            case ')':
            case '\\':
                out.push_back('\\');
                out.push_back(static_cast<char>(c));
                break;
            case '\r': out.append("\\r", 2); break;
            case '\n': out.append("\\n", 2); break;
            default: out.push_back(static_cast<char>(c)); break;
        }
    }
    out.push_back(')');
}

// Each UTF-16 unit goes high byte first after the FE FF mark; a surrogate pair passes as its two
// units. Bytes that happen to be parentheses or backslashes are escaped by the literal string.
void AppendPdfTextString(AsciiText& out, std::u16string_view text) {
    PlainArray<uint8_t> bytes;
    bytes.reserve(2 + 2 * text.size());
    bytes.push_back(0xFE);
    bytes.push_back(0xFF);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    }
    AppendPdfLiteralString(out, bytes.data(), bytes.size());
}

void AppendPdfName(AsciiText& out, std::string_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    out.push_back('/');
    for (const char ch : name) {
        const auto c = static_cast<uint8_t>(ch);
        if (c < '!' || c > '~' || IsDelimiter(c)) {
            out.push_back('#');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        } else {
            out.push_back(ch);
        }
    }
}

// The buffer is allocated at its full size once, so Append and StreamRanges only ever copy into
// it.
PdfObjectWriter::PdfObjectWriter(ByteSink& sink) : m_sink(sink), m_buffer(kBufferSize, 0) {
    m_objectOffsets.push_back(0);  // object 0 heads the free list
}

// Only the first failure is kept; returning false lets callers write `return Fail(...)`.
bool PdfObjectWriter::Fail(PdfWriteFailure failure) {
    if (m_failure == PdfWriteFailure::None) m_failure = failure;
    return false;
}

// The buffer counts as empty even when the sink refuses it; the failure stops everything after.
bool PdfObjectWriter::Flush() {
    if (m_used == 0) return true;
    const bool written = m_sink.Write(m_buffer.data(), m_used);
    m_used = 0;
    return written || Fail(PdfWriteFailure::Sink);
}

// m_offset grows as bytes enter the buffer, not when the sink takes them, so offsets match the
// file's final layout.
bool PdfObjectWriter::Append(const void* data, size_t length) {
    if (m_failure != PdfWriteFailure::None) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (length > 0) {
        if (m_used == kBufferSize && !Flush()) return false;
        const size_t room = kBufferSize - m_used;
        const size_t piece = length < room ? length : room;
        std::memcpy(m_buffer.data() + m_used, bytes, piece);
        m_used += piece;
        bytes += piece;
        length -= piece;
        m_offset += piece;
    }
    return true;
}

bool PdfObjectWriter::WriteHeader() {
    static const uint8_t kHeader[] = {'%',  'P', 'D',  'F',  '-',  '1',  '.', '5',
                                      '\n', '%', 0xE2, 0xE3, 0xCF, 0xD3, '\n'};
    return Append(kHeader, sizeof kHeader);
}

uint32_t PdfObjectWriter::Reserve() {
    m_objectOffsets.push_back(0);
    return static_cast<uint32_t>(m_objectOffsets.size() - 1);
}

bool PdfObjectWriter::BeginObject(uint32_t number) {
    if (m_failure != PdfWriteFailure::None) return false;
    // The offset is checked before it is recorded, because each entry of the table has only ten
    // digits.
    if (m_offset > MAX_PDF_OFFSET) return Fail(PdfWriteFailure::TooLarge);
    m_objectOffsets[number] = m_offset;
    AsciiText text;
    AppendPdfText(text, "% 0 obj\n", {static_cast<double>(number)});
    return Append(text.data(), text.size());
}

bool PdfObjectWriter::Write(std::string_view text) {
    return Append(text.data(), text.size());
}

// Sets the count that StreamBytes and StreamRanges decrease and EndStream requires to be zero.
bool PdfObjectWriter::BeginStream(uint64_t length) {
    AsciiText text;
    AppendPdfText(text, "/Length % >>\nstream\n", {static_cast<double>(length)});
    m_streamLeft = length;
    return Append(text.data(), text.size());
}

bool PdfObjectWriter::StreamBytes(const uint8_t* data, size_t length) {
    if (length > m_streamLeft) return Fail(PdfWriteFailure::SourceRead);
    m_streamLeft -= length;
    return Append(data, length);
}

// The whole range is checked against the announced length before any byte is copied; the source is
// then read straight into the buffer's free space.
bool PdfObjectWriter::StreamRanges(ByteSource& source, const PdfByteRange* ranges, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint64_t offset = ranges[i].offset;
        uint64_t left = ranges[i].length;
        if (left > m_streamLeft) return Fail(PdfWriteFailure::SourceRead);
        m_streamLeft -= left;
        while (left > 0) {
            // This loop writes into the buffer without Append, so it checks for an earlier failure
            // itself.
            if (m_failure != PdfWriteFailure::None) return false;
            if (m_used == kBufferSize && !Flush()) return false;
            const size_t room = kBufferSize - m_used;
            const size_t piece = left < room ? static_cast<size_t>(left) : room;
            if (!source.ReadAt(offset, m_buffer.data() + m_used, piece)) {
                return Fail(PdfWriteFailure::SourceRead);
            }
            m_used += piece;
            offset += piece;
            left -= piece;
            m_offset += piece;
        }
    }
    return true;
}

bool PdfObjectWriter::EndStream() {
    if (m_streamLeft != 0) return Fail(PdfWriteFailure::SourceRead);
    return Write("\nendstream\n");
}

bool PdfObjectWriter::EndObject() {
    return Write("endobj\n");
}

bool PdfObjectWriter::Finish(uint32_t root, uint32_t info) {
    if (m_failure != PdfWriteFailure::None) return false;
    // The table's own offset is taken before it is written; startxref points at it.
    const uint64_t xref = m_offset;
    if (xref > MAX_PDF_OFFSET) return Fail(PdfWriteFailure::TooLarge);
    AsciiText text;
    AppendPdfText(text, "xref\n0 %\n", {static_cast<double>(m_objectOffsets.size())});
    // Each entry is exactly 20 bytes, with CR LF as its end of line.
    text.append("0000000000 65535 f\r\n", 20);
    for (size_t number = 1; number < m_objectOffsets.size(); ++number) {
        AppendUnsigned(text, m_objectOffsets[number], 10);
        text.append(" 00000 n\r\n", 10);
        // The table text goes on to Append at half the buffer's size, so its memory stays bounded
        // however many objects there are.
        if (text.size() >= kBufferSize / 2) {
            if (!Append(text.data(), text.size())) return false;
            text.clear();
        }
    }
    AppendPdfText(text, "trailer\n<< /Size % /Root % 0 R /Info % 0 R >>\nstartxref\n",
                  {static_cast<double>(m_objectOffsets.size()), static_cast<double>(root),
                   static_cast<double>(info)});
    AppendUnsigned(text, xref);
    text.append("\n%%EOF\n", 7);
    return Append(text.data(), text.size()) && Flush();
}
