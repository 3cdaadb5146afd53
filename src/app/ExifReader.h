#pragma once
// A small reader of EXIF metadata: the TIFF-structured block that cameras store in a JPEG's APP1
// segment and in a HEIF "Exif" item. It fills one flat record with the camera, exposure, lens and
// GPS fields of the first image directory, the Exif sub-directory and the GPS sub-directory.
//
// Everything read is untrusted: every size and offset is checked (in 64-bit arithmetic) against
// the given length before anything is read, and no operation throws.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Result codes of the parse operations.
enum ExifResult : int {
    EXIF_OK = 0,
    EXIF_NOT_JPEG = 1982,       // no start-of-image or no end-of-image marker
    EXIF_NO_DATA = 1983,        // no APP1 segment, or no "Exif\0\0" at the block's start
    EXIF_UNKNOWN_ORDER = 1984,  // neither "II" nor "MM"
    EXIF_CORRUPT = 1985,        // sizes or offsets point outside the data
};

// One 12-byte directory entry with its decoded values.
struct ExifIfdEntry {
    enum Type : uint16_t {
        TYPE_BYTE = 1,
        TYPE_ASCII = 2,
        TYPE_SHORT = 3,
        TYPE_LONG = 4,
        TYPE_RATIONAL = 5,
        TYPE_UNDEFINED = 7,
        TYPE_SLONG = 9,
        TYPE_SRATIONAL = 10,
    };

    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t valueOffset = 0;  // the raw value field, in the block's byte order
    bool valid = false;

    std::vector<uint8_t> bytes;
    std::string text;
    std::vector<uint16_t> shorts;
    std::vector<uint32_t> longs;
    std::vector<std::pair<uint32_t, uint32_t>> rationals;

    // Reads the entry at `position` of the "Exif" block `data` (`length` bytes; value offsets
    // count from the TIFF header 6 bytes in); `valid` tells whether it could be read. A value that
    // lies outside the block makes the entry invalid.
    void Read(const uint8_t* data, uint64_t length, uint64_t position, bool littleEndian);
    // The first RATIONAL value as a quotient; 0 without one or with a zero denominator.
    double FirstRational() const;
};

struct ExifRecord {
    ExifRecord() { Clear(); }

    // Resets every field: zero or empty, the two GPS directions "?".
    void Clear();
    // Parses a block that starts with "Exif" and two zero bytes. Does not clear the record first.
    int ParseExifSegment(const uint8_t* data, size_t length);
    // Finds the EXIF block in a whole JPEG file and parses it; clears the record once the file's
    // end marker is found.
    int ParseJpeg(const uint8_t* data, size_t length);
    int ParseJpeg(const std::string& data);

    bool littleEndian;
    std::string imageDescription;
    std::string make;
    std::string model;
    uint16_t orientation;
    uint16_t bitsPerSample;
    std::string software;
    std::string dateTime;
    std::string dateTimeOriginal;
    std::string dateTimeDigitized;
    std::string subSecTimeOriginal;
    std::string copyright;
    double exposureTime;
    double fNumber;
    uint16_t exposureProgram;
    uint16_t isoSpeed;
    double shutterSpeedValue;
    double exposureBias;
    double subjectDistance;
    double focalLength;
    uint16_t focalLengthIn35mm;
    bool flashFired;
    uint16_t flashReturnedLight;
    uint16_t flashMode;
    uint16_t meteringMode;
    uint32_t imageWidth;
    uint32_t imageHeight;

    struct Geo {
        double latitude;
        double longitude;
        double altitude;
        uint8_t altitudeReference;
        double dop;
        double latDegrees, latMinutes, latSeconds;
        char latDirection;
        double lonDegrees, lonMinutes, lonSeconds;
        char lonDirection;
    } geo;

    struct Lens {
        double minFNumber;  // smallest F-number
        double maxFNumber;  // largest F-number
        double minFocalLength;
        double maxFocalLength;
        double focalPlaneXResolution;
        double focalPlaneYResolution;
        uint16_t focalPlaneResolutionUnit;
        std::string make;
        std::string model;
    } lens;

private:
    void StoreField(const ExifIfdEntry& entry);
    void ReadGps(const uint8_t* data, uint64_t length, uint64_t start, uint64_t count);
};

// The clockwise turn (0, 90, 180 or 270 degrees) that shows a picture of EXIF orientation `value`
// upright: 3 gives 180, 6 gives 90, 8 gives 270; every other value (mirrored ones too) gives 0.
inline int RotationOfExifOrientation(int value) {
    switch (value) {
        case 3:
            return 180;
        case 6:
            return 90;
        case 8:
            return 270;
        default:
            return 0;
    }
}
