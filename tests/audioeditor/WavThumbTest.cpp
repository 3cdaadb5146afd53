#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "StoreSupport.h"
#include "audioeditor/WavThumb.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;
using namespace storetest;

namespace {

std::vector<int8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A track of one piece over a cache file of the samples, with its thumb file generated.
struct OnePieceTrack {
    OnePieceTrack(const std::string& folder, const std::vector<float>& samples) {
        files = writeCacheFile(folder, samples);
        GenerateWavThumb generator;
        generated = generator.generate(files->getWavPath(), files->getThumbPath(), nullptr);
        track.appendClip(piece(0, static_cast<int64_t>(samples.size()), 0, files));
    }
    std::shared_ptr<FileNameManage> files;
    WavTrack track;
    bool generated = false;
};

TEST(WavThumb, QuantisesLikeTheThumbFiles) {
    for (const auto& [sample, value] : std::vector<std::pair<float, int>>{
             {0.5f, 64}, {-0.5f, -64}, {1.5f, 127}, {-2.0f, -128}, {1.0f, 127}, {-1.0f, -127}, {0.0f, 0}}) {
        EXPECT_EQ(value, quantizeThumbSample(sample)) << sample;
    }
}

TEST(WavThumb, GeneratesOnePointPer1024Samples) {
    ScratchDir scratch;
    struct Case {
        std::vector<float> samples;
        std::vector<int8_t> points;
    };
    std::vector<float> mixed(2500, 0.0f);
    mixed[100] = 1.0f;
    mixed[2499] = -1.0f;  // in the last point (452 samples)
    const std::vector<Case> cases = {
        {std::vector<float>(1024, 0.5f), {64, 64, -16, 16}},
        {mixed, {0, 127, 0, 0, 0, 0, 0, 0, -127, 0, -1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<double> progress;
        const auto files = writeCacheFile(scratch.path(), c.samples);
        GenerateWavThumb generator;
        generator.progressCallback = [&](double value) { progress.push_back(value); };
        ASSERT_TRUE(generator.generate(files->getWavPath(), files->getThumbPath(), nullptr));
        EXPECT_EQ(c.points, readBytes(files->getThumbPath()));
        ASSERT_FALSE(progress.empty());
        EXPECT_DOUBLE_EQ(1.0, progress.back());
    }
}

TEST(WavThumb, CancelledOrUnreadableRunsWriteNothing) {
    ScratchDir scratch;
    const auto files = writeCacheFile(scratch.path(), std::vector<float>(4096, 0.1f));
    const std::string thumb = scratch / "thumb";
    GenerateWavThumb generator;
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(generator.generate(files->getWavPath(), thumb, &cancel));
    EXPECT_FALSE(fs::exists(thumb));
    EXPECT_FALSE(generator.generate(scratch / "missing", thumb, nullptr));
    EXPECT_FALSE(fs::exists(thumb));
}

TEST(WavThumb, SampleColumnsJoinNeighboursAndPadWithZeros) {
    ScratchDir scratch;
    // 10 samples over 20 columns: one sample per column, then zero records.
    std::vector<float> ten(10);
    for (int i = 0; i < 10; ++i) {
        ten[static_cast<size_t>(i)] = static_cast<float>(i) / 20.0f;
    }
    OnePieceTrack few(scratch.path(), ten);
    std::vector<AudioThumbRecord> columns;
    getWavThumbFromWav(columns, WavThumb{}, few.track, {0, 10, 20});
    ASSERT_EQ(20u, columns.size());
    for (size_t i = 0; i < 20; ++i) {
        const int expected = i < 10 ? quantizeThumbSample(ten[i]) : 0;
        EXPECT_EQ(expected, columns[i].minimum) << i;
        EXPECT_EQ(expected, columns[i].maximum) << i;
    }

    // Two columns of 4 samples: [-10, -5] then [3, 8] come out as [-10, -5] and [-5, 8].
    const std::vector<float> two = {-10 / 127.f, -5 / 127.f, -7 / 127.f, -6 / 127.f,
                                    3 / 127.f,   8 / 127.f,  5 / 127.f,  4 / 127.f};
    OnePieceTrack pair(scratch.path(), two);
    getWavThumbFromWav(columns, WavThumb{}, pair.track, {0, 8, 2});
    ASSERT_EQ(2u, columns.size());
    EXPECT_EQ(-10, columns[0].minimum);
    EXPECT_EQ(-5, columns[0].maximum);
    EXPECT_EQ(-5, columns[1].minimum);
    EXPECT_EQ(8, columns[1].maximum);

    WavTrack empty;
    EXPECT_TRUE(getWavThumbFromWav(columns, WavThumb{}, empty, {0, 8, 2}).empty());
    EXPECT_TRUE(getWavThumb(columns, WavThumb{}, empty, {0, 8, 2}).empty());
}

TEST(WavThumb, BothBuildersAgreeOverPiecesAndSilence) {
    ScratchDir scratch;
    // Piece A: 4096 samples of 0.25 (v 32, q 8); silence: 4096; piece B: 4096 of -0.5 (v -64, q 16).
    OnePieceTrack a(scratch.path(), std::vector<float>(4096, 0.25f));
    OnePieceTrack b(scratch.path(), std::vector<float>(4096, -0.5f));
    ASSERT_TRUE(a.generated && b.generated);
    WavTrack track;
    track.appendClip(piece(0, 4096, 0, a.files));
    track.appendClip(piece(4096, 4096, 0, nullptr));
    track.appendClip(piece(8192, 4096, 0, b.files));

    struct Column {
        int minimum;
        int maximum;
    };
    auto expectColumns = [](const std::vector<AudioThumbRecord>& got, const std::vector<Column>& want) {
        ASSERT_EQ(want.size(), got.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(want[i].minimum, got[i].minimum) << i;
            EXPECT_EQ(want[i].maximum, got[i].maximum) << i;
        }
    };
    std::vector<AudioThumbRecord> fromWav;
    std::vector<AudioThumbRecord> fromThumb;
    // Thumb points fold (min, max) and (-q, q); sample columns join their left neighbour.
    expectColumns(getWavThumb(fromThumb, WavThumb{}, track, {0, 12288, 3}), {{-8, 32}, {0, 0}, {-64, 16}});
    expectColumns(getWavThumbFromWav(fromWav, WavThumb{}, track, {0, 12288, 3}),
                  {{32, 32}, {0, 32}, {-64, 0}});
    // A request starting inside piece A reads the thumb from the right point.
    expectColumns(getWavThumb(fromThumb, WavThumb{}, track, {2048, 10240, 2}), {{-8, 32}, {-64, 16}});

    // A silent range alone: zero records from both.
    getWavThumbFromWav(fromWav, WavThumb{}, track, {4096, 4096, 4});
    getWavThumb(fromThumb, WavThumb{}, track, {4096, 4096, 4});
    for (const auto* records : {&fromWav, &fromThumb}) {
        ASSERT_EQ(4u, records->size());
        for (const AudioThumbRecord& record : *records) {
            EXPECT_EQ(0, record.minimum);
            EXPECT_EQ(0, record.maximum);
        }
    }

    // A missing thumb file reads as zeros, and says so.
    LogCapture log;
    fs::remove(b.files->getThumbPath());
    getWavThumb(fromThumb, WavThumb{}, track, {8192, 4096, 1});
    ASSERT_EQ(1u, fromThumb.size());
    EXPECT_EQ(0, fromThumb[0].minimum);
    EXPECT_TRUE(log.Has(LOG_WARN, "getWavThumb fileopen fail."));
}

}  // namespace
