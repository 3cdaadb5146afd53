// Preview audio player and its clock synchronisation: blocks played as they come when the audio is
// the master, volume, the end of the audio, a start past the end, a run through the silent sink,
// a change of the default device to another rate, and the speed corrections of AudioSynchronize.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "AudioSampleBuffer.h"
#include "AudioSupport.h"
#include "player/AudioSynchronize.h"
#include "player/CAudioPlayer.h"
#include "audioout/DefaultAudioChanger.h"
#include "player/PlayerTime.h"
#include "audioout/RtAudioWriter.h"

namespace {

// Interleaved stereo float, 8 bytes per frame, rising from 0 to 0.995 every 200 values. The
// changing values let a byte comparison show a shifted or altered block, which a constant would
// hide.
AudioSampleBuffer Ramp(int frames) {
    AudioSampleBuffer block;
    block.resize(static_cast<size_t>(frames) * 8);
    auto* samples = reinterpret_cast<float*>(block.data());
    for (int i = 0; i < frames * 2; ++i) {
        samples[i] = static_cast<float>(i % 200) / 200.0f;
    }
    return block;
}

TEST(AudioSynchronizeTest, CorrectionsStartAfterTwentyBlocksAndAreBounded) {
    AudioSynchronize sync;
    ASSERT_TRUE(sync.create(2, 44100));
    const AudioSampleBuffer in = Ramp(1024);
    for (int block = 1; block <= 24; ++block) {
        AudioSampleBuffer out;
        // The return value is the number of frames wanted for this block, while out holds what the
        // conversion really gave.
        const int frames = sync.process(in, out, 0.3);
        if (block <= 20) {
            ASSERT_EQ(frames, 1024) << block;
            ASSERT_EQ(out.size(), in.size()) << block;
            ASSERT_EQ(std::memcmp(out.data(), in.data(), in.size()), 0) << block;
        } else {
            // 1024 + 0.3 s x 44100 Hz, clamped to 140 % of the block.
            ASSERT_EQ(frames, 1433) << block;
            // 0.3 x 44100 = 13230 extra frames are far over the limit, and 1.4 x 1024 = 1433.6 is
            // cut to 1433. The tolerance of 64 frames allows for what the resampler holds back or
            // releases between calls.
            EXPECT_NEAR(static_cast<double>(out.size()) / 8, 1433.0, 64.0) << block;
        }
    }
}

TEST(AudioSynchronizeTest, FarOffOrUnknownDifferencesHoldTheBlockBack) {
    // 2.0 and -2.0 must already be refused, so the accepted range ends at or before two seconds
    // either way. NaN needs its own case because every ordered comparison with it is false.
    const double cases[] = {2.0, -2.0, 5.0, NAN};
    for (double diff : cases) {
        AudioSynchronize sync;
        ASSERT_TRUE(sync.create(2, 44100));
        const AudioSampleBuffer in = Ramp(1024);
        AudioSampleBuffer out;
        EXPECT_EQ(sync.process(in, out, diff), -1) << diff;
        // A block held back still yields 1024 frames of 8 bytes, all silent, so the device has
        // something to play; -1 tells the caller that the input was not used.
        ASSERT_EQ(out.size(), 8192u) << diff;
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out.data()[i], 0) << diff;
        }
        // Small differences pass while the average builds up.
        AudioSampleBuffer small;
        EXPECT_EQ(sync.process(in, small, 0.01), 1024) << diff;
    }
}

// A player on the silent sink with a hand-filled audio map.
struct AudioRig {
    // The callbacks capture this and may run on the thread of the sink, so the shared results are
    // guarded by the mutex and the two settings are atomic.
    explicit AudioRig(SYNC_TYPE sync = SYNC_AUDIO) : syncType(sync) {
        player = std::make_unique<CAudioPlayer>(
            [this] { return syncType.load(); },
            [this](double time, bool) {
                std::lock_guard<std::mutex> guard(mutex);
                times.push_back(time);
            },
            [this] { return master.load(); },
            [this] {
                std::lock_guard<std::mutex> guard(mutex);
                // Remembers how many times had been reported when the end came, so a test can tell
                // whether a report followed it.
                finishedAfter = times.size();
                ++finished;
                cond.notify_all();
            },
            clock);
    }
    ~AudioRig() {
        // The player goes first, while the mutex, the condition and the audio map that its
        // callbacks and mixing use are still alive.
        player->stop();
        player.reset();
    }
    // One callback of the device as the stream makes it.
    std::vector<float> Pull(int frames) {
        // The fill value of -9 lies outside what the tests expect, so a sample the callback leaves
        // unwritten shows up as a failure.
        std::vector<float> out(static_cast<size_t>(frames) * 2, -9.0f);
        CAudioPlayer::outputCallback(out.data(), nullptr, static_cast<unsigned int>(frames), 0.0, 0, player.get());
        return out;
    }
    int Finished() {
        std::lock_guard<std::mutex> guard(mutex);
        return finished;
    }
    std::vector<double> Times() {
        std::lock_guard<std::mutex> guard(mutex);
        return times;
    }

