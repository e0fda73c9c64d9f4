/*
 * Walks a classic TIFF stream that starts at a base offset inside a file and ends at a limit,
 * recording where each tag of interest sits in every directory and, where it can, the tag's value.
 * WalkTiff checks the byte-order mark and the 42, then follows the directory chain through
 * TiffReader::ReadDirectory. ReadTiffFile walks a whole file and takes the first page's size and
 * orientation. It then reads each page's XMP packet and checks each page's strip or tile data for
 * a cut, with one budget of the file's size covering every array and packet it reads. TiffReader
 * takes its byte order from the shared TiffLayout, so it is built only after WalkTiff has set that
 * order.
 */
#include <cstring>

#include "file_markers.h"
#include "format_walkers.h"
#include "walker_bytes.h"

namespace {

// Reads directories and their arrays within the layout's base and limit. m_table is reused for
// each directory table, so one reader can walk the whole chain.
class TiffReader {
   public:
    TiffReader(ByteSource& source, TiffLayout& layout) : m_source(source), m_layout(layout) {}

    // Both follow the layout's byte order, which must be set before the first read.
    uint16_t U16(const uint8_t* p) const { return m_layout.bigEndian ? Be16(p) : Le16(p); }
    uint32_t U32(const uint8_t* p) const { return m_layout.bigEndian ? Be32(p) : Le32(p); }

    // Reads the directory at `relative` (from the stream's header); false
    // when it does not lie whole within the stream.
    bool ReadDirectory(uint32_t relative, TiffDirectory& directory) {
        constexpr uint64_t kHeaderSize = 8;
        // Offsets are relative to the stream's header, and anything below 8 would put the
        // directory inside the header itself.
        if (relative < kHeaderSize) return false;
        const uint64_t offset = m_layout.base + relative;
        uint8_t count[2];
        if (!Fits(offset, 2, m_layout.limit) || !m_source.ReadAt(offset, count, 2)) return false;
        const uint16_t entryCount = U16(count);
        // Each entry is 12 bytes, and a 4-byte next pointer follows the table, so 15 entries read
        // 184 bytes. A directory with no entries is refused.
        const uint64_t tableSize = 12ull * entryCount;
        if (entryCount == 0 || !Fits(offset + 2, tableSize + 4, m_layout.limit)) return false;
        m_table.resize(static_cast<size_t>(tableSize + 4));
        if (!m_source.ReadAt(offset + 2, m_table.data(), m_table.size())) return false;

        // The directory is reset so that nothing from an earlier use of the same object survives.
        directory = TiffDirectory{};
        directory.offset = offset;
        directory.entryCount = entryCount;
        directory.nextPointerOffset = offset + 2 + tableSize;
        const uint32_t next = U32(m_table.data() + tableSize);
        // The next pointer is kept as an absolute offset, and 0 stays 0 to mark the chain's end.
        directory.nextDirectory = next == 0 ? 0 : m_layout.base + next;
        for (uint16_t i = 0; i < entryCount; ++i) {
            const uint8_t* entry = m_table.data() + 12u * i;
            // Tags the walk does not use are skipped. Each entry's absolute position, offset + 2 +
            // 12·i, is kept so its value can be found again.
            TiffEntry* field = FieldFor(directory, U16(entry));
            if (field == nullptr) continue;
            if (field->present) {
                // A tag twice: which one a reader takes is anyone's guess.
                field->usable = false;
                continue;
            }
            // Only the two resolution tags may be read as out-of-line rationals; a rational under
            // any other tag stays present but unusable.
            const bool rational =
                field == &directory.xResolution || field == &directory.yResolution;
            if (field == &directory.xmpPacket) {
                ReadBytesEntry(entry, offset + 2 + 12u * i, *field);
            } else {
                ReadEntry(entry, offset + 2 + 12u * i, rational, *field);
            }
        }
        return true;
    }

