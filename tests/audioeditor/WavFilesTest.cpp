/*
 * Checks the cache file layer on disk: the header and size limits of WavWriter, seeking and short
 * reads in WavReader, and the naming and lifetime of cache files. Several tests write a ramp in
 * which a sample's value equals its index, so a read shows where it landed. Header fields are also
 * read as raw bytes, without going through WavReader, and ffprobe gives an outside opinion.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "audioeditor/FileNameManage.h"
#include "audioeditor/WavReader.h"
#include "audioeditor/WavWriter.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"

namespace fs = std::filesystem;

namespace {

// Builds the value from its bytes, lowest first, so the result does not depend on the machine's
// byte order. The top byte is cast before the shift because 128 or more shifted by 24 does not fit
// a signed int.
uint32_t u32At(const std::string& path, std::streamoff offset) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(offset);
    unsigned char b[4] = {};
    in.read(reinterpret_cast<char*>(b), 4);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// Writes `count` samples 0, 1, 2, ... as one cache file.
bool writeRamp(const std::string& path, int count) {
    WavWriter writer;
    if (!writer.open(path, 44100, 1, 32)) {
        return false;
    }
    std::vector<float> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        samples[static_cast<size_t>(i)] = static_cast<float>(i);
    }
    // Write answers with the file's size so far, header included: 1000 samples give 44 + 4000 =
    // 4044. With a count of 0 it is not called and the file is just the header.
    const bool ok = count == 0 || writer.write(samples.data(), count * 4) == 44 + count * 4;
    writer.close();
    return ok;
}

TEST(WavFiles, HeaderSizesFollowTheSamples) {
    ScratchDir scratch;
    struct Case {
        int samples;
        uintmax_t fileSize;
        uint32_t riff;
        uint32_t data;
    };
    for (const Case& c : {Case{0, 44, 36, 0}, Case{1000, 4044, 4036, 4000}}) {
        const std::string path = scratch / ("ramp" + std::to_string(c.samples));
        ASSERT_TRUE(writeRamp(path, c.samples));
        EXPECT_EQ(c.fileSize, fs::file_size(path));
        // The RIFF size leaves out the first 8 bytes: 4044 - 8 = 4036.
        EXPECT_EQ(c.riff, u32At(path, 4));
        EXPECT_EQ(c.data, u32At(path, 40));
        // The format tag is two bytes wide, so the mask removes the channel count stored after it.
        EXPECT_EQ(3u, u32At(path, 20) & 0xFFFF);  // IEEE float
        EXPECT_EQ(44100u, u32At(path, 24));
        WavReader reader;
        ASSERT_TRUE(reader.open(path));
        EXPECT_EQ(c.data, reader.headerDataSize());
        EXPECT_EQ(static_cast<int64_t>(c.data), reader.dataSize());
    }
}

TEST(WavFiles, SizeFieldsOfHugeFilesSaturate) {
    const int64_t gib4 = int64_t{1} << 32;
    for (const auto& [bytes, field] : std::vector<std::pair<int64_t, uint32_t>>{{4036, 4036u},
                                                                                {gib4 - 1, 0xFFFFFFFFu},
                                                                                {gib4, 0xFFFFFFFFu},
                                                                                {gib4 + 36, 0xFFFFFFFFu},
                                                                                {5 * gib4, 0xFFFFFFFFu}}) {
        // A plain cut to 32 bits would turn 4 GiB + 36 into 36 and 5 x 4 GiB into 0.
        EXPECT_EQ(field, WavWriter::sizeField(bytes)) << bytes;
    }
}

TEST(WavFiles, ReaderSeeksBySampleAndStopsAtTheEnd) {
    ScratchDir scratch;
    const std::string path = scratch / "ramp";
    ASSERT_TRUE(writeRamp(path, 1000));
    WavReader reader;
    ASSERT_TRUE(reader.open(path));
    struct Case {
        int64_t sample;
        int64_t want;
        int64_t got;
    };
    for (const Case& c :
         {Case{0, 16, 16}, Case{250, 40, 40}, Case{998, 40, 8}, Case{1000, 40, 0}, Case{5000, 4, 0}}) {
        float buffer[10] = {};
        // Seek counts bytes of sample data, four per sample. From sample 998 of 1000 a request for
        // 40 bytes gets the 8 that remain, samples 998 and 999; at or past the end it gets 0.
        reader.seek(4 * c.sample);
        EXPECT_EQ(c.got, reader.read(buffer, c.want)) << c.sample;
        if (c.got > 0) {
            EXPECT_EQ(static_cast<float>(c.sample), buffer[0]);
            EXPECT_EQ(static_cast<float>(c.sample + c.got / 4 - 1), buffer[c.got / 4 - 1]);
        }
    }
    WavReader missing;
    EXPECT_FALSE(missing.open(scratch / "nothing"));
    char byte = 0;
    EXPECT_EQ(0, missing.read(&byte, 1));
}

TEST(WavFiles, BadParametersAndUnwritablePathsFail) {
    ScratchDir scratch;
    LogCapture log;
    WavWriter writer;
    EXPECT_FALSE(writer.open(scratch / "bad", 44100, -1, 32));
    EXPECT_TRUE(log.Has(LOG_WARN, "parameter error!"));
    EXPECT_FALSE(fs::exists(scratch / "bad"));
    EXPECT_FALSE(writer.open(scratch / "no/such/folder/x", 44100, 1, 32));
    EXPECT_TRUE(log.Has(LOG_WARN, "open file faile:"));
    // After the failed open the writer has no file, so write answers -1.
    EXPECT_EQ(-1, writer.write("abcd", 4));
}

TEST(WavFiles, FfprobeReadsACacheFileAsMonoFloat) {
    ScratchDir scratch;
    const std::string path = scratch / "probe";
    ASSERT_TRUE(writeRamp(path, 4410));
    const std::optional<std::string> probe = fwtest::RunCapture({"ffprobe", "-v", "error", "-show_entries",
                                                                 "stream=codec_name,channels,sample_rate",
                                                                 "-of", "default=noprint_wrappers=1", path});
    ASSERT_TRUE(probe.has_value());
    EXPECT_NE(std::string::npos, probe->find("codec_name=pcm_f32le"));
    EXPECT_NE(std::string::npos, probe->find("channels=1"));
    EXPECT_NE(std::string::npos, probe->find("sample_rate=44100"));
}

TEST(WavFiles, CacheNamesAreNewPrivateFiles) {
    ScratchDir scratch;
    std::set<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        const std::string path = makeCacheFilePath(scratch.path(), THUMB_PREFIX);
        // The name is the folder, a slash, the three-letter prefix, the letters fn and six more
        // characters that vary.
        ASSERT_EQ(scratch.path().size() + 1 + 3 + 2 + 6, path.size());
        ASSERT_EQ(0, path.compare(0, scratch.path().size() + 6, scratch.path() + "/thbfn"));
        struct stat info {};
        ASSERT_EQ(0, stat(path.c_str(), &info));
        // Mode 0600 lets the owner alone read and write; the mask keeps just the permission bits.
        ASSERT_EQ(0600u, info.st_mode & 0777u);
        names.insert(path);
    }
    EXPECT_EQ(1000u, names.size());
    EXPECT_EQ("", makeCacheFilePath(scratch / "missing", WAV_PREFIX));
}

TEST(WavFiles, TheLastOwnerDeletesBothFiles) {
    ScratchDir scratch;
    const std::string wav = makeCacheFilePath(scratch.path(), WAV_PREFIX);
    const std::string thumb = makeCacheFilePath(scratch.path(), THUMB_PREFIX);
    auto files = std::make_shared<FileNameManage>();
    files->setPaths(wav, thumb);
    auto first = files;
    auto second = files;
    // Two of the three shares go first and the files must survive; deletion belongs to the last
    // share, whichever variable holds it.
    files.reset();
    first.reset();
    EXPECT_TRUE(fs::exists(wav));
    EXPECT_TRUE(fs::exists(thumb));
    second.reset();
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_FALSE(fs::exists(thumb));
}

}  // namespace