    std::atomic<SYNC_TYPE> syncType;
    std::atomic<double> master{0.0};
    PlayerTime clock{nullptr};
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<double> times;
    size_t finishedAfter = 0;
    int finished = 0;
    AudioMap audio;
    std::unique_ptr<CAudioPlayer> player;
};

TEST(AudioPlayerTest, WithAudioAsMasterBlocksPlayUnchangedWithTheVolume) {
    struct Case {
        const char* name;
        double volume;
        float expected;
    };
    const Case cases[] = {
        {"unit volume", 1.0, 0.75f},
        {"half volume", 0.5, 0.375f},
        {"above one is not clipped", 2.0, 1.5f},
    };
    for (const Case& c : cases) {
        AudioRig rig(SYNC_AUDIO);
        rig.audio.Feed(rig.audio.AddTrack(0, 1), 0, 44100, 1024, 0.75f);
        ASSERT_TRUE(rig.player->open());
        rig.player->setVolume(c.volume);
        rig.player->start(&rig.audio.map, 0.0, 1.0, 1.0);
        for (int call = 0; call < 3; ++call) {
            // Three pulls of 700 make 2100 frames, which reach into the third block at 2048. The
            // callback has to carry the rest of a block from one call to the next.
            const std::vector<float> out = rig.Pull(700);  // not a block multiple
            for (size_t i = 0; i < out.size(); ++i) {
                ASSERT_EQ(out[i], c.expected) << c.name << " call " << call << " sample " << i;
            }
        }
        // Every block reports its own time: 0, 1024 and 2048 samples.
        const std::vector<double> times = rig.Times();
        ASSERT_EQ(times.size(), 3u) << c.name;
        EXPECT_NEAR(times[1], 1024.0 / 44100, 1e-9) << c.name;
        EXPECT_NEAR(times[2], 2048.0 / 44100, 1e-9) << c.name;
    }
}

TEST(AudioPlayerTest, TheEndReportsTheAudioEndThenFinishesOnce) {
    AudioRig rig;
    rig.audio.Feed(rig.audio.AddTrack(0, 0.05), 0, 2205, 1024, 0.5f);
    ASSERT_TRUE(rig.player->open());
    rig.player->start(&rig.audio.map, 0.0, 0.05, 0.05);
    // 0.05 s is 2205 samples, or three blocks, so the later calls run past the end and would
    // expose a second finish signal.
    for (int call = 0; call < 6; ++call) {
        rig.Pull(1024);
    }
    EXPECT_EQ(rig.Finished(), 1);
    const std::vector<double> times = rig.Times();
    ASSERT_FALSE(times.empty());
    EXPECT_DOUBLE_EQ(times.back(), 0.05);
    EXPECT_EQ(rig.finishedAfter, times.size()) << "the end time comes before the end";
    const std::vector<float> after = rig.Pull(256);
    EXPECT_EQ(after[0], 0.0f) << "silence after the end";
}

TEST(AudioPlayerTest, AStartPastTheEndPlaysSilenceAndSignalsNothing) {
    AudioRig rig;
    rig.audio.Feed(rig.audio.AddTrack(0, 1), 0, 44100, 1024, 0.5f);
    ASSERT_TRUE(rig.player->open());
    // The start at 3.0 s lies behind the end at 1.0 s, so neither a time nor a finish may be
    // reported.
    rig.player->start(&rig.audio.map, 3.0, 1.0, 3.0);
    for (int call = 0; call < 3; ++call) {
        for (float sample : rig.Pull(1024)) {
            ASSERT_EQ(sample, 0.0f);
        }
    }
    EXPECT_EQ(rig.Finished(), 0);
    EXPECT_TRUE(rig.Times().empty());
}

TEST(AudioPlayerTest, AFarOffMasterClockHoldsBlocksBackWithSilence) {
    // With the video as master the player compares each block with the master clock; under
    // SYNC_AUDIO the distance of ten seconds would not matter.
    AudioRig rig(SYNC_VIDEO);
    rig.master.store(10.0);
    rig.audio.Feed(rig.audio.AddTrack(0, 1), 0, 44100, 1024, 0.5f);
    ASSERT_TRUE(rig.player->open());
    rig.player->start(&rig.audio.map, 0.0, 1.0, 1.0);
    // 2048 frames ask for two blocks' worth of silence, so the first block has to be held back
    // more than once without being lost.
    for (float sample : rig.Pull(2048)) {
        ASSERT_EQ(sample, 0.0f);
    }
    // Back in range, the held block plays.
    rig.master.store(0.0);
    const std::vector<float> out = rig.Pull(8);
    EXPECT_EQ(out[0], 0.5f);
}

