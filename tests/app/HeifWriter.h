/*
 * Turns an HEVC byte stream into the bytes of a HEIF file, all in memory. ReadFile's bytes go
 * through SplitAnnexB into an HevcStream, which Writer::Write combines with Options into the ftyp,
 * meta and mdat boxes that WriteFile stores. Boxes are built from the inside out, because a box
 * starts with its length and so needs its finished body. Item ids, property positions and data
 * offsets tie the boxes together by number alone, so a change of order in one place has to be
 * followed in the others.
 */
#pragma once
// A small HEIF writer for the HEIC loader's tests: packs HEVC pictures (made by libx265 through the
// ffmpeg tool, Annex B byte streams) into a HEIF file as one coded item or as a grid of tiles, with
// an optional "Exif" item that describes the primary picture. Options leave parts out on purpose
// (the sequence parameter set) to make broken files.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace heiftest {

using Bytes = std::vector<uint8_t>;

// The parameter sets and pictures of an HEVC byte stream; a picture is its VCL NAL units.
struct HevcStream {
    // NAL units are kept without their start codes but with their two header bytes and
    // emulation-prevention bytes, just as the file needs them.
    std::vector<Bytes> vps;
    std::vector<Bytes> sps;
    std::vector<Bytes> pps;
    std::vector<std::vector<Bytes>> pictures;
};

inline int NalType(const Bytes& nal) {
    // The type is the six bits below the top bit of the first byte: 0x42 >> 1 = 33, a sequence
    // parameter set. An empty unit gives -1, which matches no type.
    return nal.empty() ? -1 : (nal[0] >> 1) & 0x3f;
}

inline HevcStream SplitAnnexB(const Bytes& data) {
    std::vector<Bytes> nals;
    size_t i = 0;
    auto startCodeAt = [&](size_t at) { return at + 3 <= data.size() && data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1; };
    // Anything before the first start code is skipped. Data with no start code at all gives an
    // empty stream.
    while (i < data.size() && !startCodeAt(i)) {
        ++i;
    }
    while (i < data.size()) {
        // At the top of each round i stands on a start code, so three bytes are skipped to reach
        // the unit, which runs to the next start code or the end of the data.
        i += 3;
        size_t end = i;
        while (end < data.size() && !startCodeAt(end)) {
            ++end;
        }
        size_t last = end;
        // The search finds 00 00 01 inside 00 00 00 01, so one zero too many ends up on the unit
        // before it. The last unit has no start code after it and keeps all its bytes.
        while (last > i && data[last - 1] == 0 && end < data.size()) {
            --last;  // the leading zero of the next four-byte start code
        }
        nals.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(i), data.begin() + static_cast<std::ptrdiff_t>(last));
        i = end;
    }
    HevcStream stream;
    for (Bytes& nal : nals) {
        const int type = NalType(nal);
        if (type == 32) {
            stream.vps.push_back(std::move(nal));
        } else if (type == 33) {
            stream.sps.push_back(std::move(nal));
        } else if (type == 34) {
            stream.pps.push_back(std::move(nal));
        } else if (type >= 0 && type <= 31 && nal.size() > 2) {
            // This bit comes right after the two header bytes and marks the first slice of a
            // picture, so slices without it join the current one. Units that are neither parameter
            // sets nor slices, such as SEI messages, are dropped.
            const bool firstSlice = (nal[2] & 0x80) != 0;
            if (firstSlice || stream.pictures.empty()) {
                stream.pictures.emplace_back();
            }
            stream.pictures.back().push_back(std::move(nal));
        }
    }
    return stream;
}

struct Options {
    int outputWidth = 0;
    int outputHeight = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int rows = 1;
    int columns = 1;
    bool grid = false;   // a grid item over rows x columns tile items, else one coded item
    Bytes exif;          // the "Exif" item's payload after its 4-byte header offset; empty: no item
    bool dropSps = false;
    // An nclx colour box (on the primary item) with these codes when `nclx` is set.
    bool nclx = false;
    // Code 2 means "unspecified" in all three of these fields.
    int primaries = 2;
    int transfer = 2;
    int matrix = 2;
    bool fullRange = false;
};

