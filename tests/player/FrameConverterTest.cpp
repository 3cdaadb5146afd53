// Decoded frame conversion on frames decoded from files the ffmpeg tool makes: when a filter graph
// is needed and what it produces, audio trimming, the sample budget and resampler failures.

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DecodeSupport.h"
#include "player/FrameConverter.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"

namespace {

// Runs decoded or hand-made frames through a FrameConverter and checks the frame that comes back,
// along with the state of its filter graph. The suite makes its media once with the ffmpeg tool in
// a shared temporary folder; the video tests decode from there, while most audio tests build
// frames whose sample values show what was cut. A converter is set up first (source, formats,
// audio run) and then fed frame by frame. The convert calls take over the frame they are given, so
// a test frees just what they return.
class FrameConverterTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The folder has to exist before the first
    // File() call, which dereferences it, and a failed ASSERT leaves the function, so later files
    // are not made.
    static void SetUpTestSuite() {
        folder = new fwtest::TempFolder();
        const auto still = [](const std::string& size, const std::string& path) {
            return fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=" + size, "-frames:v", "1", path});
        };
        // Taller than the 1080 lines the preview is expected to keep: 3000 to 1080 is a factor of
        // 0.36, and 4000 * 0.36 gives the 1440 in the case table.
        ASSERT_TRUE(still("4000x3000", File("big.png")));
        // Exactly 1080 lines high but wider than 1920: the table expects it untouched, so a width
        // slightly over full HD must not bring in a scale step.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=1925x1080:rate=1", "-frames:v", "1", File("wide.png")}));
        ASSERT_TRUE(still("64x36", File("small.jpg")));
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25", "-frames:v", "1",
                                       "-c:v", "libx264", "-pix_fmt", "yuv420p", File("hd.mp4")}));
        // Ten bits per sample in 4:2:2, a layout the forward preview is expected to turn into RGBA
        // although the size stays the same.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x36:rate=25", "-frames:v", "1", "-c:v",
                                       "ffv1", "-pix_fmt", "yuv422p10le", File("deep.mkv")}));
        // Mono at 48000 Hz, so converting it to 44100 Hz stereo needs both a rate and a channel
        // change.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1",
                                       "-c:a", "pcm_s16le", File("tone.wav")}));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    static std::string File(const std::string& name) { return folder->File(name); }

    // Static because the suite's set-up runs before a fixture object exists, and because the files
    // are shared by the tests instead of being made again for each.
    static fwtest::TempFolder* folder;
};

fwtest::TempFolder* FrameConverterTest::folder = nullptr;

// One row of the conversion table: the fields up to exporting are the input, the rest is what the
// converter must answer. An empty description goes with graph being false.
struct VideoCase {
    const char* file;
    int kind;
    bool deinterlace;
    FrameConverter::Mode mode;
    bool exporting;
    // expected
    bool graph;
    const char* description;
    int width;
    int height;
    int format;  // -1: the decoded format
};

