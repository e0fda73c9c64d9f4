/*
 * Finds the tiff resolution properties in an XMP packet's bytes and rewrites them in place.
 * ScanXmpPacket, or ReadXmpPacket after reading the bytes, first turns away packets that are too
 * long, hold NUL bytes or never name a property. It then runs PacketScan, a small XML walk that
 * stores each property's value position and number in the XmpRecord, together with the whitespace
 * before the packet trailer. Any failure marks the record unsure and clears its values.
 * XmpRecordedDpi turns the stored values into DPI, and XmpPacketWithDpi splices new values into
 * the original bytes at the stored offsets, letting the padding absorb the change in length.
 */
#include "xmp_record.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kTiffNamespace = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
// Searched for from the end of the packet; the whitespace run just before its last occurrence is
// the padding.
constexpr std::string_view kTrailer = "<?xpacket end=";
// Nesting deeper than any packet a program writes.
constexpr size_t kMaxDepth = 256;

// Matched by local name only, so an element or attribute with one of these names outside the
// accepted places fails the scan whatever its namespace. The order matters: index 2 is the unit,
// which takes whole numbers only.
constexpr std::string_view kNames[3] = {"XResolution", "YResolution", "ResolutionUnit"};

// Without substr or compare at a position: their range checks would throw.
std::string_view Slice(std::string_view text, size_t from, size_t count = std::string_view::npos) {
    // A start past the end gives an empty view, so callers may probe beyond the text; the count is
    // clamped to what is left, e.g. Slice("abc", 1, 10) is "bc".
    if (from > text.size()) return {};
    const size_t left = text.size() - from;
    return std::string_view(text.data() + from, count < left ? count : left);
}

bool StartsWith(std::string_view text, size_t at, std::string_view prefix) {
    return Slice(text, at, prefix.size()) == prefix;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool EndsName(char c) {
    return IsSpace(c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '"' || c == '\'';
}

// A value text: digits, digits "/" digits, or digits "." digits (taken
// as a fraction of a power of ten, so that "118.11" reads as 11811 / 100).
std::optional<double> ParseNumber(std::string_view text, bool wholeOnly) {
    constexpr size_t kMaxDigits = 15;  // exact in a double
    // Numerator and denominator; a plain or decimal value keeps the denominator at 1 or a power of
    // ten.
    double parts[2] = {0.0, 1.0};
    size_t part = 0;
    size_t digits = 0;
    bool decimal = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // The count runs on across a decimal point, so "123.45" uses five of the fifteen; a
            // slash resets it, giving each side of a fraction its own fifteen.
            if (++digits > kMaxDigits) return std::nullopt;
            // The first denominator digit replaces the 1 set for whole numbers, so "300/1" ends as
            // {300, 1}, not {300, 11}.
            if (part == 1 && digits == 1) parts[1] = 0.0;
            parts[part] = parts[part] * 10.0 + (c - '0');
            // Each digit after the point scales the denominator: "118.11" gives 11811 over 100.
            if (decimal) parts[1] *= 10.0;
        } else if (!wholeOnly && (c == '/' || c == '.') && part == 0 && !decimal && digits > 0 &&
                   i + 1 < text.size()) {
            // A separator is taken once, only after a digit and never as the last character, so
            // "/5", "5/" and "1.2.3" are rejected; with wholeOnly no separator is accepted.
            if (c == '/') {
                part = 1;
                digits = 0;
            } else {
                decimal = true;
            }
        } else {
            // Signs, spaces or any other character reject the whole value, so whitespace around an
            // element's text fails too.
            return std::nullopt;
        }
    }
    // Empty text and a zero denominator such as "300/0" give no number.
    if (digits == 0 || parts[1] == 0.0) return std::nullopt;
    return parts[0] / parts[1];
}

