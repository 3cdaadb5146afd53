// The reverse clip decoder over clips made by the ffmpeg tool.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ClipDecodeSupport.h"
#include "attr/CSpeedAttribute.h"
#include "player/ReverseDecoder.h"
#include "support/LogCapture.h"

namespace {

class ReverseDecoderTest : public ::testing::Test {
protected:
    void TearDown() override { releaseFileFmt(&file); }

    // [0, length] of a stereo WAV of `expression` decoded backwards to stereo float at 44100 Hz.
    fwtest::Drained ReversedWave(const std::string& expression, double seconds, int rate, double length,
                                 int* chunks) {
        if (!fwtest::MakeWave(folder.File("ramp.wav"), expression, seconds, rate)) {
            ADD_FAILURE() << "no wave";
            return {};
        }
        file = fwtest::Record(folder.File("ramp.wav"), FILE_KIND_AUDIO);
        ReverseDecoder decoder(nullptr, false);
        decoder.setAudioParameters(fwtest::kStereoMask, 44100, AV_SAMPLE_FMT_FLT);
        FrameQueue queue(1000);
        EXPECT_TRUE(decoder.start(nullptr, file, &queue, 0.0, length));
        decoder.waitIdle();
        *chunks = decoder.chunkCount();
        return fwtest::Drain(queue, true);
    }

