/*
 * Tests for the PDF writer: how it formats numbers, literal strings, UTF-16 text strings and
 * names, and how its object writer lays out a whole file. Whole documents go to a sink and are
 * read back with pdf_structure::ReadPdf. That reader checks each cross-reference entry against the
 * object it points to, and each stream's /Length against where "endstream" sits. Sinks and sources
 * that refuse or fail show that each failure stops the writer and is reported with its cause.
 * Streams of gigabytes are written from a UniformSource into a SparseSink, which keeps only the
 * bytes around the data, so offsets past 32 bits and past ten digits can be tested without holding
 * them.
 */
#include "pdf_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_structure.h"
#include "text16_print.h"

namespace {

using pdf_structure::MemorySink;
using pdf_structure::PdfFile;
using pdf_structure::ReadPdf;
using pdf_structure::SparseSink;
using pdf_structure::UniformSource;

// Copies the writer's output into a std::string so gtest can compare it and print it.
std::string Text(const AsciiText& text) {
    return std::string(text.data(), text.size());
}

// Formats into a fresh AsciiText each time, so no output from an earlier case is left in front.
std::string Number(double value, unsigned decimals = 4) {
    AsciiText out;
    AppendPdfNumber(out, value, decimals);
    return Text(out);
}

TEST(PdfNumberText, FixedDecimalsWithTrailingZerosTrimmed) {
    struct Case {
        double value;
        unsigned decimals;
        const char* text;
    };
    // The expected text has at most `decimals` places, with no trailing zeros and no bare point:
    // 842.0 gives "842" and 595.275590551 gives "595.2756".
    const Case cases[] = {
        {595.2, 4, "595.2"},
        {842.0, 4, "842"},
        {0.5, 4, "0.5"},
        {-12.0, 4, "-12"},
        {0.0, 4, "0"},
        {-0.0, 4, "0"},
        {-0.00001, 4, "0"},  // rounds to nothing: no "-0"
        {0.0001, 4, "0.0001"},
        {0.125, 2, "0.13"},  // half away from zero
        {-0.125, 2, "-0.13"},
        {10.1, 4, "10.1"},
        {595.275590551, 4, "595.2756"},
        {1234567.0625, 4, "1234567.0625"},
        {4718520.0, 4, "4718520"},  // 65535 pixels at 1 DPI
        {7.6, 0, "8"},
        {1e300, 4, "0"},  // no number a reader takes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Number(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
    }
}

// A reader's side of a literal string: the bytes it stands for.
std::vector<uint8_t> Unescape(const std::string& literal) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(literal.front(), '(');
    EXPECT_EQ(literal.back(), ')');
    // Starts at 1 and stops before the last byte, which skips the enclosing parentheses that were
    // checked above.
    for (size_t i = 1; i + 1 < literal.size(); ++i) {
        const auto c = static_cast<uint8_t>(literal[i]);
        EXPECT_NE(c, '\r') << "a raw CR would be read as LF";
        EXPECT_NE(c, '\n') << "a raw LF is an end of line to some readers";
        if (c != '\\') {
            // Even a balanced pair of unescaped parentheses fails here, so the writer must escape
            // every parenthesis.
            EXPECT_TRUE(c != '(' && c != ')') << "unbalanced parenthesis at " << i;
            bytes.push_back(c);
            continue;
        }
        // The pre-increment uses up the escaped byte, and the loop's own ++i then steps past it.
        // Only r, n, parentheses and backslash are accepted as escapes.
        const char escaped = literal[++i];
        switch (escaped) {
            case 'r': bytes.push_back('\r'); break;
            case 'n': bytes.push_back('\n'); break;
            case '(':
            case ')':
            case '\\': bytes.push_back(static_cast<uint8_t>(escaped)); break;
            default: ADD_FAILURE() << "escape \\" << escaped; break;
        }
    }
    return bytes;
}

TEST(PdfStrings, LiteralStringsEscapeWhatAReaderWouldChange) {
    struct Case {
        std::string bytes;
        std::string literal;
    };
    // NUL and high bytes pass through raw, and only parentheses, backslash, CR and LF are escaped.
    // The fifth case gives explicit lengths so its embedded NUL is kept.
    const Case cases[] = {
        {"Tarvex 1.03", "(Tarvex 1.03)"},
        {"a(b)c", "(a\\(b\\)c)"},
        {"back\\slash", "(back\\\\slash)"},
        {"\r\n", "(\\r\\n)"},
        {std::string("\0\xFF\x80 ", 4), std::string("(\0\xFF\x80 )", 6)},
        {"", "()"},
    };
    for (const Case& c : cases) {
        AsciiText out;
        AppendPdfLiteralString(out, reinterpret_cast<const uint8_t*>(c.bytes.data()),
                               c.bytes.size());
        EXPECT_EQ(Text(out), c.literal);
    }
}