// A small XML reader, enough for what programs write as XMP: elements,
// attributes, namespaces, comments, processing instructions and CDATA. A
// document type or anything malformed stops it.
class PacketScan {
   public:
    // The record is written through as values are found; positions in the scan are relative to the
    // text, and fileOffset turns them into file offsets.
    PacketScan(const char* text, size_t length, uint64_t fileOffset, XmpRecord& record)
        : m_text(text, length), m_fileOffset(fileOffset), m_record(record) {}

    // False when the packet cannot be followed.
    bool Run() {
        // Text between markup is stepped over; each Markup call moves pos past the construct it
        // read.
        size_t pos = 0;
        while (pos < m_text.size()) {
            const size_t open = m_text.find('<', pos);
            if (open == std::string_view::npos) break;
            if (!Markup(open, pos)) return false;
        }
        // An element still open means the packet ended inside the tree.
        if (!m_open.empty()) return false;
        // The packet's own tail: its values come before it.
        const size_t trailer = m_text.rfind(kTrailer);
        // Without a trailer both ends stay at the text's end, which leaves zero padding.
        size_t padEnd = m_text.size();
        size_t padStart = m_text.size();
        if (trailer != std::string_view::npos) {
            padEnd = trailer;
            // padStart backs up over the whitespace before the trailer, while padEnd stays at the
            // trailer itself.
            padStart = trailer;
            while (padStart > 0 && IsSpace(m_text[padStart - 1])) --padStart;
        }
        for (const XmpValue* value :
             {&m_record.xResolution, &m_record.yResolution, &m_record.resolutionUnit}) {
            // A value reaching into the padding could be overwritten when the padding shrinks, so
            // it fails the scan; offset minus m_fileOffset is the value's start within the text.
            if (value->present && value->offset - m_fileOffset + value->length > padStart) {
                return false;
            }
        }
        m_record.paddingOffset = m_fileOffset + padStart;
        // The cast fits: ScanXmpPacket runs this scan only on packets no longer than
        // MAX_XMP_PACKET.
        m_record.paddingLength = static_cast<uint32_t>(padEnd - padStart);
        return true;
    }

   private:
    // The role an open element plays. rdf:RDF may sit at any depth; Description, Property and
    // Resolution each count only directly under the kind before them.
    enum class Kind {
        Other,
        Rdf,          // rdf:RDF
        Description,  // an rdf:Description right inside rdf:RDF
        Property,     // a child of such a Description: a top-level property
        Resolution,   // one of the three, as an element
    };
    // One entry per unclosed element, innermost last.
    struct Open {
        std::string_view name;
        size_t declarations;  // how many were in force before it
        Kind kind;
        // Just past the start tag's '>', where a Resolution element's text begins.
        size_t contentStart;
        bool simple;  // nothing but text inside so far
    };
    // An xmlns binding; the default namespace has an empty prefix. Bindings form a stack that is
    // trimmed when their element closes.
    struct Declaration {
        std::string_view prefix;
        std::string_view uri;
    };

    // The markup at `at`; `next` receives where the text goes on.
    bool Markup(size_t at, size_t& next) {
        // Comments and CDATA also begin with "<!", so they must be tried before the document-type
        // rejection.
        const std::string_view rest = Slice(m_text, at);
        if (StartsWith(rest, 0, "<!--")) return Skip(at + 4, "-->", next);
        if (StartsWith(rest, 0, "<![CDATA[")) return Skip(at + 9, "]]>", next);
        if (StartsWith(rest, 0, "<?")) return Skip(at + 2, "?>", next);
        if (StartsWith(rest, 0, "<!")) return false;  // a document type may define entities
        if (StartsWith(rest, 0, "</")) return Close(at + 2, next);
        return Start(at + 1, next);
    }

    // Past `end`; anything but text inside a resolution property is unsure.
    bool Skip(size_t from, std::string_view end, size_t& next) {
        const size_t found = m_text.find(end, from);
        if (found == std::string_view::npos) return false;
        // A comment, CDATA section or processing instruction inside a resolution element marks it
        // not simple, so its Close then fails.
        if (!m_open.empty()) m_open.back().simple = false;
        next = found + end.size();
        return true;
    }

