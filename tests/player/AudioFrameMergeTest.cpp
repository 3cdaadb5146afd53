// Audio frame merge: block positions and the end block, where a track's samples land, mixing,
// a track's last samples, output-rate changes, levels applied once, and the failure paths.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "AudioSampleBuffer.h"
#include "AudioSupport.h"
#include "attr/audioproperty/ItemAudioProperty.h"
#include "player/AudioFrameMerge.h"
#include "support/LogCapture.h"

namespace {

using Block = std::unique_ptr<AudioSampleBuffer>;

// The track is switched off before initMerge, so the merge has nothing to mix and still has to
// deliver full-length silent blocks until the end flag.
TEST(AudioFrameMergeTest, WithoutActiveTracksBlocksAreSilentUpToTheEndBlock) {
    AudioMap audio;
    FrameQueue& inactive = audio.AddTrack(0, 10);
    inactive.setActive(false);
    AudioFrameMerge merge;
    merge.initMerge(&audio.map, 0.0, 10.0);
    EXPECT_FALSE(merge.hasTracks());
    int blocks = 0;
    Block block;
    do {
        block.reset(merge.getNextAudioSampleBuffer());
        ++blocks;
        ASSERT_EQ(block->size(), 1024u * 8);
        for (size_t i = 0; i < 2048; ++i) {
            ASSERT_EQ(Samples(*block)[i], 0.0f);
        }
    } while (!block->getIsEndFrame() && blocks < 1000);
    // Ten seconds are 441000 samples, or 430.66 blocks of 1024. The 431st block therefore starts
    // at 430 x 1024 = 440320, and the position stops at 441000 instead of running on to 441344.
    EXPECT_EQ(block->samplePosition, 440320);
    EXPECT_EQ(blocks, 431);
    EXPECT_EQ(merge.getPosition(), 441000);
}

TEST(AudioFrameMergeTest, AFramesSamplesLandAtItsPositionInTheBlock) {
    AudioMap audio;
    // The clip starts at 2.0 s, which is sample 88200 at 44100 Hz; the frame's position has to
    // match that start.
    audio.Feed(audio.AddTrack(2.0, 1.0), 88200, 1024, 1024, 0.5f);
    AudioFrameMerge merge;
    merge.initMerge(&audio.map, 0.0, 3.0);
    ASSERT_TRUE(merge.hasTracks());
    Block block;
    for (int i = 0; i <= 86; ++i) {
        block.reset(merge.getNextAudioSampleBuffer());
        if (i < 86) {
            ASSERT_EQ(Samples(*block)[0], 0.0f) << i;
        }
    }
    // Block 86 starts at 86 x 1024 = 88064, so sample 88200 falls at offset 136. Samples are
    // interleaved stereo, hence the index 2 x 136 for its left channel. The block takes 1024 - 136
    // = 888 samples of the frame and leaves 136 for the next one.
    ASSERT_EQ(block->samplePosition, 88064);
    EXPECT_EQ(Samples(*block)[2 * 135], 0.0f);
    EXPECT_EQ(Samples(*block)[2 * 135 + 1], 0.0f);
    EXPECT_EQ(Samples(*block)[2 * 136], 0.5f);
    EXPECT_EQ(Samples(*block)[2 * 1023 + 1], 0.5f);
    // The rest of the frame follows in the next block.
    block.reset(merge.getNextAudioSampleBuffer());
    EXPECT_EQ(Samples(*block)[0], 0.5f);
    EXPECT_EQ(Samples(*block)[2 * 135 + 1], 0.5f);
    EXPECT_EQ(Samples(*block)[2 * 136], 0.0f);
}

TEST(AudioFrameMergeTest, TracksAddWithoutClipping) {
    AudioMap audio;
    audio.Feed(audio.AddTrack(0, 1), 0, 2048, 1024, 0.7f);
    audio.Feed(audio.AddTrack(0, 1), 0, 2048, 1024, 0.6f);
    AudioFrameMerge merge;
    merge.initMerge(&audio.map, 0.0, 1.0);
    Block block(merge.getNextAudioSampleBuffer());
    for (size_t i = 0; i < 2048; ++i) {
        // 0.7 + 0.6 goes past full scale, and the merge must hand on 1.3 and not limit it to 1.0.
        ASSERT_FLOAT_EQ(Samples(*block)[i], 1.3f) << i;
    }
}

TEST(AudioFrameMergeTest, ATracksLastSamplesAreDelivered) {
    AudioMap audio;
    // Frames of 4410 samples do not line up with blocks of 1024, so most blocks end inside a frame
    // and the remainder has to be carried over.
    audio.Feed(audio.AddTrack(0, 2), 0, 88200, 4410, 0.25f);
    LogCapture log;
    AudioFrameMerge merge;
    merge.initMerge(&audio.map, 0.0, 2.0);
    int64_t delivered = 0;
    Block block;
    do {
        block.reset(merge.getNextAudioSampleBuffer());
        for (size_t frame = 0; frame < 1024; ++frame) {
            if (Samples(*block)[2 * frame] == 0.25f && Samples(*block)[2 * frame + 1] == 0.25f) {
                ++delivered;
            }
        }
    } while (!block->getIsEndFrame());
    EXPECT_EQ(block->samplePosition, 88064);
    // The end block starts at 88064 and holds just 136 samples of sound; dropping that short tail
    // would make this count too low.
    EXPECT_EQ(delivered, 88200);
    EXPECT_TRUE(log.Has(LOG_DEBUG, "audio-log:audio track samples: 88200"));
}

TEST(AudioFrameMergeTest, SwitchingTheOutputRateRescalesAndConverts) {
    AudioMap audio;
    audio.Feed(audio.AddTrack(0, 10), 44100, 44100, 1024, 0.5f);
    AudioFrameMerge merge;
    merge.initMerge(&audio.map, 1.0, 10.0);
    EXPECT_EQ(merge.getPosition(), 44100);
    Block first(merge.getNextAudioSampleBuffer());
    EXPECT_EQ(first->samplePosition, 44100);
    merge.setOutputFormat(2, 48000);
    // One block after 44100 the position is 45124, and 45124 x 48000 / 44100 = 49114.56 is cut to
    // 49114. The end moves in the same proportion, from 441000 to 480000, so both still mean the
    // same time.
    EXPECT_EQ(merge.getPosition(), static_cast<int64_t>(45124.0 * 48000 / 44100));
    EXPECT_EQ(merge.getExpectedEnd(), 480000);
    int64_t expected = merge.getPosition();
    for (int i = 0; i < 4; ++i) {
        Block block(merge.getNextAudioSampleBuffer());
        EXPECT_EQ(block->samplePosition, expected);
        EXPECT_EQ(block->size(), 1024u * 8);
        // Positions advance by whole blocks at the new rate, even though the converter takes in a
        // different number of source samples.
        expected += 1024;
        if (i == 3) {
            // Past the converter's start-up the constant comes through at the new rate.
            EXPECT_NEAR(Samples(*block)[1000], 0.5f, 0.01f);
        }
    }
}

TEST(AudioFrameMergeTest, LevelFactorAndVolumeApplyOncePerFrame) {
    ItemAudioProperty property(nullptr, 0);
    property.assignDuration(1.0);
    property.setVolume(0.5f);
    AudioMap audio;
    FrameQueue& queue = audio.AddTrack(0, 1, &property);
    audio.clips[0]->setLevelFactor(std::make_shared<double>(0.5));
    // The frame is mixed in two parts. Factor and volume give 1.0 x 0.5 x 0.5 = 0.25; scaling the
    // same frame again for the second block would give 0.0625 there.
    audio.Feed(queue, 0, 2048, 2048, 1.0f);  // one frame spans two blocks
    AudioFrameMerge merge;
    merge.initMerge(&audio.map, 0.0, 1.0);
    for (int b = 0; b < 2; ++b) {
        Block block(merge.getNextAudioSampleBuffer());
        for (size_t i = 0; i < 2048; ++i) {
            ASSERT_FLOAT_EQ(Samples(*block)[i], 0.25f) << "block " << b << " sample " << i;
        }
    }
}

TEST(AudioFrameMergeTest, NonFiniteSumsBecomeSilenceLoggedOncePerBlock) {
    AudioMap audio;
    audio.Feed(audio.AddTrack(0, 1), 0, 1024, 1024, NAN);
    LogCapture log;
    AudioFrameMerge merge;
    merge.initMerge(&audio.map, 0.0, 1.0);
    Block block(merge.getNextAudioSampleBuffer());
    for (size_t i = 0; i < 2048; ++i) {
        ASSERT_EQ(Samples(*block)[i], 0.0f);
    }
    // All 2048 values of the block are NaN, yet they may add one log line, not one for each
    // sample.
    EXPECT_EQ(CountLines(log, "NaN/+-Inf"), 1u);
}

TEST(AudioFrameMergeTest, AFrameThatIsNotInterleavedFloatIsSkipped) {
    AudioMap audio;
    FrameQueue& queue = audio.AddTrack(0, 1);
    // FLTP keeps each channel in its own plane, so reading it as interleaved stereo would be
    // wrong. The good frame behind it starts at sample 0 and must fill the block as if the planar
    // one had not been queued.
    AVFrame* planar = allocAVFrame();
    planar->format = AV_SAMPLE_FMT_FLTP;
    planar->nb_samples = 1024;
    av_channel_layout_default(&planar->ch_layout, 2);
    av_frame_get_buffer(planar, 0);
    queue.push(planar);
    queue.push(AudioFrame(0, 1024, 0.5f));
    queue.finish();
    LogCapture log;
    AudioFrameMerge merge;
    merge.initMerge(&audio.map, 0.0, 1.0);
    Block block(merge.getNextAudioSampleBuffer());
    EXPECT_EQ(Samples(*block)[0], 0.5f);
    EXPECT_EQ(Samples(*block)[2047], 0.5f);
    EXPECT_TRUE(log.Has(LOG_ERROR, "audio-log:skipping a frame"));
}

TEST(AudioFrameMergeTest, AnAbortedTrackEndsItsBlockWithoutTheEnd) {
    AudioMap audio;
    FrameQueue& queue = audio.AddTrack(0, 1);
    queue.push(AudioFrame(0, 512, 0.5f));
    AudioFrameMerge merge;
    merge.initMerge(&audio.map, 0.0, 1.0);
    // The queue gets 512 samples and no finish(), so the block cannot be completed. The thread
    // waits until the merge has taken the frame before it switches the track off; doing so earlier
    // could lose the samples checked below.
    std::thread abort([&queue] {
        while (queue.size() != 0) {
            std::this_thread::yield();
        }
        queue.setActive(false);
    });
    Block block(merge.getNextAudioSampleBuffer());
    abort.join();
    // An abort is not the end of the audio: the block keeps its first 512 samples, the rest is
    // silence, and the end flag stays off.
    EXPECT_FALSE(block->getIsEndFrame());
    EXPECT_EQ(Samples(*block)[2 * 511], 0.5f);
    EXPECT_EQ(Samples(*block)[2 * 512], 0.0f);
}

}  // namespace

namespace {

// A converter that yields (next to) nothing: 44100 Hz into 1 Hz gives one frame for every 44100
// mixed. A block must not mix on in search of frames: it is silence of the full length, logged once.
TEST(AudioFrameMergeTest, AConverterThatYieldsNothingGivesSilentBlocksLoggedOnce) {
    AudioMap audio;
    FrameQueue& queue = audio.AddTrack(0, 10);
    audio.Feed(queue, 0, 441000, 1024, 0.5f);
    LogCapture log;
    AudioFrameMerge merge;
    merge.setOutputFormat(2, 1);
    // At 1 Hz an end of 10000 s is 10000 samples, so the three blocks (3072 samples) stay well
    // before the end block.
    merge.initMerge(&audio.map, 0.0, 10000.0);
    for (int b = 0; b < 3; ++b) {
        Block block(merge.getNextAudioSampleBuffer());
        ASSERT_EQ(block->size(), 1024u * 8);
        for (size_t i = 0; i < 2048; ++i) {
            ASSERT_EQ(Samples(*block)[i], 0.0f) << b;
        }
    }
    EXPECT_EQ(CountLines(log, "gives no audio"), 1u);
}

}  // namespace