TEST_F(FrameConverterTest, VideoFramesAreConvertedOnlyWhenTheRendererNeedsIt) {
    using M = FrameConverter::Mode;
    // The rows pair up to isolate one condition at a time. big.png is scaled in forward preview
    // but keeps 4000x3000 in export and in reverse; hd.mp4 passes as it is until deinterlacing is
    // asked for, and then the graph also carries a scale to the unchanged 1280:720.
    const VideoCase cases[] = {
        {"big.png", FILE_KIND_PICTURE, false, M::FORWARD, false, true, "scale=1440:1080", 1440, 1080, -1},
        {"big.png", FILE_KIND_PICTURE, false, M::FORWARD, true, false, "", 4000, 3000, -1},
        {"big.png", FILE_KIND_PICTURE, false, M::REVERSE, false, false, "", 4000, 3000, -1},
        {"wide.png", FILE_KIND_PICTURE, false, M::FORWARD, false, false, "", 1925, 1080, -1},
        {"hd.mp4", FILE_KIND_VIDEO, false, M::FORWARD, false, false, "", 1280, 720, AV_PIX_FMT_YUV420P},
        {"hd.mp4", FILE_KIND_VIDEO, true, M::FORWARD, false, true,
         "kerndeint=thresh=0:map=0:order=1:sharp=0:twoway=0,scale=1280:720", 1280, 720, AV_PIX_FMT_YUV420P},
        {"deep.mkv", FILE_KIND_VIDEO, false, M::FORWARD, false, true, "scale=64:36", 64, 36, AV_PIX_FMT_RGBA},
        {"small.jpg", FILE_KIND_PICTURE, false, M::FORWARD, false, true, "scale=64:36", 64, 36, AV_PIX_FMT_RGB24},
        {"small.jpg", FILE_KIND_PICTURE, false, M::REVERSE, false, false, "", 64, 36, AV_PIX_FMT_YUVJ420P},
    };
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.deinterlace ? " deinterlaced" : "") +
                     (c.mode == M::REVERSE ? " reverse" : "") + (c.exporting ? " export" : ""));
        // A new decoder for each row, so that next() gives the first frame even when rows share a
        // file.
        DecodedStream decoded(File(c.file), AVMEDIA_TYPE_VIDEO);
        ASSERT_TRUE(decoded.ok());
        FileFmt file;
        file.kind = c.kind;
        file.deinterlace = c.deinterlace;
        FrameConverter converter(c.mode);
        converter.setExport(c.exporting);
        converter.setSource(&file, decoded.codec(), decoded.stream(), nullptr);
        AVFrame* frame = decoded.next();
        ASSERT_NE(frame, nullptr);
        // Read before the conversion, since the frame belongs to the converter afterwards and must
        // not be touched again.
        const int decodedFormat = frame->format;
        // An arbitrary but recognisable timestamp: it must come out unchanged whether the frame
        // went through a graph or straight past it.
        frame->pts = 1234;
        AVFrame* out = converter.convertVideo(frame);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(converter.hasGraph(), c.graph);
        EXPECT_EQ(converter.filterDescription(), c.description);
        EXPECT_EQ(out->width, c.width);
        EXPECT_EQ(out->height, c.height);
        EXPECT_EQ(out->format, c.format >= 0 ? c.format : decodedFormat);
        EXPECT_EQ(out->pts, 1234);
        freeAVFrame(&out);
    }
}