    // Returns `from` itself when no name character follows, which callers treat as a missing name.
    size_t NameEnd(size_t from) const {
        size_t end = from;
        while (end < m_text.size() && !EndsName(m_text[end])) ++end;
        return end;
    }
    size_t SkipSpace(size_t from) const {
        while (from < m_text.size() && IsSpace(m_text[from])) ++from;
        return from;
    }

    // The xml prefix is always bound; otherwise the newest binding wins, so an inner xmlns shadows
    // an outer one until its element closes. An unbound prefix gives no namespace.
    std::optional<std::string_view> Resolve(std::string_view prefix) const {
        if (prefix == "xml") return kXmlNamespace;
        for (size_t i = m_declarations.size(); i > 0; --i) {
            if (m_declarations[i - 1].prefix == prefix) return m_declarations[i - 1].uri;
        }
        return std::nullopt;
    }

    // The namespace and local part of a name; an unprefixed attribute has no
    // namespace.
    struct Qualified {
        std::optional<std::string_view> uri;
        std::string_view local;
    };
    // Only the first colon splits; "tiff:XResolution" gives the URI bound to "tiff" and
    // "XResolution". An unprefixed element takes the default namespace when one is bound.
    Qualified Split(std::string_view name, bool attribute) const {
        const size_t colon = name.find(':');
        if (colon == std::string_view::npos) {
            if (attribute) return {std::nullopt, name};
            return {Resolve(std::string_view()), name};
        }
        return {Resolve(Slice(name, 0, colon)), Slice(name, colon + 1)};
    }

    static int ResolutionIndex(std::string_view local) {
        for (int i = 0; i < 3; ++i) {
            if (local == kNames[i]) return i;
        }
        return -1;
    }

    // Any index other than 0 and 1 selects resolutionUnit; callers pass only 0 to 2.
    XmpValue& ValueAt(int index) {
        if (index == 0) return m_record.xResolution;
        if (index == 1) return m_record.yResolution;
        return m_record.resolutionUnit;
    }

    // One property's value, once: false when it was there already or is no number.
    bool Take(int index, size_t start, size_t end) {
        XmpValue& value = ValueAt(index);
        // A second occurrence of the same property fails the scan rather than choosing one.
        if (value.present) return false;
        const std::optional<double> number =
            ParseNumber(Slice(m_text, start, end - start), index == 2);
        if (!number) return false;
        // Offset and length cover the raw value text, which XmpPacketWithDpi later replaces.
        value = XmpValue{true, m_fileOffset + start, static_cast<uint32_t>(end - start), *number};
        return true;
    }

    struct Attribute {
        std::string_view name;
        size_t valueStart;
        size_t valueEnd;
    };

