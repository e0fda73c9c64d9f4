/*
 * Writes a multi-page PDF in one pass through a PdfObjectWriter. Begin reserves the catalog,
 * page-tree and info object numbers before the header, so each page can name its /Parent before
 * the page tree is written. Each added page writes an image XObject, possibly preceded by an ICC
 * profile object and a soft-mask image, then a content stream and a page object; the page object's
 * number is kept in m_pageObjects. Finish writes the page tree from those numbers, then the
 * catalog, the info dictionary and the cross-reference table. A failure, whether from the writer
 * or from m_failure, makes every later add and Finish return it without writing more.
 */
#include "pdf_book.h"

#include <string>

namespace {

// The names of the colour spaces and filters, as AppendPdfName takes them.
const char* DeviceSpace(PdfColours colours) {
    // Indexed images also get DeviceRGB, because that is the base space their palette entries are
    // given in.
    switch (colours) {
        case PdfColours::Gray: return "DeviceGray";
        case PdfColours::Cmyk: return "DeviceCMYK";
        case PdfColours::Rgb:
        case PdfColours::Indexed: break;
    }
    // Reached for Rgb, Indexed and any value outside the enum.
    return "DeviceRGB";
}

const char* FilterName(PdfFilter filter) {
    switch (filter) {
        case PdfFilter::None: break;
        case PdfFilter::Dct: return "DCTDecode";
        case PdfFilter::Flate: return "FlateDecode";
        case PdfFilter::Lzw: return "LZWDecode";
        case PdfFilter::CcittFax: return "CCITTFaxDecode";
        case PdfFilter::RunLength: return "RunLengthDecode";
    }
    // WriteImage asks for a name only when the filter is not None, so this empty result is never
    // emitted.
    return "";
}

// The palette as a hex string of red, green, blue bytes.
bool AppendPalette(AsciiText& out, ByteSource& source, const PdfPagePlan& page) {
    static const char kHex[] = "0123456789ABCDEF";
    const PdfImageCoding& coding = page.coding;
    const size_t entries = coding.paletteEntries;
    // Rgb8 is a PNG palette of packed red, green, blue bytes; the other kinds are TIFF colour maps
    // of 16-bit values laid out channel by channel.
    const bool colorMap = coding.palette != PdfPalette::Rgb8;
    // The whole palette range is read at once: 3 bytes per entry for Rgb8, 6 per entry for a
    // colour map.
    PlainArray<uint8_t> stored(static_cast<size_t>(page.palette.length), 0);
    if (!source.ReadAt(page.palette.offset, stored.data(), stored.size())) return false;
    out.push_back('<');
    for (size_t entry = 0; entry < entries; ++entry) {
        for (size_t channel = 0; channel < 3; ++channel) {
            uint32_t value = 0;
            if (!colorMap) {
                // For example, entry 2's green is stored[7].
                value = stored[3 * entry + channel];
            } else {
                // All reds, then all greens, then all blues, 16 bits each.
                const uint8_t* at = stored.data() + 2 * (channel * entries + entry);
                // The byte order follows the TIFF file's endianness, which was recorded as the
                // palette kind.
                const uint32_t wide = coding.palette == PdfPalette::ColorMap16BE
                                          ? (uint32_t{at[0]} << 8) | at[1]
                                          : (uint32_t{at[1]} << 8) | at[0];
                // Maps of 8-bit colours hold c × 257; others are taken
                // down as ImageMagick takes them.
                value = wide / 257;
            }
            // The value is at most 255 here (0xFFFF / 257 = 255), so two hex digits always hold
            // it.
            out.push_back(kHex[value >> 4]);
            out.push_back(kHex[value & 15]);
        }
    }
    out.push_back('>');
    return true;
}

// Only one parameter set is written: CCITT first, then a predictor, then the JPEG colour-transform
// override.
void AppendDecodeParms(AsciiText& out, const PdfPagePlan& page) {
    const PdfImageCoding& coding = page.coding;
    const double width = page.width;
    // /K comes from the planned options; for example, Group 4 is planned with -1.
    if (coding.filter == PdfFilter::CcittFax) {
        AppendPdfText(
            out, "/DecodeParms << /K % /Columns % /Rows %",
            {static_cast<double>(coding.ccittK), width, static_cast<double>(page.height)});
        out += coding.blackIs1 ? " /BlackIs1 true >> " : " >> ";
    } else if (coding.predictor != 0) {
        // Colors, BitsPerComponent and Columns must match the image, or the reader undoes the row
        // predictor on the wrong row width.
        AppendPdfText(
            out, "/DecodeParms << /Predictor % /Colors % /BitsPerComponent % /Columns % >> ",
            {static_cast<double>(coding.predictor), static_cast<double>(coding.components),
             static_cast<double>(coding.bitsPerComponent), width});
    } else if (coding.noColourTransform) {
        out += "/DecodeParms << /ColorTransform 0 >> ";
    }
}

}  // namespace