// Still pictures as cameras, editors, screenshots and browsers save them: those that nothing shows
// through (a layout without alpha, or alpha at its largest everywhere, a palette's too) become opaque
// RGB24, which the processor can lay out; those with any pixel less than opaque RGBA; each sample as
// the ffmpeg tool converts the same file. The same layouts in a video stay RGBA.
TEST_F(FrameConverterTest, StillPicturesWithoutAlphaBecomeRgb24AndThoseWithAlphaRgba) {
    // The alpha rows probe the opacity test. In cutout.png alpha is twice the column, 0 to 190, so
    // no pixel is opaque. In one-clear-pixel.png just the last pixel of the 96x54 picture, column
    // 95 of row 53, has 254, which a scan that samples or stops early would miss.
    // clear-palette.png is transparent in columns 0 to 47 and opaque from 48 on.
    struct Case {
        const char* file;
        std::vector<std::string> encode;  // the ffmpeg tool's options after the generated picture
        int kind;
        int format;
    } cases[] = {
        {"camera.jpg", {"-pix_fmt", "yuvj420p"}, FILE_KIND_PICTURE, AV_PIX_FMT_RGB24},
        {"editor422.jpg", {"-pix_fmt", "yuvj422p"}, FILE_KIND_PICTURE, AV_PIX_FMT_RGB24},
        {"editor444.jpg", {"-pix_fmt", "yuvj444p"}, FILE_KIND_PICTURE, AV_PIX_FMT_RGB24},
        {"grey.jpg", {"-pix_fmt", "gray"}, FILE_KIND_PICTURE, AV_PIX_FMT_RGB24},
        {"grey.png", {"-pix_fmt", "gray"}, FILE_KIND_PICTURE, AV_PIX_FMT_RGB24},
        {"scan.bmp", {"-pix_fmt", "bgr24"}, FILE_KIND_PICTURE, AV_PIX_FMT_RGB24},
        {"screenshot.png", {"-pix_fmt", "rgba"}, FILE_KIND_PICTURE, AV_PIX_FMT_RGB24},
        {"deep-screenshot.png", {"-pix_fmt", "rgba64be"}, FILE_KIND_PICTURE, AV_PIX_FMT_RGB24},
        {"grey-and-alpha.png", {"-pix_fmt", "ya8"}, FILE_KIND_PICTURE, AV_PIX_FMT_RGB24},
        {"palette.png", {"-pix_fmt", "pal8"}, FILE_KIND_PICTURE, AV_PIX_FMT_RGB24},
        {"cutout.png", {"-vf", "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X*2'"}, FILE_KIND_PICTURE,
         AV_PIX_FMT_RGBA},
        {"one-clear-pixel.png",
         {"-vf", "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(eq(X,95)*eq(Y,53),254,255)'"},
         FILE_KIND_PICTURE, AV_PIX_FMT_RGBA},
        {"clear-palette.png",
         {"-filter_complex",
          "trim=end_frame=1,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(X,48),0,255)',split[a][b];"
          "[a]palettegen="
          "reserve_transparent=1[p];[b][p]paletteuse=alpha_threshold=128"},
         FILE_KIND_PICTURE, AV_PIX_FMT_RGBA},
        {"motion.avi", {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p"}, FILE_KIND_VIDEO, AV_PIX_FMT_RGBA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = File(c.file);
        // The ffmpeg tool applies options to the file named after them, so the encoding options go
        // between the generated input and the output path.
        std::vector<std::string> make = {"-f", "lavfi", "-i", "testsrc2=size=96x54:rate=1", "-frames:v", "1"};
        make.insert(make.end(), c.encode.begin(), c.encode.end());
        make.push_back(path);
        ASSERT_TRUE(fwtest::RunFfmpeg(make));
        // The expected format also picks the layout of the reference, so both sides are compared
        // with the same bytes per pixel.
        const bool alpha = c.format == AV_PIX_FMT_RGBA;
        const std::string raw = path + ".raw";
        // Raw video has neither header nor row padding, so the file is nothing but the samples of
        // one picture.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                                       alpha ? "rgba" : "rgb24", raw}));
        std::ifstream in(raw, std::ios::binary);
        const std::vector<char> expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const int pixelBytes = alpha ? 4 : 3;
        // 96 * 54 pixels make 15552 bytes in RGB24 and 20736 in RGBA. Stopping on another size
        // keeps the indexing below inside the vector.
        ASSERT_EQ(expected.size(), static_cast<size_t>(96 * 54 * pixelBytes));

        // Exporting changes whether a large picture is scaled, but must not change the pixel
        // format or the sample values.
        for (const bool exporting : {false, true}) {
            SCOPED_TRACE(exporting ? "export" : "preview");
            DecodedStream decoded(path, AVMEDIA_TYPE_VIDEO);
            ASSERT_TRUE(decoded.ok());
            FileFmt file;
            file.kind = c.kind;
            FrameConverter converter(FrameConverter::FORWARD);
            converter.setExport(exporting);
            converter.setSource(&file, decoded.codec(), decoded.stream(), nullptr);
            AVFrame* out = converter.convertVideo(decoded.next());
            ASSERT_NE(out, nullptr);
            // Format and size are asserted, not merely expected, because the loops below index the
            // picture by them.
            ASSERT_EQ(out->format, c.format);
            ASSERT_EQ(out->width, 96);
            ASSERT_EQ(out->height, 54);
            int largest = 0;
            for (int row = 0; row < 54; ++row) {
                for (int at = 0; at < 96 * pixelBytes; ++at) {
                    // The converter's rows may be padded, so they are stepped by linesize, whereas
                    // the reference is packed: its second row starts at byte 288 in RGB24.
                    const int ours = out->data[0][static_cast<ptrdiff_t>(row) * out->linesize[0] + at];
                    // Where char is signed, a sample of 200 would read as -56 without the cast and
                    // look 256 away from an equal one.
                    const int theirs =
                        static_cast<uint8_t>(expected[static_cast<size_t>(row) * 96 * pixelBytes + at]);
                    largest = std::max(largest, std::abs(ours - theirs));
                }
            }
            // One step is left for rounding differences between the two conversions. For RGBA the
            // alpha bytes are held to the same limit.
            EXPECT_LE(largest, 1) << "largest difference from the ffmpeg tool's conversion";
            freeAVFrame(&out);
        }
    }
}

TEST_F(FrameConverterTest, TargetFormatAlwaysBuildsAGraphAndANewFileDropsIt) {
    DecodedStream decoded(File("hd.mp4"), AVMEDIA_TYPE_VIDEO);
    ASSERT_TRUE(decoded.ok());
    FileFmt file;
    FrameConverter converter(FrameConverter::FORWARD);
    // Set before the source. As a forward video, hd.mp4 needs no graph in the case table, so here
    // it is the requested format that calls for one.
    converter.setPixelFormat(AV_PIX_FMT_NV12);
    converter.setSource(&file, decoded.codec(), decoded.stream(), nullptr);
    AVFrame* out = converter.convertVideo(decoded.next());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->format, AV_PIX_FMT_NV12);
    freeAVFrame(&out);
    FileFmt other;
    // Codec and stream are the same as before; another FileFmt alone has to drop the graph, and at
    // once, before a further frame is converted.
    converter.setSource(&other, decoded.codec(), decoded.stream(), nullptr);
    EXPECT_FALSE(converter.isFilterConfigured());
    EXPECT_FALSE(converter.hasGraph());
}

TEST_F(FrameConverterTest, ABrokenGraphFailsEveryFrameWithoutCrashing) {
    DecodedStream decoded(File("hd.mp4"), AVMEDIA_TYPE_VIDEO);
    ASSERT_TRUE(decoded.ok());
    FrameConverter converter(FrameConverter::FORWARD);
    FileFmt file;
    converter.setSource(&file, decoded.codec(), decoded.stream(), nullptr);
    LogCapture log;
    // The build reports failure for an unknown filter name, and the converter stays in that state
    // for the frame fed next.
    EXPECT_FALSE(converter.buildFilterGraph("nosuchfilter=1", AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGBA));
    AVFrame* frame = decoded.next();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(converter.runFilter(frame, AV_PIX_FMT_RGBA, 1280, 720), nullptr);
    EXPECT_TRUE(log.Has(LOG_WARN, "error while feeding the filtergraph"));
    // Unlike convertVideo, runFilter leaves its input with the caller, so the test frees the frame
    // even though nothing came back.
    freeAVFrame(&frame);
}

// A stereo planar-float frame of `samples` samples at 44100 Hz.
AVFrame* AudioFrame(int samples, int64_t pts) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = 44100;
    frame->nb_samples = samples;
    frame->pts = pts;
    av_channel_layout_default(&frame->ch_layout, 2);
    // The format, sample count and channel layout must be set by now, as the buffer size is worked
    // out from them.
    av_frame_get_buffer(frame, 0);
    for (int c = 0; c < 2; ++c) {
        // Planar audio has one plane per channel, reached through extended_data.
        auto* data = reinterpret_cast<float*>(frame->extended_data[c]);
        for (int i = 0; i < samples; ++i) {
            // Each sample holds its own index, so the first value left after a trim tells how many
            // samples were cut.
            data[i] = static_cast<float>(i);
        }
    }
    return frame;
}

