/*
 * Writes books of scans with PdfBookWriter into a MemorySink, then reads them back with ReadPdf
 * and checks the resulting bytes. Small JPEG, PNG and TIFF scans are built in memory and planned
 * with PlanPdfFile. Their pages are added between Begin and Finish. Book then follows the catalog
 * to the page tree, so each test can look up a page's image, content stream and profile by object
 * number. The tests cover page sizes from dpi and orientation, how each stored coding is declared
 * in the image dictionary, the document information, decoded PNG pages with a soft mask, and how a
 * failure stops the book.
 */
#include "pdf_book.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_bytes.h"
#include "pdf_structure.h"

namespace {

using namespace image_bytes;
using pdf_structure::KeyNumber;
using pdf_structure::MemorySink;
using pdf_structure::PdfFile;
using pdf_structure::PdfObject;
using pdf_structure::ReadPdf;

// ---- Small scans ----

Bytes JpegOf(uint16_t width, uint16_t height, uint8_t components,
             std::initializer_list<Bytes> before = {}) {
    // Starts with the SOI marker. Any segments in `before`, such as an Adobe or APP2 segment, come
    // ahead of the baseline (0xC0) frame. The scan and the end marker close the file.
    Bytes file{0xFF, 0xD8};
    for (const Bytes& segment : before) Append(file, segment);
    Append(file, FrameSegment(width, height, 0xC0, components));
    Append(file, kScanAndEnd);
    return file;
}

Bytes PngOf(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour,
            std::initializer_list<Bytes> chunks, uint8_t interlace = 0) {
    // IHDR's thirteen bytes: width and height big-endian, then bit depth, colour type, compression
    // and filter method 0, and the interlace method.
    Bytes header;
    Add32(header, width, true);
    Add32(header, height, true);
    header.insert(header.end(), {depth, colour, 0, 0, interlace});
    // The given chunks go between IHDR and IEND in the order passed, so a test controls chunk
    // order, such as PLTE before IDAT.
    Bytes file = kPngSignature;
    Append(file, PngChunk("IHDR", header));
    for (const Bytes& chunk : chunks) Append(file, chunk);
    Append(file, PngChunk("IEND", {}));
    return file;
}

// A little-endian single-strip page with the strip right after the header.
Bytes TiffOf(uint32_t width, uint32_t height, uint32_t compression, uint32_t photometric,
             uint32_t bits, const Bytes& strip, std::vector<TiffField> more = {}) {
    // StripOffsets is fixed at 8, the first byte after the 8-byte TIFF header, and StripByteCounts
    // is the strip's own length. Fields in `more` are appended after these seven.
    TiffPage page = {Long(kWidthTag, width),
                     Long(kHeightTag, height),
                     Short(258, bits),
                     Short(259, compression),
                     Short(262, photometric),
                     Long(kStripOffsetsTag, 8),
                     Long(kStripByteCountsTag, static_cast<uint32_t>(strip.size()))};
    page.insert(page.end(), more.begin(), more.end());
    Bytes file = TiffStream(false, {page}, strip.size());
    // The strip is copied into the file at offset 8, where StripOffsets points, after TiffStream
    // has laid out the header and page.
    std::copy(strip.begin(), strip.end(), file.begin() + 8);
    return file;
}

// Turns bytes into a std::string so stream data can be compared with EXPECT_EQ and printed on
// failure.
std::string String(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// ---- The book, written and read back ----

struct Book {
    // Receives every byte the writer produces; stream offsets in the read-back file index into it.
    MemorySink sink;
    // Filled by ReadBook. Objects are looked up by number with `at`, which throws on a number
    // beyond the table.
    PdfFile file;
    std::vector<uint32_t> pages;  // object numbers, in the tree's order

    // Copies `length` bytes starting at `offset` of the written output; the caller keeps the range
    // inside sink.bytes.
    std::string Bytes(uint64_t offset, uint64_t length) const {
        return std::string(sink.bytes.begin() + static_cast<ptrdiff_t>(offset),
                           sink.bytes.begin() + static_cast<ptrdiff_t>(offset + length));
    }
    const PdfObject& Object(int64_t number) const {
        return file.objects.at(static_cast<size_t>(number));
    }
    std::string StreamData(int64_t number) const {
        const PdfObject& object = Object(number);
        // A non-stream object still returns its byte range, but the test is marked failed with the
        // object's number.
        EXPECT_TRUE(object.isStream) << number;
        return Bytes(object.streamOffset, object.streamLength);
    }
    // The image a page draws, and its content stream.
    const PdfObject& Image(size_t page) const {
        // A page's dictionary names its image /Im0 by object number, and that number is followed
        // to the image object.
        return Object(KeyNumber(Object(pages.at(page)).dictionary, "/Im0"));
    }
    int64_t ImageNumber(size_t page) const {
        return KeyNumber(Object(pages.at(page)).dictionary, "/Im0");
    }
    // The page's /Contents number leads to the content stream, whose data is the drawing
    // operators, for example "q 192 0 0 288 0 0 cm /Im0 Do Q\n".
    std::string Content(size_t page) const {
        return StreamData(KeyNumber(Object(pages.at(page)).dictionary, "/Contents"));
    }
};

// Reads the sink back and follows the catalog to the pages.
void ReadBook(Book& book) {
    // Parses the whole written output. A non-empty fault means the reader rejected the file, and
    // the assertion stops the helper there.
    MemorySource source(book.sink.bytes.data(), book.sink.bytes.size());
    book.file = ReadPdf(source);
    ASSERT_EQ(book.file.fault, "");
    // The trailer's root must be a catalog whose /Pages entry names the page tree.
    const std::string& catalog = book.Object(book.file.root).dictionary;
    ASSERT_NE(catalog.find("/Type /Catalog"), std::string::npos);
    const int64_t tree = KeyNumber(catalog, "/Pages");
    const std::string& pages = book.Object(tree).dictionary;
    ASSERT_NE(pages.find("/Type /Pages"), std::string::npos);
    // Kids are read by hand: after "/Kids [" (7 characters), each entry is a number and " 0 R",
    // followed by either ']' or one space before the next entry.
    size_t at = pages.find("/Kids [");
    ASSERT_NE(at, std::string::npos);
    at += 7;
    uint64_t number = 0;
    // Number reads digits at `at` and moves `at` past them, since the next check compares " 0 R"
    // right there. An empty "[]" ends the loop at once.
    while (pdf_structure::Number(pages, at, number)) {
        book.pages.push_back(static_cast<uint32_t>(number));
        const std::string& page = book.Object(static_cast<int64_t>(number)).dictionary;
        // Every page must name this tree as its parent, so a page pointing at another node fails
        // here.
        EXPECT_NE(page.find("/Type /Page /Parent " + std::to_string(tree) + " 0 R"),
                  std::string::npos);
        ASSERT_EQ(pages.compare(at, 4, " 0 R"), 0);
        at += 4;
        // A ']' after "n 0 R" closes the array; anything other than a single space before the next
        // number fails the assertion below.
        if (pages[at] == ']') break;
        ASSERT_EQ(pages[at++], ' ');
    }
    // /Count must equal the number of kids found, for example 3 for the three-page book.
    EXPECT_EQ(KeyNumber(pages, "/Count"), static_cast<int64_t>(book.pages.size()));
}

// A book of the given scans, every stored page of each.
void MakeBook(Book& book, uint32_t dpi, const std::vector<Bytes>& scans,
              std::u16string_view title = u"书") {
    // The writer is fed in a fixed order: Begin, one AddStoredPage per planned page of each scan,
    // then Finish with the title.
    PdfBookWriter writer(book.sink, dpi);
    ASSERT_EQ(writer.Begin(), PdfWriteFailure::None);
    for (const image_bytes::Bytes& scan : scans) {
        MemorySource source(scan.data(), scan.size());
        // Each scan is planned on its own source, and every planned page must be storable as is. A
        // scan planned for decoding stops the helper at the assertion below.
        const PdfFilePlan plan = PlanPdfFile(source);
        for (size_t i = 0; i < plan.pages.size(); ++i) {
            ASSERT_EQ(plan.pages[i].route, PdfRoute::AsStored);
            ASSERT_EQ(writer.AddStoredPage(source, plan, i), PdfWriteFailure::None);
        }
    }
    ASSERT_EQ(writer.Finish(title), PdfWriteFailure::None);
    // Size must match what reached the sink, so the writer's count agrees with the bytes actually
    // written.
    EXPECT_EQ(writer.Size(), book.sink.bytes.size());
    ReadBook(book);
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// At 300 dpi a side of n pixels is n × 72 / 300 points. The 800 × 1200 cover gives 192 × 288, and
// the 600 × 900 pages give 144 × 216. Each content stream scales the unit image to the whole page.
TEST(PdfBook, PagesInOrderSizedByTheBooksDpiEachDrawingItsImage) {
    const Bytes cover = JpegOf(800, 1200, 3);
    const Bytes page = JpegOf(600, 900, 1);
    Book book;
    MakeBook(book, 300, {cover, page, page});
    ASSERT_EQ(book.pages.size(), 3u);
    const char* boxes[] = {"/MediaBox [0 0 192 288]", "/MediaBox [0 0 144 216]",
                           "/MediaBox [0 0 144 216]"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(Has(book.Object(book.pages[i]).dictionary, boxes[i])) << i;
        EXPECT_EQ(book.Content(i),
                  i == 0 ? "q 192 0 0 288 0 0 cm /Im0 Do Q\n" : "q 144 0 0 216 0 0 cm /Im0 Do Q\n");
    }
    // Stored JPEG pages embed the scan's bytes unchanged.
    EXPECT_EQ(book.StreamData(book.ImageNumber(0)), String(cover));
    EXPECT_EQ(book.StreamData(book.ImageNumber(2)), String(page));
    // The same scan added twice still gets two separate image objects.
    EXPECT_NE(book.ImageNumber(1), book.ImageNumber(2)) << "each page its own image";
}

// Each case's scan goes alone into a 72 dpi book. Its image dictionary must hold every listed
// fragment, and its stream must hold exactly the expected data.
TEST(PdfBook, ImageDictionariesSayHowTheStoredDataIsCoded) {
    const Bytes profile = [] {
        // A 200-byte profile with its size at offset 0 and its colour space name at 16; the rest
        // is Pattern's filler.
        Bytes p = Pattern(200);
        Put32(p, 0, 200, true);
        std::copy_n("RGB ", 4, p.begin() + 16);
        return p;
    }();
    // APP2 payload: the ICC_PROFILE name with its terminating zero, then chunk 1 of 1, then the
    // profile.
    Bytes iccChunk{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
    Append(iccChunk, profile);
    const Bytes pngData = Pattern(25);
    const Bytes palette = {0x00, 0x10, 0xFF, 0xAB, 0xCD, 0xEF};
    const Bytes bilevel = Pattern(12);
    // PackBits runs: header 3 takes the next four bytes as they are, and header 197 (257 − 60)
    // repeats 9 sixty times, making 64 bytes for the 16 × 4 page.
    const Bytes runs{3, 1, 2, 3, 4, static_cast<uint8_t>(257 - 60), 9};
    const Bytes lzw = [] {
        Bytes strip = Pattern(30);
        // A first byte of 0x80 is how a strip coded with LZW's leading clear code starts.
        strip[0] = 0x80;
        return strip;
    }();
    // A map of four 16-bit colours: 0xFFFF, 0x8000, 0x0101, 0.
    const std::vector<uint16_t> map{0xFFFF, 0x8000, 0x0101, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* what;
        Bytes scan;
        std::vector<std::string> dictionary;  // parts it must hold
        std::string data;                     // the stream's data
    };
    // In the palette-TIFF case, the PDF lookup table holds one red, green and blue triple per
    // entry, taken from the three planes of the map and scaled to 8 bits. Hival is the number of
    // entries less one: 3 for four entries, and 1 for the six-byte, two-colour PNG palette. The
    // PackBits data gains a trailing 0x80, PDF's end-of-data code. The 20-byte uncompressed strip
    // keeps only the 16 bytes the 8 × 2 image needs.
    const std::vector<Case> cases = {
        {"CMYK JPEG of an image editor",
         JpegOf(40, 30, 4, {AdobeSegment(0)}),
         {"/Width 40 /Height 30 /BitsPerComponent 8 /ColorSpace /DeviceCMYK",
          "/Decode [1 0 1 0 1 0 1 0]", "/Filter /DCTDecode"},
         String(JpegOf(40, 30, 4, {AdobeSegment(0)}))},
        {"JPEG with a profile",
         JpegOf(40, 30, 3, {JpegSegment(0xE2, iccChunk)}),
         {"/ColorSpace [/ICCBased "},
         String(JpegOf(40, 30, 3, {JpegSegment(0xE2, iccChunk)}))},
        {"PNG palette of two colours at 1 bit",
         PngOf(10, 5, 1, 3, {PngChunk("PLTE", palette), PngChunk("IDAT", pngData)}),
         {"/BitsPerComponent 1 /ColorSpace [/Indexed /DeviceRGB 1 <0010FFABCDEF>]",
          "/Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors 1 /BitsPerComponent 1 "
          "/Columns 10 >>"},
         String(pngData)},
        {"16-bit grey PNG in two chunks",
         PngOf(10, 5, 16, 0, {PngChunk("IDAT", Pattern(7)), PngChunk("IDAT", pngData)}),
         {"/BitsPerComponent 16 /ColorSpace /DeviceGray",
          "/DecodeParms << /Predictor 15 /Colors 1 /BitsPerComponent 16 /Columns 10 >>"},
         String(Pattern(7)) + String(pngData)},
        {"Group 4 min-is-white",
         TiffOf(300, 200, 4, 0, 1, bilevel),
         {"/BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode /DecodeParms << "
          "/K -1 /Columns 300 /Rows 200 >>"},
         String(bilevel)},
        {"Group 4 black-is-zero",
         TiffOf(300, 200, 4, 1, 1, bilevel),
         {"/DecodeParms << /K -1 /Columns 300 /Rows 200 /BlackIs1 true >>"},
         String(bilevel)},
        {"LZW with the horizontal predictor",
         TiffOf(10, 1, 5, 1, 8, lzw, {Short(317, 2)}),
         {"/Filter /LZWDecode /DecodeParms << /Predictor 2 /Colors 1 /BitsPerComponent 8 "
          "/Columns 10 >>"},
         String(lzw)},
        {"PackBits, with PDF's end of data",
         TiffOf(16, 4, 32773, 1, 8, runs),
         {"/Filter /RunLengthDecode"},
         String(runs) + "\x80"},
        {"uncompressed min-is-white",
         TiffOf(8, 2, 1, 0, 8, Pattern(20)),
         {"/ColorSpace /DeviceGray /Decode [1 0]"},
         String(Pattern(16))},
        {"palette TIFF",
         TiffOf(8, 2, 1, 3, 2, Pattern(4), {Shorts(320, map, false)}),
         {"/BitsPerComponent 2 /ColorSpace [/Indexed /DeviceRGB 3 <FF00007F0000010000000000>]"},
         String(Pattern(4))},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh Book, so the sink and the object numbers start over.
        Book book;
        MakeBook(book, 72, {c.scan});
        ASSERT_EQ(book.pages.size(), 1u) << c.what;
        const PdfObject& image = book.Image(0);
        EXPECT_TRUE(Has(image.dictionary, "<< /Type /XObject /Subtype /Image ")) << c.what;
        for (const std::string& part : c.dictionary) {
            EXPECT_TRUE(Has(image.dictionary, part)) << c.what << ": " << image.dictionary;
        }
        EXPECT_EQ(book.StreamData(book.ImageNumber(0)), c.data) << c.what;
    }
}

// A grey profile split 90 + 110 bytes over two APP2 chunks (1 of 2 and 2 of 2) must come out
// joined into one stream. That stream carries /N 1 and a grey alternate from the profile's GRAY
// space, and no filter, since the JPEG holds the profile uncompressed.
TEST(PdfBook, AProfileBecomesAnIccBasedStream) {
    Bytes profile = Pattern(200);
    Put32(profile, 0, 200, true);
    std::copy_n("GRAY", 4, profile.begin() + 16);
    Bytes first{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 2};
    Bytes second{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 2, 2};
    first.insert(first.end(), profile.begin(), profile.begin() + 90);
    second.insert(second.end(), profile.begin() + 90, profile.end());
    Book book;
    // The PNG's iCCP holds the name "p", its zero, method 0, then three compressed bytes. Those
    // bytes must reach the profile stream unchanged under /FlateDecode.
    MakeBook(
        book, 72,
        {JpegOf(20, 20, 1, {JpegSegment(0xE2, first), JpegSegment(0xE2, second)}),
         PngOf(4, 4, 8, 0,
               {PngChunk("iCCP", {'p', 0, 0, 0x78, 0x9C, 0x03}), PngChunk("IDAT", Pattern(9))})});
    const int64_t jpegProfile = KeyNumber(book.Image(0).dictionary, "/ICCBased");
    EXPECT_EQ(book.StreamData(jpegProfile), String(profile));
    EXPECT_TRUE(Has(book.Object(jpegProfile).dictionary, "/N 1 /Alternate /DeviceGray"));
    EXPECT_FALSE(Has(book.Object(jpegProfile).dictionary, "/Filter"));
    // PNG's profile stays deflated.
    const int64_t pngProfile = KeyNumber(book.Image(1).dictionary, "/ICCBased");
    EXPECT_EQ(book.StreamData(pngProfile), std::string("\x78\x9C\x03"));
    EXPECT_TRUE(Has(book.Object(pngProfile).dictionary, "/Filter /FlateDecode"));
}

// At 100 dpi the 400 × 300 image is 288 × 216 points. Orientation 6 swaps the page to 216 × 288,
// and the matrix maps the image's (u, v) to (216v, 288 − 288u), so the stored first row lands
// along the right edge. The image's own width, height and bytes stay as stored.
TEST(PdfBook, OrientationTurnsThePageNotThePixels) {
    Bytes turned = JpegOf(400, 300, 3, {ExifSegment(TiffStream(true, {{Short(274, 6)}}))});
    Book book;
    MakeBook(book, 100, {turned});
    EXPECT_TRUE(Has(book.Object(book.pages[0]).dictionary, "/MediaBox [0 0 216 288]"));
    EXPECT_EQ(book.Content(0), "q 0 -288 216 0 0 288 cm /Im0 Do Q\n");
    EXPECT_TRUE(Has(book.Image(0).dictionary, "/Width 400 /Height 300"));
    EXPECT_EQ(book.StreamData(book.ImageNumber(0)), String(turned));
}

// The title must appear as a UTF-16BE PDF string. The producer must be a fixed name, a space, then
// only digits and dots.
TEST(PdfBook, TitleAndProducerAreTheDocumentsInformation) {
    Book book;
    MakeBook(book, 300, {JpegOf(10, 10, 1)}, u"扫描(第1卷)\\不小");
    const std::string& info = book.Object(book.file.info).dictionary;
    // UTF-16BE with its mark; ( ) \ and the 0x0D of 不 and 0x5C of 小 escaped.
    const char kTitle[] =
        "/Title (\xFE\xFF\x62\x6B\x63\xCF\0\\(\x7B\x2C\0001\x53\x77\0\\)\0\\\\N\\r\\\\\x0F)";
    const std::string title(kTitle, sizeof kTitle - 1);
    EXPECT_TRUE(Has(info, title)) << info;
    EXPECT_TRUE(Has(info, std::string("/Producer (") + PdfProducer() + ")")) << info;
    const std::string producer = PdfProducer();
    // The first seven characters are the name and its space, and at least one character must
    // follow them.
    ASSERT_EQ(producer.compare(0, 7, "Tarvex "), 0);
    EXPECT_GT(producer.size(), 7u);
    EXPECT_EQ(producer.find_first_not_of("0123456789.", 7), std::string::npos) << producer;
}

// AddDecodedPage takes a colour PNG, a grey PNG for alpha (or nullptr), and an orientation. The
// colour PNG's IDAT data becomes the image stream and the alpha PNG's becomes the /SMask image,
// both kept as they came.
TEST(PdfBook, DecodedPagesComeAsThePlatformsPngWithAlphaAsSoftMask) {
    const Bytes colourData = Pattern(40);
    const Bytes alphaData = Pattern(17);
    const Bytes colour = PngOf(6, 4, 8, 2, {PngChunk("IDAT", colourData)});
    const Bytes alpha = PngOf(6, 4, 8, 0, {PngChunk("IDAT", alphaData)});
    Book book;
    PdfBookWriter writer(book.sink, 72);
    ASSERT_EQ(writer.Begin(), PdfWriteFailure::None);
    MemorySource colourSource(colour.data(), colour.size());
    MemorySource alphaSource(alpha.data(), alpha.size());
    // 8 is the orientation, checked at the end through the swapped page box.
    PdfPageResult result = writer.AddDecodedPage(colourSource, &alphaSource, 8);
    EXPECT_EQ(result.failure, PdfWriteFailure::None);
    EXPECT_EQ(result.leftOut, PdfLeftOut::None);

    // What would lose pixels is refused, and nothing is written for it.
    const uint64_t before = writer.Size();
    struct Refused {
        const char* what;
        Bytes colour;
        Bytes alpha;  // empty: none
    };
    // Refused inputs are an interlaced colour PNG, colour type 6 with alpha inside, bytes that are
    // not a PNG, a 5 × 4 alpha against a 6 × 4 colour image, and an RGB image given as the alpha.
    const Refused refused[] = {
        {"interlaced", PngOf(6, 4, 8, 2, {PngChunk("IDAT", colourData)}, 1), {}},
        {"with alpha inside", PngOf(6, 4, 8, 6, {PngChunk("IDAT", colourData)}), {}},
        {"not a PNG", Bytes{1, 2, 3}, {}},
        {"alpha of another size", colour, PngOf(5, 4, 8, 0, {PngChunk("IDAT", alphaData)})},
        {"alpha in colour", colour, colour},
    };
    for (const Refused& r : refused) {
        MemorySource source(r.colour.data(), r.colour.size());
        MemorySource mask(r.alpha.data(), r.alpha.size());
        // An empty alpha means no mask is passed; orientation 1 keeps the stored layout.
        result = writer.AddDecodedPage(source, r.alpha.empty() ? nullptr : &mask, 1);
        EXPECT_EQ(result.failure, PdfWriteFailure::None) << r.what;
        EXPECT_EQ(result.leftOut, PdfLeftOut::NotLossless) << r.what;
        EXPECT_EQ(writer.Size(), before) << r.what;
    }
    // Only the first, accepted page counts.
    EXPECT_EQ(writer.PageCount(), 1u);
    ASSERT_EQ(writer.Finish(u"t"), PdfWriteFailure::None);
    ReadBook(book);
    ASSERT_EQ(book.pages.size(), 1u);
    const PdfObject& image = book.Image(0);
    EXPECT_TRUE(Has(image.dictionary,
                    "/Width 6 /Height 4 /BitsPerComponent 8 /ColorSpace "
                    "/DeviceRGB"));
    EXPECT_EQ(book.StreamData(book.ImageNumber(0)), String(colourData));
    // The soft mask is its own image object, grey and 6 × 4 like the colour image, whose data is
    // the alpha PNG's IDAT bytes.
    const int64_t mask = KeyNumber(image.dictionary, "/SMask");
    ASSERT_GT(mask, 0);
    EXPECT_TRUE(Has(book.Object(mask).dictionary,
                    "/Width 6 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray"));
    EXPECT_EQ(book.StreamData(mask), String(alphaData));
    // Orientation 8 turns the 6 × 4 page to stand 4 × 6.
    EXPECT_TRUE(Has(book.Object(book.pages[0]).dictionary, "/MediaBox [0 0 4 6]"));
}

// A source over borrowed bytes that fails every read while `broken` is set. The bytes must outlive
// it, because only a reference is kept.
class BrokenSource final : public ByteSource {
   public:
    explicit BrokenSource(const Bytes& bytes) : m_bytes(bytes) {}
    uint64_t Size() const override { return m_bytes.size(); }
    bool ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override {
        if (broken) return false;
        // Each read goes through a fresh MemorySource over the same bytes, so an unbroken read
        // behaves as a MemorySource read does.
        return MemorySource(m_bytes.data(), m_bytes.size()).ReadAt(offset, buffer, length);
    }
    // Set by a test between planning and writing, so that planning succeeds and only the writer's
    // reads fail.
    bool broken = false;

   private:
    const Bytes& m_bytes;
};

// Three ways a book ends: no page accepted, a read failure on the scan, and a read failure on a
// palette.
TEST(PdfBook, FailuresEndTheBook) {
    {
        // No page went in.
        MemorySink sink;
        PdfBookWriter writer(sink, 300);
        ASSERT_EQ(writer.Begin(), PdfWriteFailure::None);
        const Bytes nothing{1, 2, 3};
        MemorySource source(nothing.data(), nothing.size());
        EXPECT_EQ(writer.AddDecodedPage(source, nullptr, 1).leftOut, PdfLeftOut::NotLossless);
        // A refused page does not count, so Finish reports NoPages.
        EXPECT_EQ(writer.Finish(u"t"), PdfWriteFailure::NoPages);
    }
    {
        // The scan cannot be read after it was planned.
        const Bytes scan = JpegOf(10, 10, 3);
        BrokenSource source(scan);
        const PdfFilePlan plan = PlanPdfFile(source);
        MemorySink sink;
        PdfBookWriter writer(sink, 300);
        ASSERT_EQ(writer.Begin(), PdfWriteFailure::None);
        // Planning has already read the scan, so only the writer's reads fail.
        source.broken = true;
        EXPECT_EQ(writer.AddStoredPage(source, plan, 0), PdfWriteFailure::SourceRead);
        source.broken = false;
        // After one SourceRead the writer keeps that failure: even a readable source is refused,
        // and Finish returns the same failure.
        EXPECT_EQ(writer.AddStoredPage(source, plan, 0), PdfWriteFailure::SourceRead)
            << "a failed book takes no more pages";
        EXPECT_EQ(writer.Finish(u"t"), PdfWriteFailure::SourceRead);
    }
    {
        // A palette that cannot be read is a read failure, not a wrong colour.
        const Bytes scan =
            PngOf(10, 5, 1, 3, {PngChunk("PLTE", {1, 2, 3}), PngChunk("IDAT", Pattern(9))});
        // The palette has one three-byte entry that the writer must read from the source. A broken
        // source therefore gives SourceRead rather than a table of wrong colours.
        BrokenSource source(scan);
        const PdfFilePlan plan = PlanPdfFile(source);
        MemorySink sink;
        PdfBookWriter writer(sink, 300);
        ASSERT_EQ(writer.Begin(), PdfWriteFailure::None);
        source.broken = true;
        EXPECT_EQ(writer.AddStoredPage(source, plan, 0), PdfWriteFailure::SourceRead);
    }
}

}  // namespace
