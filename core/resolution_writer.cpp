#include "resolution_writer.h"

#include <algorithm>
#include <cstring>

#include "file_markers.h"
#include "image_header.h"
#include "walker_bytes.h"

namespace {

// What the new directories of a TIFF may add at most: far beyond a real
// file's pages, small enough that a hostile chain cannot exhaust memory.
constexpr size_t kMaxAppendedBytes = size_t{64} << 20;

// round(dpi / 0.0254), in whole numbers: dpi * 10000 / 254 never ends in .5.
// Only 1 DPI rounds to a density below 1 DPI (39 per metre), which reads as
// none at all: it gets the nearest count that reads as 1 DPI.
uint32_t PixelsPerMetre(uint32_t dpi) {
    constexpr uint32_t kLeastReadable = 40;
    const uint32_t rounded = (dpi * 10000u + 127u) / 254u;
    return rounded < kLeastReadable ? kLeastReadable : rounded;
}

// Collects the changes in any order; Finish sorts them and refuses a plan
// whose changes would overlap with different bytes.
class PlanBuilder {
   public:
    explicit PlanBuilder(WritePlan& plan) : m_plan(plan) {}

    void Replace(uint64_t offset, const uint8_t* bytes, uint32_t length, bool writtenLast = false) {
        Add(offset, length, bytes, length, writtenLast);
    }
    void Insert(uint64_t offset, const uint8_t* bytes, uint32_t length) {
        Add(offset, 0, bytes, length, false);
    }
    // `removed` bytes at `offset` give way to `length` others.
    void Rewrite(uint64_t offset, uint64_t removed, const uint8_t* bytes, uint32_t length) {
        Add(offset, removed, bytes, length, false);
    }

    bool Finish() {
        PlainArray<ByteChange>& changes = m_plan.changes;
        std::sort(changes.begin(), changes.end(), [](const ByteChange& a, const ByteChange& b) {
            if (a.offset != b.offset) return a.offset < b.offset;
            if (a.removed != b.removed) return a.removed < b.removed;  // insertions first
            return a.poolStart < b.poolStart;
        });
        size_t kept = 0;
        for (size_t i = 0; i < changes.size(); ++i) {
            if (kept > 0) {
                const ByteChange& last = changes[kept - 1];
                if (SameChange(last, changes[i])) continue;  // one record reached twice
                if (changes[i].offset < last.offset + last.removed) return false;
            }
            changes[kept++] = changes[i];
        }
        changes.resize(kept);
        return true;
    }

   private:
    void Add(uint64_t offset, uint64_t removed, const uint8_t* bytes, uint32_t length,
             bool writtenLast) {
        m_plan.changes.push_back(
            {offset, removed, static_cast<uint32_t>(m_plan.pool.size()), length, writtenLast});
        m_plan.pool.append(bytes, length);
    }

    bool SameChange(const ByteChange& a, const ByteChange& b) const {
        return a.offset == b.offset && a.removed == b.removed && a.removed != 0 &&
               a.length == b.length && a.writtenLast == b.writtenLast &&
               std::memcmp(m_plan.pool.data() + a.poolStart, m_plan.pool.data() + b.poolStart,
                           a.length) == 0;
    }