TEST_F(FrameConverterTest, AudioBeforeTheStartIsCutAway) {
    FrameConverter converter(FrameConverter::FORWARD);
    // One tick is one sample, so the distances in pts below are sample counts too, and the start
    // lies at one second.
    const AVRational timeBase{1, 44100};
    const int64_t start = 44100;
    struct Case {
        int64_t pts;
        bool kept;
        int samples;
        float first;
    };
    // The first frame starts at 43659 and loses 441 samples: 583 remain, the first holds 441.0 and
    // the pts moves up to 44100. The last one ends exactly at the start, 43076 + 1024 = 44100, so
    // nothing of it is left. A frame that begins late is not touched.
    const Case cases[] = {
        {start - 441, true, 1024 - 441, 441.0f},  // 10 ms early
        {start, true, 1024, 0.0f},
        {start + 5, true, 1024, 0.0f},
        {start - 1024, false, 0, 0.0f},  // entirely before the start
    };
    for (const Case& c : cases) {
        AVFrame* frame = AudioFrame(1024, c.pts);
        EXPECT_EQ(converter.trimAudioStart(&frame, start, timeBase), c.kept) << c.pts;
        if (c.kept) {
            EXPECT_EQ(frame->nb_samples, c.samples);
            EXPECT_EQ(frame->pts, std::max(c.pts, start));
            // Looks at the second channel, which shows that the cut reaches beyond the first
            // plane.
            EXPECT_EQ(reinterpret_cast<float*>(frame->extended_data[1])[0], c.first);
        }
        freeAVFrame(&frame);
    }
    // A null frame is answered with false, like one that was cut away entirely.
    AVFrame* none = nullptr;
    EXPECT_FALSE(converter.trimAudioStart(&none, start, timeBase));
}

