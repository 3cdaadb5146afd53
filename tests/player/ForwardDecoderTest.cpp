// The forward clip decoder over clips made by the ffmpeg tool.

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <fstream>
#include <iterator>
#include <memory>

#include "ClipDecodeSupport.h"
#include "base/UsableProcessors.h"
#include "player/DecoderHandover.h"
#include "player/ForwardDecoder.h"
#include "player/ItemWatcher.h"
#include "support/LogCapture.h"

namespace {

// A queued picture: its pts and a digest of its samples.
struct Picture {
    int64_t pts;
    uint64_t digest;
    bool operator==(const Picture&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Picture& picture) {
    return out << picture.pts << "/" << std::hex << picture.digest << std::dec;
}

// Pops until the queue is finished and empty.
std::vector<Picture> Pictures(FrameQueue& queue) {
    std::vector<Picture> pictures;
    while (AVFrame* frame = queue.pop(true)) {
        const auto format = static_cast<AVPixelFormat>(frame->format);
        const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
        uint64_t digest = 1469598103934665603ull;
        for (int plane = 0; descriptor != nullptr && plane < 4 && frame->data[plane] != nullptr; ++plane) {
            const bool chroma = plane == 1 || plane == 2;
            const int rows = chroma ? AV_CEIL_RSHIFT(frame->height, descriptor->log2_chroma_h) : frame->height;
            const int bytes = av_image_get_linesize(format, frame->width, plane);
            for (int row = 0; row < rows; ++row) {
                const uint8_t* line = frame->data[plane] + static_cast<ptrdiff_t>(row) * frame->linesize[plane];
                for (int i = 0; i < bytes; ++i) {
                    digest = (digest ^ line[i]) * 1099511628211ull;
                }
            }
        }
        pictures.push_back({frame->pts, digest});
        av_frame_free(&frame);
    }
    return pictures;
}

class ForwardDecoderTest : public fwtest::ClipSuite {
protected:
    void TearDown() override { releaseFileFmt(&file); }

    // Opens the shared clip's video.
    FileFmt* clip() {
        file = fwtest::Record(Clip(), FILE_KIND_VIDEO);
        return file;
    }
    // Seconds of a queued video pts.
    double seconds(int64_t pts) const { return static_cast<double>(pts) * av_q2d(file->timeBase); }