    // Namespace bindings are pushed before anything is resolved, so an element's own xmlns applies
    // to its name and attributes; the element is then classified and any resolution attributes are
    // taken.
    bool Start(size_t nameStart, size_t& next) {
        const size_t nameEnd = NameEnd(nameStart);
        // kMaxDepth bounds m_open, so deep nesting cannot grow it without limit.
        if (nameEnd == nameStart || m_open.size() >= kMaxDepth) return false;
        const std::string_view name = Slice(m_text, nameStart, nameEnd - nameStart);
        const size_t declarationsBefore = m_declarations.size();
        // Reused for each tag; it holds only this tag's attributes other than namespace
        // declarations.
        m_attributes.clear();
        size_t pos = nameEnd;
        bool empty = false;
        for (;;) {
            const size_t at = SkipSpace(pos);
            // A tag cut off by the end of the text fails.
            if (at >= m_text.size()) return false;
            if (m_text[at] == '>') {
                pos = at + 1;
                break;
            }
            if (StartsWith(m_text, at, "/>")) {
                pos = at + 2;
                empty = true;
                break;
            }
            if (at == pos) return false;  // attributes are set apart by space
            const size_t attributeEnd = NameEnd(at);
            if (attributeEnd == at) return false;
            const size_t equals = SkipSpace(attributeEnd);
            if (equals >= m_text.size() || m_text[equals] != '=') return false;
            const size_t quoteAt = SkipSpace(equals + 1);
            if (quoteAt >= m_text.size() || (m_text[quoteAt] != '"' && m_text[quoteAt] != '\'')) {
                return false;
            }
            // The value ends at the next matching quote, so the other quote character may appear
            // inside it.
            const size_t close = m_text.find(m_text[quoteAt], quoteAt + 1);
            if (close == std::string_view::npos) return false;
            if (Slice(m_text, quoteAt + 1, close - quoteAt - 1).find('<') !=
                std::string_view::npos) {
                return false;
            }
            const std::string_view attribute = Slice(m_text, at, attributeEnd - at);
            if (attribute == "xmlns" || StartsWith(attribute, 0, "xmlns:")) {
                // For the bare "xmlns" the slice starts past the end and gives the empty prefix of
                // the default namespace; for "xmlns:tiff" it gives "tiff".
                const std::string_view prefix = Slice(attribute, 6);
                m_declarations.push_back({prefix, Slice(m_text, quoteAt + 1, close - quoteAt - 1)});
            } else {
                m_attributes.push_back({attribute, quoteAt + 1, close});
            }
            pos = close + 1;
        }

        const Kind parent = m_open.empty() ? Kind::Other : m_open.back().kind;
        // Any child element makes its parent not simple, so a resolution element holding markup
        // fails when it closes.
        if (!m_open.empty()) m_open.back().simple = false;
        const Qualified element = Split(name, false);
        const bool isRdf = element.uri && *element.uri == kRdfNamespace;
        Kind kind = Kind::Other;
        const int index = ResolutionIndex(element.local);
        if (index >= 0) {
            // Only a tiff property right inside a top-level Description, with
            // no attributes of its own, holds a value as plain text.
            if (parent != Kind::Description || !element.uri || *element.uri != kTiffNamespace ||
                !m_attributes.empty() || empty) {
                return false;
            }
            kind = Kind::Resolution;
        } else if (isRdf && element.local == "RDF") {
            kind = Kind::Rdf;
        } else if (parent == Kind::Rdf && isRdf && element.local == "Description") {
            kind = Kind::Description;
        } else if (parent == Kind::Description) {
            kind = Kind::Property;
        }
        // Resolution attributes are accepted only on a top-level Description, in the tiff
        // namespace, once each: tiff:XResolution="300/1" there records 300. An unprefixed one has
        // no namespace and fails.
        for (const Attribute& attribute : m_attributes) {
            const Qualified qualified = Split(attribute.name, true);
            const int attributeIndex = ResolutionIndex(qualified.local);
            if (attributeIndex < 0) continue;
            if (kind != Kind::Description || !qualified.uri || *qualified.uri != kTiffNamespace ||
                !Take(attributeIndex, attribute.valueStart, attribute.valueEnd)) {
                return false;
            }
        }
        // A self-closing tag opens no scope, so its bindings are dropped at once.
        if (empty) {
            m_declarations.resize(declarationsBefore);
        } else {
            m_open.push_back({name, declarationsBefore, kind, pos, true});
        }
        next = pos;
        return true;
    }

