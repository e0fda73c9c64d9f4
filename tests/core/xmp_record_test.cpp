// What an XMP packet's text records, read only where it is certain, and the
// text with a new resolution written into it.
#include "xmp_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "image_bytes.h"

namespace {

using namespace image_bytes;

// A base other than zero, so the checks below show that the offsets a scan reports are file
// offsets; ValueText subtracts it again to index the string.
constexpr uint64_t kAt = 1000;  // where the packet lies in its file

// The record starts default-constructed, so anything ScanXmpPacket leaves unset keeps its default
// in what the tests compare.
XmpRecord Scan(const std::string& packet) {
    XmpRecord record;
    ScanXmpPacket(reinterpret_cast<const uint8_t*>(packet.data()), packet.size(), kAt, record);
    return record;
}

// The text a value's offsets point at.
std::string ValueText(const std::string& packet, const XmpValue& value) {
    // Only meaningful for a present value, whose offset is at least kAt.
    return packet.substr(static_cast<size_t>(value.offset - kAt), value.length);
}

// An rdf:RDF with one tiff description and nothing around it.
std::string Unwrapped(const std::string& attributes) {
    // No xpacket header or trailer around it, for the cases that read or write a packet that has
    // none.
    return "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
           TiffDescription(attributes) + "</rdf:RDF>";
}

// One packet and what a scan of it must find: the exact texts each value's offset and length must
// cover, whether the scan is unsure, and the density XmpRecordedDpi must give (nullopt for none).
struct PacketCase {
    const char* what;
    std::string packet;
    bool unsure;
    std::string x;  // the value texts found, "" for none
    std::string y;
    std::string unit;
    std::optional<Dpi> dpi;
};

std::vector<PacketCase> PacketCases() {
    // A description in another namespace with no resolution in it; alone it makes a packet without
    // resolution, beside a tiff description it checks that other descriptions are passed over.
    const std::string otherDescription =
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
        "xmp:CreatorTool=\"Scanner 2.1\"/>\n";
    // The cases before the "Not followed with certainty" comment expect a sure reading; those
    // after expect unsure with no value found. In the centimetres case "11811/100" and "118.11"
    // both read as 118.11, so each side is 118.11 * 2.54 = 299.9994 DPI; in the large rationals
    // 3000000/10000 is exactly 300; unit 1 still finds all three texts but gives no density.
    return {
        {"attributes", XmpPacket(TiffDescription(ResolutionAttributes("300/1", "600/1", "2"))),
         false, "300/1", "600/1", "2", Dpi{300, 600}},
        {"elements of large rationals",
         XmpPacket(TiffDescription("", ResolutionElements("3000000/10000", "3000000/10000", "2"))),
         false, "3000000/10000", "3000000/10000", "2", Dpi{300, 300}},
        {"plain numbers, no unit means inches",
         XmpPacket(TiffDescription(ResolutionAttributes("300", "299.5"))), false, "300", "299.5",
         "", Dpi{300, 299.5}},
        {"centimetres",
         XmpPacket(TiffDescription("", ResolutionElements("11811/100", "118.11", "3"))), false,
         "11811/100", "118.11", "3", Dpi{118.11 * 2.54, 118.11 * 2.54}},
        {"unit 1 records no density",
         XmpPacket(TiffDescription(ResolutionAttributes("300/1", "300/1", "1"))), false, "300/1",
         "300/1", "1", std::nullopt},
        {"X alone", XmpPacket(TiffDescription(ResolutionAttributes("300/1", ""))), false, "300/1",
         "", "", std::nullopt},
        {"beside another description, in another prefix bound to the namespace",
         XmpPacket(otherDescription +
                   "<rdf:Description rdf:about=\"\" xmlns:t=\"http://ns.adobe.com/tiff/1.0/\" "
                   "t:XResolution=\"72/1\" t:YResolution=\"72/1\"/>\n"),
         false, "72/1", "72/1", "", Dpi{72, 72}},
        {"a comment naming the property is no property",
         XmpPacket("<!-- tiff:XResolution=\"96/1\" -->\n" +
                   TiffDescription(ResolutionAttributes("300/1", "300/1"))),
         false, "300/1", "300/1", "", Dpi{300, 300}},
        {"no resolution at all", XmpPacket(otherDescription), false, "", "", "", std::nullopt},
        {"only a name that contains one",
         XmpPacket("<rdf:Description rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
                   "exif:FocalPlaneXResolution=\"4000/1\"/>\n"),
         false, "", "", "", std::nullopt},
        {"a packet without its wrapper", Unwrapped(ResolutionAttributes("200/1", "200/1")), false,
         "200/1", "200/1", "", Dpi{200, 200}},
        // Not followed with certainty.
        {"a property twice",
         XmpPacket(TiffDescription(ResolutionAttributes("300/1", "300/1"),
                                   ResolutionElements("72/1", ""))),
         true, "", "", "", std::nullopt},
        {"a property in two descriptions",
         XmpPacket(TiffDescription(ResolutionAttributes("300/1", "300/1")) +
                   TiffDescription(ResolutionAttributes("", "", "2"), "") +
                   TiffDescription(ResolutionAttributes("72/1", ""))),
         true, "", "", "", std::nullopt},
        {"nested in a structure",
         XmpPacket(
             TiffDescription("",
                             "<xmpMM:DerivedFrom xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\" "
                             "rdf:parseType=\"Resource\">" +
                                 ResolutionElements("72/1", "72/1") + "</xmpMM:DerivedFrom>\n")),
         true, "", "", "", std::nullopt},
        {"on a description nested in a property",
         XmpPacket(TiffDescription("", "<tiff:Other><rdf:Description" +
                                           ResolutionAttributes("72/1", "72/1") +
                                           "/></tiff:Other>\n")),
         true, "", "", "", std::nullopt},
        {"the tiff prefix bound elsewhere",
         XmpPacket("<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://example.com/tiff/\"" +
                   ResolutionAttributes("72/1", "72/1") + "/>\n"),
         true, "", "", "", std::nullopt},
        {"an unbound prefix",
         XmpPacket("<rdf:Description rdf:about=\"\"" + ResolutionAttributes("72/1", "72/1") +
                   "/>\n"),
         true, "", "", "", std::nullopt},
        {"a character reference in a value",
         XmpPacket(TiffDescription(ResolutionAttributes("&#51;00/1", "300/1"))), true, "", "", "",
         std::nullopt},
        {"space around a value",
         XmpPacket(TiffDescription("", ResolutionElements(" 300/1", "300/1"))), true, "", "", "",
         std::nullopt},
        {"a zero denominator", XmpPacket(TiffDescription(ResolutionAttributes("300/0", "300/1"))),
         true, "", "", "", std::nullopt},
        {"a negative value", XmpPacket(TiffDescription(ResolutionAttributes("-300", "300"))), true,
         "", "", "", std::nullopt},
        {"a unit as a rational",
         XmpPacket(TiffDescription(ResolutionAttributes("300", "300", "2/1"))), true, "", "", "",
         std::nullopt},
        {"an element with an attribute",
         XmpPacket(TiffDescription(
             "", "<tiff:XResolution rdf:datatype=\"x\">300/1</tiff:XResolution>\n")),
         true, "", "", "", std::nullopt},
        {"an element with a child",
         XmpPacket(TiffDescription("", "<tiff:XResolution><rdf:Bag/>300/1</tiff:XResolution>\n")),
         true, "", "", "", std::nullopt},
        {"a document type",
         "<!DOCTYPE x [<!ENTITY d \"300/1\">]>" +
             XmpPacket(TiffDescription(ResolutionAttributes("300/1", "300/1"))),
         true, "", "", "", std::nullopt},
        {"an element never closed", XmpPacket(TiffDescription("", "<tiff:XResolution>300/1\n")),
         true, "", "", "", std::nullopt},
        {"UTF-16", std::string("<\0t\0i\0f\0f\0:\0X\0R\0", 16), true, "", "", "", std::nullopt},
    };
}

// A packet is expected present even when unsure or without resolution; only its values are
// withheld.
TEST(XmpRecord, ReadsOnlyWhatItCanFollowWithCertainty) {
    for (const PacketCase& c : PacketCases()) {
        SCOPED_TRACE(c.what);
        const XmpRecord record = Scan(c.packet);
        EXPECT_TRUE(record.present);
        EXPECT_EQ(record.unsure, c.unsure);
        // Pairs each record value with its expected text, so presence and offsets are checked in
        // one loop for all three.
        const std::pair<const XmpValue*, const std::string*> values[] = {
            {&record.xResolution, &c.x},
            {&record.yResolution, &c.y},
            {&record.resolutionUnit, &c.unit}};
        for (const auto& [value, text] : values) {
            // ASSERT_EQ returns from the whole test, so a mismatch here skips the remaining cases
            // too, rather than reading offsets of a value that is not there.
            ASSERT_EQ(value->present, !text->empty());
            if (value->present) {
                EXPECT_EQ(ValueText(c.packet, *value), *text);
            }
        }
        // True when any of the three was found, so a unit alone counts as resolution.
        EXPECT_EQ(XmpHasResolution(record), !c.x.empty() || !c.y.empty() || !c.unit.empty());
        const std::optional<Dpi> dpi = XmpRecordedDpi(record);
        // Also ends the whole test on a mismatch; EXPECT_DOUBLE_EQ allows only a few units in the
        // last place, so the expected products must be computed the way the reader computes them.
        ASSERT_EQ(dpi.has_value(), c.dpi.has_value());
        if (dpi) {
            EXPECT_DOUBLE_EQ(dpi->x, c.dpi->x);
            EXPECT_DOUBLE_EQ(dpi->y, c.dpi->y);
        }
    }
}

// The padding is taken to be the spaces plus the newline right before the trailer: 40 spaces make
// 41 bytes, ending where the trailer starts.
TEST(XmpRecord, ThePaddingIsTheWhitespaceBeforeTheTrailer) {
    const std::string packet = XmpPacket(TiffDescription(ResolutionAttributes("72/1", "72/1")), 40);
    const XmpRecord record = Scan(packet);
    const size_t trailer = packet.rfind("<?xpacket end=");
    EXPECT_EQ(record.paddingOffset, kAt + trailer - 41);
    EXPECT_EQ(record.paddingLength, 41u);  // the spaces and the newline

    const std::string bare = Unwrapped(ResolutionAttributes("72/1", "72/1"));
    // Without a trailer the padding is empty and lies at the packet's end, kAt + size.
    const XmpRecord unwrapped = Scan(bare);
    EXPECT_EQ(unwrapped.paddingOffset, kAt + bare.size());
    EXPECT_EQ(unwrapped.paddingLength, 0u);
}

// Drops the single newline before the trailer, which is what a packet looks like once all its
// padding, newline included, is used up.
std::string WithoutNewlineBeforeTrailer(std::string packet) {
    packet.erase(packet.rfind("\n<?xpacket end="), 1);
    return packet;
}

// Scans and writes from the same text, so the record's offsets match the bytes handed to
// XmpPacketWithDpi; the result is the whole new packet.
std::string WithDpi(const std::string& packet, uint32_t dpi) {
    const XmpRecord record = Scan(packet);
    const PlainArray<uint8_t> out =
        XmpPacketWithDpi(reinterpret_cast<const uint8_t*>(packet.data()), record, dpi);
    return std::string(out.begin(), out.end());
}

// The padding counts are the spaces given to XmpPacket. 72/1 to 300/1 is one byte longer per
// value, so 100 spaces become 98; at 300 DPI centimetres hold 300 * 50 / 127 = 15000/127, five
// bytes longer than 28/1 each, so 100 become 90; 3000000/10000 and 300.25 shrink by 8 and 1 to
// 600/1, so 100 become 109; 72/1 to 1200/1 needs 4 bytes against 2 of padding, so both go and the
// packet grows by 2.
TEST(XmpRecord, NewValuesTakeOrGiveThePaddingAndKeepTheUnit) {
    const struct {
        const char* what;
        std::string packet;
        uint32_t dpi;
        std::string expected;
    } cases[] = {
        {"attributes, taken from the padding",
         XmpPacket(TiffDescription(ResolutionAttributes("72/1", "72/1", "2")), 100), 300,
         XmpPacket(TiffDescription(ResolutionAttributes("300/1", "300/1", "2")), 98)},
        {"elements in centimetres stay in them",
         XmpPacket(TiffDescription("", ResolutionElements("28/1", "28/1", "3")), 100), 300,
         XmpPacket(TiffDescription("", ResolutionElements("15000/127", "15000/127", "3")), 90)},
        {"shorter values give to the padding",
         XmpPacket(TiffDescription(ResolutionAttributes("3000000/10000", "300.25")), 100), 600,
         XmpPacket(TiffDescription(ResolutionAttributes("600/1", "600/1")), 109)},
        {"a unit that is none becomes inches",
         XmpPacket(TiffDescription(ResolutionAttributes("1/1", "1/1", "1")), 10), 96,
         XmpPacket(TiffDescription(ResolutionAttributes("96/1", "96/1", "2")), 8)},
        {"the unit alone stays as it is",
         XmpPacket(TiffDescription(ResolutionAttributes("", "", "3")), 10), 300,
         XmpPacket(TiffDescription(ResolutionAttributes("", "", "3")), 10)},
        {"too little padding: it is used up and the packet grows by what is missing",
         XmpPacket(TiffDescription(ResolutionAttributes("72/1", "72/1")), 1), 1200,
         WithoutNewlineBeforeTrailer(
             XmpPacket(TiffDescription(ResolutionAttributes("1200/1", "1200/1")), 0))},
        {"without a trailer, at the end", Unwrapped(ResolutionAttributes("72", "72")), 300,
         Unwrapped(ResolutionAttributes("300/1", "300/1"))},
    };
    // The whole text is compared, so any byte changed outside the values, the unit or the padding
    // fails the case.
    for (const auto& c : cases) {
        EXPECT_EQ(WithDpi(c.packet, c.dpi), c.expected) << c.what;
    }
}

}  // namespace