    FileFmt* file = nullptr;
};

TEST_F(ForwardDecoderTest, ARangeGivesItsFramesInOrderAndASecondStartWhileBusyIsRefused) {
    ForwardDecoder decoder(nullptr, false);
    // A queue of two frames keeps the decoder busy until the range is taken: a decoder that had
    // already delivered the whole range would take the second start, into a queue nobody empties.
    FrameQueue queue(2);
    FrameQueue refused(4);
    ASSERT_TRUE(decoder.start(clip(), &queue, 2.0, 1.0));
    EXPECT_FALSE(decoder.start(file, &refused, 0.0, 1.0));
    EXPECT_TRUE(refused.isFinished());
    const fwtest::Drained out = fwtest::Drain(queue);
    decoder.waitIdle();
    // 2.00 up to 3.00 s; the frame exactly at the end of the range may be included.
    ASSERT_GE(out.pts.size(), 25u);
    ASSERT_LE(out.pts.size(), 26u);
    EXPECT_NEAR(seconds(out.pts.front()), 2.0, 1e-6);
    for (size_t i = 1; i < out.pts.size(); ++i) {
        EXPECT_NEAR(seconds(out.pts[i] - out.pts[i - 1]), 0.04, 1e-6);
    }
    EXPECT_LE(seconds(out.pts.back()), 3.0 + 1e-6);
}

TEST_F(ForwardDecoderTest, ANearbyRangeIsServedFromTheCacheAndAFarOneSeeks) {
    // With a watcher the input and the decoder stay open from one range to the next.
    ItemWatcher watcher;
    ForwardDecoder decoder(&watcher, false);
    clip();
    struct Case {
        double start;
        bool seeks;
    };
    FrameQueue first(200);
    ASSERT_TRUE(decoder.start(file, &first, 0.0, 1.0));
    decoder.waitIdle();
    EXPECT_EQ(fwtest::Drain(first).pts.size(), 26u);
    EXPECT_EQ(decoder.cachedFrames(), 26u);
    for (const Case& c : {Case{0.4, false}, Case{3.0, true}}) {
        SCOPED_TRACE(c.start);
        FrameQueue queue(200);
        ASSERT_TRUE(decoder.start(file, &queue, c.start, 0.4));
        decoder.waitIdle();
        EXPECT_EQ(decoder.lastStartSeeked(), c.seeks);
        const fwtest::Drained out = fwtest::Drain(queue);
        ASSERT_FALSE(out.pts.empty());
        EXPECT_NEAR(seconds(out.pts.front()), c.start, 1e-6);
        EXPECT_NEAR(seconds(out.pts.back()), c.start + 0.4, 1e-6);
    }
}

TEST_F(ForwardDecoderTest, ALateSeekIsRepeatedFurtherBackAtMostTenTimes) {
    fwtest::TempFolder own;
    // 44 s of small pictures, so that 1000 frames before the start still lie inside the file.
    ASSERT_TRUE(fwtest::MakeTestClip(own.File("long.mp4"), 44.0, "25", "64x36"));
    file = fwtest::Record(own.File("long.mp4"), FILE_KIND_VIDEO);
    ForwardDecoder decoder(nullptr, false);
    DecoderIo io;
    // Every seek lands on the key frame at 41 s, after the requested start.
    io.seek = [](AVFormatContext* context, int, int64_t, int64_t) {
        return av_seek_frame(context, -1, 41000000, AVSEEK_FLAG_BACKWARD);
    };
    decoder.setIo(io);
    FrameQueue queue(200);
    ASSERT_TRUE(decoder.start(file, &queue, 40.5, 1.0));
    decoder.waitIdle();
    const fwtest::Drained out = fwtest::Drain(queue);
    const int64_t frame = 512;  // 1/12800 ticks
    const int64_t start = static_cast<int64_t>(40.5 * 12800);
    std::vector<int64_t> expected = {start};
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 20}) {
        expected.push_back(start - n * 50 * frame);
    }
    EXPECT_EQ(decoder.seekTargets(), expected);
    ASSERT_FALSE(out.pts.empty());  // after the last attempt the late frames are taken
    EXPECT_NEAR(seconds(out.pts.front()), 41.0, 1e-6);
}

TEST_F(ForwardDecoderTest, AnEndOfFileBeforeTheStartSeeksFiftyFramesFurtherBackEachTime) {
    // The seeks land at the end of the file, as on a file whose index points past its data; each
    // one goes 50 frames (2 s) further back until the range start has been decoded.
    const int64_t frame = 512;  // 1/12800 ticks
    const int64_t start = 8 * 12800;
    struct Case {
        const char* name;
        int endings;  // seeks that land at the end; the rest land where asked
        size_t seeks;
        bool frames;
    };
    for (const Case& c : {Case{"three", 3, 4, true}, Case{"always", 100, 11, false}}) {
        SCOPED_TRACE(c.name);
        FileFmt* record = fwtest::Record(LongClip(), FILE_KIND_VIDEO);
        ForwardDecoder decoder(nullptr, false);
        decoder.setIo(fwtest::ScriptedSeeks(std::vector<fwtest::Landing>(c.endings, {fwtest::Landing::AtEnd})));
        FrameQueue queue(200);
        ASSERT_TRUE(decoder.start(record, &queue, 8.0, 1.0));
        decoder.waitIdle();
        const fwtest::Drained out = fwtest::Drain(queue);
        std::vector<int64_t> expected;
        for (size_t n = 0; n < c.seeks; ++n) {
            expected.push_back(start - static_cast<int64_t>(n) * 50 * frame);
        }
        EXPECT_EQ(decoder.seekTargets(), expected);
        EXPECT_TRUE(queue.isFinished());
        if (c.frames) {
            // From the frame that still shows at the start up to the end of the range, in order.
            ASSERT_FALSE(out.pts.empty());
            EXPECT_GE(out.pts.front(), start - frame);
            EXPECT_LE(out.pts.front(), start);
            EXPECT_EQ(out.pts.back(), 9 * 12800);
            EXPECT_EQ(fwtest::Distinct(out.pts), out.pts);
            EXPECT_TRUE(fwtest::Contiguous(out.pts, frame));
        } else {
            EXPECT_TRUE(out.pts.empty());  // after ten attempts the range ends with nothing
        }
        releaseFileFmt(&record);
    }
}