    // The end tag must repeat the start tag's name character for character, prefix included;
    // whitespace before '>' is allowed.
    bool Close(size_t nameStart, size_t& next) {
        const size_t nameEnd = NameEnd(nameStart);
        const size_t end = SkipSpace(nameEnd);
        if (m_open.empty() || end >= m_text.size() || m_text[end] != '>') return false;
        const Open& open = m_open.back();
        if (Slice(m_text, nameStart, nameEnd - nameStart) != open.name) return false;
        if (open.kind == Kind::Resolution) {
            const Qualified element = Split(open.name, false);
            if (!open.simple ||
                !Take(ResolutionIndex(element.local), open.contentStart, nameStart - 2)) {
                return false;
            }
        }
        // Bindings made on this element go out of scope with it.
        m_declarations.resize(open.declarations);
        m_open.pop_back();
        next = end + 1;
        return true;
    }

    std::string_view m_text;
    uint64_t m_fileOffset;
    XmpRecord& m_record;
    PlainArray<Open> m_open;
    PlainArray<Declaration> m_declarations;
    PlainArray<Attribute> m_attributes;
};

// A plain byte search. A packet naming none of the properties keeps no values and is not marked
// unsure.
bool MentionsResolution(std::string_view text) {
    for (const std::string_view name : kNames) {
        if (text.find(name) != std::string_view::npos) return true;
    }
    return false;
}