class Writer {
public:
    static void U8(Bytes& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
    // Numbers go out high byte first, as HEIF requires, and U8 keeps just the low eight bits. U32
    // of 0x01020304 gives 01 02 03 04.
    static void U16(Bytes& out, uint32_t v) {
        U8(out, v >> 8);
        U8(out, v);
    }
    static void U32(Bytes& out, uint32_t v) {
        U16(out, v >> 16);
        U16(out, v);
    }
    static void Tag(Bytes& out, const char* fourcc) { out.insert(out.end(), fourcc, fourcc + 4); }
    static Bytes Box(const char* type, const Bytes& body) {
        Bytes out;
        // The length counts its own four bytes and the four of the type. An "ispe" box has 4 bytes
        // of version and flags and 8 of sizes, so it says 20.
        U32(out, static_cast<uint32_t>(body.size() + 8));
        Tag(out, type);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
    static Bytes FullBox(const char* type, uint8_t version, uint32_t flags, const Bytes& body) {
        Bytes all;
        U8(all, version);
        U8(all, flags >> 16);
        U16(all, flags & 0xffff);
        all.insert(all.end(), body.begin(), body.end());
        return Box(type, all);
    }
    static void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

    // The SPS without emulation-prevention bytes.
    static Bytes Rbsp(const Bytes& nal) {
        Bytes out;
        int zeros = 0;
        for (uint8_t b : nal) {
            // A 3 after two zeros was put in by the encoder to avoid a false start code, so 00 00
            // 03 01 becomes 00 00 01. The zero count restarts after the dropped byte.
            if (zeros >= 2 && b == 3) {
                zeros = 0;
                continue;
            }
            zeros = b == 0 ? zeros + 1 : 0;
            out.push_back(b);
        }
        return out;
    }

    static Bytes HvcC(const HevcStream& stream, bool dropSps) {
        Bytes body;
        U8(body, 1);
        // The fields copied below sit at fixed positions after the two header bytes and one more
        // byte, and an emulation-prevention byte among them would shift the rest. Without any SPS,
        // zeros stand in.
        const Bytes sps = stream.sps.empty() ? Bytes(16, 0) : Rbsp(stream.sps.front());
        // profile space/tier/idc, compatibility flags, constraint flags, level: SPS bytes 3..14.
        for (size_t i = 3; i < 15; ++i) {
            U8(body, i < sps.size() ? sps[i] : 0);
        }
        // From here the set high bits are reserved ones. The values beneath them say no
        // segmentation or parallelism hint, and 8 bits for luma and chroma.
        U16(body, 0xF000);
        U8(body, 0xFC);
        U8(body, 0xFC | 1);  // 4:2:0
        U8(body, 0xF8);
        U8(body, 0xF8);
        U16(body, 0);
        U8(body, 0x0F);  // 4-byte NAL lengths
        std::vector<std::pair<int, const std::vector<Bytes>*>> arrays = {{32, &stream.vps}, {34, &stream.pps}};
        if (!dropSps) {
            // The SPS array goes between VPS and PPS. With dropSps it is missing altogether and
            // the count below says 2 instead of 3, so the box itself stays well-formed.
            arrays.insert(arrays.begin() + 1, {33, &stream.sps});
        }
        U8(body, static_cast<uint32_t>(arrays.size()));
        for (const auto& [type, nals] : arrays) {
            // The top bit says that all parameter sets of this type are here and none are in the
            // picture data, so the SPS array starts with 0xA1.
            U8(body, 0x80 | static_cast<uint32_t>(type));
            U16(body, static_cast<uint32_t>(nals->size()));
            for (const Bytes& nal : *nals) {
                U16(body, static_cast<uint32_t>(nal.size()));
                Append(body, nal);
            }
        }
        return Box("hvcC", body);
    }

    static Bytes Ispe(int width, int height) {
        Bytes body;
        U32(body, static_cast<uint32_t>(width));
        U32(body, static_cast<uint32_t>(height));
        return FullBox("ispe", 0, 0, body);
    }

    static Bytes Write(const HevcStream& stream, const Options& o) {
        struct Item {
            uint16_t id;
            const char* type;
            Bytes data;
            bool hidden;
        };
        std::vector<Item> items;
        // The stream needs at least one picture, because tile numbers are taken modulo the number
        // of pictures. With fewer pictures than tiles they repeat.
        const int tiles = o.grid ? o.rows * o.columns : 1;
        uint16_t nextId = 1;
        if (o.grid) {
            Bytes grid;
            // Version 0, then flags 0, which selects 16-bit output sizes. Rows and columns are
            // stored less one, so 6 x 8 is written as 5 and 7.
            U8(grid, 0);
            U8(grid, 0);
            U8(grid, static_cast<uint32_t>(o.rows - 1));
            U8(grid, static_cast<uint32_t>(o.columns - 1));
            U16(grid, static_cast<uint32_t>(o.outputWidth));
            U16(grid, static_cast<uint32_t>(o.outputHeight));
            items.push_back({nextId++, "grid", grid, false});
        }
        for (int t = 0; t < tiles; ++t) {
            Bytes data;
            const auto& picture = stream.pictures.at(static_cast<size_t>(t) % stream.pictures.size());
            for (const Bytes& nal : picture) {
                // A four-byte length replaces the start code. Its width has to agree with the one
                // announced in HvcC.
                U32(data, static_cast<uint32_t>(nal.size()));
                Append(data, nal);
            }
            items.push_back({nextId++, "hvc1", data, o.grid});
        }
        // Ids start at 1, and the grid or the single coded item is always added first, so it is
        // the primary item.
        const uint16_t primary = 1;
        uint16_t exifId = 0;
        if (!o.exif.empty()) {
            Bytes data;
            U32(data, 6);  // "Exif\0\0" comes before the TIFF header
            Append(data, o.exif);
            exifId = nextId++;
            items.push_back({exifId, "Exif", data, false});
        }

        Bytes ftypBody;
        Tag(ftypBody, "heic");
        U32(ftypBody, 0);
        Tag(ftypBody, "mif1");
        Tag(ftypBody, "heic");
        const Bytes ftyp = Box("ftyp", ftypBody);

        Bytes hdlr;
        U32(hdlr, 0);
        Tag(hdlr, "pict");
        U32(hdlr, 0);
        U32(hdlr, 0);
        U32(hdlr, 0);
        U8(hdlr, 0);
        Bytes pitm;
        U16(pitm, primary);

        Bytes iinf;
        U16(iinf, static_cast<uint32_t>(items.size()));
        for (const Item& item : items) {
            Bytes infe;
            U16(infe, item.id);
            U16(infe, 0);
            Tag(infe, item.type);
            U8(infe, 0);
            // Flag 1 hides an item. Tiles of a grid get it, so that readers show the assembled
            // picture and not its parts.
            Append(iinf, FullBox("infe", 2, item.hidden ? 1 : 0, infe));
        }

        Bytes iref;
        if (o.grid) {
            Bytes dimg;
            U16(dimg, primary);
            U16(dimg, static_cast<uint32_t>(tiles));
            for (int t = 0; t < tiles; ++t) {
                // The grid took id 1, so its tiles are 2, 3 and so on, up to 49 for 48 tiles.
                // Their order in this list is their place in the grid, row by row.
                U16(dimg, static_cast<uint32_t>(2 + t));
            }
            Append(iref, Box("dimg", dimg));
        }
        if (exifId != 0) {
            Bytes cdsc;
            U16(cdsc, exifId);
            U16(cdsc, 1);
            U16(cdsc, primary);
            Append(iref, Box("cdsc", cdsc));
        }

        Bytes ipco;
        // Properties are referred to by their position in this box, counted from 1. Moving one
        // means changing the numbers in the associations below.
        Append(ipco, HvcC(stream, o.dropSps));            // 1
        Append(ipco, Ispe(o.tileWidth, o.tileHeight));    // 2
        Append(ipco, Ispe(o.outputWidth, o.outputHeight));  // 3
        if (o.nclx) {
            Bytes colr = {'n', 'c', 'l', 'x'};
            U16(colr, static_cast<uint32_t>(o.primaries));
            U16(colr, static_cast<uint32_t>(o.transfer));
            U16(colr, static_cast<uint32_t>(o.matrix));
            U8(colr, o.fullRange ? 0x80 : 0x00);
            Append(ipco, Box("colr", colr));  // 4
        }
        Bytes ipma;
        std::vector<std::pair<uint16_t, std::vector<uint8_t>>> associations;
        for (const Item& item : items) {
            if (std::string(item.type) == "hvc1") {
                // 0x81 is property 1 with the top bit set, which marks it as essential: without
                // hvcC the item cannot be decoded. A single item takes its size from property 2,
                // the tile size, and only a grid uses property 3.
                associations.push_back({item.id, {0x81, 0x02}});
                if (o.nclx && !o.grid) {
                    associations.back().second.push_back(0x04);
                }
            } else if (std::string(item.type) == "grid") {
                associations.push_back({item.id, {0x03}});
                if (o.nclx) {
                    associations.back().second.push_back(0x04);
                }
            }
        }
        U32(ipma, static_cast<uint32_t>(associations.size()));
        for (const auto& [id, list] : associations) {
            U16(ipma, id);
            U8(ipma, static_cast<uint32_t>(list.size()));
            for (uint8_t a : list) {
                U8(ipma, a);
            }
        }
        Bytes iprp = Box("ipco", ipco);
        Append(iprp, FullBox("ipma", 0, 0, ipma));

        // iloc offsets depend on the meta box's size, which does not depend on their values.
        auto makeMeta = [&](uint32_t mdatDataStart) {
            Bytes iloc;
            // Offsets and lengths are four bytes each, and the zero byte after this says there is
            // no base offset. Each item then has one extent, counted from the start of the file.
            U8(iloc, 0x44);
            U8(iloc, 0x00);
            U16(iloc, static_cast<uint32_t>(items.size()));
            uint32_t offset = mdatDataStart;
            for (const Item& item : items) {
                U16(iloc, item.id);
                U16(iloc, 0);
                U16(iloc, 1);
                U32(iloc, offset);
                U32(iloc, static_cast<uint32_t>(item.data.size()));
                offset += static_cast<uint32_t>(item.data.size());
            }
            Bytes meta;
            Append(meta, FullBox("hdlr", 0, 0, hdlr));
            Append(meta, FullBox("pitm", 0, 0, pitm));
            Append(meta, FullBox("iloc", 0, 0, iloc));
            Append(meta, FullBox("iinf", 0, 0, iinf));
            if (!iref.empty()) {
                Append(meta, FullBox("iref", 0, 0, iref));
            }
            Append(meta, Box("iprp", iprp));
            return FullBox("meta", 0, 0, meta);
        };
        // The first pass only measures. The second gets the real start of the data: the sizes of
        // ftyp and meta plus the 8 header bytes of mdat.
        const size_t metaSize = makeMeta(0).size();
        const Bytes meta = makeMeta(static_cast<uint32_t>(ftyp.size() + metaSize + 8));
        Bytes mdat;
        // The data has to follow in the same order as in makeMeta, where each offset is the sum of
        // the lengths before it.
        for (const Item& item : items) {
            Append(mdat, item.data);
        }
        Bytes file = ftyp;
        Append(file, meta);
        Append(file, Box("mdat", mdat));
        return file;
    }
};

inline Bytes ReadFile(const std::string& path) {
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // False when the file could not be opened, since writing to an unopened stream sets its fail
    // state.
    return static_cast<bool>(out);
}

}  // namespace heiftest