TEST_F(ForwardDecoderTest, SourcesOfAtLeastTwiceTheTargetRateLoseEverySecondFrame) {
    fwtest::TempFolder own;
    struct Case {
        const char* rate;
        bool deinterlace;
        bool thinned;
    };
    for (const Case& c : {Case{"60", false, true}, Case{"50", false, true}, Case{"49", false, false},
                          Case{"60", true, false}}) {
        SCOPED_TRACE(std::string(c.rate) + (c.deinterlace ? " deinterlaced" : ""));
        const std::string path = own.File(std::string("r") + c.rate + ".mp4");
        ASSERT_TRUE(fwtest::MakeTestClip(path, 1.0, c.rate, "64x36", 25));
        FileFmt* record = fwtest::Record(path, FILE_KIND_VIDEO);
        record->deinterlace = c.deinterlace;
        ForwardDecoder decoder(nullptr, false);
        decoder.setVideoParameters(-1, 25.0);
        FrameQueue queue(200);
        ASSERT_TRUE(decoder.start(record, &queue, 0.0, 0.5));
        decoder.waitIdle();
        const fwtest::Drained out = fwtest::Drain(queue);
        ASSERT_GT(out.pts.size(), 5u);
        const AVRational base = record->timeBase;
        const double step = 1.0 / std::stod(c.rate) * (c.thinned ? 2 : 1);
        for (size_t i = 1; i < out.pts.size(); ++i) {
            EXPECT_NEAR(static_cast<double>(out.pts[i] - out.pts[i - 1]) * av_q2d(base), step, 1e-3);
        }
        releaseFileFmt(&record);
    }
}

TEST_F(ForwardDecoderTest, AnExportRangeThatGoesOnInItsFileDecodesOnWithTheDecoderBeforeIt) {
    // Two records of one file, as two sources of an export's lane have. The second range either
    // decodes on where the first one stopped, without a seek, or opens afresh; either way it hands
    // on exactly the pictures a decoder opened afresh for it does.
    fwtest::TempFolder own;
    const std::string twice = own.File("r50.mp4");
    ASSERT_TRUE(fwtest::MakeTestClip(twice, 2.0, "50", "64x36", 25));
    struct Case {
        const char* name;
        std::string path;
        double firstStart;
        double firstLength;
        double nextStart;
        double nextLength;
        bool decodesOn;
    };
    // The suite's clip: 4 s at 25 frames/s, key frames every second.
    for (const Case& c : {Case{"butted", Clip(), 0.0, 1.5, 1.5, 0.5, true},
                          Case{"after a small gap", Clip(), 0.0, 1.5, 1.8, 0.5, true},
                          Case{"the held last picture after the end of the file", Clip(), 3.0, 1.0, 3.999, 0.001, true},
                          Case{"past the end of the file: its last picture", Clip(), 3.0, 1.0, 4.2, 0.5, true},
                          Case{"at twice the rate, every second picture taken", twice, 0.0, 1.3, 1.3, 0.5, true},
                          Case{"overlapping", Clip(), 0.0, 1.5, 1.0, 0.5, false},
                          Case{"far on", Clip(), 0.0, 1.0, 3.0, 0.5, false}}) {
        SCOPED_TRACE(c.name);
        const auto record = [&c] {
            return std::unique_ptr<FileFmt, void (*)(FileFmt*)>(fwtest::Record(c.path, FILE_KIND_VIDEO),
                                                                [](FileFmt* r) { releaseFileFmt(&r); });
        };
        const auto first = record();
        const auto next = record();
        const auto alone = record();
        DecoderHandover handover;
        ForwardDecoder before(nullptr, true);
        ForwardDecoder after(nullptr, true);
        ForwardDecoder fresh(nullptr, true);
        for (ForwardDecoder* decoder : {&before, &after, &fresh}) {
            decoder->setVideoParameters(AV_PIX_FMT_YUV420P, 25.0);
        }
        FrameQueue firstQueue(200);
        ASSERT_TRUE(before.start(first.get(), &firstQueue, c.firstStart, c.firstLength, &handover, true));
        EXPECT_FALSE(Pictures(firstQueue).empty());
        before.waitIdle();
        EXPECT_TRUE(handover.holds());  // decoded to the range's end, or to the file's
        EXPECT_EQ(first->formatContext, nullptr);  // the input went with the state

        // An export opens each source's own input before the run.
        ASSERT_TRUE(ensureFileOpen(next.get()));
        FrameQueue nextQueue(200);
        ASSERT_TRUE(after.start(next.get(), &nextQueue, c.nextStart, c.nextLength, &handover, false));
        const std::vector<Picture> handed = Pictures(nextQueue);
        after.waitIdle();
        EXPECT_EQ(after.lastStartDecodedOn(), c.decodesOn);
        EXPECT_EQ(after.seekTargets().empty(), c.decodesOn);
        EXPECT_FALSE(handover.holds());  // taken, or let go

        FrameQueue aloneQueue(200);
        ASSERT_TRUE(fresh.start(alone.get(), &aloneQueue, c.nextStart, c.nextLength));
        const std::vector<Picture> expected = Pictures(aloneQueue);
        fresh.waitIdle();
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(handed, expected);
    }
}

