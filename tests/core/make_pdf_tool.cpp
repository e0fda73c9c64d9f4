// Makes a book's PDF from scans with the core alone, for the outside
// programs to judge: make_pdf_tool OUT DPI TITLE FILE...
// A FILE written "decoded:COLOUR.png" or "decoded:COLOUR.png+ALPHA.png"
// stands for a page the platform's codec decoded (the PNGs as its encoder
// would give them). Pages that need the codec are left out. Prints one line
// per page ("NAME INDEX stored FILTER", "NAME INDEX decode",
// "NAME INDEX left-out REASON") and "pdf PAGES BYTES"; exit 0 when the PDF
// was made, 3 when it was not.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "byte_source.h"
#include "pdf_book.h"
#include "text16_print.h"

namespace {

// Passes every piece the book writer hands it straight into the output file, opened in binary
// mode. Each Write returns the stream state, and that state stays failed once a write fails, so
// later writes report failure too.
class FileSink final : public ByteSink {
   public:
    explicit FileSink(const char* path) : m_out(path, std::ios::binary) {}
    bool Write(const uint8_t* data, size_t length) override {
        m_out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
        return static_cast<bool>(m_out);
    }
    // Closing flushes any buffered bytes, so a failure can surface only here. main calls this
    // after Finish and reports a false result as a sink failure.
    bool Close() {
        m_out.close();
        return static_cast<bool>(m_out);
    }

   private:
    std::ofstream m_out;
};

// Reads each piece where it is asked for, as the program's file source does.
class FileSource final : public ByteSource {
   public:
    // Measures the size once by seeking to the end. If the open or the seek fails the size stays
    // 0, and main checks IsOpen before using the source.
    explicit FileSource(const std::string& path) : m_file(std::fopen(path.c_str(), "rb")) {
        if (m_file != nullptr && std::fseek(m_file, 0, SEEK_END) == 0) {
            m_size = static_cast<uint64_t>(ftello(m_file));
        }
    }
    ~FileSource() {
        if (m_file != nullptr) std::fclose(m_file);
    }
    bool IsOpen() const { return m_file != nullptr; }
    uint64_t Size() const override { return m_size; }
    // The range check is written as length > m_size - offset so that offset + length can never
    // overflow. With a size of 100, an offset of 90 and a length of 20, it tests 20 > 10 and
    // refuses. Any short read also counts as failure.
    bool ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override {
        if (offset > m_size || length > m_size - offset) return false;
        return fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
               std::fread(buffer, 1, length, m_file) == length;
    }

