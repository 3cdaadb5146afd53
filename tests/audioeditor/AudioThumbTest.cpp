/*
 * Checks how peak files for audio waveforms are made, reused and read. generateAudioThumb writes
 * an 8-byte header with the size of the media file, followed by one pair of signed bytes per
 * point, lowest value first. getAudioThumb turns a time range of a clip into pixel pairs, highest
 * value first, and takes them from that file or, at finer scales, from decoding the media. The
 * tests therefore generate the peak file before they ask for coarse pixels. Their media is made
 * once per suite with FFmpeg, and each test keeps its own cache folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "app/CreateMediaFileResource.h"
#include "attr/CSpeedAttribute.h"
#include "attr/CubicBezierUtil.h"
#include "attr/MediaAttribute.h"
#include "audioeditor/AudioThumb.h"
#include "model/MediaFileBlock.h"
#include "resource/MediaFileResource.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

// A resource that names a file without probing it, for inputs the factory would refuse.
class UnprobedMedia : public MediaFileResource {
public:
    // The base class gets no probed data, so path and uuid are set by hand. This lets a test hand
    // in a uuid or a path of its own choice.
    UnprobedMedia(const std::string& path, const std::string& uuid) : MediaFileResource(nullptr, nullptr) {
        ResetPaht(path.c_str());
        SetUuid(uuid);
    }
};

class AudioThumbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Has to exist before the first call of Media(), which dereferences it.
        media_ = new fwtest::TempFolder();
        // 10 s of a 440 Hz tone at 0.5, and 2 s of silence then tone (tells the ends apart).
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t):s=44100:d=10",
                                       "-c:a", "pcm_s16le", Media("tone.wav")}));
        // FFmpeg reads a bare comma as the end of a filter, so the commas inside the expression
        // are escaped. The second backslash is for the C++ string.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                       "aevalsrc=if(gte(t\\,1)\\,0.5*sin(2*PI*440*t)\\,0):s=44100:d=2",
                                       "-c:a", "pcm_s16le", Media("half.wav")}));
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3",
                                       "-c:a", "libmp3lame", Media("song.mp3")}));
    }
    static void TearDownTestSuite() {
        delete media_;
        media_ = nullptr;
    }
    static std::string Media(const std::string& name) { return media_->File(name); }

    // The caller owns the result. It is null when the factory refuses the file, so the tests
    // assert on it before use.
    static std::unique_ptr<MediaFileResource> Probe(const std::string& path) {
        return std::unique_ptr<MediaFileResource>(MediaFileResourceFactory(nullptr, path.c_str(), nullptr));
    }

    // A clip of the whole file.
    static std::unique_ptr<MediaFileBlock> Clip(MediaFileResource* resource) {
        // The block gets a plain pointer while the test keeps owning the resource. Declaring the
        // resource before the clip makes it outlive the clip.
        auto block = std::make_unique<MediaFileBlock>(resource);
        block->InitAttribute();
        return block;
    }

    // Gives null when the block has no media attribute or no speed attribute, because dynamic_cast
    // passes null through. Callers check before using it.
    static CSpeedAttribute* Speed(MediaFileBlock& block) {
        auto* media = dynamic_cast<MediaAttribute*>(block.GetAttribute());
        return media == nullptr ? nullptr : dynamic_cast<CSpeedAttribute*>(media->getSpeedAttribute());
    }

    static std::vector<std::pair<int, int>> Pairs(const std::vector<int8_t>& out) {
        std::vector<std::pair<int, int>> pairs;
        // Writing i + 1 < size() instead of i < size() - 1 avoids the unsigned wrap on an empty
        // vector. An odd last byte would be dropped.
        for (size_t i = 0; i + 1 < out.size(); i += 2) {
            // The bytes become int here, so that failure messages print numbers and not
            // characters.
            pairs.emplace_back(out[i], out[i + 1]);
        }
        return pairs;
    }

    static fwtest::TempFolder* media_;
};

fwtest::TempFolder* AudioThumbTest::media_ = nullptr;

TEST_F(AudioThumbTest, PeakFileIsMadeOnceAndRemadeWhenTheMediaChanges) {
    ScratchDir cache;
    const std::string copy = cache / "tone-copy.wav";
    // The media gets extra bytes later on, so the test works on a copy and leaves the shared tone
    // as it is.
    fs::copy_file(Media("tone.wav"), copy);
    auto resource = Probe(copy);
    ASSERT_NE(nullptr, resource);
    ASSERT_TRUE(generateAudioThumb(resource.get(), cache.path(), nullptr));
    // thumbPathFor is given the folder with its "/" at the end, whereas generateAudioThumb is
    // called both without it (above) and with it (further down).
    const std::string peak = AudioThumb::thumbPathFor(cache.path() + "/", resource->GetUuid());
    ASSERT_TRUE(fs::exists(peak));
    // A point covers 512 samples: 861 * 512 = 440832, and the 168 samples left over make point
    // 862. The file is 8 + 1724 = 1732 bytes long.
    EXPECT_EQ(8u + 2u * 862u, fs::file_size(peak));  // 441000 samples: 861 full points and one more
    EXPECT_TRUE(AudioThumb::isThumbValid(peak, copy));
    {
        std::ifstream in(peak, std::ios::binary);
        int64_t size = 0;
        in.read(reinterpret_cast<char*>(&size), 8);
        EXPECT_EQ(static_cast<int64_t>(fs::file_size(copy)), size);
        int8_t pair[2] = {};
        // Pair 100 starts at byte 208, after the header. A tone at half of full scale reaches
        // about -64 and 63 in a signed byte.
        in.seekg(8 + 2 * 100);
        in.read(reinterpret_cast<char*>(pair), 2);
        EXPECT_NEAR(-64, pair[0], 1);
        EXPECT_NEAR(63, pair[1], 1);
    }
    const auto firstWrite = fs::last_write_time(peak);
    // Moves the time back by an hour, since a rewrite within the same clock tick could otherwise
    // go unnoticed. It is read back because the file system may round it.
    fs::last_write_time(peak, firstWrite - std::chrono::hours(1));
    const auto aged = fs::last_write_time(peak);
    ASSERT_TRUE(generateAudioThumb(resource.get(), cache.path(), nullptr));
    EXPECT_EQ(aged, fs::last_write_time(peak));  // unchanged media: left alone

    // Ten more bytes no longer match the size in the header. The temporary stream closes at the
    // end of this statement, so the bytes are in the file before the next check.
    std::ofstream(copy, std::ios::app | std::ios::binary) << "more bytes";
    EXPECT_FALSE(AudioThumb::isThumbValid(peak, copy));
    ASSERT_TRUE(generateAudioThumb(resource.get(), cache.path() + "/", nullptr));
    EXPECT_NE(aged, fs::last_write_time(peak));
    EXPECT_TRUE(AudioThumb::isThumbValid(peak, copy));
    for (const auto& entry : fs::directory_iterator(cache.path())) {  // no temporary files left
        EXPECT_TRUE(entry.path() == copy || entry.path() == peak) << entry.path();
    }
}

TEST_F(AudioThumbTest, PixelsComeFromThePeakFileOrFromDecoding) {
    ScratchDir cache;
    auto resource = Probe(Media("tone.wav"));
    ASSERT_NE(nullptr, resource);
    auto clip = Clip(resource.get());
    ASSERT_TRUE(generateAudioThumb(resource.get(), cache.path(), nullptr));
    struct Case {
        double msPerPoint;
        size_t pixels;
    };
    // 86 points per second: 50 px read the peak file, 100 px decode.
    for (const Case& c : {Case{20.0, 50}, Case{10.0, 100}}) {
        std::vector<int8_t> out;
        ASSERT_TRUE(getAudioThumb(out, clip.get(), cache.path(), true, 1000.0, 2000.0, c.msPerPoint));
        const auto pairs = Pairs(out);
        ASSERT_EQ(c.pixels, pairs.size()) << c.msPerPoint;
        for (const auto& [high, low] : pairs) {
            EXPECT_NEAR(63, high, 2) << c.msPerPoint;  // maximum first
            EXPECT_NEAR(-64, low, 2) << c.msPerPoint;
        }
    }
    // Without the peak file only the decoding path still answers.
    fs::remove(AudioThumb::thumbPathFor(cache.path() + "/", resource->GetUuid()));
    LogCapture log;
    std::vector<int8_t> out;
    // 50 pixels per second is coarse enough for the peak file, and with that file gone the call
    // fails instead of decoding. The finer request below succeeds with 200 bytes, which are 100
    // pairs.
    EXPECT_FALSE(getAudioThumb(out, clip.get(), cache.path(), true, 1000.0, 2000.0, 20.0));
    EXPECT_TRUE(log.Has(LOG_WARN, "file open fail"));
    EXPECT_TRUE(getAudioThumb(out, clip.get(), cache.path(), false, 1000.0, 2000.0, 10.0));
    EXPECT_EQ(200u, out.size());
}

TEST_F(AudioThumbTest, SpeedAndReversePlayMapTheRange) {
    ScratchDir cache;
    auto resource = Probe(Media("half.wav"));
    ASSERT_NE(nullptr, resource);
    auto clip = Clip(resource.get());
    CSpeedAttribute* speed = Speed(*clip);
    ASSERT_NE(nullptr, speed);
    ASSERT_TRUE(generateAudioThumb(resource.get(), cache.path(), nullptr));

    auto request = [&](double endMs, double msPerPoint) {
        std::vector<int8_t> out;
        EXPECT_TRUE(getAudioThumb(out, clip.get(), cache.path(), true, 0.0, endMs, msPerPoint));
        return Pairs(out);
    };
    auto silent = [](const std::pair<int, int>& pair) {
        return std::abs(pair.first) <= 1 && std::abs(pair.second) <= 1;
    };
    // Over 2 seconds these are 50 and 400 pixels, or 25 and 200 per second, one on each side of
    // the peak file's 86.
    for (const double msPerPoint : {40.0, 5.0}) {  // peak file, decoding
        const auto forward = request(2000.0, msPerPoint);
        ASSERT_FALSE(forward.empty());
        // The tone starts halfway through the file. Three pixels further on keeps the check clear
        // of the edge: pixel 28 at 40 ms starts at 1.12 s, and pixel 203 at 5 ms at 1.015 s.
        const size_t half = forward.size() / 2;
        EXPECT_TRUE(silent(forward[2])) << msPerPoint;
        EXPECT_NEAR(63, forward[half + 3].first, 2) << msPerPoint;

        ASSERT_TRUE(speed->setReversePlay(true, true));
        auto reversed = request(2000.0, msPerPoint);
        // Back to forward play, or the next pass would compare two reversed results. An already
        // cleared flag is accepted as well as a true return.
        ASSERT_TRUE(speed->setReversePlay(false, true) || !speed->isReversePlay());
        std::reverse(reversed.begin(), reversed.end());
        // An exact match: reversed play has to give the same pixel values in the opposite order,
        // without a shift by one.
        EXPECT_EQ(forward, reversed) << msPerPoint;
    }
    // At double speed one second of clip covers the whole file.
    speed->setConstantSpeed(2.0);
    // Each 20 ms pixel now spans 40 ms of media, so pixel 5 lies at 0.2 s in the silence and pixel
    // 40 at 1.6 s in the tone.
    const auto fast = request(1000.0, 20.0);
    ASSERT_EQ(50u, fast.size());
    EXPECT_TRUE(silent(fast[5]));
    EXPECT_NEAR(63, fast[40].first, 2);
}

TEST_F(AudioThumbTest, ASpeedCurveFollowsTheCurveFromEitherSource) {
    ScratchDir cache;
    auto resource = Probe(Media("half.wav"));
    ASSERT_NE(nullptr, resource);
    auto clip = Clip(resource.get());
    CSpeedAttribute* speed = Speed(*clip);
    ASSERT_NE(nullptr, speed);
    CubicCurve* curve = CreateSpeedCurve(2000, 25.0f);
    ASSERT_EQ(0, SetCurvePreset(curve, 8));
    ASSERT_TRUE(speed->setSpeedCurve(curve));
    // Freed before the first pixels are requested, so the checks below run on a clip whose caller
    // has already given up its curve.
    FreeSpeedCurve(curve);
    ASSERT_TRUE(speed->isVariableSpeed());
    ASSERT_TRUE(generateAudioThumb(resource.get(), cache.path(), nullptr));

    // The curve changes how long the clip plays, so the range comes from the attribute (seconds,
    // hence the factor 1000) and not from the 2 seconds of the file.
    const double clipMs = speed->getHandledCuttedDuration() * 1000.0;
    for (const int pixels : {40, 600}) {  // peak file, decoding
        std::vector<int8_t> out;
        ASSERT_TRUE(getAudioThumb(out, clip.get(), cache.path(), true, 0.0, clipMs, clipMs / pixels));
        const auto pairs = Pairs(out);
        // The number of pairs may fall short of the request under a curve, but by less than half,
        // and it must not exceed it.
        ASSERT_GT(pairs.size(), static_cast<size_t>(pixels / 2)) << pixels;
        ASSERT_LE(pairs.size(), static_cast<size_t>(pixels)) << pixels;
        // Silence first, the tone last: the curve maps the clip onto the whole file in order.
        EXPECT_LE(std::abs(pairs.front().first), 1) << pixels;
        EXPECT_NEAR(63, pairs.back().first, 2) << pixels;
        EXPECT_NEAR(-64, pairs.back().second, 2) << pixels;
    }
}

TEST_F(AudioThumbTest, BadFoldersUuidsAndInputsFailCleanly) {
    ScratchDir cache;
    LogCapture log;
    auto resource = Probe(Media("tone.wav"));
    ASSERT_NE(nullptr, resource);
    auto clip = Clip(resource.get());
    std::vector<int8_t> out;
    EXPECT_FALSE(generateAudioThumb(resource.get(), "", nullptr));
    EXPECT_TRUE(log.Has(LOG_WARN, "audio-log:generateAudioThumb null"));
    EXPECT_FALSE(getAudioThumb(out, clip.get(), "", true, 0, 1000, 10));
    EXPECT_TRUE(log.Has(LOG_WARN, "audio-log:getAudioThumb null"));
    EXPECT_FALSE(generateAudioThumb(resource.get(), cache / "missing", nullptr));
    EXPECT_TRUE(log.Has(LOG_ERROR, "Directory does not exist"));
    EXPECT_FALSE(getAudioThumb(out, nullptr, cache.path(), true, 0, 1000, 10));
    EXPECT_TRUE(log.Has(LOG_WARN, "getThumb:BlockResource null"));

    // A uuid that looks like a path never leaves the folder.
    const std::string inner = cache / "inner";
    fs::create_directories(inner);
    // Joined to the folder as it stands, this uuid would place the file one level up, at x.dpeak1
    // in the cache folder. The check on the inner folder expects exactly one file there, whatever
    // its name.
    UnprobedMedia sneaky(Media("tone.wav"), "../x");
    ASSERT_TRUE(generateAudioThumb(&sneaky, inner, nullptr));
    EXPECT_FALSE(fs::exists(cache / "x.dpeak1"));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(inner), fs::directory_iterator()));
    // A well-formed uuid goes into the file name unchanged, with its mixed case kept.
    EXPECT_EQ(inner + "/0123abcd-0123-4567-89ab-0123456789AB.dpeak1",
              AudioThumb::thumbPathFor(inner + "/", "0123abcd-0123-4567-89ab-0123456789AB"));

    // Hostile inputs: refused or decoded as far as they go, never a crash, never a stray file.
    const std::string truncated = cache / "cut.mp3";
    {
        std::ifstream in(Media("song.mp3"), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(truncated, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 3));
    }
    const std::string noise = cache / "noise.wav";
    {
        // The fixed seed gives the same noise in each run, so a failure can be repeated.
        std::mt19937 random(7);
        std::ofstream file(noise, std::ios::binary);
        for (int i = 0; i < 20000; ++i) {
            file.put(static_cast<char>(random()));
        }
    }
    // With mayDecode false the call must fail. With true both outcomes pass: a failure needs a log
    // message and an empty folder, a success needs a peak file.
    struct Case {
        std::string path;
        bool mayDecode;
    };
    // "concat:" is an FFmpeg protocol prefix. Both parts of the path exist, so the refusal has to
    // come from the form of the path.
    for (const Case& c : {Case{"concat:" + Media("tone.wav") + "|" + Media("tone.wav"), false},
                          Case{cache / "absent.wav", false}, Case{noise, true}, Case{truncated, true}}) {
        // Each input gets its own empty folder, which makes the check for stray files exact. The
        // path is hashed because it holds characters that do not belong in a folder name.
        const std::string folder = cache / ("out-" + std::to_string(std::hash<std::string>()(c.path)));
        fs::create_directories(folder);
        UnprobedMedia hostile(c.path, "");
        // Cleared just before the call, so that a message from an earlier input cannot satisfy the
        // check below.
        log.Reset();
        const bool made = generateAudioThumb(&hostile, folder, nullptr);
        if (!made || !c.mayDecode) {
            EXPECT_FALSE(made) << c.path;
            EXPECT_TRUE(log.Has(LOG_ERROR, "Decoder: Failed") || log.Has(LOG_WARN, "Decoder: Failed") ||
                        log.Has(LOG_WARN, "swr_convert_frame fail"))
                << c.path;
            EXPECT_TRUE(fs::is_empty(folder)) << c.path;
        } else {
            // The amount decoded from damaged input is not fixed, so the check asks for no more
            // than the 8-byte header.
            EXPECT_GE(fs::file_size(AudioThumb::thumbPathFor(folder + "/", hostile.GetUuid())), 8u);
        }
    }
}

TEST_F(AudioThumbTest, TwoWorkersMakingTheSamePeakFileLeaveOneWholeFile) {
    ScratchDir cache;
    auto resource = Probe(Media("tone.wav"));
    ASSERT_NE(nullptr, resource);
    // Atomic because both workers add to it. The locals captured by reference stay valid, since
    // the threads are joined before the function ends.
    std::atomic<int> made{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i) {
        workers.emplace_back(
            [&] { made += generateAudioThumb(resource.get(), cache.path(), nullptr) ? 1 : 0; });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // Both calls must report success, also when the other worker finishes first. The size and the
    // single directory entry then show one complete file and no temporary one.
    EXPECT_EQ(2, made.load());
    const std::string peak = AudioThumb::thumbPathFor(cache.path() + "/", resource->GetUuid());
    EXPECT_EQ(8u + 2u * 862u, fs::file_size(peak));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(cache.path()), fs::directory_iterator()));
}

TEST_F(AudioThumbTest, CancelLeavesNoPeakFile) {
    ScratchDir cache;
    auto resource = Probe(Media("tone.wav"));
    ASSERT_NE(nullptr, resource);
    // Set before the call starts, so the outcome does not depend on timing. The other tests pass
    // nullptr for this flag.
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(generateAudioThumb(resource.get(), cache.path(), &cancel));
    EXPECT_TRUE(fs::is_empty(cache.path()));
}

}  // namespace
