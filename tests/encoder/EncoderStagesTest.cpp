/*
 * Checks the stages that carry pictures and sound to an encoder: the bounded queues between them,
 * the video and audio filters, the regrouping of samples into encoder frames, and the opening of
 * encoders with their errors. The stage tests share one path: they fill an input queue and close
 * it with a null pointer, hand it over with setInput, then call run or getFrame and read results
 * until null comes back. The queue tests use real threads and short sleeps to show that a full
 * queue blocks. Frames belong to the queue once pushed and to the test once popped, so whatever is
 * popped is freed by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "frame/FrameNode.h"
#include "encoder/EncoderStages.h"
#include "X265LeakScope.h"
#include "support/LogCapture.h"

// The tests live in the encoder's namespace rather than using it, so that its names do not reach the
// sources compiled in one unit with this one.
namespace encoder {

namespace {

// Owns the muxer context an encoder is opened against. Tests declare it before the encoder, so the
// encoder is destroyed first and never outlives the context it was given. The member's initializer
// runs before the constructor body, so the pointer is null if the allocation fails, and
// avformat_free_context accepts null.
struct FormatContext {
    explicit FormatContext(const char* name) { avformat_alloc_output_context2(&context, nullptr, name, nullptr); }
    ~FormatContext() { avformat_free_context(context); }
    AVFormatContext* context = nullptr;
};

// Builds a frame with the same value in all samples; the caller owns it until it is pushed. The
// format has to be a packed float one, because the loop writes the samples of all channels one
// after another into the first plane.
AVFrame* floatFrame(int samples, int channels, float value, AVSampleFormat format = AV_SAMPLE_FMT_FLT) {
    AVFrame* frame = av_frame_alloc();
    frame->nb_samples = samples;
    frame->format = format;
    frame->sample_rate = 44100;
    av_channel_layout_default(&frame->ch_layout, channels);
    av_frame_get_buffer(frame, 0);
    auto* data = reinterpret_cast<float*>(frame->data[0]);
    for (int i = 0; i < samples * channels; ++i) {
        data[i] = value;
    }
    return frame;
}

// Paints one half white and the other black, so that a vertical flip shows in the first and last
// rows. With height 16 and whiteTop set, rows 0 to 7 are 255 and rows 8 to 15 are 0.
AVFrame* rgbaFrame(int width, int height, bool whiteTop) {
    AVFrame* frame = av_frame_alloc();
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_RGBA;
    av_frame_get_buffer(frame, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t v = (y < height / 2) == whiteTop ? 255 : 0;
        for (int x = 0; x < width * 4; ++x) {
            // Rows are addressed through linesize, since the allocator may pad them beyond width *
            // 4 bytes. Every fourth byte is alpha and stays 255, so the black half is opaque too.
            frame->data[0][y * frame->linesize[0] + x] = (x % 4 == 3) ? 255 : v;
        }
    }
    return frame;
}

// The 32x16 RGBA read-backs of a 25 frames/s export.
VideoParameter readBackParameter() {
    VideoParameter in;
    in.width = 32;
    in.height = 16;
    in.pixelFormat = AV_PIX_FMT_RGBA;
    in.timeBase = Ratio{1, 25};
    return in;
}

// The pixels are left unset: tests that use this frame look at its format, pts and order, not at
// its contents.
AVFrame* yuvFrame(int width, int height) {
    AVFrame* frame = av_frame_alloc();
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUV420P;
    av_frame_get_buffer(frame, 0);
    return frame;
}

// Makes getFrame callable from a test, so the regrouped frames can be looked at before any
// encoding takes place.
class OpenAudioEncoder : public AudioEncoder {
public:
    using AudioEncoder::getFrame;
};

// Sets what the audio tests have in common; the channel layout, rate mode and compression level
// keep the record's defaults unless a test changes them.
AudioParameter audioParameter(const char* encoderName, AVSampleFormat format) {
    AudioParameter parameter;
    parameter.encoderName = encoderName;
    parameter.sampleFormat = format;
    parameter.sampleRate = 44100;
    parameter.bitRate = 128000;
    return parameter;
}

}  // namespace

// After stop, pop answers null at once instead of waiting, and the queue stays closed to pushes
// until reopen. No other thread runs here, so a pop or push that waited would hang the test.
TEST(BoundedQueueTest, StoppedPacketQueueFreesQueuedAndLaterPackets) {
    PacketQueue queue(4, &discardPacket);
    queue.push(av_packet_alloc());
    queue.push(av_packet_alloc());
    queue.stop();
    EXPECT_EQ(queue.pop(), nullptr);  // although packets had been queued
    EXPECT_EQ(queue.size(), 0u);
    queue.push(av_packet_alloc());  // freed, not queued (the leak checker watches)
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_FALSE(queue.isOpen());
    queue.reopen();
    // Null is an ordinary element, which is how the end of a stream travels through the queues. A
    // null from front or pop is therefore ambiguous by itself; the size of 1 shows that this one
    // really is queued.
    queue.push(nullptr);
    EXPECT_EQ(queue.front(), nullptr);
    EXPECT_EQ(queue.size(), 1u);
}

TEST(BoundedQueueTest, FrameQueueFreesFramesLeftOnStop) {
    encoder::FrameQueue queue(2, &discardFrame);
    queue.push(floatFrame(16, 2, 0.f));
    // With true, finish drops what is still queued: the frame pushed before it does not come out
    // of pop, and neither does the one pushed after it.
    queue.finish(true);
    queue.push(floatFrame(16, 2, 0.f));
    EXPECT_EQ(queue.pop(), nullptr);
}

// Returns null when the buffer can't be allocated, because av_frame_free also clears the pointer.
// The pixels stay unset, as only the buffer's size matters to a bytes budget.
static AVFrame* PictureFrame(int width, int height, AVPixelFormat format) {
    AVFrame* frame = av_frame_alloc();
    frame->width = width;
    frame->height = height;
    frame->format = format;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
    }
    return frame;
}

TEST(BoundedQueueTest, ABytesBudgetHoldsFewFullSizePicturesButManySmallOnes) {
    // 4 MiB: one 1080p RGBA picture (8.3 MB), one 1080p YUV 4:2:0 one (3.1 MB), one 2160p YUV 4:2:0
    // one (12.5 MB), two 720p YUV 4:2:0 ones (1.4 MB each), and as many small ones as the count
    // allows.
    struct Case {
        int width;
        int height;
        AVPixelFormat format;
        // How many pictures go in before the queue is full. Three bare 1280x720 YUV 4:2:0 pictures
        // are 3 * 1,382,400 = 4,147,200 bytes, just under 4 MiB (4,194,304), so the expected two
        // depends on the weight including the padding that av_frame_get_buffer adds. For 64x36 the
        // count limit of 10 is reached long before the bytes.
        size_t fits;
    };
    for (const Case& c : {Case{1920, 1080, AV_PIX_FMT_RGBA, 1}, Case{1920, 1080, AV_PIX_FMT_YUV420P, 1},
                          Case{3840, 2160, AV_PIX_FMT_YUV420P, 1}, Case{1280, 720, AV_PIX_FMT_YUV420P, 2},
                          Case{64, 36, AV_PIX_FMT_YUV420P, 10}}) {
        SCOPED_TRACE(av_get_pix_fmt_name(c.format));
        encoder::FrameQueue queue(10, &discardFrame, kVideoQueueBytes, &FrameBufferBytes);
        // Nothing pops yet, so these pushes all have to return at once; a budget that admitted
        // fewer pictures would leave the test hanging here instead of failing.
        for (size_t i = 0; i < c.fits; ++i) {
            queue.push(PictureFrame(c.width, c.height, c.format));
        }
        EXPECT_EQ(queue.size(), c.fits);
        // A stage that waits for room before it makes its next picture waits just as long.
        std::atomic<bool> roomy{false};
        std::thread waiter([&] { roomy = queue.waitForRoom(); });
        // Gives the waiter time to return early if it wrongly finds room. A thread that starts
        // late can't fail the check below, since the flag is set only after waitForRoom has
        // returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(roomy);
        AVFrame* taken = queue.pop();
        // The join comes before the refill below. Otherwise the new picture could take the freed
        // room before the waiter has seen it, and the waiter would sleep on.
        waiter.join();
        EXPECT_TRUE(roomy);
        av_frame_free(&taken);
        // Fills the queue again to c.fits, so the pusher that follows meets a full one. For 720p
        // the size goes 2, 1 after the pop, 2 here, 1 after the next pop, and 2 once the pusher
        // gets in.
        queue.push(PictureFrame(c.width, c.height, c.format));
        std::atomic<bool> pushed{false};
        std::thread pusher([&] {
            queue.push(PictureFrame(c.width, c.height, c.format));
            pushed = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(pushed);  // full, by bytes or by count
        AVFrame* first = queue.pop();
        pusher.join();
        EXPECT_TRUE(pushed);
        av_frame_free(&first);
        EXPECT_EQ(queue.size(), c.fits);
        queue.stop();
        EXPECT_EQ(queue.bytes(), 0u);
        // The queue is empty by now, yet the answer is false: it tells a producer to make no
        // further picture, not that the queue is full. Without it a stage waiting for room could
        // not end after a stop.
        EXPECT_FALSE(queue.waitForRoom()) << "a stopped queue answers at once";
    }
    // A picture larger than the whole budget still passes through an empty queue.
    encoder::FrameQueue queue(10, &discardFrame, kVideoQueueBytes, &FrameBufferBytes);
    // 7680 * 4320 * 4 is about 132.7 million bytes, far over the budget. If an empty queue refused
    // it, the push would wait for room that no pop could ever make.
    AVFrame* huge = PictureFrame(7680, 4320, AV_PIX_FMT_RGBA);
    queue.push(huge);
    EXPECT_GT(queue.bytes(), kVideoQueueBytes);
    AVFrame* out = queue.pop();
    EXPECT_EQ(out, huge);
    EXPECT_EQ(queue.bytes(), 0u);
    av_frame_free(&out);
}

// A picture moved from one stage's queue to the next is weighed out of the first (a producer waiting
// for room there wakes) and into the second (which has room for no other), in order; a stopped queue
// on either side moves nothing and the picture stays where it was.
TEST(BoundedQueueTest, AMovedPictureLeavesOneQueueAndFillsTheNext) {
    encoder::FrameQueue before(10, &discardFrame, kVideoQueueBytes, &FrameBufferBytes);
    encoder::FrameQueue after(10, &discardFrame, kVideoQueueBytes, &FrameBufferBytes);
    AVFrame* first = PictureFrame(1920, 1080, AV_PIX_FMT_YUV420P);
    AVFrame* second = PictureFrame(1920, 1080, AV_PIX_FMT_YUV420P);
    // One full-HD picture of about 3.1 MB fills the 4 MiB budget for its kind, since a second
    // would bring it to 6.2 MB. That is why a single push is enough to make the waiter block.
    before.push(first);
    std::atomic<bool> roomy{false};
    std::thread waiter([&] { roomy = before.waitForRoom(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(roomy);
    ASSERT_TRUE(after.moveFrontFrom(before));
    waiter.join();
    EXPECT_TRUE(roomy) << "the producer before the move is woken";
    EXPECT_EQ(before.bytes(), 0u);
    // Reading first is still valid here: the move hands on the pointer itself, and the picture
    // stays queued in the second queue until it is popped below.
    EXPECT_EQ(after.bytes(), FrameBufferBytes(first));
    // An empty source gives false at once; the move does not wait for a picture to arrive.
    EXPECT_FALSE(after.moveFrontFrom(before)) << "nothing left to move";
    before.push(second);
    std::atomic<bool> moved{false};
    // The mover sleeps in waitForRoom while the second queue holds the first picture. The pop
    // below lets it through, and the join makes sure the move is complete before the order is
    // checked.
    std::thread mover([&] {
        // The stage waits for room as it does before each move.
        moved = after.waitForRoom() && after.moveFrontFrom(before);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(moved) << "the next queue holds a full-HD picture already";
    AVFrame* out = after.pop();
    mover.join();
    EXPECT_TRUE(moved);
    EXPECT_EQ(out, first);
    av_frame_free(&out);
    // front only looks, so the second picture still belongs to the queue and must not be freed
    // here; the stop below discards it.
    EXPECT_EQ(after.front(), second);
    before.push(PictureFrame(64, 36, AV_PIX_FMT_YUV420P));
    after.stop();
    EXPECT_FALSE(after.moveFrontFrom(before));
    EXPECT_EQ(before.size(), 1u) << "a stopped queue takes nothing";
}

// A null name or a null value leaves the options untouched, so callers can pass on unset settings
// without checking them first.
TEST(MediaParameterTest, SetOptionIgnoresNullAndReplaces) {
    VideoParameter parameter;
    parameter.setOption(nullptr, "1");
    parameter.setOption("preset", nullptr);
    EXPECT_TRUE(parameter.options.empty());
    parameter.setOption("preset", "slow");
    parameter.setOption("preset", "veryfast");
    // Checked before the lookup below, because operator[] would itself add an entry for a missing
    // name.
    ASSERT_EQ(parameter.options.size(), 1u);
    EXPECT_EQ(parameter.options["preset"], "veryfast");
    parameter.clearOptions();
    EXPECT_TRUE(parameter.options.empty());
}

// Input of any length goes out in frames of the encoder's size; the last frame holds the last
// samples alone where the encoder takes a short last frame (PCM takes any size, FLAC a short last
// one), and is filled with silence to a whole frame where it does not (AC-3).
TEST(AudioEncoderTest, FramesOfAnyLengthBecomeEncoderFramesWithTheLastShortOrSilentToItsEnd) {
    struct Case {
        const char* encoder;
        AVSampleFormat format;
        int total;
        std::vector<int> expectedPts;
        std::vector<int> expectedSizes;
    };
    // 2500 samples make 1024 + 1024 + 452, while 2048 end exactly on a frame and must not give an
    // empty third one. AC-3 gets 1536 and then the remaining 964 followed by 572 of silence. The
    // PCM encoder sets no frame size of its own, so the 1024 comes from the stage.
    const Case cases[] = {
        {"pcm_f32le", AV_SAMPLE_FMT_FLT, 2500, {0, 1024, 2048}, {1024, 1024, 452}},
        {"pcm_f32le", AV_SAMPLE_FMT_FLT, 2048, {0, 1024}, {1024, 1024}},
        {"flac", AV_SAMPLE_FMT_S16, 5000, {0, 4608}, {4608, 392}},
        {"ac3", AV_SAMPLE_FMT_FLTP, 2500, {0, 1536}, {1536, 1536}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoder) + " " + std::to_string(c.total));
        FormatContext format("nut");
        OpenAudioEncoder encoder;
        AudioParameter parameter = audioParameter(c.encoder, c.format);
        // FLAC's block size depends on the compression level, so the level is fixed to get the
        // 4608 expected above.
        parameter.compressionLevel = 5;
        encoder.open(&parameter, format.context);
        ASSERT_NE(encoder.codecContext(), nullptr);
        ASSERT_EQ(encoder.codecContext()->sample_fmt, c.format);
        // All input is queued before anything reads it, so the capacity must exceed the largest
        // case: 5000 samples in pieces of 500 are 10 frames plus the closing null.
        encoder::FrameQueue input(100, &discardFrame);
        // Pieces of 500 don't line up with any of the encoder sizes, so output frames have to be
        // joined from parts of several inputs. The last piece may be shorter: 2048 ends with one
        // of 48.
        for (int sent = 0; sent < c.total; sent += 500) {
            const int count = std::min(500, c.total - sent);
            AVFrame* frame = av_frame_alloc();
            frame->nb_samples = count;
            frame->format = c.format;
            frame->sample_rate = 44100;
            av_channel_layout_default(&frame->ch_layout, 2);
            ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
            const bool planar = av_sample_fmt_is_planar(c.format) != 0;
            for (int plane = 0; plane < (planar ? 2 : 1); ++plane) {
                // A planar frame has one plane for each channel with count values in it; a packed
                // frame has a single plane holding both channels interleaved, hence twice as many.
                const int values = planar ? count : count * 2;
                for (int i = 0; i < values; ++i) {
                    if (c.format == AV_SAMPLE_FMT_S16) {
                        reinterpret_cast<int16_t*>(frame->extended_data[plane])[i] = 1000;
                    } else {
                        reinterpret_cast<float*>(frame->extended_data[plane])[i] = 0.5f;
                    }
                }
            }
            input.push(frame);
        }
        input.push(nullptr);
        encoder.setInput(&input);
        std::vector<int> pts;
        std::vector<int> sizes;
        // The input frames carry no pts, so the ones collected here are counted by the encoder in
        // samples. The loop ends when getFrame returns null after the rest has been handed out.
        while (AVFrame* frame = encoder.getFrame()) {
            pts.push_back(static_cast<int>(frame->pts));
            sizes.push_back(frame->nb_samples);
            // The first side of the last real sample, and of the silence after it up to the frame's end.
            const int real = std::min(frame->nb_samples, c.total - static_cast<int>(frame->pts));
            const bool planar = av_sample_fmt_is_planar(c.format) != 0;
            // Reads a sample of the first channel in any of the three layouts. In packed stereo it
            // sits at every second value, and the 16-bit 1000 is divided by 2000 so that all
            // formats compare with 0.5.
            auto at = [&](int sample) {
                const int index = planar ? sample : 2 * sample;
                return c.format == AV_SAMPLE_FMT_S16
                           ? reinterpret_cast<const int16_t*>(frame->extended_data[0])[index] / 2000.0f
                           : reinterpret_cast<const float*>(frame->extended_data[0])[index];
            };
            EXPECT_FLOAT_EQ(at(real - 1), 0.5f);
            // Reached only for a padded frame. The second AC-3 frame starts at 1536 and has 2500 -
            // 1536 = 964 real samples, so 963 is the last with sound and 964 to 1535 must be zero.
            // Short last frames have real equal to nb_samples and skip this.
            if (real < frame->nb_samples) {
                EXPECT_FLOAT_EQ(at(real), 0.f) << "tail must be silent";
                EXPECT_FLOAT_EQ(at(frame->nb_samples - 1), 0.f);
            }
            av_frame_free(&frame);
        }
        EXPECT_EQ(pts, c.expectedPts);
        EXPECT_EQ(sizes, c.expectedSizes);
    }
}

TEST(AudioEncoderTest, NonFiniteSamplesBecomeZeroWithOneWarningEach) {
    LogCapture log;
    FormatContext format("nut");
    OpenAudioEncoder encoder;
    AudioParameter parameter = audioParameter("pcm_f32le", AV_SAMPLE_FMT_FLT);
    encoder.open(&parameter, format.context);
    encoder::FrameQueue input(4, &discardFrame);
    // 1024 samples fill exactly one encoder frame, so the positions spoiled below are the same in
    // the output.
    AVFrame* frame = floatFrame(1024, 2, 0.25f);
    auto* data = reinterpret_cast<float*>(frame->data[0]);
    // In interleaved stereo, value 3 is the second channel of sample 1, and values 10 and 11 are
    // both channels of sample 5. Value 4 stays as it was, to show that good samples are left
    // alone.
    data[3] = std::numeric_limits<float>::quiet_NaN();
    data[10] = std::numeric_limits<float>::infinity();
    data[11] = -std::numeric_limits<float>::infinity();
    input.push(frame);
    input.push(nullptr);
    encoder.setInput(&input);
    AVFrame* out = encoder.getFrame();
    ASSERT_NE(out, nullptr);
    const auto* samples = reinterpret_cast<const float*>(out->data[0]);
    EXPECT_EQ(samples[3], 0.f);
    EXPECT_EQ(samples[10], 0.f);
    EXPECT_EQ(samples[11], 0.f);
    EXPECT_EQ(samples[4], 0.25f);
    av_frame_free(&out);
    size_t warnings = 0;
    for (const auto& line : log.All()) {
        // Adds 1 for a line that has both the level and the text. The text is matched literally,
        // so rewording the warning in the encoder breaks this count.
        warnings += line.level == LOG_WARN && line.message.find("audio-log: getFrame:NaN/+-Inf") != std::string::npos;
    }
    EXPECT_EQ(warnings, 3u);
}

// Mode 2 turns on the encoder's average bit rate option, mode 1 leaves it off for a constant rate,
// and mode 0 selects quality-based coding through the QSCALE flag.
TEST(EncoderOpenTest, Mp3RateModes) {
    struct Case {
        int mode;
        int64_t abr;
        bool qscale;
    };
    for (const Case& c : {Case{2, 1, false}, Case{1, 0, false}, Case{0, 0, true}}) {
        FormatContext format("mp3");
        AudioEncoder encoder;
        AudioParameter parameter = audioParameter("libmp3lame", AV_SAMPLE_FMT_FLTP);
        parameter.bitRateMode = c.mode;
        encoder.open(&parameter, format.context);
        // Starts at -1, which is none of the expected values, and is read from priv_data because
        // abr is a private option of the LAME wrapper.
        int64_t abr = -1;
        ASSERT_GE(av_opt_get_int(encoder.codecContext()->priv_data, "abr", 0, &abr), 0);
        EXPECT_EQ(abr, c.abr) << c.mode;
        EXPECT_EQ((encoder.codecContext()->flags & AV_CODEC_FLAG_QSCALE) != 0, c.qscale) << c.mode;
    }
}

TEST(EncoderOpenTest, UnlistedChannelLayoutBecomesTheEncodersFirst) {
    FormatContext format("mp3");
    AudioEncoder encoder;
    AudioParameter parameter = audioParameter("libmp3lame", AV_SAMPLE_FMT_FLTP);
    // 5.1 has six channels and MP3 through LAME takes only mono or stereo. Opening must fall back
    // instead of failing, and the result is compared with the codec's own list so that its order
    // isn't repeated here.
    parameter.channelLayout = AV_CH_LAYOUT_5POINT1;
    encoder.open(&parameter, format.context);
    const AVCodec* codec = avcodec_find_encoder_by_name("libmp3lame");
    EXPECT_EQ(av_channel_layout_compare(&encoder.codecContext()->ch_layout, &codec->ch_layouts[0]), 0);
    EXPECT_EQ(encoder.codecContext()->ch_layout.nb_channels, codec->ch_layouts[0].nb_channels);
}

TEST(EncoderOpenTest, VideoRateControlHeadersTagsAndOptions) {
    {
        FormatContext format("mp4");
        VideoEncoder encoder;
        VideoParameter parameter;
        parameter.encoderName = "libx264";
        parameter.width = 64;
        parameter.height = 36;
        // Mode 1 asks for a constant rate, so the minimum and maximum rates are both pinned to the
        // target of 800000.
        parameter.bitRateMode = 1;
        parameter.bitRate = 800000;
        parameter.setOption("no-such-option", "7");
        parameter.setOption("preset", "ultrafast");
        encoder.open(&parameter, format.context);  // the unknown option is dropped
        const AVCodecContext* context = encoder.codecContext();
        EXPECT_EQ(context->bit_rate, 800000);
        EXPECT_EQ(context->rc_max_rate, 800000);
        EXPECT_EQ(context->rc_min_rate, 800000);
        EXPECT_NE(context->flags & AV_CODEC_FLAG_GLOBAL_HEADER, 0);
        // The hvc1 tag is meant for HEVC alone; H.264 in the same container must keep its own. The
        // stream exists at this point because opening the encoder adds it to the format context.
        EXPECT_NE(format.context->streams[0]->codecpar->codec_tag, MKTAG('h', 'v', 'c', '1'));
    }
    {
        FormatContext format("matroska");
        VideoEncoder encoder;
        VideoParameter parameter;
        parameter.encoderName = "libxvid";
        parameter.width = 64;
        parameter.height = 36;
        parameter.bitRate = 500000;
        // The quantizer bounds have to reach the codec context together with the bit rate, neither
        // displacing the other.
        parameter.qmin = 3;
        parameter.qmax = 20;
        encoder.open(&parameter, format.context);
        EXPECT_EQ(encoder.codecContext()->qmin, 3);
        EXPECT_EQ(encoder.codecContext()->qmax, 20);
        EXPECT_EQ(encoder.codecContext()->bit_rate, 500000);
        EXPECT_NE(encoder.codecContext()->flags & AV_CODEC_FLAG_GLOBAL_HEADER, 0);
    }
    {
        // Declared first in the block, so it is destroyed last, after the encoder has closed.
        X265LeakScope x265;
        FormatContext format("mp4");
        VideoEncoder encoder;
        VideoParameter parameter;
        parameter.encoderName = "libx265";
        parameter.width = 64;
        parameter.height = 36;
        parameter.setOption("x265-params", "log-level=none");
        encoder.open(&parameter, format.context);
        // FFmpeg's MP4 muxer would otherwise write hev1, which Apple's players don't accept.
        EXPECT_EQ(format.context->streams[0]->codecpar->codec_tag, MKTAG('h', 'v', 'c', '1'));
    }
}

TEST(EncoderOpenTest, ErrorsNameTheCause) {
    struct Case {
        // Held through the base type, so open has to find out at run time which kind of record it
        // was given. The pointer can't be copied, which is why the cases are moved into the vector
        // one by one.
        std::unique_ptr<MediaParameter> parameter;
        std::string message;
    };
    std::vector<Case> cases;
    auto video = std::make_unique<VideoParameter>();
    video->encoderName = "no-such-encoder";
    cases.push_back({std::move(video), "could not find encoder"});
    auto audioOnVideo = std::make_unique<AudioParameter>();
    audioOnVideo->encoderName = "libx264";
    // The message follows the kind of the record, not the class of the encoder object: a
    // VideoEncoder given an audio record reports an invalid audio encoder.
    cases.push_back({std::move(audioOnVideo), "an invalid audio encoder"});
    auto videoOnAudio = std::make_unique<VideoParameter>();
    videoOnAudio->encoderName = "aac";
    cases.push_back({std::move(videoOnAudio), "an invalid video encoder"});
    // The codec name is valid here; it is the record that is neither audio nor video, and that
    // gives the general message.
    auto plain = std::make_unique<MediaParameter>();
    plain->encoderName = "aac";
    cases.push_back({std::move(plain), "invalid parameters"});
    for (const Case& c : cases) {
        FormatContext format("matroska");
        VideoEncoder encoder;
        try {
            encoder.open(c.parameter.get(), format.context);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(VideoFilterTest, EqualFormatsPassThroughUprightOtherwiseScaleAndFlip) {
    const VideoParameter in = readBackParameter();
    VideoParameter same = in;
    // Flipping alone doesn't call for a graph: with equal size and format the frame passes through
    // unturned, as the pixel check further down confirms.
    same.flip = true;
    VideoFilter pass;
    pass.init(&in, &same);
    EXPECT_FALSE(pass.hasGraph());

    VideoParameter out = in;
    out.width = 16;
    out.height = 8;
    out.pixelFormat = AV_PIX_FMT_YUV420P;
    out.flip = true;
    VideoFilter convert;
    convert.init(&in, &out);
    ASSERT_TRUE(convert.hasGraph());
    EXPECT_EQ(convert.description(), "scale=16:8,vflip");

    for (VideoFilter* filter : {&pass, &convert}) {
        encoder::FrameQueue input(4, &discardFrame);
        AVFrame* sent = rgbaFrame(32, 16, true);
        sent->pts = 0;
        input.push(sent);
        input.push(nullptr);
        filter->setInput(&input);
        // Runs on the test's own thread and returns after the closing null, so by then the output
        // queue holds the converted frame and its own end mark.
        filter->run();
        AVFrame* frame = filter->output().pop();
        ASSERT_NE(frame, nullptr);
        if (filter == &pass) {
            // The very same frame comes out, not a copy, so freeing it below also frees what was
            // sent.
            EXPECT_EQ(frame, sent);
            EXPECT_EQ(frame->data[0][0], 255) << "top stays on top";
        } else {
            EXPECT_EQ(frame->width, 16);
            EXPECT_EQ(frame->height, 8);
            EXPECT_EQ(frame->format, AV_PIX_FMT_YUV420P);
            // In limited-range YUV black is near 16 and white near 235, so 40 and 200 leave room
            // for rounding and scaling. Row 0 is now dark and row 7, the last of 8, is bright.
            EXPECT_LT(frame->data[0][0], 40) << "the white top went to the bottom";
            EXPECT_GT(frame->data[0][7 * frame->linesize[0]], 200);
        }
        av_frame_free(&frame);
        EXPECT_EQ(filter->output().pop(), nullptr);
    }
}

TEST(VideoFilterTest, TheGraphIsBuiltOnlyOnceAFrameNeedsIt) {
    const VideoParameter in = readBackParameter();
    VideoParameter out = in;
    out.pixelFormat = AV_PIX_FMT_YUV420P;
    VideoFilter filter;
    filter.init(&in, &out);
    // hasGraph says that the two records differ enough to need one, while graphBuilt says whether
    // it exists at the moment.
    EXPECT_TRUE(filter.hasGraph());
    EXPECT_FALSE(filter.graphBuilt()) << "checked at the start, let go until a frame needs it";

    // Frames in the encoder's format only: the run ends without building the graph.
    {
        // This queue lives only in the inner block while the filter was given its address, so the
        // second run has to call setInput again before it starts.
        encoder::FrameQueue input(4, &discardFrame);
        for (int i = 0; i < 2; ++i) {
            AVFrame* decoded = yuvFrame(32, 16);
            decoded->pts = i;
            input.push(decoded);
        }
        input.push(nullptr);
        filter.setInput(&input);
        filter.run();
        for (int i = 0; i < 2; ++i) {
            AVFrame* frame = filter.output().pop();
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->pts, i);
            av_frame_free(&frame);
        }
        EXPECT_EQ(filter.output().pop(), nullptr);
        EXPECT_FALSE(filter.graphBuilt());
    }
    // A second run whose second frame is a read-back: built then, and that frame converted in order.
    filter.init(&in, &out);
    encoder::FrameQueue input(4, &discardFrame);
    AVFrame* decoded = yuvFrame(32, 16);
    decoded->pts = 0;
    input.push(decoded);
    AVFrame* readBack = rgbaFrame(32, 16, true);
    readBack->pts = 1;
    input.push(readBack);
    input.push(nullptr);
    filter.setInput(&input);
    filter.run();
    EXPECT_TRUE(filter.graphBuilt());
    // Frame 0 was already in the output format and frame 1 went through the new graph; both must
    // come out as YUV 4:2:0 in the order they went in.
    for (int i = 0; i < 2; ++i) {
        AVFrame* frame = filter.output().pop();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->format, AV_PIX_FMT_YUV420P);
        EXPECT_EQ(frame->pts, i);
        av_frame_free(&frame);
    }
    EXPECT_EQ(filter.output().pop(), nullptr);
}

TEST(AudioFilterTest, ResamplesToPlanarAndPassesEqualFormats) {
    AudioParameter in = audioParameter("", AV_SAMPLE_FMT_FLT);
    AudioParameter out = audioParameter("", AV_SAMPLE_FMT_FLTP);
    out.sampleRate = 48000;
    AudioFilter same;
    same.init(&in, &in);
    EXPECT_FALSE(same.hasGraph());

    AudioFilter filter;
    filter.init(&in, &out);
    ASSERT_TRUE(filter.hasGraph());
    // The text is compared whole, so the order of the two filters counts. The stereo layout comes
    // from the record's default, as the test doesn't set one.
    EXPECT_EQ(filter.description(), "aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo");
    encoder::FrameQueue input(8, &discardFrame);
    AVFrame* sent = floatFrame(4410, 2, 0.5f);
    sent->pts = 0;
    input.push(sent);
    input.push(nullptr);
    filter.setInput(&input);
    filter.run();
    int total = 0;
    while (AVFrame* frame = filter.output().pop()) {
        EXPECT_EQ(frame->format, AV_SAMPLE_FMT_FLTP);
        EXPECT_EQ(frame->sample_rate, 48000);
        total += frame->nb_samples;
        av_frame_free(&frame);
    }
    // 4410 samples at 44100 Hz last 0.1 s, which is 4800 at 48000 Hz. The margin allows for what
    // the resampler's filter adds or holds back at the edges.
    EXPECT_NEAR(total, 4800, 64);
}

// A filter needs both records to be of its own kind; a wrong kind on either side, or a null one,
// ends in an exception instead of a graph built from unsuitable settings.
TEST(FilterInitTest, MismatchedRecordsAreRefused) {
    VideoParameter video;
    AudioParameter audio;
    VideoFilter videoFilter;
    AudioFilter audioFilter;
    EXPECT_THROW(videoFilter.init(&video, &audio), std::runtime_error);
    EXPECT_THROW(audioFilter.init(nullptr, &audio), std::runtime_error);
    try {
        videoFilter.init(&audio, &video);
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "initialization video filter error : invalid parameter");
    }
}

}  // namespace encoder