TEST_F(ForwardDecoderTest, ARangeAfterTheEndGivesTheLastFrameOnce) {
    ForwardDecoder decoder(nullptr, false);
    FrameQueue queue(50);
    ASSERT_TRUE(decoder.start(clip(), &queue, 6.0, 1.0));
    decoder.waitIdle();
    const fwtest::Drained out = fwtest::Drain(queue);
    ASSERT_EQ(out.pts.size(), 1u);
    EXPECT_NEAR(seconds(out.pts[0]), 3.96, 1e-6);
}

TEST_F(ForwardDecoderTest, AHardwareDecoderThatRefusesAPacketGoesOnInSoftware) {
    clip()->hwDevice = "vaapi";
    ForwardDecoder decoder(nullptr, false);
    DecoderIo io;
    int refusals = 1;
    io.sendPacket = [&refusals](AVCodecContext* codec, const AVPacket* packet) {
        if (packet != nullptr && refusals > 0) {
            --refusals;
            return AVERROR(EINVAL);
        }
        return avcodec_send_packet(codec, packet);
    };
    decoder.setIo(io);
    FrameQueue queue(50);
    ASSERT_TRUE(decoder.start(file, &queue, 0.0, 0.4));
    decoder.waitIdle();
    EXPECT_EQ(fwtest::Drain(queue).pts.size(), 11u);
    EXPECT_TRUE(file->hwDevice.empty());
}

