/*
 * Checks the data behind a drawn waveform. The generator reduces a cached wav to signed 8-bit
 * thumb points in a file and, when given the owner of the files, also to a summary in memory; two
 * builders then turn a range of a track into one (minimum, maximum) record per column, one from
 * wav samples and one from thumb points. The early tests compare against values worked out by
 * hand. The later ones use the file-reading path as the reference for the summary path, so both
 * paths must stay equal to the last bit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "StoreSupport.h"
#include "audioeditor/WavThumb.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;
using namespace storetest;

namespace {

// Reads a whole file as signed bytes, the form of the thumb points. A file that cannot be opened
// gives an empty vector, so a missing thumb shows up as a failed comparison.
std::vector<int8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A track of one piece over a cache file of the samples, with its thumb file generated.
struct OnePieceTrack {
    OnePieceTrack(const std::string& folder, const std::vector<float>& samples) {
        files = writeCacheFile(folder, samples);
        GenerateWavThumb generator;
        // This overload is given two paths and not the `files` object. The tests that want a
        // summary pass the object itself.
        generated = generator.generate(files->getWavPath(), files->getThumbPath(), nullptr);
        // The arguments of piece() are track position, length, file offset and files. The track
        // shares ownership of the files, so a test can put the same files into another track or
        // delete them on disk.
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
    // 2500 samples make points of 1024, 1024 and 452 samples, four bytes each: minimum, maximum,
    // -q, q. The expected q values fit a quarter of the RMS with the fraction dropped: one
    // full-scale sample in 1024 gives 127 / 32 / 4 = 0.99 and so 0, and one in 452 gives 127 /
    // 21.3 / 4 = 1.49 and so 1.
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
        // back() on an empty vector is undefined, hence the ASSERT. The last report must be
        // exactly 1.0, even when the final point is a short one.
        ASSERT_FALSE(progress.empty());
        EXPECT_DOUBLE_EQ(1.0, progress.back());
    }
}

TEST(WavThumb, CancelledOrUnreadableRunsWriteNothing) {
    ScratchDir scratch;
    const auto files = writeCacheFile(scratch.path(), std::vector<float>(4096, 0.1f));
    const std::string thumb = scratch / "thumb";
    GenerateWavThumb generator;
    // Set before the run starts, so the generator has to notice it without finishing the file, and
    // no partial thumb may stay on disk.
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(generator.generate(files->getWavPath(), thumb, &cancel));
    EXPECT_FALSE(fs::exists(thumb));
    EXPECT_FALSE(generator.generate(scratch / "missing", thumb, nullptr));
    EXPECT_FALSE(fs::exists(thumb));
    // Through the files' owner: no summary either.
    EXPECT_FALSE(generator.generate(*files, &cancel));
    EXPECT_EQ(nullptr, files->getSummary());
    FileNameManage missing;
    missing.setPaths(scratch / "missing", scratch / "thumb2");
    EXPECT_FALSE(generator.generate(missing, nullptr));
    EXPECT_EQ(nullptr, missing.getSummary());
}

TEST(WavThumb, SampleColumnsJoinNeighboursAndPadWithZeros) {
    ScratchDir scratch;
    // 10 samples over 20 columns: one sample per column, then zero records.
    std::vector<float> ten(10);
    for (int i = 0; i < 10; ++i) {
        // Steps of 1/20 are 6.35 apart after scaling by 127, so the ten samples quantise to ten
        // different values and a shifted column cannot go unnoticed.
        ten[static_cast<size_t>(i)] = static_cast<float>(i) / 20.0f;
    }
    OnePieceTrack few(scratch.path(), ten);
    std::vector<AudioThumbRecord> columns;
    // The request is start, sample count and column count. With more columns than samples the
    // width is still honoured: columns 10 to 19 are filled with zero records.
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
    // The second column's own samples span 3..8. Its minimum is pulled down to -5, the maximum of
    // the column to its left, so that the two vertical strokes touch when drawn.
    getWavThumbFromWav(columns, WavThumb{}, pair.track, {0, 8, 2});
    ASSERT_EQ(2u, columns.size());
    EXPECT_EQ(-10, columns[0].minimum);
    EXPECT_EQ(-5, columns[0].maximum);
    EXPECT_EQ(-5, columns[1].minimum);
    EXPECT_EQ(8, columns[1].maximum);

    // A track without pieces gives no records at all, whereas a silent range gives a zero record
    // for every column.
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
    // A piece without files stands for silence.
    track.appendClip(piece(4096, 4096, 0, nullptr));
    track.appendClip(piece(8192, 4096, 0, b.files));

    struct Column {
        int minimum;
        int maximum;
    };
    // An ASSERT inside the lambda leaves only the lambda, so after a size mismatch the remaining
    // checks of the test still run.
    auto expectColumns = [](const std::vector<AudioThumbRecord>& got, const std::vector<Column>& want) {
        ASSERT_EQ(want.size(), got.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(want[i].minimum, got[i].minimum) << i;
            EXPECT_EQ(want[i].maximum, got[i].maximum) << i;
        }
    };
    std::vector<AudioThumbRecord> fromWav;
    // Each thumb column below folds four points. For A that is the lowest of 32 and -8 and the
    // highest of 32 and 8, giving (-8, 32); for B it is the lowest of -64 and -16 and the highest
    // of -64 and 16, giving (-64, 16). Thumb columns are not joined to their neighbours, so the
    // silent one stays at zero.
    std::vector<AudioThumbRecord> fromThumb;
    // Thumb points fold (min, max) and (-q, q); sample columns join their left neighbour.
    expectColumns(getWavThumb(fromThumb, WavThumb{}, track, {0, 12288, 3}), {{-8, 32}, {0, 0}, {-64, 16}});
    // Here the joining shows: the silent column stretches up to A's 32, and B's column stretches
    // up to the 0 of the silence. The first column has no left neighbour and stays (32, 32).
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
    // Only the file goes; the track still holds its path, so the builder finds out when it tries
    // to open it.
    fs::remove(b.files->getThumbPath());
    getWavThumb(fromThumb, WavThumb{}, track, {8192, 4096, 1});
    ASSERT_EQ(1u, fromThumb.size());
    EXPECT_EQ(0, fromThumb[0].minimum);
    EXPECT_TRUE(log.Has(LOG_WARN, "getWavThumb fileopen fail."));
}

// Samples whose extremes change from one sample to the next: a pseudo-random walk of amplitudes,
// with NaN, infinities and values past full scale sprinkled in.
std::vector<float> restlessSamples(size_t count, uint32_t seed) {
    std::vector<float> samples(count);
    uint32_t state = seed;
    for (size_t i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps at 2^32, which is well defined, so a seed gives the same
        // samples on every run and a failure can be repeated.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result never
        // rounds up to 1.
        const float unit = static_cast<float>(state >> 8) / static_cast<float>(1u << 24);  // [0, 1)
        // The level swings between 0.05 and 1.0 about every 4500 samples, so wide columns differ
        // from each other too.
        const float envelope = 0.05f + 0.95f * std::fabs(std::sin(static_cast<float>(i) * 0.0007f));
        samples[i] = (unit * 2.0f - 1.0f) * envelope;
        // NaN falls on samples 13, 7932 and so on. The other branch hits 5, 10012, 20019 and so
        // on, alternating between infinity and -3.5.
        if (i % 7919 == 13) {
            samples[i] = std::numeric_limits<float>::quiet_NaN();
        } else if (i % 10007 == 5) {
            samples[i] = (i / 10007) % 2 == 0 ? std::numeric_limits<float>::infinity() : -3.5f;
        }
    }
    return samples;
}

// Stops at the first differing column and reports both records itself, so one mismatch does not
// flood the output. A size mismatch is told only by the returned false, which the caller must
// check.
bool sameColumns(const std::vector<AudioThumbRecord>& a, const std::vector<AudioThumbRecord>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].minimum != b[i].minimum || a[i].maximum != b[i].maximum) {
            ADD_FAILURE() << "column " << i << ": (" << int(a[i].minimum) << ", " << int(a[i].maximum) << ") vs ("
                          << int(b[i].minimum) << ", " << int(b[i].maximum) << ")";
            return false;
        }
    }
    return true;
}

TEST(WavThumb, GenerationKeepsTheThumbPointsAndEvery64SamplesInMemory) {
    ScratchDir scratch;
    const std::vector<float> samples = restlessSamples(5000, 7);
    const auto files = writeCacheFile(scratch.path(), samples);
    GenerateWavThumb generator;
    ASSERT_TRUE(generator.generate(*files, nullptr));
    const std::shared_ptr<const WavSummary> summary = files->getSummary();
    ASSERT_NE(nullptr, summary);
    EXPECT_EQ(5000, summary->sampleCount);
    EXPECT_EQ(readBytes(files->getThumbPath()), summary->points);
    // 5000 / 64 is 78 blocks with 8 samples left over; each block stores its lowest and its
    // highest value.
    ASSERT_EQ(2u * 79u, summary->blocks.size());  // 78 whole blocks and one of 8 samples
    for (size_t b = 0; b < 79; ++b) {
        // Starting from the opposite ends of the 8-bit range lets the first sample set both. NaN
        // and infinities go through the same quantizeThumbSample(), so they need no special case
        // here.
        int low = 127;
        int high = -128;
        for (size_t i = b * 64; i < std::min<size_t>(samples.size(), b * 64 + 64); ++i) {
            low = std::min<int>(low, quantizeThumbSample(samples[i]));
            high = std::max<int>(high, quantizeThumbSample(samples[i]));
        }
        EXPECT_EQ(low, summary->blocks[2 * b]) << b;
        EXPECT_EQ(high, summary->blocks[2 * b + 1]) << b;
    }
}

TEST(WavThumb, SummaryColumnsEqualTheColumnsOfTheFiles) {
    ScratchDir scratch;
    const std::vector<float> first = restlessSamples(50000, 1);
    const std::vector<float> second = restlessSamples(30000, 2);
    const auto a = writeCacheFile(scratch.path(), first);
    const auto b = writeCacheFile(scratch.path(), second);
    GenerateWavThumb generator;
    ASSERT_TRUE(generator.generate(*a, nullptr));
    ASSERT_TRUE(generator.generate(*b, nullptr));
    // An edited track: a piece from inside A, silence, a piece of B running 10000 samples past its
    // file's end, and A again from an odd offset.
    WavTrack track;
    // The four pieces adjoin and add up to 82000 samples. After offset 333 file B has 29667
    // samples left, so from track sample 54667 on the third piece has no file data beneath it and
    // both paths must fill in the same values.
    track.appendClip(piece(0, 20000, 1000, a));
    track.appendClip(piece(20000, 5000, 0, nullptr));
    track.appendClip(piece(25000, 40000, 333, b));
    track.appendClip(piece(65000, 17000, 30001, a));
    const int64_t length = 82000;

    struct Request {
        int64_t start;
        int64_t count;
        int32_t width;
    };
    // Chosen around the places where whole 64-sample blocks stop fitting: starts at 63, 64 and 65,
    // ranges just around the silence (19990 to 25010), almost one sample per column (999 over 998)
    // and a request running 18000 samples past the end of the track. Exactly 64 samples per column
    // from 5000 is included because it starts at file sample 6000, which is not a block edge.
    std::vector<Request> requests = {
        {0, length, 1},          {0, length, 80},    {0, length, 81},       {1, length - 1, 1000},
        {19990, 5020, 3},        {20000, 5000, 7},   {24999, 20000, 19},    {63, 129, 2},
        {64, 128, 2},            {65, 1024, 1},      {1000, 2048, 2},       {1001, 2047, 2},
        {60000, 30000, 100},     {0, 100000, 97},    {81000, 999, 998},     {5000, 64 * 640, 640},
    };
    // Zoom after zoom over a moving start, as a view scrolls and zooms.
    for (int z = 0; z < 40; ++z) {
        const int32_t width = 50 + 37 * z;
        const int64_t start = (z * 7919) % 30000;
        // Samples per column grow as 2 + z * z, from 2 up to 146 at z = 12. From z = 13 on the end
        // of the track limits the count while the width keeps growing, so the zoom comes back
        // down.
        const int64_t count = std::min<int64_t>(length - start, static_cast<int64_t>(width) * (2 + z * z));
        requests.push_back({start, count, width});
    }
    const WavThumb fromSummary;
    WavThumb fromFiles;
    // The reference: the same builders, told to ignore the summaries and read the files.
    fromFiles.useSummaries = false;
    int sounding = 0;
    for (const Request& r : requests) {
        SCOPED_TRACE(testing::Message() << "start " << r.start << " count " << r.count << " width " << r.width);
        std::vector<AudioThumbRecord> got;
        std::vector<AudioThumbRecord> want;
        getWavThumbFromWav(got, fromSummary, track, {r.start, r.count, r.width});
        getWavThumbFromWav(want, fromFiles, track, {r.start, r.count, r.width});
        EXPECT_TRUE(sameColumns(want, got));
        // Counts columns with some height. Two builders that both returned only zeros would agree
        // everywhere, and the total checked after the loop rules that out.
        for (const AudioThumbRecord& record : got) {
            sounding += record.minimum != record.maximum ? 1 : 0;
        }
        getWavThumb(got, fromSummary, track, {r.start, r.count, r.width});
        getWavThumb(want, fromFiles, track, {r.start, r.count, r.width});
        EXPECT_TRUE(sameColumns(want, got));
    }
    EXPECT_GT(sounding, 1000);  // the fixture draws strokes, not a flat line
}

TEST(WavThumb, ColumnsOfWholeBlocksNeedNoFile) {
    ScratchDir scratch;
    // 76800 samples, which is 400 columns of 192.
    const std::vector<float> samples = restlessSamples(64 * 3 * 400, 3);
    const auto files = writeCacheFile(scratch.path(), samples);
    GenerateWavThumb generator;
    ASSERT_TRUE(generator.generate(*files, nullptr));
    WavTrack track;
    track.appendClip(piece(0, static_cast<int64_t>(samples.size()), 0, files));
    // 192 samples per column: every column is three whole 64-sample blocks.
    const AudioThumbParam wide{0, static_cast<int64_t>(samples.size()), 400};
    std::vector<AudioThumbRecord> before;
    std::vector<AudioThumbRecord> beforeThumb;
    getWavThumbFromWav(before, WavThumb{}, track, wide);
    // 20 columns of 3840 samples each, built from the thumb points that the summary also keeps.
    getWavThumb(beforeThumb, WavThumb{}, track, {0, static_cast<int64_t>(samples.size()), 20});
    // With both files gone the columns come out the same: read from memory only.
    fs::remove(files->getWavPath());
    fs::remove(files->getThumbPath());
    std::vector<AudioThumbRecord> after;
    getWavThumbFromWav(after, WavThumb{}, track, wide);
    EXPECT_TRUE(sameColumns(before, after));
    getWavThumb(after, WavThumb{}, track, {0, static_cast<int64_t>(samples.size()), 20});
    EXPECT_TRUE(sameColumns(beforeThumb, after));
    // The files' own reading finds only zeros now: the memory was what answered.
    WavThumb fromFiles;
    fromFiles.useSummaries = false;
    getWavThumbFromWav(after, fromFiles, track, wide);
    ASSERT_EQ(400u, after.size());
    // Column 10 was above zero while the files existed, so a zero here proves that this path
    // really depended on them.
    EXPECT_EQ(0, after[10].maximum);
    EXPECT_GT(before[10].maximum, 0);
}

}  // namespace
