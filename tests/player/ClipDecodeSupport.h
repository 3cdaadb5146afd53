#pragma once
// Clips for the decoder tests, made by the ffmpeg tool, and helpers that run a clip decoder over a
// range and collect what it queued.

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "player/FileFmt.h"
#include "player/PlayerSource.h"
#include "support/MediaFixtures.h"

namespace fwtest {

// testsrc2 in H.264 with B-frames and a key frame every `gop` frames.
inline bool MakeTestClip(const std::string& path, double seconds, const std::string& rate = "25",
                         const std::string& size = "320x240", int gop = 25,
                         const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"-f",  "lavfi", "-i",      "testsrc2=size=" + size + ":rate=" + rate,
                                     "-t",  std::to_string(seconds), "-c:v", "libx264", "-preset", "veryfast",
                                     "-bf", "2",     "-g",      std::to_string(gop)};
    bool hasFormat = false;
    for (const std::string& arg : extra) {
        hasFormat = hasFormat || arg == "-pix_fmt";
    }
    if (!hasFormat) {
        args.insert(args.end(), {"-pix_fmt", "yuv420p"});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(path);
    return RunFfmpeg(args);
}

// A stereo WAV of `expression` (an aevalsrc expression of t) on both channels, 16-bit.
inline bool MakeWave(const std::string& path, const std::string& expression, double seconds, int rate) {
    return RunFfmpeg({"-f", "lavfi", "-i",
                      "aevalsrc=" + expression + "|" + expression + ":s=" + std::to_string(rate) +
                          ":d=" + std::to_string(seconds),
                      "-c:a", "pcm_s16le", path});
}

// A private record of stream `index` of `path`.
inline FileFmt* Record(const std::string& path, int32_t kind, int index = 0) {
    return createFileFmt(-1, kind, path, index, "", 1);
}

struct Drained {
    std::vector<int64_t> pts;
    std::vector<int> formats;
    std::vector<void*> opaque;
    int64_t samples = 0;
    std::vector<float> firstChannel;  // interleaved float audio: the first channel's samples
};

// Pops until the queue is finished and empty; frees what it took.
inline Drained Drain(FrameQueue& queue, bool keepSamples = false) {
    Drained result;
    while (AVFrame* frame = queue.pop(true)) {
        result.pts.push_back(frame->pts);
        result.formats.push_back(frame->format);
        result.opaque.push_back(frame->opaque);
        result.samples += frame->nb_samples;
        if (keepSamples && frame->format == AV_SAMPLE_FMT_FLT && frame->nb_samples > 0) {
            const auto* data = reinterpret_cast<const float*>(frame->data[0]);
            const int channels = frame->ch_layout.nb_channels;
            for (int i = 0; i < frame->nb_samples; ++i) {
                result.firstChannel.push_back(data[i * channels]);
            }
        }
        av_frame_free(&frame);
    }
    return result;
}

constexpr int64_t kStereoMask = AV_CH_LAYOUT_STEREO;

// A suite over one 4 s 320x240 25 fps clip, "clip.mp4", made once per test process.
class ClipSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder();
        ASSERT_TRUE(MakeTestClip(folder->File("clip.mp4"), 4.0));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    static std::string Clip() { return folder->File("clip.mp4"); }

    static inline TempFolder* folder = nullptr;
};

}  // namespace fwtest