    fwtest::TempFolder folder;
    FileFmt* file = nullptr;
};

TEST_F(ReverseDecoderTest, TwoSecondsComeOutLastFrameFirstWithMirroredTimesThatIncrease) {
    ASSERT_TRUE(fwtest::MakeTestClip(folder.File("clip.mp4"), 2.0));
    file = fwtest::Record(folder.File("clip.mp4"), FILE_KIND_VIDEO);
    CSpeedAttribute speed(nullptr, false, 2.0, 25.0);
    ASSERT_TRUE(speed.setReversePlay(true, true));
    struct Case {
        CSpeedAttribute* speed;
        bool increasing;
    };
    // Without a speed attribute the times are not mirrored: each frame carries the time of the
    // frame after it in the file, so they fall.
    for (const Case& c : {Case{&speed, true}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.increasing);
        ReverseDecoder decoder(nullptr, false);
        FrameQueue queue(200);
        ASSERT_TRUE(decoder.start(c.speed, file, &queue, 0.0, 2.0));
        decoder.waitIdle();
        const fwtest::Drained out = fwtest::Drain(queue);
        ASSERT_EQ(out.pts.size(), 50u);
        EXPECT_EQ(decoder.chunkCount(), 1);
        for (size_t i = 1; i < out.pts.size(); ++i) {
            EXPECT_EQ(out.pts[i] > out.pts[i - 1], c.increasing) << i;
        }
        const double tick = av_q2d(file->timeBase);
        if (c.increasing) {
            EXPECT_NEAR(out.pts.front() * tick, 0.0, 0.001);
            EXPECT_NEAR(out.pts.back() * tick, 1.96, 0.001);
        } else {
            EXPECT_NEAR(out.pts[1] * tick, 1.96, 1e-6);  // the first frame handed out is the last one
            EXPECT_NEAR(out.pts.back() * tick, 0.04, 1e-6);
        }
    }
}

TEST_F(ReverseDecoderTest, LongRangesAreHandedOutInChunksEveryFrameOnce) {
    // Intra-only, so that every seek lands exactly.
    ASSERT_TRUE(fwtest::MakeTestClip(folder.File("intra.mp4"), 12.0, "25", "64x36", 1));
    file = fwtest::Record(folder.File("intra.mp4"), FILE_KIND_VIDEO);
    struct Case {
        bool exportMode;
        int minimumChunks;
    };
    for (const Case& c : {Case{false, 5}, Case{true, 9}}) {
        SCOPED_TRACE(c.exportMode);
        ReverseDecoder decoder(nullptr, c.exportMode);
        FrameQueue queue(400);
        ASSERT_TRUE(decoder.start(nullptr, file, &queue, 1.0, 10.0));
        decoder.waitIdle();
        const fwtest::Drained out = fwtest::Drain(queue);
        if (!c.exportMode) {
            EXPECT_EQ(decoder.chunkCount(), 5);
        } else {
            EXPECT_GE(decoder.chunkCount(), c.minimumChunks);  // 30-frame chunks
        }
        // Frames 1.00 ... 11.00 s, each once; each carries the time of its successor.
        const std::set<int64_t> distinct(out.pts.begin(), out.pts.end());
        EXPECT_EQ(out.pts.size(), 251u);
        EXPECT_EQ(distinct.size(), out.pts.size());
        const double tick = av_q2d(file->timeBase);
        EXPECT_NEAR(*distinct.begin() * tick, 1.04, 1e-6);  // nothing before the range start
    }
}

TEST_F(ReverseDecoderTest, AudioComesInFiveSecondChunksWithReversedSamples) {
    // 11025 Hz, so that five seconds of 4 KiB packets fit the chunk capacity of 100 frames.
    int chunks = 0;
    const fwtest::Drained out = ReversedWave("t/13", 13.0, 11025, 12.0, &chunks);
    EXPECT_EQ(chunks, 3);  // 7..12, 2..7, 0..2
    ASSERT_FALSE(out.pts.empty());
    EXPECT_EQ(out.pts.front(), 0);
    for (size_t i = 1; i < out.pts.size(); ++i) {
        EXPECT_GT(out.pts[i], out.pts[i - 1]);  // counts output samples
    }
    EXPECT_NEAR(static_cast<double>(out.samples), 12.0 * 44100, 64);
    // The rising ramp t/13 comes out falling: from 12/13 down to 0.
    ASSERT_GT(out.firstChannel.size(), 1000u);
    EXPECT_NEAR(out.firstChannel[200], 12.0 / 13.0, 0.01);
    EXPECT_NEAR(out.firstChannel[out.firstChannel.size() - 200], 0.0, 0.01);
    size_t rises = 0;
    for (size_t i = 100; i + 1 < out.firstChannel.size(); i += 100) {
        rises += out.firstChannel[i + 1] > out.firstChannel[i - 99] + 1e-3 ? 1 : 0;
    }
    EXPECT_EQ(rises, 0u);
}

TEST_F(ReverseDecoderTest, AOneSecondRampComesOutFallingWithPtsFromZero) {
    int chunks = 0;
    const fwtest::Drained out = ReversedWave("t", 1.0, 44100, 1.0, &chunks);
    EXPECT_EQ(chunks, 1);
    ASSERT_FALSE(out.pts.empty());
    EXPECT_EQ(out.pts.front(), 0);
    EXPECT_EQ(out.samples, 44100);
    ASSERT_EQ(out.firstChannel.size(), 44100u);
    EXPECT_NEAR(out.firstChannel.front(), 1.0, 0.001);
    EXPECT_NEAR(out.firstChannel.back(), 0.0, 0.001);
    for (size_t i = 1; i < out.firstChannel.size(); ++i) {
        ASSERT_LE(out.firstChannel[i], out.firstChannel[i - 1] + 1e-4) << i;
    }
}

TEST_F(ReverseDecoderTest, AResamplerThatCannotBeMadeEndsTheRunWithOneLine) {
    // Three chunks of audio; the first frame handed out already fails.
    ASSERT_TRUE(fwtest::MakeWave(folder.File("tone.wav"), "sin(2*PI*440*t)", 12.0, 11025));
    file = fwtest::Record(folder.File("tone.wav"), FILE_KIND_AUDIO);
    LogCapture log;
    ReverseDecoder decoder(nullptr, false);
    decoder.setAudioParameters(fwtest::kStereoMask, 44100, 1000);  // no such sample format
    FrameQueue queue(1000);
    ASSERT_TRUE(decoder.start(nullptr, file, &queue, 0.0, 12.0));
    decoder.waitIdle();
    EXPECT_TRUE(queue.isFinished());
    EXPECT_TRUE(fwtest::Drain(queue).pts.empty());
    EXPECT_LE(decoder.chunkCount(), 2);  // the chunk after the failing one is not handed out
    size_t lines = 0;
    for (const auto& line : log.All()) {
        lines += line.message.find("Failed to initialize the resampling context") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1u);
}

// Seeks that land where they should not, on the 10 s clip (1/12800 s ticks, 512 per frame, key
// frames every second). Without a speed attribute each frame leaves with the time of the frame after
// it in the file, so a range [a, b] handed out completely gives every time from a (or a + 1 frame)
// up to b + 1 frame once.
class ReverseSeekTest : public fwtest::ClipSuite {
protected:
    static constexpr int64_t kFrame = 512;
    static constexpr int64_t kSecond = 12800;