TEST_F(FrameConverterTest, TheRunBudgetCutsTheLastFrameAndThenStops) {
    FrameConverter converter(FrameConverter::FORWARD);
    // The same rate as the input frames, so just the sample layout changes from planar to
    // interleaved and each full frame gives 1024 samples again.
    converter.setAudioFormat(AV_CH_LAYOUT_STEREO, 44100, AV_SAMPLE_FMT_FLT);
    converter.beginAudioRun(44100);
    for (int i = 1; i <= 43; ++i) {
        AVFrame* out = converter.convertAudio(AudioFrame(1024, 0));
        ASSERT_NE(out, nullptr) << i;
        EXPECT_EQ(out->nb_samples, 1024);
        // The input pts is 0 each time, so the output pts must come from the samples produced so
        // far: 0, 1024, and 43008 for the 43rd frame.
        EXPECT_EQ(out->pts, (i - 1) * 1024);
        freeAVFrame(&out);
    }
    AVFrame* last = converter.convertAudio(AudioFrame(1024, 0));
    ASSERT_NE(last, nullptr);
    // 43 frames used 43 * 1024 = 44032 of the 44100 samples, which leaves 68 for this one. After
    // it the budget is spent and the next call returns null.
    EXPECT_EQ(last->nb_samples, 68);
    freeAVFrame(&last);
    EXPECT_EQ(converter.convertAudio(AudioFrame(1024, 0)), nullptr);

    // The reverse mode has no budget.
    FrameConverter reverse(FrameConverter::REVERSE);
    reverse.setAudioFormat(AV_CH_LAYOUT_STEREO, 44100, AV_SAMPLE_FMT_FLT);
    // Converted without a beginAudioRun call before it.
    AVFrame* out = reverse.convertAudio(AudioFrame(1024, 0));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->nb_samples, 1024);
    freeAVFrame(&out);
}

TEST_F(FrameConverterTest, DecodedAudioIsResampledToStereoFloatWithinTheBudget) {
    DecodedStream decoded(File("tone.wav"), AVMEDIA_TYPE_AUDIO);
    ASSERT_TRUE(decoded.ok());
    FileFmt file;
    file.kind = FILE_KIND_AUDIO;
    FrameConverter converter(FrameConverter::FORWARD);
    converter.setSource(&file, decoded.codec(), decoded.stream(), nullptr);
    converter.setAudioFormat(AV_CH_LAYOUT_STEREO, 44100, AV_SAMPLE_FMT_FLT);
    // The budget counts output samples: 22050 at 44100 Hz is half of the one-second tone, so the
    // decoder still has frames when it runs out.
    converter.beginAudioRun(22050);  // half a second
    LogCapture log;
    int64_t total = 0;
    while (AVFrame* frame = decoded.next()) {
        // Null is normal here once the budget is spent; the loop goes on to drain the decoder, and
        // those calls must not log anything either.
        if (AVFrame* out = converter.convertAudio(frame)) {
            EXPECT_EQ(out->format, AV_SAMPLE_FMT_FLT);
            EXPECT_EQ(out->ch_layout.nb_channels, 2);
            EXPECT_EQ(out->sample_rate, 44100);
            // Each frame starts where the previous one ended, without a gap or overlap.
            EXPECT_EQ(out->pts, total);
            total += out->nb_samples;
            freeAVFrame(&out);
        }
    }
    EXPECT_EQ(total, 22050);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(FrameConverterTest, AResamplerThatCannotBeMadeDropsTheFrameWithOneLine) {
    FrameConverter converter(FrameConverter::FORWARD);
    converter.setAudioFormat(AV_CH_LAYOUT_STEREO, 0, AV_SAMPLE_FMT_FLT);  // no output rate
    converter.beginAudioRun(44100);
    LogCapture log;
    // The frame is handed over even though the conversion fails, so there is nothing for the test
    // to free.
    EXPECT_EQ(converter.convertAudio(AudioFrame(1024, 0)), nullptr);
    EXPECT_TRUE(log.Has(LOG_ERROR, "Failed to initialize the resampling context"));
    EXPECT_EQ(log.Count(), 1u);
    // A dropped frame must not use up the budget or move the pts of the frames after it.
    EXPECT_EQ(converter.producedSamples(), 0);
}

TEST_F(FrameConverterTest, SoftwareFramesPassTheHardwareCopy) {
    FrameConverter converter(FrameConverter::FORWARD);
    AVFrame* frame = AudioFrame(16, 3);
    // The very same pointer comes back, not a copy, so the frame is freed once at the end.
    EXPECT_EQ(converter.transferHwFrame(frame), frame);
    EXPECT_EQ(converter.transferHwFrame(nullptr), nullptr);
    freeAVFrame(&frame);
}

}  // namespace