   private:
    std::FILE* m_file;
    uint64_t m_size = 0;
};

// A path that cannot be opened yields an empty vector and no error of its own.
std::vector<uint8_t> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// Turns the UTF-8 title from the command line into the UTF-16 text that Finish takes.
std::u16string FromUtf8(const char* text) {
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        uint32_t c = *p++;
        // The lead byte sets how many continuation bytes follow: 0xF0 and up means three, 0xE0
        // two, 0xC0 one. The mask 0x3F >> more keeps the lead byte's payload bits, for example
        // 0x1F for a two-byte lead.
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more > 0) c &= 0x3Fu >> more;
        // Continuation bytes are taken only while they carry the 10 prefix, so a short sequence
        // ends early and the next byte starts a new character.
        for (; more > 0 && (*p & 0xC0) == 0x80; --more) c = (c << 6) | (*p++ & 0x3Fu);
        // Code points from 0x10000 up become a surrogate pair. U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// Gives the word printed after "stored" for each filter. "?" is returned only for a value outside
// the listed cases.
const char* FilterName(PdfFilter filter) {
    switch (filter) {
        case PdfFilter::None: return "none";
        case PdfFilter::Dct: return "dct";
        case PdfFilter::Flate: return "flate";
        case PdfFilter::Lzw: return "lzw";
        case PdfFilter::CcittFax: return "ccitt";
        case PdfFilter::RunLength: return "runlength";
    }
    return "?";
}

// Exit code 3 means no PDF was made. The failure text goes to stdout with the page lines.
int Fail(PdfWriteFailure failure) {
    std::printf("failed %s\n", Utf8(PdfWriteFailureText(failure)).c_str());
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    // Fewer than one FILE argument is a usage error. Exit code 2 keeps it apart from the 3 of a
    // failed write.
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s OUT DPI TITLE FILE...\n", argv[0]);
        return 2;
    }
    FileSink sink(argv[1]);
    // strtoul gives 0 for a DPI text with no digits, and that 0 is passed on unchanged.
    PdfBookWriter book(sink, static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)));
    // Any failure from Begin is reported as a sink failure.
    if (book.Begin() != PdfWriteFailure::None) return Fail(PdfWriteFailure::Sink);
    for (int arg = 4; arg < argc; ++arg) {
        const std::string name = argv[arg];
        if (name.rfind("decoded:", 0) == 0) {
            // Dropping the eight-character "decoded:" prefix leaves "COLOUR.png" or
            // "COLOUR.png+ALPHA.png". With no '+', substr(0, npos) takes the whole rest and the
            // alpha stays empty.
            const std::string paths = name.substr(8);
            const size_t plus = paths.find('+');
            const std::vector<uint8_t> colour = ReadWhole(paths.substr(0, plus));
            const std::vector<uint8_t> alpha = plus == std::string::npos
                                                   ? std::vector<uint8_t>{}
                                                   : ReadWhole(paths.substr(plus + 1));
            // The memory sources point into the two vectors, which live until the end of this
            // block and so outlive AddDecodedPage.
            MemorySource colourSource(colour.data(), colour.size());
            MemorySource alphaSource(alpha.data(), alpha.size());
            const PdfPageResult result = book.AddDecodedPage(
                colourSource, plus == std::string::npos ? nullptr : &alphaSource, 1);
            // A write failure ends the run at once, while a left-out page is only reported. A
            // decoded page is always printed with index 0.
            if (result.failure != PdfWriteFailure::None) return Fail(result.failure);
            if (result.leftOut != PdfLeftOut::None) {
                std::printf("%s 0 left-out %s\n", name.c_str(),
                            Utf8(PdfLeftOutText(result.leftOut)).c_str());
            } else {
                std::printf("%s 0 stored decoded\n", name.c_str());
            }
            continue;
        }
        FileSource file(name);
        // A scan that cannot be opened is reported as left out and does not stop the book.
        if (!file.IsOpen()) {
            std::printf("%s 0 left-out %s\n", name.c_str(),
                        Utf8(PdfLeftOutText(PdfLeftOut::Unreadable)).c_str());
            continue;
        }
        const PdfFilePlan plan = PlanPdfFile(file);
        // When the plan asks to decode every frame, one extra line at index 0 is printed. The
        // per-page lines still follow.
        if (plan.decodeEveryFrame) std::printf("%s 0 decode\n", name.c_str());
        for (size_t i = 0; i < plan.pages.size(); ++i) {
            const PdfPagePlan& page = plan.pages[i];
            if (page.route == PdfRoute::Decode) {
                std::printf("%s %zu decode\n", name.c_str(), i);
            } else if (page.route == PdfRoute::LeftOut) {
                std::printf("%s %zu left-out %s\n", name.c_str(), i,
                            Utf8(PdfLeftOutText(page.reason)).c_str());
            } else {
                // Only pages routed neither to Decode nor to LeftOut are written. They are passed
                // by index so the writer takes that page from the plan.
                const PdfWriteFailure failure = book.AddStoredPage(file, plan, i);
                if (failure != PdfWriteFailure::None) return Fail(failure);
                std::printf("%s %zu stored %s\n", name.c_str(), i, FilterName(page.coding.filter));
            }
        }
    }
    // The title is given only at Finish. The sink is closed after it so that the byte count
    // printed next covers a complete file.
    const PdfWriteFailure failure = book.Finish(FromUtf8(argv[3]));
    if (failure != PdfWriteFailure::None) return Fail(failure);
    if (!sink.Close()) return Fail(PdfWriteFailure::Sink);
    std::printf("pdf %zu %llu\n", book.PageCount(), static_cast<unsigned long long>(book.Size()));
    return 0;
}