TEST(PdfStrings, TextStringsAreUtf16WithByteOrderMarkAndEscaped) {
    // 不 is 4E 0D and 小 is 5C 0F: a CR and a backslash inside Chinese.
    AsciiText out;
    // Trace: FE FF is the byte order mark. Then 4E is 'N', 0D becomes \r, 5C becomes \\, 0F is
    // raw, 00 is raw, and 28 becomes \(. With the parentheses around it that makes 13 bytes.
    AppendPdfTextString(out, u"不小(");
    EXPECT_EQ(Text(out), std::string("(\xFE\xFFN\\r\\\\\x0F\0\\()", 13));

    // Every code unit survives the reader's unescaping.
    std::u16string all;
    // The uint32_t counter lets the loop reach 0xFFFF and stop. Lone surrogate units are included
    // too, since each unit is written as two bytes either way.
    for (uint32_t unit = 1; unit <= 0xFFFF; ++unit) all += static_cast<char16_t>(unit);
    out.clear();
    AppendPdfTextString(out, all);
    const std::vector<uint8_t> bytes = Unescape(Text(out));
    // 2 bytes of byte order mark plus 2 per code unit, so 131072 bytes for 65535 units.
    ASSERT_EQ(bytes.size(), 2 + 2 * all.size());
    EXPECT_EQ(bytes[0], 0xFE);
    EXPECT_EQ(bytes[1], 0xFF);
    for (size_t i = 0; i < all.size(); ++i) {
        // Code units are rebuilt high byte first, the order the FE FF mark declares.
        const auto unit = static_cast<char16_t>((bytes[2 + 2 * i] << 8) | bytes[3 + 2 * i]);
        ASSERT_EQ(unit, all[i]) << "at " << i;
    }
}

TEST(PdfStrings, NamesEscapeDelimitersSpacesAndHighBytes) {
    struct Case {
        std::string name;
        const char* written;
    };
    // Letters and digits stay as they are. Spaces, '#', delimiters, DEL and bytes above 127 become
    // '#' followed by two uppercase hex digits.
    const Case cases[] = {
        {"Im0", "/Im0"},
        {"DeviceRGB", "/DeviceRGB"},
        {"A B", "/A#20B"},
        {"a#b", "/a#23b"},
        {"x/y", "/x#2Fy"},
        {"(p)", "/#28p#29"},
        {"\xE4\xB9\xA6", "/#E4#B9#A6"},
        {"t\x7F", "/t#7F"},
        {"[]<>{}%", "/#5B#5D#3C#3E#7B#7D#25"},
    };
    for (const Case& c : cases) {
        AsciiText out;
        AppendPdfName(out, c.name);
        EXPECT_EQ(Text(out), c.written);
    }
}

// Objects written out of their numbers' order, a stream among them.
void WriteSmallDocument(PdfObjectWriter& writer, const std::string& streamData) {
    // Reserves objects 1 to 3 but writes them in the order 3, 2, 1, so an entry that followed
    // write order instead of its object's number would point at the wrong object. ReadPdf accepts
    // the stream only if the dictionary, opened here with "<< ", ends up holding /Length and
    // ending in " >>\n" before "stream".
    ASSERT_TRUE(writer.WriteHeader());
    const uint32_t catalog = writer.Reserve();
    const uint32_t info = writer.Reserve();
    const uint32_t data = writer.Reserve();
    EXPECT_EQ(catalog, 1u);
    EXPECT_EQ(data, 3u);
    ASSERT_TRUE(writer.BeginObject(data));
    ASSERT_TRUE(writer.Write("<< "));
    ASSERT_TRUE(writer.BeginStream(streamData.size()));
    ASSERT_TRUE(
        writer.StreamBytes(reinterpret_cast<const uint8_t*>(streamData.data()), streamData.size()));
    ASSERT_TRUE(writer.EndStream());
    ASSERT_TRUE(writer.EndObject());
    ASSERT_TRUE(writer.BeginObject(info));
    ASSERT_TRUE(writer.Write("<< /Producer (x) >>\n"));
    ASSERT_TRUE(writer.EndObject());
    ASSERT_TRUE(writer.BeginObject(catalog));
    ASSERT_TRUE(writer.Write("<< /Type /Catalog >>\n"));
    ASSERT_TRUE(writer.EndObject());
    ASSERT_TRUE(writer.Finish(catalog, info));
}