    WritePlan& m_plan;
};

// ---- XMP packets -------------------------------------------------------------

// A packet's text as it is and with the new DPI.
struct PacketTexts {
    PlainArray<uint8_t> old;
    PlainArray<uint8_t> fresh;
};

bool ReadPacketTexts(ByteSource& file, const XmpRecord& xmp, uint32_t dpi, PacketTexts& texts) {
    texts.old.resize(xmp.packetLength);
    if (!file.ReadAt(xmp.packetOffset, texts.old.data(), texts.old.size())) return false;
    texts.fresh = XmpPacketWithDpi(texts.old.data(), xmp, dpi);
    return true;
}

// How many leading bytes the two texts share.
size_t SharedStart(const PacketTexts& texts) {
    const size_t shorter =
        texts.old.size() < texts.fresh.size() ? texts.old.size() : texts.fresh.size();
    size_t at = 0;
    while (at < shorter && texts.old[at] == texts.fresh[at]) ++at;
    return at;
}

// A packet of unchanged length: only the stretch that differs.
void PlanSameLengthPacket(const XmpRecord& xmp, const PacketTexts& texts, PlanBuilder& plan) {
    const size_t start = SharedStart(texts);
    if (start == texts.old.size()) return;  // it holds the DPI already
    size_t end = texts.old.size();
    while (texts.old[end - 1] == texts.fresh[end - 1]) --end;
    plan.Replace(xmp.packetOffset + start, texts.fresh.data() + start,
                 static_cast<uint32_t>(end - start));
}

// What a packet that needs no plan, or cannot have one, gives: XmpUnsure for
// a packet that cannot be followed; None, and false, for one without the
// properties (it stays as it is).
bool PacketWanted(const XmpRecord& xmp, WriteRefusal& refusal) {
    refusal = xmp.present && xmp.unsure ? WriteRefusal::XmpUnsure : WriteRefusal::None;
    return xmp.present && !xmp.unsure && XmpHasResolution(xmp);
}

// JPEG APP1: FF E1, the segment's length, the identifier, the packet to the
// segment's end. A longer packet makes a longer segment.
WriteRefusal PlanJpegXmp(ByteSource& file, const XmpRecord& xmp, uint32_t dpi, PlanBuilder& plan) {
    WriteRefusal refusal = WriteRefusal::None;
    if (!PacketWanted(xmp, refusal)) return refusal;
    PacketTexts texts;
    if (!ReadPacketTexts(file, xmp, dpi, texts)) return WriteRefusal::NotUnderstood;
    if (texts.fresh.size() == texts.old.size()) {
        PlanSameLengthPacket(xmp, texts, plan);
        return WriteRefusal::None;
    }
    const uint64_t segmentLength = xmp.packetOffset - xmp.containerOffset - 2 + texts.fresh.size();
    if (segmentLength > 0xFFFF) return WriteRefusal::NotUnderstood;
    uint8_t length[2];
    Put16(length, static_cast<uint32_t>(segmentLength), true);
    plan.Replace(xmp.containerOffset + 2, length, 2);
    const size_t start = SharedStart(texts);
    plan.Rewrite(xmp.packetOffset + start, texts.old.size() - start, texts.fresh.data() + start,
                 static_cast<uint32_t>(texts.fresh.size() - start));
    return WriteRefusal::None;
}

// PNG iTXt: the chunk's length, "iTXt", the keyword and tags, the packet to
// the data's end, and the CRC of type and data, which changes with it.
WriteRefusal PlanPngXmp(ByteSource& file, const XmpRecord& xmp, uint32_t dpi, PlanBuilder& plan) {
    WriteRefusal refusal = WriteRefusal::None;
    if (!PacketWanted(xmp, refusal)) return refusal;
    PacketTexts texts;
    const uint64_t typeOffset = xmp.containerOffset + 4;
    const auto headLength = static_cast<size_t>(xmp.packetOffset - typeOffset);
    PlainArray<uint8_t> chunk(headLength, 0);  // type, keyword and tags, then the new packet
    if (!ReadPacketTexts(file, xmp, dpi, texts) ||
        !file.ReadAt(typeOffset, chunk.data(), chunk.size())) {
        return WriteRefusal::NotUnderstood;
    }
    chunk.append(texts.fresh.data(), texts.fresh.size());
    uint8_t crc[4];
    Put32(crc, Crc32(chunk.data(), chunk.size()), true);
    const uint64_t crcOffset = xmp.packetOffset + texts.old.size();
    if (texts.fresh.size() == texts.old.size()) {
        PlanSameLengthPacket(xmp, texts, plan);
        plan.Replace(crcOffset, crc, 4);
        return WriteRefusal::None;
    }
    const uint64_t dataLength = chunk.size() - 4;
    if (dataLength > 0x7FFFFFFF) return WriteRefusal::NotUnderstood;
    uint8_t length[4];
    Put32(length, static_cast<uint32_t>(dataLength), true);
    plan.Replace(xmp.containerOffset, length, 4);
    const size_t start = SharedStart(texts);
    PlainArray<uint8_t> tail(texts.fresh.data() + start, texts.fresh.size() - start);
    tail.append(crc, 4);
    plan.Rewrite(xmp.packetOffset + start, texts.old.size() - start + 4, tail.data(),
                 static_cast<uint32_t>(tail.size()));
    return WriteRefusal::None;
}

// ---- TIFF directories (a TIFF file's pages, a JPEG's EXIF block) -----------

struct Span {
    uint64_t start;
    uint64_t end;
};

uint64_t DirectoryEnd(const TiffDirectory& directory) {
    return directory.nextPointerOffset + 4;
}

// The stream's structure: its header and each directory's table, sorted.
// False when any two overlap, which no writer of TIFF does.
bool StructureSpans(const TiffLayout& layout, PlainArray<Span>& spans) {
    spans.push_back({layout.base, layout.base + 8});
    for (const TiffDirectory& directory : layout.directories) {
        spans.push_back({directory.offset, DirectoryEnd(directory)});
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    for (size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].start < spans[i - 1].end) return false;
    }
    return true;
}