// "300/1", or dpi / 2.54 exactly as "15000/127".
void AppendRational(PlainArray<uint8_t>& out, uint32_t numerator, uint32_t denominator) {
    // Two ten-digit numbers and the slash fit in 24 characters.
    char digits[24];
    size_t length = 0;
    for (const uint32_t part : {numerator, denominator}) {
        if (length > 0) digits[length++] = '/';
        char reversed[10];
        size_t count = 0;
        uint32_t rest = part;
        // The do-while writes "0" for a zero part; digits come out lowest first and are reversed
        // into place.
        do {
            reversed[count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        while (count > 0) digits[length++] = reversed[--count];
    }
    out.append(reinterpret_cast<const uint8_t*>(digits), length);
}

}  // namespace

void ScanXmpPacket(const uint8_t* packet, size_t length, uint64_t fileOffset, XmpRecord& record) {
    // Set before any check, so that even an unsure record tells where the packet lies; the padding
    // defaults to none, at the packet's end.
    record.present = true;
    record.packetOffset = fileOffset;
    record.packetLength = static_cast<uint32_t>(length);
    record.paddingOffset = fileOffset + length;
    if (length > MAX_XMP_PACKET) {
        record.unsure = true;
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(packet), length);
    // UTF-16 and UTF-32 packets hide the names from a byte search.
    if (text.find('\0') != std::string_view::npos) {
        record.unsure = true;
        return;
    }
    if (!MentionsResolution(text)) return;
    if (!PacketScan(text.data(), text.size(), fileOffset, record).Run()) {
        record.unsure = true;
        // All three values are cleared, so values taken before the failure are never used.
        record.xResolution = XmpValue{};
        record.yResolution = XmpValue{};
        record.resolutionUnit = XmpValue{};
    }
}

void ReadXmpPacket(ByteSource& source, uint64_t offset, uint64_t length, XmpRecord& record) {
    // Checked before allocating, so a large length read from the file never causes a large buffer.
    if (length > MAX_XMP_PACKET) {
        record.unsure = true;
        return;
    }
    PlainArray<uint8_t> packet(static_cast<size_t>(length), 0);
    if (!source.ReadAt(offset, packet.data(), packet.size())) {
        record.unsure = true;
        return;
    }
    // The file offset is passed on, so value offsets in the record point into the file.
    ScanXmpPacket(packet.data(), packet.size(), offset, record);
}

bool XmpHasResolution(const XmpRecord& record) {
    return record.xResolution.present || record.yResolution.present ||
           record.resolutionUnit.present;
}

std::optional<Dpi> XmpRecordedDpi(const XmpRecord& record) {
    if (!record.present || record.unsure || !record.xResolution.present ||
        !record.yResolution.present) {
        return std::nullopt;
    }
    std::optional<uint32_t> unit;
    if (record.resolutionUnit.present) {
        const double value = record.resolutionUnit.value;
        // A unit above 0xFFFF is passed as 0. Whole-number parsing means the cast drops no
        // fraction.
        unit = value <= 0xFFFF ? static_cast<uint32_t>(value) : 0;
    }
    const DensityUnit density = TiffDensityUnit(unit);
    const std::optional<double> x = DensityToDpi(record.xResolution.value, density);
    const std::optional<double> y = DensityToDpi(record.yResolution.value, density);
    if (!x || !y) return std::nullopt;
    return Dpi{*x, *y};
}

PlainArray<uint8_t> XmpPacketWithDpi(const uint8_t* packet, const XmpRecord& record, uint32_t dpi) {
    constexpr uint32_t kInches = 2;
    constexpr uint32_t kCentimetres = 3;
    // Only a unit of exactly 3 selects centimetres: 300 dpi is then 300 times 50 over 127, written
    // "15000/127"; any other or absent unit writes "300/1".
    const bool inCentimetres =
        record.resolutionUnit.present && record.resolutionUnit.value == kCentimetres;
    // dpi / 2.54 exactly.
    const uint32_t numerator = inCentimetres ? dpi * 50 : dpi;
    const uint32_t denominator = inCentimetres ? 127 : 1;

    // Sorted so that present values come first by ascending offset and absent ones last; the copy
    // below moves only forward and stops at the first absent value.
    const XmpValue* values[3] = {&record.xResolution, &record.yResolution, &record.resolutionUnit};
    // In file order.
    for (int i = 0; i < 3; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            if (values[j]->present &&
                (!values[i]->present || values[j]->offset < values[i]->offset)) {
                const XmpValue* swap = values[i];
                values[i] = values[j];
                values[j] = swap;
            }
        }
    }
    PlainArray<uint8_t> out;
    out.reserve(record.packetLength + 64);
    uint64_t copied = 0;  // relative to the packet
    for (const XmpValue* value : values) {
        if (!value->present) break;
        // Packet-relative. Run ensured each value lies before the padding, so this never passes
        // paddingAt.
        const uint64_t at = value->offset - record.packetOffset;
        out.append(packet + copied, static_cast<size_t>(at - copied));
        // The unit is written as one digit, keeping 2 or 3 and writing 2 for anything else.
        if (value == &record.resolutionUnit) {
            const auto unit = static_cast<uint32_t>(record.resolutionUnit.value);
            const char digit =
                static_cast<char>('0' + (unit == kCentimetres || unit == kInches ? unit : kInches));
            out.push_back(static_cast<uint8_t>(digit));
        } else {
            AppendRational(out, numerator, denominator);
        }
        // The old value text is skipped; its replacement may be longer or shorter.
        copied = at + value->length;
    }
    // Everything up to the padding has now been copied; what follows is the padding, the trailer
    // and the rest of the packet.
    const uint64_t paddingAt = record.paddingOffset - record.packetOffset;
    out.append(packet + copied, static_cast<size_t>(paddingAt - copied));
    // The padding takes up the difference, as far as it reaches.
    const uint64_t wanted = out.size() + (record.packetLength - paddingAt);
    // Shrunk: spaces go in before the original padding to restore the exact length; two values
    // going from "300/1" to "72/1" need two spaces.
    if (wanted < record.packetLength) {
        out.append(static_cast<size_t>(record.packetLength - wanted), ' ');
        out.append(packet + paddingAt, static_cast<size_t>(record.packetLength - paddingAt));
    } else {
        // Grown: that many padding bytes are dropped; 1000 bytes with 100 of padding and values
        // grown by 2 lose 2 padding bytes and stay at 1000. Growth beyond the padding makes the
        // result longer.
        const uint64_t over = wanted - record.packetLength;
        const uint64_t taken = over < record.paddingLength ? over : record.paddingLength;
        out.append(packet + paddingAt + taken,
                   static_cast<size_t>(record.packetLength - paddingAt - taken));
    }
    return out;
}