const char* PdfProducer() {
    // Adjacent literals join at compile time, so the version macro must expand to a string
    // literal.
    return "Tarvex " TARVEX_DISPLAY_VERSION;
}

PdfBookWriter::PdfBookWriter(ByteSink& sink, uint32_t dpi) : m_writer(sink), m_dpi(dpi) {}

PdfWriteFailure PdfBookWriter::Begin() {
    // These three are reserved before any page so their numbers are known to WritePage and Finish;
    // they are filled in only by Finish.
    m_catalog = m_writer.Reserve();
    m_pages = m_writer.Reserve();
    m_info = m_writer.Reserve();
    m_writer.WriteHeader();
    return m_writer.Failure();
}

uint32_t PdfBookWriter::WriteImage(ByteSource& file, const PdfFilePlan& plan,
                                   const PdfPagePlan& page, uint32_t softMask) {
    const PdfImageCoding& coding = page.coding;
    AsciiText space;
    AppendPdfName(space, DeviceSpace(coding.colours));
    // The profile goes in its own object, written before the image that refers to it.
    if (page.iccRangeCount != 0) {
        const uint32_t profile = m_writer.Reserve();
        const bool indexed = coding.colours == PdfColours::Indexed;
        AsciiText dictionary;
        // /N is 3 for an indexed image because the profile describes the palette's base space;
        // /Alternate is the device space, for readers that do not use the profile.
        AppendPdfText(dictionary, "<< /N % /Alternate ", {indexed ? 3.0 : coding.components});
        dictionary += space;
        dictionary += coding.iccCompressed ? " /Filter /FlateDecode " : " ";
        m_writer.BeginObject(profile);
        m_writer.Write(dictionary);
        m_writer.BeginStream(page.iccLength);
        m_writer.StreamRanges(file, &plan.ranges[page.firstIccRange], page.iccRangeCount);
        m_writer.EndStream();
        m_writer.EndObject();
        // From here on the image, or its palette base, names the profile instead of the device
        // space.
        space.clear();
        AppendPdfText(space, "[/ICCBased % 0 R]", {static_cast<double>(profile)});
    }

    AsciiText dictionary;
    AppendPdfText(dictionary,
                  "<< /Type /XObject /Subtype /Image /Width % /Height % /BitsPerComponent % "
                  "/ColorSpace ",
                  {static_cast<double>(page.width), static_cast<double>(page.height),
                   static_cast<double>(coding.bitsPerComponent)});
    if (coding.colours == PdfColours::Indexed) {
        dictionary += "[/Indexed ";
        dictionary += space;
        // hival is the last palette index; for example, 256 entries give 255.
        AppendPdfText(dictionary, " % ", {coding.paletteEntries - 1.0});
        if (!AppendPalette(dictionary, file, page)) {
            m_failure = PdfWriteFailure::SourceRead;
            // Returning 0 leaves nothing half-written for the image itself; callers check
            // Failure() before using the number.
            return 0;
        }
        dictionary += "]";
    } else {
        dictionary += space;
    }
    if (coding.invertDecode) {
        dictionary += " /Decode [";
        // One "1 0" pair per component; for example, CMYK gives [1 0 1 0 1 0 1 0], flipping every
        // sample.
        for (unsigned i = 0; i < coding.components; ++i) dictionary += i == 0 ? "1 0" : " 1 0";
        dictionary += "]";
    }
    // 0 is how callers say there is no mask.
    if (softMask != 0) AppendPdfText(dictionary, " /SMask % 0 R", {static_cast<double>(softMask)});
    dictionary += " ";
    if (coding.filter != PdfFilter::None) {
        dictionary += "/Filter ";
        AppendPdfName(dictionary, FilterName(coding.filter));
        dictionary += " ";
    }
    AppendDecodeParms(dictionary, page);

    const uint32_t image = m_writer.Reserve();
    // 128 is the run-length filter's end-of-data byte, appended because the planned strip may not
    // end with one.
    static const uint8_t kEndOfData = 128;
    m_writer.BeginObject(image);
    m_writer.Write(dictionary);
    // The declared stream length counts the appended byte.
    m_writer.BeginStream(page.dataLength + (coding.endOfData ? 1 : 0));
    m_writer.StreamRanges(file, &plan.ranges[page.firstDataRange], page.dataRangeCount);
    if (coding.endOfData) m_writer.StreamBytes(&kEndOfData, 1);
    m_writer.EndStream();
    m_writer.EndObject();
    return image;
}

