/*
 * Turns lists of entries into an EXIF block in memory and can wrap that block as a small JPEG. The
 * entry makers encode values in the byte order chosen by le, and Block copies those bytes
 * unchanged, so both must be given the same le. Block works out every directory's place from the
 * entry counts before writing, which lets it store the pointers in one pass. Offsets count from
 * the TIFF header, six bytes into the block.
 */
#pragma once
// Builds "Exif" blocks byte by byte for the EXIF reader's tests and fuzz seeds: a TIFF header,
// the first directory, optional Exif and GPS sub-directories (their pointers are added to the first
// directory) and a data area for values longer than four bytes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace exifblocks {

struct Entry {
    uint16_t tag;
    uint16_t type;
    // Number of values, not of bytes: two rationals have count 2 and 16 value bytes.
    uint32_t count;
    std::vector<uint8_t> value;  // already in the block's byte order
};

inline void Put16(std::vector<uint8_t>& out, bool le, uint16_t v) {
    if (le) {
        out.insert(out.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    } else {
        out.insert(out.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
}

// Both the halves and the bytes within them follow the order: 0x8769 becomes 69 87 00 00 in little
// endian and 00 00 87 69 in big endian.
inline void Put32(std::vector<uint8_t>& out, bool le, uint32_t v) {
    if (le) {
        Put16(out, le, static_cast<uint16_t>(v));
        Put16(out, le, static_cast<uint16_t>(v >> 16));
    } else {
        Put16(out, le, static_cast<uint16_t>(v >> 16));
        Put16(out, le, static_cast<uint16_t>(v));
    }
}

inline Entry Short(bool le, uint16_t tag, std::vector<uint16_t> values) {
    Entry e{tag, 3, static_cast<uint32_t>(values.size()), {}};
    for (uint16_t v : values) {
        Put16(e.value, le, v);
    }
    return e;
}

inline Entry Long(bool le, uint16_t tag, std::vector<uint32_t> values) {
    Entry e{tag, 4, static_cast<uint32_t>(values.size()), {}};
    for (uint32_t v : values) {
        Put32(e.value, le, v);
    }
    return e;
}

// Type 10, the signed rational, has the same layout of two 32-bit numbers, so only the type code
// changes.
inline Entry Rational(bool le, uint16_t tag, std::vector<std::pair<uint32_t, uint32_t>> values, uint16_t type = 5) {
    Entry e{tag, type, static_cast<uint32_t>(values.size()), {}};
    for (auto [n, d] : values) {
        Put32(e.value, le, n);
        Put32(e.value, le, d);
    }
    return e;
}

inline Entry Ascii(uint16_t tag, const std::string& text) {
    // The count includes the closing NUL: "abc" has count 4 and just fits into the entry itself.
    Entry e{tag, 2, static_cast<uint32_t>(text.size() + 1), {text.begin(), text.end()}};
    e.value.push_back(0);
    return e;
}

// "Exif\0\0" + TIFF block. Sub-directories are written only when they have entries.
inline std::vector<uint8_t> Block(bool le, std::vector<Entry> first, const std::vector<Entry>& exif = {},
                                  const std::vector<Entry>& gps = {}) {
    // A directory is a 2-byte count, 12 bytes per entry and a 4-byte link, so one entry takes 18
    // bytes.
    auto dirSize = [](size_t n) { return static_cast<uint32_t>(2 + 12 * n + 4); };
    // The pointer entries added below must be counted here, or every later offset would be short
    // by 12 for each. With one own entry and one Exif entry, the first directory has 2 entries and
    // 30 bytes, so exifAt is 38 and dataAt is 56.
    const size_t firstCount = first.size() + (exif.empty() ? 0 : 1) + (gps.empty() ? 0 : 1);
    const uint32_t exifAt = 8 + dirSize(firstCount);
    const uint32_t gpsAt = exifAt + (exif.empty() ? 0 : dirSize(exif.size()));
    uint32_t dataAt = gpsAt + (gps.empty() ? 0 : dirSize(gps.size()));
    if (!exif.empty()) {
        first.push_back(Long(le, 0x8769, {exifAt}));
    }
    if (!gps.empty()) {
        first.push_back(Long(le, 0x8825, {gpsAt}));
    }

    std::vector<uint8_t> data;
    std::vector<uint8_t> out = {'E', 'x', 'i', 'f', 0, 0};
    out.insert(out.end(), le ? std::initializer_list<uint8_t>{'I', 'I'} : std::initializer_list<uint8_t>{'M', 'M'});
    Put16(out, le, 42);
    Put32(out, le, 8);
    auto writeDir = [&](const std::vector<Entry>& entries) {
        Put16(out, le, static_cast<uint16_t>(entries.size()));
        for (const Entry& e : entries) {
            Put16(out, le, e.tag);
            Put16(out, le, e.type);
            Put32(out, le, e.count);
            // Short values sit in the entry, padded with zeros behind: a big-endian short 3
            // becomes 00 03 00 00. Rationals go by offset even when they hold no values.
            if (e.value.size() <= 4 && e.type != 5 && e.type != 10) {
                std::vector<uint8_t> field = e.value;
                field.resize(4, 0);
                out.insert(out.end(), field.begin(), field.end());
            } else {
                // The data is appended after all directories, so dataAt plus the bytes gathered so
                // far is the value's final place.
                Put32(out, le, dataAt + static_cast<uint32_t>(data.size()));
                data.insert(data.end(), e.value.begin(), e.value.end());
            }
        }
        Put32(out, le, 0);
    };
    writeDir(first);
    if (!exif.empty()) {
        writeDir(exif);
    }
    if (!gps.empty()) {
        writeDir(gps);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A minimal JPEG: SOI, an APP1 segment with `block`, EOI.
inline std::string Jpeg(const std::vector<uint8_t>& block) {
    std::string out = "\xFF\xD8\xFF\xE1";
    // The segment length counts its own two bytes and is big endian whatever order the block uses.
    // It has 16 bits, so a block may have at most 65533 bytes.
    const size_t length = block.size() + 2;
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length & 0xFF);
    out.append(block.begin(), block.end());
    out += "\xFF\xD9";
    return out;
}

}  // namespace exifblocks