    // True when the directory's strips or tiles end past the stream's end.
    // Their arrays are read while `budget` lasts; arrays that cannot be
    // followed with certainty give no verdict.
    bool DataCut(const TiffDirectory& directory, uint64_t& budget) {
        // Tiles are chosen when TileOffsets is present, strips otherwise. Missing arrays or
        // differing counts give no verdict.
        const bool tiled = directory.tileOffsets.present;
        const TiffEntry& offsets = tiled ? directory.tileOffsets : directory.stripOffsets;
        const TiffEntry& lengths = tiled ? directory.tileByteCounts : directory.stripByteCounts;
        if (!offsets.present || !lengths.present || offsets.count != lengths.count) return false;
        PlainArray<uint8_t> offsetBytes;
        PlainArray<uint8_t> lengthBytes;
        const ArrayRead offsetRead = ReadArray(offsets, budget, offsetBytes);
        const ArrayRead lengthRead = ReadArray(lengths, budget, lengthBytes);
        // An array that itself ends past the stream counts as a cut, even when the other array
        // could not be read.
        if (offsetRead == ArrayRead::Cut || lengthRead == ArrayRead::Cut) return true;
        if (offsetRead != ArrayRead::Read || lengthRead != ArrayRead::Read) return false;
        for (uint32_t i = 0; i < offsets.count; ++i) {
            // Each start is counted from the stream's base, and the first piece that ends past the
            // limit decides. At base 0 and limit 10000, a strip at 9000 of 2000 bytes is cut.
            const uint64_t start = m_layout.base + Element(offsets, offsetBytes, i);
            if (!Fits(start, Element(lengths, lengthBytes, i), m_layout.limit)) return true;
        }
        return false;
    }

   private:
    enum class ArrayRead { Read, Cut, Unknown };

    // A SHORT or LONG array: in the entry when it fits in four bytes, else
    // where the entry points.
    ArrayRead ReadArray(const TiffEntry& entry, uint64_t& budget, PlainArray<uint8_t>& out) {
        if (entry.type != TIFF_SHORT && entry.type != TIFF_LONG) return ArrayRead::Unknown;
        const uint64_t length = uint64_t{entry.count} * (entry.type == TIFF_SHORT ? 2 : 4);
        uint64_t at = entry.valueOffset;
        // Data longer than four bytes is reached through the pointer in the entry. Three LONGs, 12
        // bytes, are read from where the pointer leads; one LONG is read in place.
        if (length > 4) {
            uint8_t pointer[4];
            if (!m_source.ReadAt(entry.valueOffset, pointer, 4)) return ArrayRead::Unknown;
            at = m_layout.base + U32(pointer);
            // The cut test comes before the budget test, so a cut is reported even when the budget
            // has run out.
            if (!Fits(at, length, m_layout.limit)) return ArrayRead::Cut;
        }
        // An array over budget is left unread and gives no verdict. Otherwise its length is
        // charged before the read, whether or not the read then succeeds.
        if (length > budget) return ArrayRead::Unknown;
        budget -= length;
        out.resize(static_cast<size_t>(length));
        return m_source.ReadAt(at, out.data(), out.size()) ? ArrayRead::Read : ArrayRead::Unknown;
    }

    // `i` must be below the entry's count, which is the number of elements `bytes` holds.
    uint32_t Element(const TiffEntry& entry, const PlainArray<uint8_t>& bytes, uint32_t i) const {
        return entry.type == TIFF_SHORT ? U16(bytes.data() + 2u * i) : U32(bytes.data() + 4u * i);
    }

    // Maps a tag to its slot in the directory, and returns null for every tag the walk ignores.
    static TiffEntry* FieldFor(TiffDirectory& directory, uint16_t tag) {
        switch (tag) {
            case tiff_tag::IMAGE_WIDTH: return &directory.width;
            case tiff_tag::IMAGE_LENGTH: return &directory.height;
            case tiff_tag::ORIENTATION: return &directory.orientation;
            case tiff_tag::X_RESOLUTION: return &directory.xResolution;
            case tiff_tag::Y_RESOLUTION: return &directory.yResolution;
            case tiff_tag::RESOLUTION_UNIT: return &directory.resolutionUnit;
            case tiff_tag::STRIP_OFFSETS: return &directory.stripOffsets;
            case tiff_tag::STRIP_BYTE_COUNTS: return &directory.stripByteCounts;
            case tiff_tag::TILE_OFFSETS: return &directory.tileOffsets;
            case tiff_tag::TILE_BYTE_COUNTS: return &directory.tileByteCounts;
            case tiff_tag::XMP_PACKET: return &directory.xmpPacket;
            default: return nullptr;
        }
    }

