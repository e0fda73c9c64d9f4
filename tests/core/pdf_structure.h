#pragma once
// The PDF writer's output read back the way a strict reader starts: the
// last line's startxref, the cross-reference table (entries of exactly 20
// bytes), the trailer, and every object where its entry says, with each
// stream's /Length checked against its "endstream". Works over any
// ByteSource, so a test can keep only the bytes around a huge stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "byte_source.h"
#include "pdf_writer.h"

namespace pdf_structure {

struct PdfObject {
    uint64_t offset = 0;
    std::string dictionary;  // from after "n 0 obj\n" to "stream" or "endobj"
    bool isStream = false;
    uint64_t streamOffset = 0;  // the first data byte
    uint64_t streamLength = 0;
};

struct PdfFile {
    std::string fault;               // empty when the structure holds
    std::vector<PdfObject> objects;  // index = object number; [0] unused
    uint32_t root = 0;
    uint32_t info = 0;
    uint64_t startxref = 0;
};

inline bool ReadText(ByteSource& source, uint64_t offset, size_t length, std::string& out) {
    out.assign(length, '\0');
    return source.ReadAt(offset, reinterpret_cast<uint8_t*>(&out[0]), length);
}

// The unsigned number at the front of `text` (from `at`), and where it ends.
inline bool Number(const std::string& text, size_t& at, uint64_t& value) {
    const size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + static_cast<uint64_t>(text[at++] - '0');
    }
    return at > start;
}

// The number after `key ` in `dictionary`, or -1.
inline int64_t KeyNumber(const std::string& dictionary, const std::string& key) {
    const size_t found = dictionary.find(key + " ");
    if (found == std::string::npos) return -1;
    size_t at = found + key.size() + 1;
    uint64_t value = 0;
    return Number(dictionary, at, value) ? static_cast<int64_t>(value) : -1;
}

inline bool ReadObject(ByteSource& source, uint32_t number, uint64_t offset, PdfObject& object,
                       std::string& fault) {
    const std::string head = std::to_string(number) + " 0 obj\n";
    std::string text;
    if (!ReadText(source, offset, head.size(), text) || text != head) {
        fault = "object " + std::to_string(number) + " is not at its offset";
        return false;
    }
    object.offset = offset;
    // Read on in small steps until the dictionary ends: past it may lie
    // bytes a sparse sink did not keep.
    const uint64_t start = offset + head.size();
    text.clear();
    size_t stream = std::string::npos;
    size_t end = std::string::npos;
    std::string piece;
    while (stream == std::string::npos && end == std::string::npos && text.size() < (1u << 20)) {
        const uint64_t room = source.Size() - start - text.size();
        const size_t step = static_cast<size_t>(room < 64 ? room : 64);
        if (step == 0 || !ReadText(source, start + text.size(), step, piece)) break;
        text += piece;
        stream = text.find("stream\n");
        end = text.find("endobj\n");
    }
    if (end == std::string::npos && stream == std::string::npos) {
        fault = "object " + std::to_string(number) + " has no end";
        return false;
    }
    if (stream != std::string::npos && (end == std::string::npos || stream < end)) {
        object.dictionary = text.substr(0, stream);
        object.isStream = true;
        const int64_t length = KeyNumber(object.dictionary, "/Length");
        if (length < 0 || object.dictionary.size() < 4 ||
            object.dictionary.compare(object.dictionary.size() - 4, 4, " >>\n") != 0) {
            fault = "stream " + std::to_string(number) + " has no /Length before its data";
            return false;
        }
        object.streamOffset = start + stream + 7;
        object.streamLength = static_cast<uint64_t>(length);
        std::string tail;
        if (!ReadText(source, object.streamOffset + object.streamLength, 18, tail) ||
            tail != "\nendstream\nendobj\n") {
            fault = "stream " + std::to_string(number) + " does not end after its /Length";
            return false;
        }
    } else {
        object.dictionary = text.substr(0, end);
    }
    return true;
}