TEST(PdfObjectWriter, CrossReferenceEntriesPointAtTheirObjects) {
    MemorySink sink;
    PdfObjectWriter writer(sink);
    // Longer than the writer's buffer: the sink gets it in pieces.
    std::string data(700000, 'x');
    // Distinct first and last bytes make a data copy that is shifted or cut short fail the
    // comparison.
    data[0] = 's';
    data.back() = 'e';
    WriteSmallDocument(writer, data);
    EXPECT_EQ(writer.Failure(), PdfWriteFailure::None);
    // After Finish, the writer's offset matches what the sink received, so no bytes are left in
    // its buffer.
    ASSERT_EQ(writer.Offset(), sink.bytes.size());

    MemorySource source(sink.bytes.data(), sink.bytes.size());
    const PdfFile file = ReadPdf(source);
    ASSERT_EQ(file.fault, "");
    ASSERT_EQ(file.objects.size(), 4u);
    EXPECT_EQ(file.root, 1u);
    EXPECT_EQ(file.info, 2u);
    EXPECT_EQ(file.objects[1].dictionary, "<< /Type /Catalog >>\n");
    const pdf_structure::PdfObject& stream = file.objects[3];
    ASSERT_TRUE(stream.isStream);
    ASSERT_EQ(stream.streamLength, data.size());
    EXPECT_EQ(std::string(sink.bytes.begin() + static_cast<ptrdiff_t>(stream.streamOffset),
                          sink.bytes.begin() + static_cast<ptrdiff_t>(stream.streamOffset) +
                              static_cast<ptrdiff_t>(data.size())),
              data);
    // Binary from its second line, for transfer programs.
    ASSERT_GT(sink.bytes.size(), 14u);
    // The header line takes bytes 0 to 8. The comment line after it must hold four bytes of 128 or
    // more at positions 10 to 13.
    for (size_t i = 10; i < 14; ++i) EXPECT_GE(sink.bytes[i], 128) << i;
}

// Accepts writes until their total would pass `room`. A refused write uses up none of the room.
class RefusingSink final : public ByteSink {
   public:
    explicit RefusingSink(size_t room) : m_room(room) {}
    bool Write(const uint8_t*, size_t length) override {
        if (length > m_room) return false;
        m_room -= length;
        return true;
    }

   private:
    size_t m_room;
};

class FailingSource final : public ByteSource {
   public:
    // At 1 MiB, every range the test asks for is within the size, so only the read's own result
    // fails.
    uint64_t Size() const override { return 1u << 20; }
    bool ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override {
        std::memset(buffer, 1, length);
        // The buffer is filled even when the read fails, so the writer must act on the return
        // value rather than on what the buffer holds.
        return offset + length <= 1000;  // a disk error past the first kilobyte
    }
};

TEST(PdfObjectWriter, FailuresStopTheWriterWithTheirCause) {
    {
        // The disk fills while the document is written.
        RefusingSink sink(300000);
        PdfObjectWriter writer(sink);
        writer.WriteHeader();
        const uint32_t object = writer.Reserve();
        writer.BeginObject(object);
        writer.Write("<< ");
        writer.BeginStream(1000000);
        UniformSource data(1000000, 7);
        const PdfByteRange all{0, 1000000};
        // One million bytes cannot fit in 300000 bytes of room, so a write to the sink fails
        // partway through the stream.
        EXPECT_FALSE(writer.StreamRanges(data, &all, 1));
        EXPECT_EQ(writer.Failure(), PdfWriteFailure::Sink);
        EXPECT_FALSE(writer.Finish(object, object));
    }
    {
        // The scan cannot be read where its plan said.
        MemorySink sink;
        PdfObjectWriter writer(sink);
        writer.WriteHeader();
        const uint32_t object = writer.Reserve();
        writer.BeginObject(object);
        writer.Write("<< ");
        writer.BeginStream(5000);
        FailingSource source;
        const PdfByteRange range{0, 5000};
        EXPECT_FALSE(writer.StreamRanges(source, &range, 1));
        EXPECT_EQ(writer.Failure(), PdfWriteFailure::SourceRead);
        EXPECT_FALSE(writer.Finish(object, object));
        // The header and the start of the object are still in the writer's buffer when the read
        // fails, and the failure keeps them from being flushed.
        EXPECT_TRUE(sink.bytes.empty()) << "nothing reaches the sink after a failure";
    }
    {
        // Less data than the stream announced.
        MemorySink sink;
        PdfObjectWriter writer(sink);
        writer.WriteHeader();
        const uint32_t object = writer.Reserve();
        writer.BeginObject(object);
        writer.Write("<< ");
        writer.BeginStream(10);
        const uint8_t five[5] = {1, 2, 3, 4, 5};
        writer.StreamBytes(five, 5);
        // A stream that falls 5 bytes short is reported as a source fault, not a sink fault.
        EXPECT_FALSE(writer.EndStream());
        EXPECT_EQ(writer.Failure(), PdfWriteFailure::SourceRead);
    }
    {
        // More than it announced.
        MemorySink sink;
        PdfObjectWriter writer(sink);
        writer.WriteHeader();
        writer.BeginObject(writer.Reserve());
        writer.Write("<< ");
        writer.BeginStream(3);
        UniformSource data(4, 1);
        const PdfByteRange range{0, 4};
        EXPECT_FALSE(writer.StreamRanges(data, &range, 1));
        EXPECT_EQ(writer.Failure(), PdfWriteFailure::SourceRead);
    }
}

