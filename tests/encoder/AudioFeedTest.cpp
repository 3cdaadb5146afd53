/*
 * Drives CAudioEncoder from generated tracks into a real OutputMediaFile and checks what reaches
 * the file and the callbacks. The file is opened, given its stream and started first; the feed
 * then gets its output and range, starts, and reports into a FeedResult while the test thread
 * polls for the end. The feed is stopped before the file is stopped and closed. The cases cover a
 * normal run, pacing against a stalled video, a file that refuses frames, and a map without
 * tracks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AudioSampleBuffer.h"
#include "../player/AudioSupport.h"
#include "encoder/CAudioEncoder.h"
#include "encoder/OutputMediaFile.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"

using encoder::AudioParameter;

namespace {

// Filled by the feed's callbacks while the test thread waits, hence the mutex. The tests read the
// vectors without it only after feed.stop().
struct FeedResult {
    std::mutex mutex;
    std::vector<double> progress;
    std::vector<std::pair<bool, std::string>> finished;
    std::vector<double> videoAsked;
};

// Polls every 10 ms, so the default of 20 seconds means 2000 rounds; false means no finish was
// reported in that time.
bool WaitFinished(FeedResult& result, int seconds = 20) {
    for (int i = 0; i < seconds * 100; ++i) {
        {
            // The inner scope releases the lock before the sleep, so a callback can take it
            // between two polls.
            std::lock_guard<std::mutex> lock(result.mutex);
            if (!result.finished.empty()) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The time base of 1/44100 makes one tick one sample at 44.1 kHz. No channel count is set here, so
// it stays as AudioParameter constructs it.
AudioParameter StereoFloat(const char* encoderName, int format) {
    AudioParameter parameter;
    parameter.encoderName = encoderName;
    parameter.sampleFormat = format;
    parameter.timeBase = encoder::Ratio{1, 44100};
    parameter.bitRate = 128000;
    return parameter;
}

}  // namespace

// Real merge, real output file: one second of a mixed track reaches an AAC file; progress runs over
// the exported range (start 1, end 2) up to 1.
TEST(AudioFeedTest, MergedAudioReachesTheFileWithProgressOverTheRange) {
    ScratchDir dir;
    AudioMap audio;
    // Three seconds of samples (132300), so the exported second has audio both before and after
    // it.
    audio.Feed(audio.AddTrack(0, 3), 0, 3 * 44100, 1024, 0.25f);
    OutputMediaFile file;
    // Interleaved float goes in, but FFmpeg's AAC encoder takes planar float, so the filter added
    // below converts between the two.
    AudioParameter in = StereoFloat("", AV_SAMPLE_FMT_FLT);
    AudioParameter out = StereoFloat("aac", AV_SAMPLE_FMT_FLTP);
    std::string error;
    ASSERT_TRUE(file.open(dir / "feed.m4a", &error) && file.addStream(&out, &error) &&
                file.addFilter(&in, &out, &error) && file.start(&error))
        << error;
    FeedResult result;
    CAudioEncoder feed(
        [&](double p) {
            std::lock_guard<std::mutex> lock(result.mutex);
            result.progress.push_back(p);
        },
        [&](bool ok, const std::string& message) {
            std::lock_guard<std::mutex> lock(result.mutex);
            result.finished.emplace_back(ok, message);
        },
        [](bool* finished) {
            *finished = true;
            // With finished set, this time of 0 does not hold the audio back; without it, the feed
            // would wait as in the stalled video test.
            return 0.0;
        });
    feed.setOutput(&file);
    EXPECT_DOUBLE_EQ(feed.prepare(&audio.map, 1.0, 2.0, 2.0), 1.0);
    EXPECT_EQ(feed.totalSamples(), 44100);
    feed.start();
    ASSERT_TRUE(WaitFinished(result));
    feed.stop();
    file.stop(false);
    ASSERT_TRUE(file.close(true));
    ASSERT_EQ(result.finished.size(), 1u);
    EXPECT_TRUE(result.finished[0].first);
    ASSERT_FALSE(result.progress.empty());
    // The range is no whole number of blocks: 44100 / 1024 is about 43.07. A 44th full block
    // brings the count to 45056 samples, or 1.022, so the last value may pass 1 slightly.
    EXPECT_NEAR(result.progress.back(), 1.0, 0.03);
    EXPECT_LE(result.progress.back(), 1.03);
    // Each 1024-frame block (8192 bytes) counts 1024 samples.
    EXPECT_NEAR(result.progress.front(), 1024.0 / 44100.0, 1e-9);
    auto probed = fwtest::RunCapture({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,sample_rate",
                                      "-of", "default=nw=1", dir / "feed.m4a"});
    ASSERT_TRUE(probed.has_value());
    EXPECT_NE(probed->find("codec_name=aac"), std::string::npos) << *probed;
}

// The video callback reports time 0 and not finished, so the feed must stay unfinished until the
// reported time moves on.
TEST(AudioFeedTest, WaitsForAStalledVideoAndResumesWhenItPasses) {
    ScratchDir dir;
    AudioMap audio;
    audio.Feed(audio.AddTrack(0, 1), 0, 44100, 1024, 0.25f);
    OutputMediaFile file;
    // The WAV stream stores the same interleaved float that the tracks deliver, so one parameter
    // set serves and no filter is added.
    AudioParameter in = StereoFloat("pcm_f32le", AV_SAMPLE_FMT_FLT);
    std::string error;
    ASSERT_TRUE(file.open(dir / "pace.wav", &error) && file.addStream(&in, &error) && file.start(&error)) << error;
    FeedResult result;
    // Atomic because the callback uses both values while the test thread reads or changes them.
    std::atomic<double> videoTime{0.0};
    std::atomic<int> asks{0};
    CAudioEncoder feed(nullptr,
                       [&](bool ok, const std::string& message) {
                           std::lock_guard<std::mutex> lock(result.mutex);
                           result.finished.emplace_back(ok, message);
                       },
                       [&](bool* finished) {
                           ++asks;
                           *finished = false;
                           return videoTime.load();
                       });
    feed.setOutput(&file);
    feed.prepare(&audio.map, 0.0, 1.0, 1.0);
    feed.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // One block ahead of a video at 0: the feed asks again every 200 ms and delivers nothing more.
    EXPECT_GE(asks.load(), 3);
    EXPECT_LE(asks.load(), 6);
    {
        std::lock_guard<std::mutex> lock(result.mutex);
        EXPECT_TRUE(result.finished.empty());
    }
    // Far past the one-second range, so no later block has to wait for the video.
    videoTime = 10.0;
    ASSERT_TRUE(WaitFinished(result, 5));
    feed.stop();
    file.stop(false);
    EXPECT_TRUE(file.close(true));
    EXPECT_TRUE(result.finished[0].first);
}

TEST(AudioFeedTest, ARefusedFrameEndsWithAudioErrorAndNoTracksStartsNothing) {
    // Constructed before either feed, so it catches the messages of both.
    LogCapture log;
    ScratchDir dir;
    AudioMap audio;
    audio.Feed(audio.AddTrack(0, 1), 0, 44100, 1024, 0.25f);
    OutputMediaFile file;
    AudioParameter in = StereoFloat("pcm_f32le", AV_SAMPLE_FMT_FLT);
    std::string error;
    ASSERT_TRUE(file.open(dir / "refused.wav", &error) && file.addStream(&in, &error) && file.start(&error));
    file.stop(true);  // the file now refuses frames
    FeedResult result;
    CAudioEncoder feed(nullptr,
                       [&](bool ok, const std::string& message) {
                           std::lock_guard<std::mutex> lock(result.mutex);
                           result.finished.emplace_back(ok, message);
                       },
                       nullptr);
    feed.setOutput(&file);
    feed.prepare(&audio.map, 0.0, 1.0, 1.0);
    feed.start();
    ASSERT_TRUE(WaitFinished(result));
    feed.stop();
    EXPECT_FALSE(result.finished[0].first);
    EXPECT_EQ(result.finished[0].second, "audio error");
    EXPECT_TRUE(log.Has(LOG_WARN, "addAudioFrame fail"));
    file.close(false);

    // An empty map must make start() log and return, and stop() must cope with a feed that never
    // started.
    AudioMap empty;
    CAudioEncoder silent(nullptr, nullptr, nullptr);
    silent.prepare(&empty.map, 0.0, 1.0, 1.0);
    silent.start();
    silent.stop();
    EXPECT_TRUE(log.Has(LOG_DEBUG, "audio-log: no audio"));
}