inline PdfFile ReadPdf(ByteSource& source) {
    PdfFile file;
    std::string text;
    const uint64_t size = source.Size();
    if (!ReadText(source, 0, 9, text) || text != "%PDF-1.5\n") {
        file.fault = "no header";
        return file;
    }
    const size_t tailSize = static_cast<size_t>(size < 40 ? size : 40);
    ReadText(source, size - tailSize, tailSize, text);
    const size_t mark = text.rfind("startxref\n");
    if (mark == std::string::npos || text.size() < 7 ||
        text.compare(text.size() - 7, 7, "\n%%EOF\n") != 0) {
        file.fault = "no startxref and %%EOF at the end";
        return file;
    }
    size_t at = mark + 10;
    if (!Number(text, at, file.startxref) || at != text.size() - 7) {
        file.fault = "startxref holds no number";
        return file;
    }
    if (!ReadText(source, file.startxref, 7, text) || text != "xref\n0 ") {
        file.fault = "startxref does not point at the table";
        return file;
    }
    ReadText(source, file.startxref + 7, 12, text);
    at = 0;
    uint64_t count = 0;
    if (!Number(text, at, count) || text[at] != '\n' || count < 2) {
        file.fault = "the table's subsection is not understood";
        return file;
    }
    const uint64_t entries = file.startxref + 7 + at + 1;
    file.objects.resize(static_cast<size_t>(count));
    for (uint64_t number = 0; number < count; ++number) {
        if (!ReadText(source, entries + 20 * number, 20, text)) {
            file.fault = "the table ends early";
            return file;
        }
        if (number == 0) {
            if (text != "0000000000 65535 f\r\n") file.fault = "entry 0 is not the free head";
            continue;
        }
        size_t digits = 0;
        uint64_t offset = 0;
        if (!Number(text, digits, offset) || digits != 10 ||
            text.compare(10, 10, " 00000 n\r\n") != 0) {
            file.fault = "entry " + std::to_string(number) + " is not 20 bytes of offset";
            return file;
        }
        if (!ReadObject(source, static_cast<uint32_t>(number), offset,
                        file.objects[static_cast<size_t>(number)], file.fault)) {
            return file;
        }
    }
    const uint64_t trailerAt = entries + 20 * count;
    ReadText(source, trailerAt, static_cast<size_t>(file.startxref > 0 ? size - trailerAt : 0),
             text);
    const std::string expected = "trailer\n<< /Size " + std::to_string(count) + " /Root ";
    if (text.compare(0, expected.size(), expected) != 0) {
        file.fault = "the trailer does not follow the table";
        return file;
    }
    const int64_t root = KeyNumber(text, "/Root");
    const int64_t info = KeyNumber(text, "/Info");
    if (root <= 0 || info <= 0 || static_cast<uint64_t>(root) >= count ||
        static_cast<uint64_t>(info) >= count) {
        file.fault = "the trailer names no root or information";
        return file;
    }
    file.root = static_cast<uint32_t>(root);
    file.info = static_cast<uint32_t>(info);
    return file;
}

// Sinks for the tests: one that keeps everything, one that counts and keeps
// only what it is told to (so that gigabytes can pass through).
class MemorySink final : public ByteSink {
   public:
    bool Write(const uint8_t* data, size_t length) override {
        bytes.insert(bytes.end(), data, data + length);
        return true;
    }
    std::vector<uint8_t> bytes;
};

// Counts every byte and keeps those outside [skipFrom, skipTo), each at
// its offset; a source over them reads only kept bytes.
class SparseSink final : public ByteSink, public ByteSource {
   public:
    bool Write(const uint8_t* data, size_t length) override {
        for (size_t i = 0; i < length;) {
            const uint64_t at = m_size + i;
            if (at >= skipFrom && at < skipTo) {
                const uint64_t skipped = skipTo - at < length - i ? skipTo - at : length - i;
                i += static_cast<size_t>(skipped);
                continue;
            }
            const uint64_t kept =
                at < skipFrom && skipFrom - at < length - i ? skipFrom - at : length - i;
            if (m_pieces.empty() || m_pieces.back().offset + m_pieces.back().bytes.size() != at) {
                m_pieces.push_back({at, {}});
            }
            m_pieces.back().bytes.insert(m_pieces.back().bytes.end(), data + i, data + i + kept);
            i += static_cast<size_t>(kept);
        }
        m_size += length;
        return true;
    }
    uint64_t Size() const override { return m_size; }
    bool ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override {
        for (const Piece& piece : m_pieces) {
            if (offset >= piece.offset && offset - piece.offset + length <= piece.bytes.size()) {
                std::memcpy(buffer, piece.bytes.data() + (offset - piece.offset), length);
                return true;
            }
        }
        return false;
    }
    uint64_t skipFrom = 0;
    uint64_t skipTo = 0;

   private:
    struct Piece {
        uint64_t offset;
        std::vector<uint8_t> bytes;
    };
    std::vector<Piece> m_pieces;
    uint64_t m_size = 0;
};

// A file of `size` bytes of one value, never held: for streams of gigabytes.
class UniformSource final : public ByteSource {
   public:
    UniformSource(uint64_t size, uint8_t value) : m_size(size), m_value(value) {}
    uint64_t Size() const override { return m_size; }
    bool ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override {
        if (offset > m_size || length > m_size - offset) return false;
        std::memset(buffer, m_value, length);
        return true;
    }

   private:
    uint64_t m_size;
    uint8_t m_value;
};

}  // namespace pdf_structure