// True when [start, end) touches none of the sorted, disjoint `spans`.
bool OutsideStructure(const PlainArray<Span>& spans, uint64_t start, uint64_t end) {
    const Span* after = std::lower_bound(spans.begin(), spans.end(), end,
                                         [](const Span& s, uint64_t at) { return s.start < at; });
    return after == spans.begin() || (after - 1)->end <= start;
}

bool ResolutionUsable(const TiffEntry& entry) {
    return !entry.present || entry.usable;
}

bool DirectoryUsable(const TiffDirectory& directory) {
    return ResolutionUsable(directory.xResolution) && ResolutionUsable(directory.yResolution) &&
           ResolutionUsable(directory.resolutionUnit);
}

// X and Y are there: a missing unit means inches, and stays missing.
bool HasBothValues(const TiffDirectory& directory) {
    return directory.xResolution.present && directory.yResolution.present;
}

// One present, usable entry set to `value` / `denominator` where it
// stands: a RATIONAL's eight bytes out of line, a SHORT or LONG (whose
// denominator is 1) in the entry itself.
bool PlanEntry(const TiffLayout& layout, const PlainArray<Span>& structure, const TiffEntry& entry,
               uint32_t value, PlanBuilder& plan, uint32_t denominator = 1,
               bool writtenLast = false) {
    uint8_t bytes[8];
    const bool big = layout.bigEndian;
    if (IsRationalType(entry.type)) {  // positive values read the same signed
        if (!OutsideStructure(structure, entry.valueOffset, entry.valueOffset + 8)) return false;
        Put32(bytes, value, big);
        Put32(bytes + 4, denominator, big);
        plan.Replace(entry.valueOffset, bytes, 8, writtenLast);
    } else if (entry.type == TIFF_SHORT) {
        Put16(bytes, value, big);
        plan.Replace(entry.valueOffset, bytes, 2, writtenLast);
    } else {
        Put32(bytes, value, big);
        plan.Replace(entry.valueOffset, bytes, 4, writtenLast);
    }
    return true;
}

bool IsRational(const TiffEntry& entry) {
    return !entry.present || IsRationalType(entry.type);
}