// A stream of `length` bytes from a source that is never held, then one
// small object after it; only the bytes around the stream's data are kept.
struct BigDocument {
    // `objectAfter` records where the second object begins, so it can be compared with its
    // cross-reference entry.
    SparseSink sink;
    uint64_t objectAfter = 0;
    bool finished = false;
    PdfWriteFailure failure = PdfWriteFailure::None;
};

void WriteBigDocument(uint64_t length, BigDocument& document) {
    PdfObjectWriter writer(document.sink);
    writer.WriteHeader();
    const uint32_t big = writer.Reserve();
    const uint32_t after = writer.Reserve();
    writer.BeginObject(big);
    writer.Write("<< ");
    writer.BeginStream(length);
    // The offset just after BeginStream is the first data byte. Keeping 64 bytes at each end of
    // the data lets ReadPdf read the dictionary and the 18-byte tail after the data from kept
    // pieces.
    document.sink.skipFrom = writer.Offset() + 64;
    document.sink.skipTo = writer.Offset() + length - 64;
    UniformSource data(length, 0);
    const PdfByteRange all{0, length};
    writer.StreamRanges(data, &all, 1);
    writer.EndStream();
    writer.EndObject();
    document.objectAfter = writer.Offset();
    writer.BeginObject(after);
    writer.Write("<< /Type /Catalog >>\n");
    writer.EndObject();
    // Passing the one small object as both root and information gives a trailer that ReadPdf
    // accepts with three entries.
    document.finished = writer.Finish(after, after);
    document.failure = writer.Failure();
}

TEST(PdfObjectWriter, OffsetsBeyondFourGibibytesAreWrittenWhole) {
    BigDocument document;
    // 5 GiB plus 3 puts every later offset above 2^32, so a writer that cut offsets to 32 bits
    // would point at the wrong bytes.
    const uint64_t length = (uint64_t{5} << 30) + 3;
    WriteBigDocument(length, document);
    ASSERT_TRUE(document.finished);
    ASSERT_GT(document.objectAfter, uint64_t{1} << 32);
    const PdfFile file = ReadPdf(document.sink);
    ASSERT_EQ(file.fault, "");
    ASSERT_EQ(file.objects.size(), 3u);
    EXPECT_EQ(file.objects[1].streamLength, length);
    EXPECT_EQ(file.objects[2].offset, document.objectAfter);
    EXPECT_GT(file.startxref, document.objectAfter);
}

TEST(PdfObjectWriter, OffsetsPastTenDigitsAreRefused) {
    // The object after the stream starts exactly at the last offset ten
    // digits hold; the table after it would not.
    BigDocument document;
    // The header, "1 0 obj\n", "<< /Length dddddddddd >>\nstream\n" before the
    // data; "\nendstream\nendobj\n" after it.
    const uint64_t around = 15 + 8 + 32 + 18;
    const uint64_t length = MAX_PDF_OFFSET - around;
    WriteBigDocument(length, document);
    // An object may still start at the largest ten-digit offset. Only the cross-reference table
    // after it, which needs a larger startxref, cannot be written.
    EXPECT_EQ(document.objectAfter, MAX_PDF_OFFSET);
    EXPECT_FALSE(document.finished);
    EXPECT_EQ(document.failure, PdfWriteFailure::TooLarge);
    // The TooLarge failure must have its own user-facing message, which is converted to UTF-8 for
    // the comparison.
    EXPECT_EQ(Utf8(PdfWriteFailureText(PdfWriteFailure::TooLarge)),
              "PDF超过 9 999 999 999 字节，无法生成");
}

}  // namespace