TEST(AudioPlayerTest, AFrameStepDropsTheBlocksBeforeTheClock) {
    struct Case {
        const char* name;
        double duration;
        double master;
        int64_t position;  // of the merge after the step; -1 when the end was reached
    };
    const Case cases[] = {
        {"inside the audio", 1.0, 0.1, 6 * 1024},  // the block at 5120 samples is the first not before 0.1 s
        {"past the end", 0.05, 0.5, -1},
    };
    for (const Case& c : cases) {
        AudioRig rig;
        rig.audio.Feed(rig.audio.AddTrack(0, c.duration), 0, static_cast<int64_t>(c.duration * 44100), 1024, 0.5f);
        ASSERT_TRUE(rig.player->open());
        rig.player->start(&rig.audio.map, 0.0, c.duration, c.duration);
        rig.master.store(c.master);
        // 0.1 s is sample 4410. Blocks 0 to 4 start at 4096 or before and are dropped, and the
        // block at 5120 is kept. The merge has then moved on to 6144. In the second case no block
        // reaches 0.5 s, so the step itself signals the end.
        rig.player->stepToClock();
        if (c.position < 0) {
            EXPECT_EQ(rig.Finished(), 1) << c.name;
            continue;
        }
        EXPECT_EQ(rig.Finished(), 0) << c.name;
        EXPECT_EQ(rig.player->getMergePosition(), c.position) << c.name;
        EXPECT_EQ(rig.Pull(16)[0], 0.5f) << c.name << ": the kept block plays next";
        // The position has not moved, which shows that the pull used the kept block and did not
        // mix a new one.
        EXPECT_EQ(rig.player->getMergePosition(), c.position) << c.name;
    }
}

TEST(AudioPlayerTest, PlayingThroughTheSinkReachesTheEnd) {
    AudioRig rig;
    rig.audio.Feed(rig.audio.AddTrack(0, 0.3), 0, 13230, 1024, 0.5f);
    ASSERT_TRUE(rig.player->open());
    rig.player->start(&rig.audio.map, 0.0, 0.3, 0.3);
    rig.player->play();
    EXPECT_EQ(rig.player->getState(), 1);
    {
        // The lock covers finished and times, which the sink's thread writes. The scope releases
        // it before pause(), since a callback still running needs the same mutex to return.
        std::unique_lock<std::mutex> guard(rig.mutex);
        ASSERT_TRUE(rig.cond.wait_for(guard, std::chrono::seconds(20), [&] { return rig.finished > 0; }));
        EXPECT_DOUBLE_EQ(rig.times.back(), 0.3);
    }
    rig.player->pause();
    EXPECT_EQ(rig.player->getState(), 2);
}

TEST(AudioPlayerTest, ADeviceWithAnotherRateReopensAndContinuesRescaled) {
    AudioRig rig;
    rig.audio.Feed(rig.audio.AddTrack(0, 10), 44100, 44100 * 2, 4410, 0.5f);
    ASSERT_TRUE(rig.player->open());
    EXPECT_EQ(rig.player->getSampleRate(), 44100u);
    rig.player->start(&rig.audio.map, 1.0, 10.0, 10.0);
    EXPECT_EQ(rig.player->getMergePosition(), 44100);

    // Replaces the answer about the default device, so the change to 48000 Hz can be played out
    // without real hardware.
    rig.player->getWriter().setDeviceQuery([](uint32_t* rate, uint32_t* channels) {
        *rate = 48000;
        *channels = 2;
        return true;
    });
    rig.player->getDeviceChanger().notifyChanged();
    // The reopening runs on another thread, so the test waits for the new rate to appear before it
    // goes on.
    while (rig.player->getSampleRate() != 48000u) {
        std::this_thread::yield();
    }
    rig.player->pause();  // waits for the reopening to end (same mutex)
    // Nothing has been pulled yet, so the position is still at 1.0 s: 44100 samples at the old
    // rate, 48000 at the new.
    EXPECT_EQ(rig.player->getMergePosition(), 48000);
    rig.Pull(512);
    const std::vector<double> times = rig.Times();
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(times[0], 1.0, 1e-9) << "the first block at the new rate starts where the old left off";
}

}  // namespace