    struct Run {
        std::vector<int64_t> seeks;
        fwtest::Drained out;
        bool finished = false;
    };
    static Run Reverse(const DecoderIo& io, double start, double length) {
        Run run;
        FileFmt* record = fwtest::Record(LongClip(), FILE_KIND_VIDEO);
        {
            ReverseDecoder decoder(nullptr, false);
            decoder.setIo(io);
            FrameQueue queue(200);
            EXPECT_TRUE(decoder.start(nullptr, record, &queue, start, length));
            decoder.waitIdle();
            run.seeks = decoder.seekTargets();
            run.out = fwtest::Drain(queue);
            run.finished = queue.isFinished();
        }
        releaseFileFmt(&record);
        return run;
    }
    // Every frame of [start, end] once, in the order the range plays backwards.
    static void ExpectWholeRange(const Run& run, int64_t start, int64_t end) {
        const std::vector<int64_t> distinct = fwtest::Distinct(run.out.pts);
        ASSERT_FALSE(distinct.empty());
        EXPECT_EQ(distinct.size(), run.out.pts.size());
        EXPECT_TRUE(fwtest::Contiguous(distinct, kFrame));
        EXPECT_GE(distinct.front(), start);
        EXPECT_LE(distinct.front(), start + kFrame);
        EXPECT_EQ(distinct.back(), end + kFrame);
    }
};

TEST_F(ReverseSeekTest, ALateLandingSeeksFurtherBackUntilItLiesBeforeThePointTheChunkNeeds) {
    using fwtest::Landing;
    struct Case {
        const char* name;
        std::vector<Landing> script;
        Landing rest;
        double start;
        std::vector<int64_t> seeks;
    };
    // Range 6.4 .. 7.4 s: the chunk needs the frames from 6.4 s (81920). The landing on 7.0 s is
    // late; the re-seek 100 frames before the chunk end (3.4 s + 1 tick) lands on 4.0 s, after
    // its own target but before 6.4 s, which is all the chunk needs.
    const Case keyAfter{"every seek lands on the next key frame", {}, {Landing::KeyAfter}, 6.4, {81920, 43521}};
    // Range 8.0 .. 9.0 s: the first chunk's seeks all land on 9.0 s; ten re-seeks, 50 frames further
    // back each (not below the file's start), then the late frame is taken; the next chunk, which
    // ends at 9.0 s, seeks to 8.0 s as asked.
    const Case stuck{"the first chunk's seeks land late",
                     std::vector<Landing>(11, {Landing::Fixed, 9000000}),
                     {},
                     8.0,
                     {102400, 64001, 38401, 12801, 0, 0, 0, 0, 0, 0, 0, 102400}};
    for (const Case& c : {keyAfter, stuck}) {
        SCOPED_TRACE(c.name);
        DecoderIo io = fwtest::ScriptedSeeks(c.script, c.rest);
        const Run run = Reverse(io, c.start, 1.0);
        EXPECT_EQ(run.seeks, c.seeks);
        EXPECT_TRUE(run.finished);
        const auto start = std::llround(c.start * kSecond);
        ExpectWholeRange(run, start, start + kSecond);
    }
}

TEST_F(ReverseSeekTest, AnEndOfFileBeforeAnyPacketSeeksTenFramesFurtherEachTime) {
    using fwtest::Landing;
    // Range 8.0 .. 9.0 s: the chunk ends at 9.0 s + 1 tick (115201); an end of file answers with
    // seeks to 60, 70, ... frames before it.
    std::vector<int64_t> always = {102400};
    for (int n = 1; n <= 10; ++n) {
        always.push_back(115201 - (50 + 10 * n) * kFrame);
    }
    struct Case {
        const char* name;
        int endings;
        std::vector<int64_t> seeks;
        bool frames;
    };
    for (const Case& c : {Case{"twice", 2, {102400, 84481, 79361}, true}, Case{"always", 100, always, false}}) {
        SCOPED_TRACE(c.name);
        const Run run = Reverse(fwtest::ScriptedSeeks(std::vector<Landing>(c.endings, {Landing::AtEnd})), 8.0, 1.0);
        EXPECT_EQ(run.seeks, c.seeks);
        EXPECT_TRUE(run.finished);
        if (c.frames) {
            ExpectWholeRange(run, 8 * kSecond, 9 * kSecond);
        } else {
            EXPECT_TRUE(run.out.pts.empty());
        }
    }
}

TEST(ReverseAudioSamplesTest, PlanarAndInterleavedFormatsAreReversedBySampleFrame) {
    for (AVSampleFormat format : {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P}) {
        SCOPED_TRACE(av_get_sample_fmt_name(format));
        AVFrame* frame = av_frame_alloc();
        frame->format = format;
        frame->nb_samples = 3;
        av_channel_layout_default(&frame->ch_layout, 2);
        ASSERT_GE(av_frame_get_buffer(frame, 0), 0);
        // Left 1 2 3, right 10 20 30.
        const int16_t left[] = {1, 2, 3};
        const int16_t right[] = {10, 20, 30};
        for (int i = 0; i < 3; ++i) {
            if (format == AV_SAMPLE_FMT_S16) {
                reinterpret_cast<int16_t*>(frame->data[0])[2 * i] = left[i];
                reinterpret_cast<int16_t*>(frame->data[0])[2 * i + 1] = right[i];
            } else {
                reinterpret_cast<int16_t*>(frame->data[0])[i] = left[i];
                reinterpret_cast<int16_t*>(frame->data[1])[i] = right[i];
            }
        }
        ReverseAudioSamples(frame);
        for (int i = 0; i < 3; ++i) {
            const int16_t l = format == AV_SAMPLE_FMT_S16 ? reinterpret_cast<int16_t*>(frame->data[0])[2 * i]
                                                          : reinterpret_cast<int16_t*>(frame->data[0])[i];
            const int16_t r = format == AV_SAMPLE_FMT_S16 ? reinterpret_cast<int16_t*>(frame->data[0])[2 * i + 1]
                                                          : reinterpret_cast<int16_t*>(frame->data[1])[i];
            EXPECT_EQ(l, left[2 - i]);
            EXPECT_EQ(r, right[2 - i]);
        }
        av_frame_free(&frame);
    }
}

}  // namespace