    // One value: SHORT or LONG in the entry itself, or (`rational`) a
    // RATIONAL stored out of line.
    void ReadEntry(const uint8_t* entry, uint64_t entryOffset, bool rational, TiffEntry& field) {
        // Presence, type, count and position are recorded for every entry, even one whose value is
        // unusable; only a count of 1 is decoded.
        field.present = true;
        field.offset = entryOffset;
        field.type = U16(entry + 2);
        field.count = U32(entry + 4);
        field.valueOffset = entryOffset + 8;
        if (field.count != 1) return;
        if (field.type == TIFF_SHORT) {
            field.value = U16(entry + 8);
            field.usable = true;
        } else if (field.type == TIFF_LONG) {
            field.value = U32(entry + 8);
            field.usable = true;
        } else if (IsRationalType(field.type) && rational) {
            // The rational's 8 bytes must lie whole within the stream, and a zero denominator
            // leaves the field unusable.
            const uint64_t at = m_layout.base + U32(entry + 8);
            uint8_t value[8];
            if (!Fits(at, 8, m_layout.limit) || !m_source.ReadAt(at, value, 8)) return;
            const uint32_t denominator = U32(value + 4);
            if (denominator == 0) return;
            field.valueOffset = at;
            if (field.type == TIFF_RATIONAL) {
                field.value = static_cast<double>(U32(value)) / static_cast<double>(denominator);
            } else {
                // Any rational type other than RATIONAL is read with its numerator and denominator
                // as signed 32-bit values.
                field.value = static_cast<double>(static_cast<int32_t>(U32(value))) /
                              static_cast<double>(static_cast<int32_t>(denominator));
            }
            field.usable = true;
        }
    }

    // BYTE or UNDEFINED data: in the entry when it fits in four bytes, else
    // where the entry points, whole within the stream.
    void ReadBytesEntry(const uint8_t* entry, uint64_t entryOffset, TiffEntry& field) const {
        field.present = true;
        field.offset = entryOffset;
        field.type = U16(entry + 2);
        field.count = U32(entry + 4);
        // Data of four bytes or fewer sits in the entry; longer data lies at the pointer, counted
        // from the stream's base. The data itself is not read here.
        field.valueOffset = field.count <= 4 ? entryOffset + 8 : m_layout.base + U32(entry + 8);
        field.usable = (field.type == TIFF_BYTE || field.type == TIFF_UNDEFINED) &&
                       Fits(field.valueOffset, field.count, m_layout.limit);
    }

    ByteSource& m_source;
    // The layout is shared with WalkTiff and ReadTiffFile and must outlive the reader.
    TiffLayout& m_layout;
    PlainArray<uint8_t> m_table;
};

// A page's XMP packet, read while `budget` lasts: pages that share one
// packet, or a hostile chain, cannot have the walk read the file over and
// over.
void ReadPageXmp(ByteSource& source, TiffDirectory& directory, uint64_t& budget) {
    const TiffEntry& entry = directory.xmpPacket;
    // A present packet is marked as present and keeps its entry's position even when it cannot be
    // read. If it is unreadable or over budget, it is marked unsure rather than taken for a packet
    // that records nothing.
    if (!entry.present) return;
    XmpRecord& xmp = directory.xmp;
    xmp.present = true;
    xmp.containerOffset = entry.offset;
    if (!entry.usable || entry.count > budget) {
        xmp.unsure = true;
        return;
    }
    budget -= entry.count;
    ReadXmpPacket(source, entry.valueOffset, entry.count, xmp);
}

// Inserts `value` into the sorted `seen`; false when it was there already.
bool FirstVisit(PlainArray<uint32_t>& seen, uint32_t value) {
    // A binary search keeps `seen` sorted: with {8, 500}, 200 lands at index 1 and gives {8, 200,
    // 500}, and a second 200 returns false.
    size_t low = 0;
    size_t high = seen.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (seen[middle] == value) return false;
        if (seen[middle] < value) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    seen.insert(low, 1, value);
    return true;
}

}  // namespace