PdfWriteFailure PdfBookWriter::WritePage(uint32_t image, const PdfPagePlan& page,
                                         uint16_t orientation) {
    // Page size in points is shown pixels times 72 / dpi; for example, 2480 pixels at 300 dpi give
    // 595.2. Orientations that swap the sides exchange width and height first.
    const PdfPageGeometry geometry = PdfGeometryFor(page.width, page.height, orientation, m_dpi);
    const double* m = geometry.matrix;
    AsciiText content;
    // The matrix maps the image's unit square onto the page; Im0 must match the name in the page's
    // resources.
    AppendPdfText(content, "q % % % % % % cm /Im0 Do Q\n", {m[0], m[1], m[2], m[3], m[4], m[5]});
    const uint32_t contents = m_writer.Reserve();
    m_writer.BeginObject(contents);
    m_writer.Write("<< ");
    m_writer.BeginStream(content.size());
    m_writer.StreamBytes(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    m_writer.EndStream();
    m_writer.EndObject();

    AsciiText dictionary;
    AppendPdfText(dictionary,
                  "<< /Type /Page /Parent % 0 R /MediaBox [0 0 % %] /Resources << /XObject << "
                  "/Im0 % 0 R >> >> /Contents % 0 R >>\n",
                  {static_cast<double>(m_pages), geometry.width, geometry.height,
                   static_cast<double>(image), static_cast<double>(contents)});
    const uint32_t pageObject = m_writer.Reserve();
    m_writer.BeginObject(pageObject);
    m_writer.Write(dictionary);
    m_writer.EndObject();
    // Only pages written without a writer failure are counted, so Finish's /Count matches the kids
    // that exist.
    if (m_writer.Failure() == PdfWriteFailure::None) m_pageObjects.push_back(pageObject);
    return m_writer.Failure();
}

PdfWriteFailure PdfBookWriter::Failure() const {
    // The writer's own failure is checked only when no source-read failure has been recorded.
    return m_failure != PdfWriteFailure::None ? m_failure : m_writer.Failure();
}

PdfWriteFailure PdfBookWriter::AddStoredPage(ByteSource& file, const PdfFilePlan& plan,
                                             size_t pageIndex) {
    if (Failure() != PdfWriteFailure::None) return Failure();
    const PdfPagePlan& page = plan.pages[pageIndex];
    // A stored page is never given a soft mask.
    const uint32_t image = WriteImage(file, plan, page, 0);
    // Checked here so that no page object is written for an image whose palette could not be read.
    if (Failure() != PdfWriteFailure::None) return Failure();
    return WritePage(image, page, page.orientation);
}

PdfPageResult PdfBookWriter::AddDecodedPage(ByteSource& png, ByteSource* alphaPng,
                                            uint16_t orientation) {
    if (Failure() != PdfWriteFailure::None) return {Failure(), PdfLeftOut::None};
    const PdfFilePlan colour = PlanPdfFile(png);
    // The PNG is re-planned; anything but a single page that goes in as stored is left out, and
    // nothing has been written yet.
    if (colour.pages.size() != 1 || colour.pages[0].route != PdfRoute::AsStored) {
        return {PdfWriteFailure::None, PdfLeftOut::NotLossless};
    }
    const PdfPagePlan& page = colour.pages[0];
    PdfFilePlan alpha;
    if (alphaPng != nullptr) {
        alpha = PlanPdfFile(*alphaPng);
        // The mask must be plain grey without inversion or a profile, and the same size as the
        // colour image, to serve as an /SMask.
        const bool fits = alpha.pages.size() == 1 && alpha.pages[0].route == PdfRoute::AsStored &&
                          alpha.pages[0].coding.colours == PdfColours::Gray &&
                          !alpha.pages[0].coding.invertDecode &&
                          alpha.pages[0].iccRangeCount == 0 && alpha.pages[0].width == page.width &&
                          alpha.pages[0].height == page.height;
        if (!fits) return {PdfWriteFailure::None, PdfLeftOut::NotLossless};
    }
    uint32_t softMask = 0;
    // The mask is written first so its object number can go into the colour image's dictionary.
    if (alphaPng != nullptr) softMask = WriteImage(*alphaPng, alpha, alpha.pages[0], 0);
    if (Failure() != PdfWriteFailure::None) return {Failure(), PdfLeftOut::None};
    const uint32_t image = WriteImage(png, colour, page, softMask);
    if (Failure() != PdfWriteFailure::None) return {Failure(), PdfLeftOut::None};
    // Orientations outside 1 to 8 are shown as stored.
    const uint16_t shown = orientation >= 1 && orientation <= 8 ? orientation : uint16_t{1};
    return {WritePage(image, page, shown), PdfLeftOut::None};
}

PdfWriteFailure PdfBookWriter::Finish(std::u16string_view title) {
    if (Failure() != PdfWriteFailure::None) return Failure();
    if (m_pageObjects.empty()) return PdfWriteFailure::NoPages;
    AsciiText text;
    AppendPdfText(text, "<< /Type /Pages /Count % /Kids [",
                  {static_cast<double>(m_pageObjects.size())});
    m_writer.BeginObject(m_pages);
    for (size_t i = 0; i < m_pageObjects.size(); ++i) {
        AppendPdfText(text, i == 0 ? "% 0 R" : " % 0 R", {static_cast<double>(m_pageObjects[i])});
        // The kids list is written out in pieces of about 4 KB into the already open object, so a
        // book with many pages does not build one large buffer.
        if (text.size() >= 4096) {
            m_writer.Write(text);
            text.clear();
        }
    }
    text += "] >>\n";
    m_writer.Write(text);
    m_writer.EndObject();

    text.clear();
    AppendPdfText(text, "<< /Type /Catalog /Pages % 0 R >>\n", {static_cast<double>(m_pages)});
    m_writer.BeginObject(m_catalog);
    m_writer.Write(text);
    m_writer.EndObject();

    text = "<< /Title ";
    // The title is written as a PDF text string; the producer below is written as a literal byte
    // string.
    AppendPdfTextString(text, title);
    text += " /Producer ";
    const char* producer = PdfProducer();
    AppendPdfLiteralString(text, reinterpret_cast<const uint8_t*>(producer),
                           std::char_traits<char>::length(producer));
    text += " >>\n";
    m_writer.BeginObject(m_info);
    m_writer.Write(text);
    m_writer.EndObject();
    // The writer needs the catalog and info numbers for the trailer.
    m_writer.Finish(m_catalog, m_info);
    return m_writer.Failure();
}
