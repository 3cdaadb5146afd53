// Forward and reverse clip decoding of a 1080p H.264 clip to RGBA, in frames per second, beside
// the ffmpeg tool decoding the same clip to RGBA (and through its reverse filter) in the same run.
// Run: build/bench/stage/bin/bench_decode [seconds]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "player/FileFmt.h"
#include "player/ForwardDecoder.h"
#include "player/ReverseDecoder.h"
#include "support/MediaFixtures.h"
#include "support/BenchUsage.h"

namespace {

using Clock = std::chrono::steady_clock;

// The clock is steady, so a change of the system time during a run cannot distort a figure.
double Seconds(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

// Frames the decoder queued for the whole clip, and the seconds it took.
template <typename Start>
std::pair<int, double> Run(Start start) {
    FrameQueue queue(16);
    // Taken before `start`, so the decoder's start-up counts towards its time, as the tool's
    // launch does in `ToolSeconds`.
    const auto begin = Clock::now();
    if (!start(&queue)) {
        return {0, 0.0};
    }
    int frames = 0;
    while (AVFrame* frame = queue.pop(true)) {
        // Only RGBA frames count, but each popped frame is freed here. A decoder that delivered
        // another format would end with a count of 0.
        frames += frame->format == AV_PIX_FMT_RGBA ? 1 : 0;
        av_frame_free(&frame);
    }
    return {frames, Seconds(begin)};
}

// Wall time of the whole ffmpeg process, its output discarded by the null muxer. Returns -1.0 when
// the tool fails, which `main` tests as below 0.
double ToolSeconds(const std::string& path, const std::string& filter) {
    const auto begin = Clock::now();
    if (!fwtest::RunTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-an", "-vf", filter, "-f", "null",
                          "-"})) {
        return -1.0;
    }
    return Seconds(begin);
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_decode [SECONDS]\n"
                         "  SECONDS  length of the generated 1080p clip (default 8, at least 1)\n"
                         "Prints frames per second of forward and reverse decoding beside the ffmpeg tool.\n");
    // `atof` gives 0 for text that is no number, so both "abc" and "0.5" become 1 second.
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 8.0;
    fwtest::TempFolder folder;
    const std::string path = folder.File("clip1080.mp4");
    // At 25 frames/s, `-g 25` puts keyframes at most one second apart, which bounds how far back a
    // reverse decoder must go for one.
    if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-t", std::to_string(seconds),
                            "-c:v", "libx264", "-preset", "veryfast", "-bf", "2", "-g", "25", "-pix_fmt", "yuv420p",
                            path})) {
        std::fprintf(stderr, "could not make the test clip with the ffmpeg tool\n");
        return 1;
    }
    // Rounded down: 8 s gives 200, 1.5 s gives 37. Only the tool's rates use it; the decoders'
    // rates use the frames counted.
    const int expected = static_cast<int>(seconds * 25);
    FileFmt* file = createFileFmt(-1, FILE_KIND_VIDEO, path, 0, "", 6);

    ForwardDecoder forward(nullptr, true);
    forward.setVideoParameters(AV_PIX_FMT_RGBA, 25.0);
    const auto ahead = Run([&](FrameQueue* queue) { return forward.start(file, queue, 0.0, seconds); });
    // Both decoders work on the same `file`, so the forward one is waited for before the reverse
    // one starts.
    forward.waitIdle();
    ReverseDecoder reverse(nullptr, true);
    reverse.setVideoParameters(AV_PIX_FMT_RGBA, 25.0);
    const auto back = Run([&](FrameQueue* queue) { return reverse.start(nullptr, file, queue, 0.0, seconds); });
    reverse.waitIdle();
    const double toolForward = ToolSeconds(path, "format=rgba");
    // The reverse filter holds the whole clip in memory before its first output, so a large
    // SECONDS needs much memory.
    const double toolReverse = ToolSeconds(path, "reverse,format=rgba");

    std::printf("1920x1080 H.264, %d frames, decoded to RGBA\n", expected);
    std::printf("  baseline, ffmpeg -vf format=rgba:          %8.1f frames/s\n", expected / toolForward);
    std::printf("  forward decoder:                           %8.1f frames/s (%d frames)\n",
                ahead.first / ahead.second, ahead.first);
    std::printf("  baseline, ffmpeg -vf reverse,format=rgba:  %8.1f frames/s\n", expected / toolReverse);
    std::printf("  reverse decoder:                           %8.1f frames/s (%d frames)\n",
                back.first / back.second, back.first);
    releaseFileFmt(&file);
    return toolForward < 0 || toolReverse < 0 || ahead.first == 0 || back.first == 0 ? 1 : 0;
}
