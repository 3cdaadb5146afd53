/*
 * Decodes EXIF metadata from raw bytes into one flat record. ParseJpeg finds the block between the
 * file's markers and hands it to ParseExifSegment, which settles the byte order, walks the first
 * directory and then follows its links to the Exif and GPS sub-directories. Ordinary entries pass
 * through ExifIfdEntry::Read and on to StoreField, while ReadGps decodes its entries straight from
 * the bytes. The byte order kept in the record must be set before any multi-byte value is read.
 * Fields stored before an error is found stay in the record.
 */
#include "app/ExifReader.h"

#include <cstring>

namespace {

// Value offsets count from the TIFF header, which starts 6 bytes into the "Exif" block.
constexpr uint64_t kTiffStart = 6;

// Does no bounds check; callers make sure the bytes exist. The bytes 2A 00 give 42 in
// little-endian order and 10752 in big-endian order.
uint16_t Read16(const uint8_t* p, bool littleEndian) {
    return littleEndian ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t Read32(const uint8_t* p, bool littleEndian) {
    if (littleEndian) {
        // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a byte of
        // 0x80 or more shifted by 24 would reach the sign bit.
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

double Quotient(double numerator, double denominator) {
    // A zero denominator gives 0, so a 0/0 value puts no NaN or infinity in the record.
    return denominator == 0.0 ? 0.0 : numerator / denominator;
}

// One RATIONAL (unsigned) or SRATIONAL (signed) value at `position`; false when it lies outside.
bool ReadRationalAt(const uint8_t* data, uint64_t length, uint64_t position, bool littleEndian, bool isSigned,
                    double& out) {
    // The first test keeps the unsigned subtraction from wrapping, and comparing the remainder
    // avoids a sum that could overflow.
    if (position > length || length - position < 8) {
        return false;
    }
    const uint32_t n = Read32(data + position, littleEndian);
    const uint32_t d = Read32(data + position + 4, littleEndian);
    // The same bits are reinterpreted for signed values: 0xFFFFFFFF over 2 is -0.5 as SRATIONAL,
    // but 2147483647.5 as RATIONAL.
    out = isSigned ? Quotient(static_cast<int32_t>(n), static_cast<int32_t>(d)) : Quotient(n, d);
    return true;
}

// Size in bytes of one value of a decoded type; 0 for the accepted types without decoded values.
uint64_t UnitSize(uint16_t type) {
    switch (type) {
        case ExifIfdEntry::TYPE_BYTE:
        case ExifIfdEntry::TYPE_ASCII:
            return 1;
        case ExifIfdEntry::TYPE_SHORT:
            return 2;
        case ExifIfdEntry::TYPE_LONG:
            return 4;
        case ExifIfdEntry::TYPE_RATIONAL:
            return 8;
        default:
            return 0;
    }
}

// An entry with a count of 0 has no values and reads as 0.
uint16_t FirstShort(const ExifIfdEntry& entry) { return entry.shorts.empty() ? 0 : entry.shorts.front(); }

}  // namespace

// Starts from a blank entry, so a reused object carries no values over from the one before. If the
// 12 bytes exist but the value can't be read, tag, type, count and valueOffset are still filled in
// and only valid stays false.
void ExifIfdEntry::Read(const uint8_t* data, uint64_t length, uint64_t position, bool littleEndian) {
    *this = ExifIfdEntry();
    if (position > length || length - position < 12) {
        return;
    }
    const uint8_t* p = data + position;
    tag = Read16(p, littleEndian);
    type = Read16(p + 2, littleEndian);
    count = Read32(p + 4, littleEndian);
    valueOffset = Read32(p + 8, littleEndian);

    // These types are accepted with their header fields alone; their value lists stay empty, and
    // the value's position is not checked.
    if (type == TYPE_UNDEFINED || type == TYPE_SLONG || type == TYPE_SRATIONAL) {
        valid = true;
        return;
    }
    const uint64_t unit = UnitSize(type);
    if (unit == 0) {
        return;
    }
    // count < 2^32 and unit <= 8: the product fits comfortably in 64 bits.
    const uint64_t size = unit * count;
    const uint8_t* values = nullptr;
    // Values of up to 4 bytes sit in the entry's own value field: two SHORTs take 4 bytes and are
    // read at p + 8, while three take 6 and are found through the offset. A RATIONAL takes 8
    // bytes, so it is sent to the offset branch.
    if (size <= 4 && type != TYPE_RATIONAL) {
        values = p + 8;
    } else {
        // An offset of 26 means byte 32 of the block. The 64-bit sum can't wrap, even for the
        // largest 32-bit offset.
        const uint64_t start = static_cast<uint64_t>(valueOffset) + kTiffStart;
        // This check also limits the reserve calls below: a huge count fails here before any
        // memory is requested for it.
        if (start > length || length - start < size) {
            return;
        }
        values = data + start;
    }

    switch (type) {
        case TYPE_BYTE:
            bytes.assign(values, values + size);
            break;
        case TYPE_ASCII:
            text.assign(reinterpret_cast<const char*>(values), static_cast<size_t>(size));
            // The count of an ASCII value includes its closing zero, so one is dropped: "abc"
            // stored with count 4 becomes three characters. Further zeros stay in the text.
            if (!text.empty() && text.back() == '\0') {
                text.pop_back();
            }
            break;
        case TYPE_SHORT:
            shorts.reserve(count);
            for (uint64_t i = 0; i < count; ++i) {
                shorts.push_back(Read16(values + 2 * i, littleEndian));
            }
            break;
        case TYPE_LONG:
            longs.reserve(count);
            for (uint64_t i = 0; i < count; ++i) {
                longs.push_back(Read32(values + 4 * i, littleEndian));
            }
            break;
        case TYPE_RATIONAL:
            rationals.reserve(count);
            for (uint64_t i = 0; i < count; ++i) {
                rationals.emplace_back(Read32(values + 8 * i, littleEndian), Read32(values + 8 * i + 4, littleEndian));
            }
            break;
        default:
            break;
    }
    // Set last, so every early return above leaves the entry invalid.
    valid = true;
}

double ExifIfdEntry::FirstRational() const {
    if (rationals.empty()) {
        return 0.0;
    }
    return Quotient(rationals.front().first, rationals.front().second);
}

// The plain numeric members have no initialisers of their own and the constructor relies on this
// function, so a new field must be reset here as well.
void ExifRecord::Clear() {
    littleEndian = false;
    imageDescription.clear();
    make.clear();
    model.clear();
    orientation = 0;
    bitsPerSample = 0;
    software.clear();
    dateTime.clear();
    dateTimeOriginal.clear();
    dateTimeDigitized.clear();
    subSecTimeOriginal.clear();
    copyright.clear();
    exposureTime = 0.0;
    fNumber = 0.0;
    exposureProgram = 0;
    isoSpeed = 0;
    shutterSpeedValue = 0.0;
    exposureBias = 0.0;
    subjectDistance = 0.0;
    focalLength = 0.0;
    focalLengthIn35mm = 0;
    flashFired = false;
    flashReturnedLight = 0;
    flashMode = 0;
    meteringMode = 0;
    imageWidth = 0;
    imageHeight = 0;
    // The values follow the declaration order of Geo, and Lens below works the same way.
    // Reordering members there without changing these lists would put values in the wrong fields.
    geo = Geo{0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0.0, '?', 0.0, 0.0, 0.0, '?'};
    lens = Lens{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, {}, {}};
}

// Serves both the first directory and the Exif sub-directory, so a known tag is accepted in
// either. An entry of an unexpected type leaves its field alone, and when a tag occurs twice the
// later usable entry wins.
void ExifRecord::StoreField(const ExifIfdEntry& entry) {
    using E = ExifIfdEntry;
    auto text = [&](std::string& field) {
        if (entry.type == E::TYPE_ASCII) {
            field = entry.text;
        }
    };
    auto shortValue = [&](uint16_t& field) {
        if (entry.type == E::TYPE_SHORT) {
            field = FirstShort(entry);
        }
    };
    auto rational = [&](double& field) {
        if (entry.type == E::TYPE_RATIONAL) {
            field = entry.FirstRational();
        }
    };
    // Picture sizes may be stored as SHORT or LONG, so both are taken. A LONG entry without values
    // changes nothing, whereas an empty SHORT sets 0.
    auto dimension = [&](uint32_t& field) {
        if (entry.type == E::TYPE_SHORT) {
            field = FirstShort(entry);
        } else if (entry.type == E::TYPE_LONG && !entry.longs.empty()) {
            field = entry.longs.front();
        }
    };

    switch (entry.tag) {
        case 0x010E: text(imageDescription); break;
        case 0x010F: text(make); break;
        case 0x0110: text(model); break;
        case 0x0112: shortValue(orientation); break;
        case 0x0102: shortValue(bitsPerSample); break;
        case 0x0131: text(software); break;
        case 0x0132: text(dateTime); break;
        case 0x9003: text(dateTimeOriginal); break;
        case 0x9004: text(dateTimeDigitized); break;
        case 0x9291: text(subSecTimeOriginal); break;
        case 0x8298: text(copyright); break;
        case 0x829A: rational(exposureTime); break;
        case 0x829D: rational(fNumber); break;
        case 0x8822: shortValue(exposureProgram); break;
        case 0x8827: shortValue(isoSpeed); break;
        case 0x9201: rational(shutterSpeedValue); break;
        case 0x9204: rational(exposureBias); break;
        case 0x9206: rational(subjectDistance); break;
        case 0x920A: rational(focalLength); break;
        case 0xA405: shortValue(focalLengthIn35mm); break;
        case 0x9209:
            if (entry.type == E::TYPE_SHORT) {
                // One number packs three fields: bit 0, bits 1 to 2 and bits 3 to 4. A value of 29
                // (binary 11101) gives fired, returned light 2 and mode 3.
                const uint16_t flash = FirstShort(entry);
                flashFired = (flash & 0x1) != 0;
                flashReturnedLight = static_cast<uint16_t>((flash >> 1) & 0x3);
                flashMode = static_cast<uint16_t>((flash >> 3) & 0x3);
            }
            break;
        case 0x9207: shortValue(meteringMode); break;
        case 0xA002: dimension(imageWidth); break;
        case 0xA003: dimension(imageHeight); break;
        case 0xA432:
            if (entry.type == E::TYPE_RATIONAL) {
                // The stored order is focal lengths first, then F-numbers, which differs from the
                // member order in Lens. With fewer than four values the remaining targets keep
                // their contents; extra values are ignored.
                double* targets[] = {&lens.minFocalLength, &lens.maxFocalLength, &lens.minFNumber, &lens.maxFNumber};
                for (size_t i = 0; i < entry.rationals.size() && i < 4; ++i) {
                    *targets[i] = Quotient(entry.rationals[i].first, entry.rationals[i].second);
                }
            }
            break;
        case 0xA20E: rational(lens.focalPlaneXResolution); break;
        case 0xA20F: rational(lens.focalPlaneYResolution); break;
        case 0xA210: shortValue(lens.focalPlaneResolutionUnit); break;
        case 0xA433: text(lens.make); break;
        case 0xA434: text(lens.model); break;
        default: break;
    }
}

// Decodes the entries by hand because coordinates may be RATIONAL or SRATIONAL, and
// ExifIfdEntry::Read gives no values for the signed type. Entries may come in any order, so the
// three flags record what was read and the results are combined after the loop.
void ExifRecord::ReadGps(const uint8_t* data, uint64_t length, uint64_t start, uint64_t count) {
    bool haveLatitude = false;
    bool haveLongitude = false;
    bool haveAltitude = false;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t p = start + 12 * i;
        // The caller checked that every entry lies inside the data.
        const uint16_t tag = Read16(data + p, littleEndian);
        const uint16_t type = Read16(data + p + 2, littleEndian);
        const uint32_t valueCount = Read32(data + p + 4, littleEndian);
        // A short value is stored from the start of the value field in either byte order, so a
        // direction letter or the altitude reference is simply its first byte.
        const uint8_t firstByte = data[p + 8];
        const uint64_t at = static_cast<uint64_t>(Read32(data + p + 8, littleEndian)) + kTiffStart;
        const bool isRational = type == ExifIfdEntry::TYPE_RATIONAL || type == ExifIfdEntry::TYPE_SRATIONAL;
        const bool isSigned = type == ExifIfdEntry::TYPE_SRATIONAL;

        // Writes the outputs only after all three values were read, so a triple cut off by the end
        // of the data changes none of them.
        auto readTriple = [&](double& degrees, double& minutes, double& seconds) {
            double values[3];
            for (uint64_t k = 0; k < 3; ++k) {
                if (!ReadRationalAt(data, length, at + 8 * k, littleEndian, isSigned, values[k])) {
                    return false;
                }
            }
            degrees = values[0];
            minutes = values[1];
            seconds = values[2];
            return true;
        };

        switch (tag) {
            case 1:
                // A zero byte means that no direction was given and is kept as '?', which leaves
                // the sign alone below.
                geo.latDirection = firstByte == 0 ? '?' : static_cast<char>(firstByte);
                break;
            case 2:
                if (isRational && valueCount == 3 && readTriple(geo.latDegrees, geo.latMinutes, geo.latSeconds)) {
                    haveLatitude = true;
                }
                break;
            case 3:
                geo.lonDirection = firstByte == 0 ? '?' : static_cast<char>(firstByte);
                break;
            case 4:
                if (isRational && valueCount == 3 && readTriple(geo.lonDegrees, geo.lonMinutes, geo.lonSeconds)) {
                    haveLongitude = true;
                }
                break;
            case 5:
                geo.altitudeReference = firstByte;
                break;
            case 6:
                if (isRational && ReadRationalAt(data, length, at, littleEndian, isSigned, geo.altitude)) {
                    haveAltitude = true;
                }
                break;
            case 11:
                if (isRational) {
                    ReadRationalAt(data, length, at, littleEndian, isSigned, geo.dop);
                }
                break;
            default:
                break;
        }
    }
    // The signs are applied once every entry is known, whichever came first.
    if (haveLatitude) {
        // 48 degrees, 30 minutes and 36 seconds give 48 + 0.5 + 0.01 = 48.51; with direction 'S'
        // this becomes -48.51.
        geo.latitude = geo.latDegrees + geo.latMinutes / 60.0 + geo.latSeconds / 3600.0;
    }
    if (haveLongitude) {
        geo.longitude = geo.lonDegrees + geo.lonMinutes / 60.0 + geo.lonSeconds / 3600.0;
    }
    // Only a positive value is flipped, so a coordinate already stored as negative is not turned
    // back to positive.
    if (geo.latDirection == 'S' && geo.latitude > 0.0) {
        geo.latitude = -geo.latitude;
    }
    if (geo.lonDirection == 'W' && geo.longitude > 0.0) {
        geo.longitude = -geo.longitude;
    }
    // Reference 1 means below sea level, so an altitude of 12 becomes -12.
    if (haveAltitude && geo.altitudeReference == 1 && geo.altitude > 0.0) {
        geo.altitude = -geo.altitude;
    }
}

int ExifRecord::ParseExifSegment(const uint8_t* data, size_t size) {
    const uint64_t length = size;
    if (data == nullptr || length < 6 || std::memcmp(data, "Exif\0\0", 6) != 0) {
        return EXIF_NO_DATA;
    }
    // The 6-byte prefix and the 8-byte TIFF header need 14 bytes; the header reads below go up to
    // byte 13.
    if (length <= 13) {
        return EXIF_CORRUPT;
    }
    if (data[6] == 'I' && data[7] == 'I') {
        littleEndian = true;
    } else if (data[6] == 'M' && data[7] == 'M') {
        littleEndian = false;
    } else {
        return EXIF_UNKNOWN_ORDER;
    }
    // 42 is the fixed TIFF number. Reading it in the chosen order also confirms that order.
    if (Read16(data + 8, littleEndian) != 42) {
        return EXIF_CORRUPT;
    }

    // First directory: count at Q + 6, entries from Q + 8, then the 4-byte next-directory link.
    const uint64_t q = Read32(data + 10, littleEndian);
    // Makes sure the two count bytes at q + 6 and q + 7 exist. With the common offset 8, the count
    // is at byte 14 and the entries start at byte 16.
    if (q + 8 > length) {
        return EXIF_CORRUPT;
    }
    const uint64_t n = Read16(data + q + 6, littleEndian);
    // The entries end at q + 8 + 12 * n and the link takes 4 more bytes: with q = 8 and n = 10 the
    // block must hold at least 140 bytes. This one check covers every entry read in the loop.
    if (length < 12 * n + q + 12) {
        return EXIF_CORRUPT;
    }
    // The block's length stands for "no such directory": it fails the range tests further down,
    // just as a link pointing outside the block does.
    uint64_t exifAt = length;
    uint64_t gpsAt = length;
    ExifIfdEntry entry;
    for (uint64_t i = 0; i < n; ++i) {
        entry.Read(data, length, q + 8 + 12 * i, littleEndian);
        // Links are tested before valid, because they need only the raw offset and not a decoded
        // value.
        if (entry.tag == 0x8769) {
            exifAt = static_cast<uint64_t>(entry.valueOffset) + kTiffStart;
        } else if (entry.tag == 0x8825) {
            gpsAt = static_cast<uint64_t>(entry.valueOffset) + kTiffStart;
        } else if (entry.valid) {
            StoreField(entry);
        }
    }

    if (exifAt + 4 <= length) {
        const uint64_t m = Read16(data + exifAt, littleEndian);
        // From exifAt, a directory takes 2 count bytes, 12 per entry and 4 for the next link,
        // hence 12 * m + 6. The GPS directory is checked in the same way.
        if (length < 12 * m + exifAt + 6) {
            return EXIF_CORRUPT;
        }
        for (uint64_t i = 0; i < m; ++i) {
            entry.Read(data, length, exifAt + 2 + 12 * i, littleEndian);
            if (entry.valid) {
                StoreField(entry);
            }
        }
    }

    // A missing or out-of-range GPS link is no error; what was read so far counts as a complete
    // result.
    if (gpsAt + 4 > length) {
        return EXIF_OK;
    }
    const uint64_t k = Read16(data + gpsAt, littleEndian);
    if (length < 12 * k + gpsAt + 6) {
        return EXIF_CORRUPT;
    }
    ReadGps(data, length, gpsAt + 2, k);
    return EXIF_OK;
}

int ExifRecord::ParseJpeg(const uint8_t* data, size_t size) {
    const uint64_t length = size;
    if (data == nullptr || length < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return EXIF_NOT_JPEG;
    }
    uint64_t endMarker = 0;
    bool found = false;
    // Searches backwards for the last end marker, so bytes after it are ignored. The length is at
    // least 4, so the start is at least 2, and stopping at 2 keeps the unsigned index from
    // wrapping and skips the start marker.
    for (uint64_t i = length - 2; i >= 2; --i) {
        if (data[i] == 0xFF && data[i + 1] == 0xD9) {
            endMarker = i;
            found = true;
            break;
        }
    }
    if (!found) {
        return EXIF_NOT_JPEG;
    }
    const uint64_t end = endMarker + 2;
    // Comes after the marker checks, so data refused as not being a JPEG leaves the earlier record
    // untouched.
    Clear();

    // If no APP1 marker is found, this start value makes app1 + 4 exceed end, which is endMarker +
    // 2, and the result is EXIF_NO_DATA.
    uint64_t app1 = endMarker;
    for (uint64_t i = 0; i + 1 < endMarker; ++i) {
        if (data[i] == 0xFF && data[i + 1] == 0xE1) {
            app1 = i;
            break;
        }
    }
    if (app1 + 4 > end) {
        return EXIF_NO_DATA;
    }
    // JPEG lengths are big-endian whatever byte order the EXIF block uses. The length counts its
    // own two bytes, so 16 is the least that holds them and the 14-byte header.
    const uint64_t segment = (static_cast<uint64_t>(data[app1 + 2]) << 8) | data[app1 + 3];
    if (segment < 16 || app1 + 2 + segment > end) {
        return EXIF_CORRUPT;
    }
    // Skips the marker and the length field. The size passed runs to the end of the picture, so
    // value offsets are checked against that end and not against the segment's.
    return ParseExifSegment(data + app1 + 4, static_cast<size_t>(end - app1 - 4));
}

int ExifRecord::ParseJpeg(const std::string& data) {
    return ParseJpeg(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}