TEST_F(ForwardDecoderTest, AnExportDecoderOpensWithAtMostTwoThreadsAndStillGivesEveryFrame) {
    // The frame threads of a decoder each hold pictures; the export's decoders keep two, one on two
    // processors or fewer, where the encoder takes them all.
    struct Rule {
        bool exportMode;
        int32_t requested;
        int processors;
        int expected;
    };
    for (const Rule& r : {Rule{false, 6, 2, 6}, Rule{false, 3, 1, 3}, Rule{true, 6, 15, 2}, Rule{true, 3, 3, 2},
                          Rule{true, 3, 2, 1}, Rule{true, 3, 1, 1}, Rule{true, 1, 8, 1}}) {
        EXPECT_EQ(DecoderThreadsFor(r.exportMode, r.requested, r.processors), r.expected)
            << "export " << r.exportMode << ", " << r.requested << " threads asked on " << r.processors
            << " processors";
    }
    // The real decoder opens with what the rule gives on this process's processors.
    struct Case {
        bool exportMode;
        int32_t requested;
        int expected;
    };
    for (const Case& c : {Case{false, 6, 6}, Case{true, 6, DecoderThreadsFor(true, 6, UsableProcessors())},
                          Case{true, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << "export " << c.exportMode << ", " << c.requested << " threads asked");
        clip()->threadCount = c.requested;
        ForwardDecoder decoder(nullptr, c.exportMode);
        DecoderIo io;
        int opened = -1;
        io.sendPacket = [&opened](AVCodecContext* codec, const AVPacket* packet) {
            opened = codec->thread_count;
            return avcodec_send_packet(codec, packet);
        };
        decoder.setIo(io);
        FrameQueue queue(50);
        ASSERT_TRUE(decoder.start(file, &queue, 0.0, 0.4));
        decoder.waitIdle();
        EXPECT_EQ(opened, c.expected);
        EXPECT_EQ(fwtest::Drain(queue).pts.size(), 11u);
        decoder.stop();
        releaseFileFmt(&file);
    }
}

TEST_F(ForwardDecoderTest, AudioRangesGiveExactlyTheirSamples) {
    fwtest::TempFolder own;
    ASSERT_TRUE(fwtest::MakeAudioOnly(own.File("tone.m4a"), 4.0));
    // Two MP3 files back to back: the second one's ID3 tag sits inside the stream.
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1.5", "-c:a", "libmp3lame",
                                   own.File("part.mp3")}));
    {
        std::ifstream part(own.File("part.mp3"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(part)), std::istreambuf_iterator<char>());
        ASSERT_EQ(bytes.compare(0, 3, "ID3"), 0);
        ASSERT_TRUE(fwtest::WriteText(own.File("joined.mp3"), bytes + bytes));
    }
    struct Case {
        std::string name;
        double start;
        double length;
        int64_t samples;
    };
    for (const Case& c : {Case{"tone.m4a", 1.0, 2.0, 88200}, Case{"joined.mp3", 0.0, 2.5, 110250}}) {
        SCOPED_TRACE(c.name);
        FileFmt* record = fwtest::Record(own.File(c.name), FILE_KIND_AUDIO);
        ForwardDecoder decoder(nullptr, false);
        decoder.setAudioParameters(fwtest::kStereoMask, 44100, AV_SAMPLE_FMT_FLT);
        FrameQueue queue(400);
        ASSERT_TRUE(decoder.start(record, &queue, c.start, c.length));
        decoder.waitIdle();
        const fwtest::Drained out = fwtest::Drain(queue);
        EXPECT_EQ(out.samples, c.samples);
        ASSERT_FALSE(out.pts.empty());
        EXPECT_EQ(out.pts.front(), 0);
        releaseFileFmt(&record);
    }
}

TEST_F(ForwardDecoderTest, AResamplerThatCannotBeMadeEndsTheRunWithNoFrame) {
    fwtest::TempFolder own;
    ASSERT_TRUE(fwtest::MakeAudioOnly(own.File("tone.m4a"), 1.0));
    file = fwtest::Record(own.File("tone.m4a"), FILE_KIND_AUDIO);
    LogCapture log;
    ForwardDecoder decoder(nullptr, false);
    decoder.setAudioParameters(fwtest::kStereoMask, 44100, 1000);  // no such sample format
    FrameQueue queue(50);
    ASSERT_TRUE(decoder.start(file, &queue, 0.0, 1.0));
    decoder.waitIdle();
    EXPECT_TRUE(fwtest::Drain(queue).pts.empty());
    EXPECT_TRUE(queue.isFinished());
    EXPECT_TRUE(log.Has(LOG_ERROR, "Failed to initialize the resampling context"));
}

TEST_F(ForwardDecoderTest, AFileThatCannotBeOpenedFinishesTheQueue) {
    file = fwtest::Record(folder->File("missing.mp4"), FILE_KIND_VIDEO);
    ForwardDecoder decoder(nullptr, false);
    FrameQueue queue(4);
    EXPECT_FALSE(decoder.start(file, &queue, 0.0, 1.0));
    EXPECT_TRUE(queue.isFinished());
    EXPECT_TRUE(decoder.isIdle());
}

}  // namespace