// Whole numbers per centimetre cannot carry most DPIs, so the unit must
// change with them: the three entries (values in the entries themselves)
// and whatever lies between them go as one change, in one write.
bool PlanEntriesTogether(ByteSource& file, const TiffLayout& layout, const TiffDirectory& directory,
                         uint32_t dpi, PlanBuilder& plan) {
    const TiffEntry* entries[3] = {&directory.xResolution, &directory.yResolution,
                                   &directory.resolutionUnit};
    uint64_t start = UINT64_MAX;
    uint64_t end = 0;
    for (const TiffEntry* entry : entries) {
        if (IsRationalType(entry->type)) return false;
        start = std::min(start, entry->offset);
        end = std::max(end, entry->offset + 12);
    }
    // Entries of one directory lie within its table.
    PlainArray<uint8_t> bytes(static_cast<size_t>(end - start), 0);
    if (!file.ReadAt(start, bytes.data(), bytes.size())) return false;
    const bool big = layout.bigEndian;
    for (const TiffEntry* entry : entries) {
        const uint32_t value = entry == &directory.resolutionUnit ? TIFF_UNIT_INCH : dpi;
        uint8_t* at = bytes.data() + (entry->valueOffset - start);
        if (entry->type == TIFF_SHORT) {
            Put16(at, value, big);
        } else {
            Put32(at, value, big);
        }
    }
    plan.Replace(start, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return true;
}

// The unit entry and the values lie apart in the file. Where the unit is
// inches or (with rational values) centimetres it stays, and the values are
// written in it: a write cut between two entries then leaves each reading
// its old value or its new one, never an old number in a new unit. A unit
// with no size (1) becomes inches after the values are written, so that a
// cut reads no DPI, as before. Whole numbers per centimetre change together
// with their unit.
bool PlanDirectoryInPlace(ByteSource& file, const TiffLayout& layout,
                          const PlainArray<Span>& structure, const TiffDirectory& directory,
                          uint32_t dpi, PlanBuilder& plan) {
    const TiffEntry& unit = directory.resolutionUnit;
    const bool centimetreUnit = unit.present && unit.value == TIFF_UNIT_CENTIMETRE;
    const bool rationals = IsRational(directory.xResolution) && IsRational(directory.yResolution);
    if (centimetreUnit && !rationals) {
        return PlanEntriesTogether(file, layout, directory, dpi, plan);
    }
    // dpi / 2.54 exactly.
    const uint32_t numerator = centimetreUnit ? dpi * 50 : dpi;
    const uint32_t denominator = centimetreUnit ? 127 : 1;
    for (const TiffEntry* value : {&directory.xResolution, &directory.yResolution}) {
        if (value->present && !PlanEntry(layout, structure, *value, numerator, plan, denominator)) {
            return false;
        }
    }
    if (unit.present && !centimetreUnit && unit.value != TIFF_UNIT_INCH) {
        return PlanEntry(layout, structure, unit, TIFF_UNIT_INCH, plan, 1, true);
    }
    return true;
}

// Copies of the directories that lack a record, laid end to end after the
// file's end: each with all three records as new entries in tag order and
// its rationals behind it.
class DirectoryAppender {
   public:
    DirectoryAppender(ByteSource& file, const TiffLayout& layout, uint32_t dpi)
        : m_file(file), m_layout(layout), m_dpi(dpi) {
        // Directories start on a word boundary.
        if (file.Size() % 2 != 0) m_bytes.push_back(0);
    }

    // Appends a copy of `directory`; false when it cannot be read or its
    // place cannot be told in 32 bits. `copiedBefore` tells whether the
    // previous directory was copied, so that the link to this one lives in
    // that copy.
    // `xmpEntry`, when given, is the count and place of the page's XMP
    // packet anew, for the copy's tag 700.
    bool Append(const TiffDirectory& directory, bool copiedBefore, const uint8_t* xmpEntry,
                PlanBuilder& plan) {
        const bool big = m_layout.bigEndian;
        const size_t tableSize = 12u * directory.entryCount;
        m_table.resize(tableSize + 4);
        if (!m_file.ReadAt(directory.offset + 2, m_table.data(), m_table.size())) return false;

        uint32_t kept = 0;
        for (size_t i = 0; i < tableSize; i += 12) kept += !IsResolutionTag(Tag(i));
        const uint32_t count = kept + 3;
        const size_t size = 2 + 12u * count + 4 + 16;
        if (count > 0xFFFF || m_bytes.size() + size > kMaxAppendedBytes) return false;
        const uint64_t at = m_file.Size() + m_bytes.size();
        if (at - m_layout.base + size > 0xFFFFFFFFu) return false;
        const auto relative = static_cast<uint32_t>(at - m_layout.base);
        const uint32_t rationals = relative + static_cast<uint32_t>(size) - 16;

        uint8_t fresh[3][12] = {};
        const uint16_t tags[3] = {tiff_tag::X_RESOLUTION, tiff_tag::Y_RESOLUTION,
                                  tiff_tag::RESOLUTION_UNIT};
        for (int i = 0; i < 3; ++i) {
            Put16(fresh[i], tags[i], big);
            Put16(fresh[i] + 2, i < 2 ? TIFF_RATIONAL : TIFF_SHORT, big);
            Put32(fresh[i] + 4, 1, big);
        }
        Put32(fresh[0] + 8, rationals, big);
        Put32(fresh[1] + 8, rationals + 8, big);
        Put16(fresh[2] + 8, TIFF_UNIT_INCH, big);

        const size_t start = m_bytes.size();
        m_bytes.resize(start + size);
        uint8_t* out = m_bytes.data() + start;
        Put16(out, count, big);
        out += 2;
        int next = 0;  // the next fresh entry to place
        for (size_t i = 0; i < tableSize; i += 12) {
            const uint16_t tag = Tag(i);
            for (; next < 3 && tags[next] < tag; ++next, out += 12) {
                std::memcpy(out, fresh[next], 12);
            }
            if (IsResolutionTag(tag)) continue;
            std::memcpy(out, m_table.data() + i, 12);
            if (xmpEntry != nullptr && tag == tiff_tag::XMP_PACKET)
                std::memcpy(out + 4, xmpEntry, 8);
            out += 12;
        }
        for (; next < 3; ++next, out += 12) std::memcpy(out, fresh[next], 12);
        const size_t nextPointer = static_cast<size_t>(out - m_bytes.data());
        std::memcpy(out, m_table.data() + tableSize, 4);
        Put32(out + 4, m_dpi, big);
        Put32(out + 8, 1, big);
        Put32(out + 12, m_dpi, big);
        Put32(out + 16, 1, big);

        uint8_t link[4];
        Put32(link, relative, big);
        if (copiedBefore) {
            std::memcpy(m_bytes.data() + m_lastNextPointer, link, 4);
        } else {
            plan.Replace(directory.pointerOffset, link, 4);
        }
        m_lastNextPointer = nextPointer;
        m_appended = true;
        return true;
    }

    // Appends `length` bytes of a value, word-aligned like the rest;
    // `relative` receives their place in the stream.
    bool AppendValue(const uint8_t* bytes, size_t length, uint32_t& relative) {
        const uint64_t at = m_file.Size() + m_bytes.size();
        if (m_bytes.size() + length + 1 > kMaxAppendedBytes ||
            at - m_layout.base + length > 0xFFFFFFFFu) {
            return false;
        }
        relative = static_cast<uint32_t>(at - m_layout.base);
        m_bytes.append(bytes, length);
        if (length % 2 != 0) m_bytes.push_back(0);
        m_appended = true;
        return true;
    }

    void Finish(PlanBuilder& plan) const {
        if (!m_appended) return;
        plan.Insert(m_file.Size(), m_bytes.data(), static_cast<uint32_t>(m_bytes.size()));
    }

   private:
    uint16_t Tag(size_t at) const {
        const uint8_t* p = m_table.data() + at;
        return m_layout.bigEndian ? Be16(p) : Le16(p);
    }
    static bool IsResolutionTag(uint16_t tag) {
        return tag == tiff_tag::X_RESOLUTION || tag == tiff_tag::Y_RESOLUTION ||
               tag == tiff_tag::RESOLUTION_UNIT;
    }

    ByteSource& m_file;
    const TiffLayout& m_layout;
    uint32_t m_dpi;
    PlainArray<uint8_t> m_table;
    PlainArray<uint8_t> m_bytes;
    size_t m_lastNextPointer = 0;  // in m_bytes; 0 until a directory is copied
    bool m_appended = false;
};

// A TIFF page's XMP packet: changed where it lies while its length stays;
// else a new copy goes after the file's end, and `movedEntry` receives the
// count and place that tag 700 must then give.
WriteRefusal PlanTiffXmp(ByteSource& file, const TiffLayout& layout, const TiffDirectory& directory,
                         uint32_t dpi, DirectoryAppender& appender, uint8_t (&movedEntry)[8],
                         bool& moved, PlanBuilder& plan) {
    moved = false;
    const XmpRecord& xmp = directory.xmp;
    WriteRefusal refusal = WriteRefusal::None;
    if (!PacketWanted(xmp, refusal)) return refusal;
    PacketTexts texts;
    if (!ReadPacketTexts(file, xmp, dpi, texts)) return WriteRefusal::NotUnderstood;
    if (texts.fresh.size() == texts.old.size()) {
        PlanSameLengthPacket(xmp, texts, plan);
        return WriteRefusal::None;
    }
    uint32_t relative = 0;
    if (!appender.AppendValue(texts.fresh.data(), texts.fresh.size(), relative)) {
        return WriteRefusal::NotUnderstood;
    }
    Put32(movedEntry, static_cast<uint32_t>(texts.fresh.size()), layout.bigEndian);
    Put32(movedEntry + 4, relative, layout.bigEndian);
    moved = true;
    return WriteRefusal::None;
}

// True when no page's XMP packet shares a byte with the stream's structure
// or with a resolution value stored out of line: writing those would change
// the packet unasked (and a packet there is no packet a program wrote).
bool PacketsApart(const TiffLayout& layout, const PlainArray<Span>& structure) {
    PlainArray<Span> values;  // eight bytes each: sorted by start, also by end
    for (const TiffDirectory& directory : layout.directories) {
        for (const TiffEntry* value : {&directory.xResolution, &directory.yResolution}) {
            if (value->present && IsRationalType(value->type)) {
                values.push_back({value->valueOffset, value->valueOffset + 8});
            }
        }
    }
    std::sort(values.begin(), values.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    for (const TiffDirectory& directory : layout.directories) {
        const XmpRecord& xmp = directory.xmp;
        if (!xmp.present || xmp.unsure || xmp.packetLength == 0) continue;
        const uint64_t end = xmp.packetOffset + xmp.packetLength;
        if (!OutsideStructure(structure, xmp.packetOffset, end) ||
            !OutsideStructure(values, xmp.packetOffset, end)) {
            return false;
        }
    }
    return true;
}

WriteRefusal PlanTiff(ByteSource& file, const TiffLayout& layout, uint32_t dpi, PlanBuilder& plan) {
    PlainArray<Span> structure;
    if (!layout.chainComplete || !StructureSpans(layout, structure) ||
        !PacketsApart(layout, structure)) {
        return WriteRefusal::NotUnderstood;
    }
    DirectoryAppender appender(file, layout, dpi);
    bool copiedBefore = false;
    for (const TiffDirectory& directory : layout.directories) {
        if (!DirectoryUsable(directory)) return WriteRefusal::NotUnderstood;
        uint8_t xmpEntry[8];
        bool xmpMoved = false;
        const WriteRefusal xmp =
            PlanTiffXmp(file, layout, directory, dpi, appender, xmpEntry, xmpMoved, plan);
        if (xmp != WriteRefusal::None) return xmp;
        bool planned = false;
        if (HasBothValues(directory)) {
            planned = PlanDirectoryInPlace(file, layout, structure, directory, dpi, plan);
            if (xmpMoved) plan.Replace(directory.xmpPacket.offset + 4, xmpEntry, 8);
            copiedBefore = false;
        } else {
            planned = appender.Append(directory, copiedBefore, xmpMoved ? xmpEntry : nullptr, plan);
            copiedBefore = true;
        }
        if (!planned) return WriteRefusal::NotUnderstood;
    }
    appender.Finish(plan);
    return WriteRefusal::None;
}

// ---- JPEG ------------------------------------------------------------------

// A JFIF header tells a decoder that three components are YCbCr. Where the
// file says otherwise (an Adobe transform of 0, or components named R, G,
// B), adding one would change the colours.
bool JfifKeepsColours(const JpegLayout& jpeg) {
    if (jpeg.components != 3) return true;
    if (jpeg.adobeTransform >= 0) return jpeg.adobeTransform != 0;
    return !jpeg.rgbComponentIds;
}

WriteRefusal PlanJpeg(ByteSource& file, const JpegLayout& jpeg, uint32_t dpi, PlanBuilder& plan) {
    const TiffLayout& exif = jpeg.exif;
    if (jpeg.repeatedRecord || jpeg.shortJfif || jpeg.strayBytes ||
        (exif.present && exif.damaged)) {
        return WriteRefusal::NotUnderstood;
    }

    const auto high = static_cast<uint8_t>(dpi >> 8);
    const auto low = static_cast<uint8_t>(dpi);
    if (jpeg.jfif.present) {
        // Units, then X and Y density: five bytes in a row.
        const uint8_t density[5] = {1, high, low, high, low};
        plan.Replace(jpeg.jfif.unitsOffset, density, sizeof density);
    } else if (!JfifKeepsColours(jpeg)) {
        // No JFIF may be added: the EXIF block carries the DPI, or nothing
        // does.
        if (!exif.present || !HasBothValues(exif.directories[0])) {
            return WriteRefusal::Unsupported;
        }
    } else {
        // JFIF 1.01, per inch, no thumbnail, right after the start of image.
        const uint8_t segment[18] = {
            0xFF, jpeg_marker::JFIF, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 1, high, low, high, low, 0,
            0};
        plan.Insert(2, segment, sizeof segment);
    }

    if (exif.present) {
        PlainArray<Span> structure;
        const TiffDirectory& first = exif.directories[0];
        if (!StructureSpans(exif, structure) || !DirectoryUsable(first) ||
            !PlanDirectoryInPlace(file, exif, structure, first, dpi, plan)) {
            return WriteRefusal::NotUnderstood;
        }
    }

    if (jpeg.photoshop.present) {
        // 16.16 fixed point and unit 1 (per inch); the display units stay.
        const uint8_t fixed[6] = {high, low, 0, 0, 0, 1};
        plan.Replace(jpeg.photoshop.valueOffset, fixed, sizeof fixed);
        plan.Replace(jpeg.photoshop.valueOffset + 8, fixed, sizeof fixed);
    }
    return PlanJpegXmp(file, jpeg.xmp, dpi, plan);
}

// ---- PNG and BMP -----------------------------------------------------------

WriteRefusal PlanPng(ByteSource& file, const PngLayout& png, uint32_t dpi, PlanBuilder& plan) {
    if (png.physDamaged) return WriteRefusal::NotUnderstood;
    const WriteRefusal xmp = PlanPngXmp(file, png.xmp, dpi, plan);
    if (xmp != WriteRefusal::None) return xmp;
    const uint32_t perMetre = PixelsPerMetre(dpi);
    uint8_t chunk[4 + 4 + 9 + 4];  // length, type, data, CRC
    Put32(chunk, 9, true);
    std::memcpy(chunk + 4, "pHYs", 4);
    Put32(chunk + 8, perMetre, true);
    Put32(chunk + 12, perMetre, true);
    chunk[16] = 1;  // the metre
    Put32(chunk + 17, Crc32(chunk + 4, 13), true);
    if (png.physOffset != 0) {
        plan.Replace(png.physOffset + 8, chunk + 8, 13);  // data and CRC
    } else {
        plan.Insert(png.firstDataOffset, chunk, sizeof chunk);
    }
    return WriteRefusal::None;
}

WriteRefusal PlanBmp(const BmpLayout& bmp, uint32_t dpi, PlanBuilder& plan) {
    // The OS/2 core header has no field for it.
    if (bmp.infoSize < 40) return WriteRefusal::NoResolutionRecord;
    uint8_t perMetre[8];
    Put32(perMetre, PixelsPerMetre(dpi), false);
    Put32(perMetre + 4, PixelsPerMetre(dpi), false);
    plan.Replace(bmp.xPelsOffset, perMetre, sizeof perMetre);
    return WriteRefusal::None;
}

// GIF and ICO (and its cursor sibling) keep no resolution at all.
WriteRefusal UnknownFormatRefusal(ByteSource& file) {
    uint8_t start[6] = {};
    if (file.Size() < sizeof start || !file.ReadAt(0, start, sizeof start)) {
        return WriteRefusal::Unsupported;
    }
    const bool gif = std::memcmp(start, "GIF87a", 6) == 0 || std::memcmp(start, "GIF89a", 6) == 0;
    const bool icon = start[0] == 0 && start[1] == 0 && (start[2] == 1 || start[2] == 2) &&
                      start[3] == 0 && (start[4] != 0 || start[5] != 0);
    return gif || icon ? WriteRefusal::NoResolutionRecord : WriteRefusal::Unsupported;
}

WriteRefusal Plan(ByteSource& file, const ImageHeader& header, uint32_t dpi, WritePlan& out) {
    PlanBuilder plan(out);
    WriteRefusal refusal = WriteRefusal::NotUnderstood;
    switch (header.format) {
        case ImageFormat::Jpeg: refusal = PlanJpeg(file, header.jpeg, dpi, plan); break;
        case ImageFormat::Png: refusal = PlanPng(file, header.png, dpi, plan); break;
        case ImageFormat::Tiff: refusal = PlanTiff(file, header.tiff, dpi, plan); break;
        case ImageFormat::Bmp: refusal = PlanBmp(header.bmp, dpi, plan); break;
        case ImageFormat::Unknown:
        case ImageFormat::BigTiff: break;
    }
    if (refusal == WriteRefusal::None && !plan.Finish()) refusal = WriteRefusal::NotUnderstood;
    return refusal;
}

}  // namespace

ResolutionWritePlan PlanResolutionWrite(ByteSource& file, uint32_t dpi) {
    return PlanResolutionWrite(file, WalkImageHeader(file), dpi);
}

ResolutionWritePlan PlanResolutionWrite(ByteSource& file, const ImageHeader& header, uint32_t dpi) {
    ResolutionWritePlan result;
    if (header.format == ImageFormat::Unknown) {
        result.refusal = UnknownFormatRefusal(file);
        return result;
    }
    if (header.format == ImageFormat::BigTiff) {
        result.refusal = WriteRefusal::BigTiff;
        return result;
    }
    if (header.fault == HeaderFault::Truncated) {
        result.refusal = WriteRefusal::Truncated;
        return result;
    }
    const ScanOutcome outcome = ScanOutcomeFromHeader(header);
    if (dpi == 0 || dpi > MAX_WRITTEN_DPI || outcome.failure != ScanFailure::None) {
        result.refusal = WriteRefusal::NotUnderstood;
        return result;
    }
    result.refusal = Plan(file, header, dpi, result.plan);
    if (result.refusal != WriteRefusal::None) {
        result.plan = WritePlan{};
        return result;
    }
    result.width = outcome.width;
    result.height = outcome.height;
    return result;
}
