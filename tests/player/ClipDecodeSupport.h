#pragma once
// Clips for the decoder tests, made by the ffmpeg tool, and helpers that run a clip decoder over a
// range and collect what it queued.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "player/FileFmt.h"
#include "player/PlayerSource.h"
#include "player/StreamDecoder.h"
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

// Where a scripted seek leaves the demuxer: where it was asked to (on the key frame at or before
// the target), at the end of the file, on the first key frame at or after the target (a seek that
// lands late), or on the key frame at or before a fixed time.
struct Landing {
    enum Kind { Asked, AtEnd, KeyAfter, Fixed } kind = Asked;
    int64_t micro = 0;  // for Fixed
};

// Seek calls that land as `script` says, one entry per seek, and as `rest` says after the script.
inline DecoderIo ScriptedSeeks(std::vector<Landing> script, Landing rest = {}) {
    auto calls = std::make_shared<size_t>(0);
    DecoderIo io;
    io.seek = [script = std::move(script), rest, calls](AVFormatContext* context, int, int64_t micro, int64_t) {
        const Landing how = *calls < script.size() ? script[*calls] : rest;
        ++*calls;
        switch (how.kind) {
            case Landing::KeyAfter:
                return av_seek_frame(context, -1, micro, 0);
            case Landing::Fixed:
                return av_seek_frame(context, -1, how.micro, AVSEEK_FLAG_BACKWARD);
            case Landing::AtEnd: {
                const int result = av_seek_frame(context, -1, micro, AVSEEK_FLAG_BACKWARD);
                AVPacket* packet = av_packet_alloc();
                while (av_read_frame(context, packet) >= 0) {
                    av_packet_unref(packet);
                }
                av_packet_free(&packet);
                return result;
            }
            case Landing::Asked:
                break;
        }
        return av_seek_frame(context, -1, micro, AVSEEK_FLAG_BACKWARD);
    };
    return io;
}

// Sorted distinct values of `pts`, and whether they follow each other at `step` without a gap.
inline std::vector<int64_t> Distinct(std::vector<int64_t> pts) {
    std::sort(pts.begin(), pts.end());
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    return pts;
}
inline bool Contiguous(const std::vector<int64_t>& sorted, int64_t step) {
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i] - sorted[i - 1] != step) {
            return false;
        }
    }
    return true;
}

// A suite over one 4 s 320x240 25 fps clip, "clip.mp4", made once per suite in a folder of the suite's
// own, which goes with the suite.
class ClipSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder();
        longMade = false;  // a suite before this one made it in its own folder
        ASSERT_TRUE(MakeTestClip(folder->File("clip.mp4"), 4.0));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
        longMade = false;  // it went with the folder: the next suite of the process makes its own
    }
    static std::string Clip() { return folder->File("clip.mp4"); }
    // 10 s of the same kind, made on first use: key frames every second, 1/12800 s ticks.
    static std::string LongClip() {
        const std::string path = folder->File("long.mp4");
        if (!longMade) {
            longMade = MakeTestClip(path, 10.0);
            EXPECT_TRUE(longMade);
        }
        return path;
    }

    static inline TempFolder* folder = nullptr;
    static inline bool longMade = false;
};

}  // namespace fwtest
