/*
 * Feeds the EXIF reader blocks and JPEG strings built in memory, both sound and damaged, and
 * finally a real file made by ffmpeg and tagged by exiftool. Each parse returns a result code and
 * fills an ExifRecord, and the tests check both. Zero means success, even when single fields were
 * ignored. In these cases 1982 goes with missing JPEG markers, 1983 with a missing Exif block,
 * 1984 with an unknown byte order and 1985 with a structure that does not fit its data.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "ExifBlocks.h"
#include "app/ExifReader.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"

using namespace exifblocks;

namespace {

int Parse(ExifRecord& record, const std::vector<uint8_t>& block) {
    return record.ParseExifSegment(block.data(), block.size());
}

TEST(ExifReaderTest, ResultCodesOfMalformedBlocks) {
    const std::vector<uint8_t> good = Block(true, {Short(true, 0x0112, {3})});
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        int expected;
    };
    // The cases follow the order in which a block is read: marker, header, byte order, the number
    // 42, directory. The 13-byte block has its 6-byte marker but only 7 of the 8 header bytes,
    // hence 1985 and not 1983. The good block has 32 bytes, and losing the last one leaves the
    // directory's 4-byte link incomplete.
    std::vector<Case> cases = {
        {"too short for the marker", {'E', 'x', 'i', 'f', 0}, 1983},
        {"no Exif marker", {'J', 'F', 'I', 'F', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}, 1983},
        {"13 bytes", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0}, 1985},
        {"unknown byte order", {'E', 'x', 'i', 'f', 0, 0, 'I', 'M', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1984},
        {"not 42", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1985},
        {"first directory beyond the end", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0xFF, 0, 0}, 1985},
        // 0xFFFF entries cannot fit: offset + 12 x count must not wrap or pass.
        {"count that cannot fit", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0}, 1985},
        {"good block", good, 0},
        {"good block cut before its link", {good.begin(), good.end() - 1}, 1985},
    };
    for (const Case& c : cases) {
        ExifRecord record;
        EXPECT_EQ(c.expected, Parse(record, c.block)) << c.name;
    }
    ExifRecord record;
    // A null pointer with length 0 gets the same code as a block too short for its marker.
    EXPECT_EQ(1983, record.ParseExifSegment(nullptr, 0));
}

TEST(ExifReaderTest, OrientationTakesOnlyShortInEitherByteOrder) {
    struct Case {
        bool le;
        bool asLong;
        uint16_t expected;
    };
    // A LONG 6 is stored as 06 00 00 00 in little endian, so a reader that ignored the type and
    // took two bytes would still get 6 there; in big endian it would get 0. The wrong type is no
    // error: the parse returns 0 and orientation stays 0.
    for (const Case& c : {Case{false, false, 6}, Case{false, true, 0}, Case{true, false, 6}, Case{true, true, 0}}) {
        ExifRecord record;
        const Entry entry = c.asLong ? Long(c.le, 0x0112, {6}) : Short(c.le, 0x0112, {6});
        ASSERT_EQ(0, Parse(record, Block(c.le, {entry})));
        EXPECT_EQ(c.expected, record.orientation) << "le " << c.le << " long " << c.asLong;
        EXPECT_EQ(c.le, record.littleEndian);
    }
}

TEST(ExifReaderTest, FieldsOfTheFirstAndExifDirectories) {
    const bool le = false;
    ExifRecord record;
    // The tags are deliberately usable out of ascending order, so the reader must not count on
    // sorted entries. Width comes as a LONG and height as a SHORT, and both have to be accepted.
    const auto block = Block(le,
                             {Ascii(0x010F, "Maker"), Ascii(0x0110, "Model Nine"), Ascii(0x0132, "2024:05:01 10:00:00"),
                              Ascii(0x010E, "abc"), Short(le, 0x0102, {8, 8, 8})},
                             {Rational(le, 0x829A, {{1, 0}}), Rational(le, 0x829D, {{28, 10}}),
                              Short(le, 0x8827, {400}), Short(le, 0x9209, {0x19}), Long(le, 0xA002, {4000}),
                              Short(le, 0xA003, {3000}), Rational(le, 0xA432, {{24, 1}, {70, 1}}),
                              Ascii(0xA434, "Zoom 24-70"), Rational(le, 0x920A, {{50, 1}}, 10)});
    ASSERT_EQ(0, Parse(record, block));
    EXPECT_EQ("Maker", record.make);
    EXPECT_EQ("Model Nine", record.model);
    EXPECT_EQ("abc", record.imageDescription);  // four bytes with its NUL: stored in the entry itself
    EXPECT_EQ("2024:05:01 10:00:00", record.dateTime);
    // Three shorts take six bytes, so this value is reached through an offset, unlike a single
    // short.
    EXPECT_EQ(8, record.bitsPerSample);
    // A zero denominator has to give 0, not infinity.
    EXPECT_EQ(0.0, record.exposureTime);  // 1/0
    EXPECT_DOUBLE_EQ(2.8, record.fNumber);
    EXPECT_EQ(400, record.isoSpeed);
    EXPECT_TRUE(record.flashFired);  // 0x19 = fired, mode 3
    // 0x19 is binary 11001: bit 0 is the flash itself, bits 1 and 2 the returned light, here 0,
    // and bits 3 and 4 the mode, here 3.
    EXPECT_EQ(0, record.flashReturnedLight);
    EXPECT_EQ(3, record.flashMode);
    EXPECT_EQ(4000u, record.imageWidth);
    EXPECT_EQ(3000u, record.imageHeight);
    // Two lens values fill only the focal lengths.
    EXPECT_EQ(24.0, record.lens.minFocalLength);
    EXPECT_EQ(70.0, record.lens.maxFocalLength);
    EXPECT_EQ(0.0, record.lens.minFNumber);
    EXPECT_EQ(0.0, record.lens.maxFNumber);
    EXPECT_EQ("Zoom 24-70", record.lens.model);
    EXPECT_EQ(0.0, record.focalLength);  // SRATIONAL is not the table's type

    record.Clear();
    EXPECT_TRUE(record.make.empty());
    // A cleared direction is a question mark, not a NUL character.
    EXPECT_EQ('?', record.geo.latDirection);
    EXPECT_EQ('?', record.geo.lonDirection);
}

TEST(ExifReaderTest, GpsSignsHoldInEitherEntryOrder) {
    const bool le = true;
    // The reference entries are written out by hand because their values are single bytes, which
    // look the same in either byte order.
    const Entry south{1, 2, 2, {'S', 0}};
    const Entry west{3, 2, 2, {'W', 0}};
    const Entry below{5, 1, 1, {1}};
    const Entry latitude = Rational(le, 2, {{48, 1}, {30, 1}, {0, 1}});
    const Entry longitude = Rational(le, 4, {{2, 1}, {15, 1}, {36, 1}});
    const Entry altitude = Rational(le, 6, {{1205, 10}});
    // When the coordinates come first, their sign is not yet known as they are read. The reader
    // has to combine value and reference whichever arrives last, without negating twice.
    for (bool referencesFirst : {true, false}) {
        std::vector<Entry> gps = referencesFirst ? std::vector<Entry>{south, west, below, latitude, longitude, altitude}
                                                 : std::vector<Entry>{latitude, longitude, altitude, south, west, below};
        ExifRecord record;
        ASSERT_EQ(0, Parse(record, Block(le, {}, {}, gps)));
        // 48 degrees and 30 minutes give 48.5, negative for south. The longitude is 2 + 0.25 +
        // 0.01 = 2.26, negative for west, and altitude reference 1 turns 120.5 into -120.5.
        EXPECT_DOUBLE_EQ(-48.5, record.geo.latitude) << referencesFirst;
        EXPECT_DOUBLE_EQ(-(2.0 + 15.0 / 60 + 36.0 / 3600), record.geo.longitude) << referencesFirst;
        EXPECT_DOUBLE_EQ(-120.5, record.geo.altitude) << referencesFirst;
        EXPECT_EQ('S', record.geo.latDirection);
        EXPECT_EQ(1, record.geo.altitudeReference);
        // The sign belongs to the combined latitude only; the stored minutes stay positive.
        EXPECT_EQ(30.0, record.geo.latMinutes);
    }
    // North stays positive; a latitude without three values is left alone.
    ExifRecord record;
    ASSERT_EQ(0, Parse(record, Block(le, {}, {}, {Entry{1, 2, 2, {'N', 0}}, Rational(le, 2, {{48, 1}, {30, 1}})})));
    EXPECT_EQ(0.0, record.geo.latitude);
    EXPECT_EQ('N', record.geo.latDirection);
}

// Offsets that point outside the data are ignored or rejected, never read.
TEST(ExifReaderTest, HostileOffsets) {
    const bool le = true;
    // An ASCII value whose offset lies far beyond the block.
    std::vector<uint8_t> block = Block(le, {Ascii(0x010F, "Maker name"), Short(le, 0x0112, {8})});
    // Entry 0's value field starts at 6 + 8 + 2 + 8.
    const size_t field = 6 + 8 + 2 + 8;
    // The text has 11 bytes with its NUL. In 32 bits, 0xFFFFFFFF + 11 wraps to 10, which would
    // look like an end inside the block. The last offset is the block's size counted from the TIFF
    // header, so it points 6 bytes past the end.
    for (uint32_t offset : {0xFFFFFFF0u, 0xFFFFFFFFu, static_cast<uint32_t>(block.size())}) {
        std::vector<uint8_t> copy = block;
        for (int i = 0; i < 4; ++i) {
            copy[field + i] = static_cast<uint8_t>(offset >> (8 * i));
        }
        ExifRecord record;
        EXPECT_EQ(0, Parse(record, copy));
        EXPECT_TRUE(record.make.empty());
        // A bad offset costs only its own field; the entry after it is still read.
        EXPECT_EQ(8, record.orientation);
    }

    struct Case {
        const char* name;
        std::vector<Entry> first;
        int expected;
    };
    // Sub-directory pointers: beyond the end is skipped, a count that cannot fit is corrupt.
    const std::vector<Case> cases = {
        {"exif pointer past the end", {Long(le, 0x8769, {0xFFFFFFF0u})}, 0},
        {"gps pointer past the end", {Long(le, 0x8825, {0xFFFFFFFFu})}, 0},
        {"exif directory whose own link cannot fit", {Long(le, 0x8769, {8 + 2 + 12})}, 1985},
        {"gps pointer onto the header", {Long(le, 0x8825, {0})}, 1985},
    };
    for (const Case& c : cases) {
        ExifRecord record;
        EXPECT_EQ(c.expected, Parse(record, Block(le, c.first))) << c.name;
    }
}

TEST(ExifReaderTest, NoSubDirectoriesEndAfterTheFirst) {
    ExifRecord record;
    // With no Exif or GPS entries, Block writes no pointers at all, and the parse must still
    // succeed.
    EXPECT_EQ(0, Parse(record, Block(false, {Ascii(0x0131, "editor")})));
    EXPECT_EQ("editor", record.software);
}

TEST(ExifReaderTest, JpegResultCodes) {
    const std::vector<uint8_t> block = Block(false, {Short(false, 0x0112, {6})});
    const std::string good = Jpeg(block);
    std::string shortApp1 = good;
    // Bytes 4 and 5 hold the APP1 length, high byte first. Here it becomes 15, one below the
    // limit.
    shortApp1[4] = 0;
    shortApp1[5] = 15;
    std::string longApp1 = good;
    // Only the high byte changes, which makes the length at least 0x7F00 and so runs far past this
    // small file.
    longApp1[4] = 0x7F;
    std::string noApp1 = good;
    // Turns the segment's marker from APP1 into APP0, so the same Exif bytes must no longer be
    // found.
    noApp1[3] = static_cast<char>(0xE0);
    struct Case {
        const char* name;
        std::string file;
        int expected;
    };
    // The bytes after the end marker start with a NUL, so that string needs its explicit length.
    // The marker has to be present but need not be the last thing in the file.
    const std::vector<Case> cases = {
        {"good", good, 0},
        {"no start marker", good.substr(2), 1982},
        {"no end marker", good.substr(0, good.size() - 2), 1982},
        {"too short", "\xFF\xD8", 1982},
        {"no APP1", noApp1, 1983},
        {"APP1 length below 16", shortApp1, 1985},
        {"APP1 past the end", longApp1, 1985},
        {"trailing bytes after the end marker", good + std::string("\x00\x01", 2), 0},
    };
    for (const Case& c : cases) {
        ExifRecord record;
        record.make = "stale";
        EXPECT_EQ(c.expected, record.ParseJpeg(c.file)) << c.name;
        EXPECT_EQ(c.expected == 0 ? 6 : 0, record.orientation) << c.name;
        // The record is cleared once the end marker is found.
        EXPECT_EQ(c.expected == 1982, record.make == "stale") << c.name;
    }
    ExifRecord record;
    // A null pointer is refused even when a length comes with it.
    EXPECT_EQ(1982, record.ParseJpeg(nullptr, 10));
}

TEST(ExifReaderTest, JpegTaggedByExiftool) {
    fwtest::TempFolder folder;
    const std::string path = folder.File("turned.jpg");
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x36:rate=1", "-frames:v", "1", path}));
    // The # makes exiftool take 6 as the raw tag value instead of a printed description, and
    // -overwrite_original keeps the result under the same path with no backup copy.
    ASSERT_TRUE(fwtest::RunCapture({"exiftool", "-q", "-overwrite_original", "-Orientation#=6", "-Make=Maker", path}));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ExifRecord record;
    ASSERT_EQ(0, record.ParseJpeg(bytes));
    EXPECT_EQ(6, record.orientation);
    EXPECT_EQ("Maker", record.make);
}

}  // namespace
