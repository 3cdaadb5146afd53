/*
 * Checks the playback read path from track pieces to device frames. Test files mostly hold ramps,
 * whose known values show which sample arrived where. WavTrackReadThr reads one track ahead into a
 * bounded queue of blocks, and a null block marks its end; WavSequenceRead delivers interleaved
 * frames with equaliser, volume and format conversion; AudioSequenceRead fills a byte buffer on
 * request. WavSequenceRead is given its sequence and format first and is then started by a seek.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>

#include "AudioSampleBuffer.h"
#include "StoreSupport.h"
#include "audioeditor/AudioEqualizer.h"
#include "audioeditor/AudioSequenceRead.h"
#include "audioeditor/WavSequence.h"
#include "audioeditor/WavSequenceRead.h"
#include "audioeditor/WavTrackReadThr.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

using namespace storetest;

namespace {

// Distinct, exactly representable values: sample i of channel c is (c + 1) * 0.25 + i / 2^16.
std::vector<float> ramp(int64_t count, int channel) {
    std::vector<float> samples(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        // The index wraps at 8192, so the added part stays below 0.125: channel 0 lies from 0.25
        // up to 0.375 and channel 1 from 0.5 up to 0.625. The ranges never overlap and never touch
        // 0, so swapped channels or inserted silence show at once. Values do repeat every 8192
        // samples.
        samples[static_cast<size_t>(i)] = static_cast<float>((channel + 1) * 0.25 + static_cast<double>(i % 8192) / 65536.0);
    }
    return samples;
}

// A sequence in its own cache folder whose tracks each hold one piece over a ramp file.
struct RampSequence {
    RampSequence(const std::string& parent, int tracks, int64_t samples) {
        EXPECT_TRUE(sequence.setTempFolder(parent));
        for (int c = 0; c < tracks; ++c) {
            auto files = writeCacheFile(sequence.getTempFolder(), ramp(samples, c));
            sequence.addTrack()->appendClip(piece(0, samples, 0, std::move(files)));
        }
        sequence.setChannels(tracks);
    }
    WavSequence sequence;
};

// Points the reader at the sequence with the device format and starts it at 0.
bool startReader(WavSequenceRead& reader, WavSequence& sequence, int rateHz, int channels) {
    reader.setSequence(&sequence);
    // The seek follows the format so that delivery begins with the new settings; the format's
    // answer is kept and returned for the caller to check.
    const bool converts = reader.setOutputFormat(rateHz, channels);
    reader.seek(0.0);
    return converts;
}

// Every sample the read-ahead delivers until its end.
std::vector<float> drain(WavTrackReadThr& reader) {
    std::vector<float> all;
    while (auto block = reader.nextBlock()) {
        EXPECT_LE(block->size(), static_cast<size_t>(WavTrackReadThr::kBlockBytes));
        const auto* data = reinterpret_cast<const float*>(block->data());
        all.insert(all.end(), data, data + block->size() / 4);
    }
    return all;
}

// Reads to the end in requests of `frames`; returns the frames and each request's answer.
std::vector<float> readAll(WavSequenceRead& reader, int frames, std::vector<std::pair<bool, int>>* answers = nullptr) {
    std::vector<float> all;
    std::vector<float> buffer(static_cast<size_t>(frames * reader.getOutputChannels()));
    // The bound stops a reader that never reports its end from hanging the test run.
    for (int guard = 0; guard < 100000; ++guard) {
        int written = -1;
        const bool end = reader.read(buffer.data(), frames, &written);
        all.insert(all.end(), buffer.begin(), buffer.begin() + written * reader.getOutputChannels());
        if (answers != nullptr) {
            answers->emplace_back(end, written);
        }
        if (end) {
            break;
        }
    }
    return all;
}

TEST(WavTrackReadThr, DeliversPiecesFromTheStartSampleAndSilenceBetween) {
    ScratchDir dir;
    const auto samples = ramp(5000, 0);
    auto files = writeCacheFile(dir.path(), samples);
    WavTrack track;
    track.appendClip(piece(0, 1000, 0, nullptr));         // silence
    track.appendClip(piece(1000, 3000, 2000, files));     // file samples 2000..4999
    track.appendClip(piece(4000, 500, 0, files));         // file samples 0..499
    struct Case {
        int64_t start;
        size_t zeros;
    };
    // The track is 4500 samples long. Starting at 600 leaves 400 zeros; starting at 1500 skips the
    // silence and 500 samples of the second piece, so the first value is file sample 2500. Start
    // 4500 is the end and gives nothing.
    for (const Case& c : {Case{0, 1000}, Case{600, 400}, Case{1500, 0}, Case{4499, 0}, Case{4500, 0}}) {
        WavTrackReadThr reader;
        reader.start(track, c.start);
        const auto got = drain(reader);
        std::vector<float> expected(1000, 0.0f);
        expected.insert(expected.end(), samples.begin() + 2000, samples.end());
        expected.insert(expected.end(), samples.begin(), samples.begin() + 500);
        expected.erase(expected.begin(), expected.begin() + std::min<int64_t>(c.start, 4500));
        ASSERT_EQ(expected.size(), got.size()) << c.start;
        EXPECT_EQ(expected, got) << c.start;
        EXPECT_EQ(c.zeros, static_cast<size_t>(std::count(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), c.zeros)), 0.0f)));
        EXPECT_EQ(nullptr, reader.nextBlock()) << "the end stays the end";
    }
}

TEST(WavTrackReadThr, QueueStaysBoundedAndStopReturnsOnAFullQueue) {
    ScratchDir dir;
    WavTrack track;
    track.appendClip(piece(0, 1024 * 200, 0, writeCacheFile(dir.path(), ramp(1024 * 200, 0))));
    WavTrackReadThr reader;
    reader.start(track, 0);
    // Waits up to about four seconds (2000 x 2 ms) for the producer to fill the queue, as nothing
    // consumes from it yet.
    for (int i = 0; i < 2000 && reader.queuedBlocks() < WavTrackReadThr::kQueueCapacity; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The extra pause gives a producer that ignored the limit time to push more blocks.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(WavTrackReadThr::kQueueCapacity, reader.queuedBlocks());
    EXPECT_EQ(WavTrackReadThr::kQueueCapacity, reader.peakQueuedBlocks());
    reader.stop();  // the producer waits for room: stop must wake it
    EXPECT_EQ(0u, reader.queuedBlocks());
    EXPECT_EQ(nullptr, reader.nextBlock());
    // A restart after a stop reads again, and a consumer that keeps up sees the whole track.
    reader.start(track, 1024 * 150);
    EXPECT_EQ(1024u * 50, drain(reader).size());
    EXPECT_LE(reader.peakQueuedBlocks(), WavTrackReadThr::kQueueCapacity);
}

TEST(WavTrackReadThr, AnUnreadableCacheFileEndsTheTrack) {
    ScratchDir dir;
    auto missing = std::make_shared<FileNameManage>();
    missing->setWavPath(dir / "gone");
    WavTrack track;
    track.appendClip(piece(0, 300, 0, nullptr));
    track.appendClip(piece(300, 300, 0, missing));
    track.appendClip(piece(600, 300, 0, nullptr));
    // Capturing begins before start, because the failed open is logged while the track is being
    // read ahead.
    LogCapture log;
    WavTrackReadThr reader;
    reader.start(track, 0);
    EXPECT_EQ(300u, drain(reader).size());  // the silence before it, nothing after it
    EXPECT_TRUE(log.Has(LOG_ERROR, "WavTrackReadThr reader open fail"));
}

TEST(WavSequenceRead, TheLastPartialBlockIsDeliveredBeforeTheEnd) {
    ScratchDir dir;
    RampSequence fixture(dir.path(), 2, 3000);
    WavSequenceRead reader;
    ASSERT_TRUE(startReader(reader, fixture.sequence, 44100, 2));
    std::vector<std::pair<bool, int>> answers;
    const auto all = readAll(reader, 512, &answers);
    // 3000 frames are five requests of 512, which is 2560, and a last one of 440. That short
    // request already answers true, so a caller must use its frames before acting on the end.
    const std::vector<std::pair<bool, int>> expected = {{false, 512}, {false, 512}, {false, 512},
                                                        {false, 512}, {false, 512}, {true, 440}};
    EXPECT_EQ(expected, answers);
    ASSERT_EQ(6000u, all.size());
    const auto left = ramp(3000, 0);
    const auto right = ramp(3000, 1);
    for (size_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(left[i], all[2 * i]) << i;
        ASSERT_EQ(right[i], all[2 * i + 1]) << i;
    }
    // After the end, and after finish, reads answer true and leave the buffer alone.
    std::vector<float> buffer(64, 7.0f);
    int written = -1;
    EXPECT_TRUE(reader.read(buffer.data(), 32, &written));
    EXPECT_EQ(0, written);
    // The seek makes data available again, so the true answer that follows is due to finish and
    // not to the earlier end.
    reader.seek(0.0);
    reader.finish();
    EXPECT_TRUE(reader.read(buffer.data(), 32, &written));
    EXPECT_EQ(0, written);
    EXPECT_EQ(std::vector<float>(64, 7.0f), buffer);
}

TEST(WavSequenceRead, TrackVolumeAndEnableApplyAfterTheEqualiser) {
    ScratchDir dir;
    RampSequence fixture(dir.path(), 2, 5000);
    AudioEqualizer equalizer;
    ASSERT_TRUE(equalizer.setAudioParameters(2, 44100));
    equalizer.setBandValues({90, 80, 20, 50, 10, 70, 30, 60, 40, 100});
    equalizer.setEnabled(true);
    WavSequenceRead reader;
    reader.setEqualizer(&equalizer);
    ASSERT_TRUE(startReader(reader, fixture.sequence, 44100, 2));
    const auto plain = readAll(reader, 700);
    ASSERT_EQ(10000u, plain.size());  // the equaliser's tail is flushed, not lost

    fixture.sequence.setTrackVolume(0, 0.5f);
    fixture.sequence.setTrackEnabled(1, false);
    // Both passes start from a seek to 0. The exact comparison below works only if the equaliser
    // begins the second pass without leftover state from the first.
    reader.seek(0.0);
    const auto changed = readAll(reader, 700);
    ASSERT_EQ(plain.size(), changed.size());
    bool filtered = false;
    const auto source = ramp(5000, 0);
    for (size_t i = 0; i < 5000; ++i) {
        ASSERT_EQ(plain[2 * i] * 0.5f, changed[2 * i]) << i;
        ASSERT_EQ(0.0f, changed[2 * i + 1]) << i;
        // Without this check a bypassed equaliser would pass the comparisons above.
        filtered = filtered || std::fabs(plain[2 * i] - source[i]) > 1e-3f;
    }
    EXPECT_TRUE(filtered) << "the equaliser changed the audio";
}

TEST(WavSequenceRead, ConvertsToTheDevicesChannelsAndRate) {
    ScratchDir dir;
    RampSequence mono(dir.path(), 1, 4410);
    WavSequenceRead reader;
    ASSERT_TRUE(startReader(reader, mono.sequence, 44100, 2));
    const auto stereo = readAll(reader, 512);
    ASSERT_EQ(2u * 4410, stereo.size());  // one output frame per input frame
    for (size_t i = 0; i < 4410; ++i) {
        // The level of the mono to stereo mix is left open: both sides must be equal and above 0,
        // which rules out a silent channel.
        ASSERT_GT(stereo[2 * i], 0.0f) << i;
        ASSERT_EQ(stereo[2 * i], stereo[2 * i + 1]) << i;
    }
    ASSERT_TRUE(reader.setOutputFormat(48000, 2));
    reader.seek(0.0);
    const auto faster = readAll(reader, 512);
    // 4410 frames last 0.1 s, which is 4800 frames at 48000. The tolerance of 48 frames, or 1 ms,
    // leaves room for the resampler's edges.
    EXPECT_NEAR(2.0 * 4800, static_cast<double>(faster.size()), 2.0 * 48);
}

TEST(WavSequenceRead, SeekStartsEveryTrackAtTheTime) {
    ScratchDir dir;
    RampSequence fixture(dir.path(), 2, 50000);
    WavSequenceRead reader;
    reader.setSequence(&fixture.sequence);
    ASSERT_TRUE(reader.setOutputFormat(44100, 2));
    reader.seek(1.0);
    EXPECT_DOUBLE_EQ(1.0, reader.currentTime());
    std::vector<float> buffer(2 * 100);
    EXPECT_FALSE(reader.read(buffer.data(), 100));
    // One second is sample 44100, and 44100 modulo 8192 is 3140, so channel 0 starts with 0.25 +
    // 3140 / 65536, about 0.2979, and channel 1 with about 0.5479.
    EXPECT_EQ(ramp(50000, 0)[44100], buffer[0]);
    EXPECT_EQ(ramp(50000, 1)[44100], buffer[1]);
    // Although 100 frames were asked for, the clock moves by a whole block of 1024 frames.
    EXPECT_DOUBLE_EQ(1.0 + 1024.0 / 44100.0, reader.currentTime());  // counts the block taken

    WavSequenceRead unset;
    LogCapture log;
    unset.seek(1.0);
    EXPECT_TRUE(log.Has(LOG_ERROR, "sequence is null."));
    EXPECT_DOUBLE_EQ(0.0, unset.currentTime());
}

TEST(AudioSequenceRead, ReadsToTheEndOnceAndAgainAfterASeek) {
    ScratchDir dir;
    RampSequence fixture(dir.path(), 2, 3000);
    AudioSequenceRead reader;
    reader.open(&fixture.sequence);
    AudioSampleBuffer buffer;
    std::vector<int> counts;
    std::vector<float> all;
    // Five requests for 3000 frames run past the end on purpose: 1024 + 1024 + 952, then 0 twice.
    for (int i = 0; i < 5; ++i) {
        const int got = reader.readNextAudioFrame(buffer, 1024);
        counts.push_back(got);
        // The buffer's size follows the frames read, so 952 frames give 952 x 2 x 4 = 7616 bytes;
        // max keeps a negative answer from turning into a huge size.
        ASSERT_EQ(static_cast<size_t>(std::max(0, got)) * 2 * 4, buffer.size()) << i;
        const auto* data = reinterpret_cast<const float*>(buffer.data());
        all.insert(all.end(), data, data + 2 * std::max(0, got));
    }
    EXPECT_EQ((std::vector<int>{1024, 1024, 952, 0, 0}), counts);
    ASSERT_EQ(6000u, all.size());
    EXPECT_EQ(ramp(3000, 0)[2999], all[2 * 2999]);
    EXPECT_EQ(ramp(3000, 1)[2999], all[2 * 2999 + 1]);

    reader.seek(0.0);
    ASSERT_EQ(10, reader.readNextAudioFrame(buffer, 10));
    EXPECT_EQ(ramp(3000, 0)[0], reinterpret_cast<const float*>(buffer.data())[0]);
    reader.seek(2999.4 / 44100.0);  // rounds to the last sample
    ASSERT_EQ(1, reader.readNextAudioFrame(buffer, 10));
    EXPECT_EQ(ramp(3000, 1)[2999], reinterpret_cast<const float*>(buffer.data())[1]);

    AudioSequenceRead unopened;
    LogCapture log;
    unopened.open(nullptr);
    EXPECT_TRUE(log.Has(LOG_ERROR, "audio-log:AudioSequenceRead::open:sequence is null."));
    // A reader without a sequence answers -1, which a caller can tell from the 0 of a finished
    // one.
    EXPECT_EQ(-1, unopened.readNextAudioFrame(buffer, 10));
    EXPECT_TRUE(log.Has(LOG_ERROR, "audio-log:readNextAudioFrame sequence is null."));
}

}  // namespace