void WalkTiff(ByteSource& source, uint64_t base, uint64_t limit, bool everyDirectory,
              TiffLayout& layout) {
    // Damaged is set first, so every early return leaves the layout marked as present but damaged.
    layout.present = true;
    layout.damaged = true;
    layout.base = base;
    layout.limit = limit;
    uint8_t header[8];
    if (!Fits(base, 8, limit) || !source.ReadAt(base, header, 8)) return;
    if (header[0] == 'I' && header[1] == 'I') {
        layout.bigEndian = false;
    } else if (header[0] == 'M' && header[1] == 'M') {
        layout.bigEndian = true;
    } else {
        return;
    }
    TiffReader reader(source, layout);
    // The header's 42 marks classic TIFF; BigTIFF's 43 ends the walk here with the layout still
    // damaged.
    if (reader.U16(header + 2) != 42) return;

    PlainArray<uint32_t> seen;
    uint32_t next = reader.U32(header + 4);
    // pointerOffset is where the pointer leading to the next directory lies: first in the header
    // at base + 4, then in each directory's next field. Each directory records it.
    uint64_t pointerOffset = base + 4;
    // Directories that together outgrow the stream overlap: a hostile chain
    // that would have the walk read the file many times over.
    uint64_t tableBytes = 0;
    while (next != 0) {
        TiffDirectory directory;
        // The walk stops at the cap (one directory unless every directory is wanted), once earlier
        // tables total more than the stream, at an offset seen before, or at a directory that
        // cannot be read. A break leaves `next` nonzero.
        if (layout.directories.size() == (everyDirectory ? MAX_TIFF_DIRECTORIES : 1) ||
            tableBytes > limit - base || !FirstVisit(seen, next) ||
            !reader.ReadDirectory(next, directory)) {
            break;
        }
        tableBytes += 12ull * directory.entryCount;
        directory.pointerOffset = pointerOffset;
        pointerOffset = directory.nextPointerOffset;
        layout.directories.push_back(directory);
        // The offset is turned back into the relative form that ReadDirectory takes.
        next = static_cast<uint32_t>(directory.nextDirectory == 0 ? 0
                                                                  : directory.nextDirectory - base);
    }
    // A chain cut after its first directory still counts as usable, with chainComplete false.
    layout.chainComplete = next == 0;
    layout.damaged = layout.directories.empty();
}

// Holds only for a count-1 SHORT or LONG, the only non-rational values ReadEntry marks usable.
bool WholeNumberField(const TiffEntry& field) {
    return field.present && field.usable && !IsRationalType(field.type);
}

uint16_t UsableOrientation(const TiffLayout& layout) {
    // Only the first directory's tag counts. A damaged layout, a missing or unusable tag, or a
    // value outside 1 to 8 gives 1.
    if (!layout.present || layout.damaged) return 1;
    const TiffEntry& field = layout.directories[0].orientation;
    if (!WholeNumberField(field) || field.value < 1 || field.value > 8) return 1;
    return static_cast<uint16_t>(field.value);
}

void ReadTiffFile(ByteSource& source, bool everyPage, ImageHeader& header) {
    // The whole file is the stream: base 0, with the file's size as the limit.
    WalkTiff(source, 0, source.Size(), everyPage, header.tiff);
    if (header.tiff.damaged) {
        header.fault = HeaderFault::Damaged;
        return;
    }
    const TiffDirectory& first = header.tiff.directories[0];
    // The first page's width and height must both be whole numbers, or the file counts as damaged.
    if (!WholeNumberField(first.width) || !WholeNumberField(first.height)) {
        header.fault = HeaderFault::Damaged;
        return;
    }
    header.storedWidth = static_cast<uint32_t>(first.width.value);
    header.storedHeight = static_cast<uint32_t>(first.height.value);
    header.orientation = UsableOrientation(header.tiff);
    // Each array and packet is read once at most: together no more than
    // the file holds.
    uint64_t budget = source.Size();
    // A second reader works over the walked layout, whose byte order is now set.
    TiffReader reader(source, header.tiff);
    for (TiffDirectory& directory : header.tiff.directories) {
        ReadPageXmp(source, directory, budget);
        // The first page whose data is cut ends the reading as Truncated, and the XMP of later
        // pages is then left unread.
        if (reader.DataCut(directory, budget)) {
            header.fault = HeaderFault::Truncated;
            return;
        }
    }
}
