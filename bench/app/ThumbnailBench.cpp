// Timeline thumbnail speed: one picture task decodes 50 slots of a 10 s 1920x1080 H.264 clip into
// 64x36 thumbnails, against one `ffmpeg -ss t -i f -frames:v 1 -vf scale=64:36` run per slot over the
// same clip in the same run. A plain timing program: bench_thumbnails [slots].

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/CDecVideoTask.h"
#include "support/MediaFixtures.h"
#include "support/BenchUsage.h"

namespace {

using Clock = std::chrono::steady_clock;

// Uses a steady clock, so a change of the system time cannot distort a measurement.
double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Tallies the pictures the task hands over. OnFrame is static, so the user pointer carries the
// Counter back in. A null frame or one without pixels is not counted, which lets main notice a
// slot that gave no picture.
struct Counter {
    int frames = 0;
    static void OnFrame(void* user, const TaskDecKey&, const DecodedFramePtr& frame) {
        if (frame != nullptr && frame->HasPixels()) {
            ++static_cast<Counter*>(user)->frames;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_thumbnails [SLOTS]\n"
                         "  SLOTS  thumbnail slots of the 10 s clip (default 50)\n"
                         "Prints the time of one picture task decoding the slots beside one ffmpeg run per slot.\n");
    const int slots = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    fwtest::TempFolder folder;
    const std::string clip = folder.File("large.mp4");
    if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=10", "-c:v", "libx264",
                            "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p", clip})) {
        std::fprintf(stderr, "cannot make the clip\n");
        return 1;
    }
    // Spreading the slots over 9.9 s keeps each one inside the 10 s clip: with 50 slots the step
    // is 0.198 s and the last slot falls at 49 * 0.198 = 9.702 s.
    const double stepSec = 9.9 / slots;

    TaskDecVideoArg arg;
    arg.key.path = clip;
    arg.width = 64;
    arg.height = 36;
    arg.cpuThread = 8;
    for (int i = 0; i < slots; ++i) {
        arg.slots.push_back(std::make_shared<ThumbSlot>(i * 1000, i * stepSec));
    }
    Counter counter;
    // Declared after counter, so it is destroyed first and its user pointer does not outlive the
    // object.
    CDecVideoTask task(arg);
    task.SetVideoCallbacks(&counter, &Counter::OnFrame, nullptr);
    const auto start = Clock::now();
    task.Run();
    const double ours = Seconds(start);

    int peerFrames = 0;
    const auto peerStart = Clock::now();
    for (int i = 0; i < slots; ++i) {
        char at[32] = {};
        std::snprintf(at, sizeof(at), "%.3f", i * stepSec);
        // With -ss before -i ffmpeg seeks in the input instead of decoding from the start. Raw RGB
        // output keeps an image encoder out of the time, but process start and opening the clip
        // count for each slot.
        if (fwtest::RunFfmpeg({"-ss", at, "-i", clip, "-frames:v", "1", "-vf", "scale=64:36", "-f", "rawvideo",
                               "-pix_fmt", "rgb24", folder.File("peer.rgb")})) {
            ++peerFrames;
        }
    }
    const double peer = Seconds(peerStart);

    std::printf("thumbnails: %d slots of a 1920x1080 H.264 clip\n", slots);
    std::printf("  picture task : %3d pictures in %.3f s = %7.1f thumbnails/s\n", counter.frames, ours,
                counter.frames / ours);
    std::printf("  ffmpeg per slot (baseline): %3d pictures in %.3f s = %7.1f thumbnails/s\n", peerFrames, peer,
                peerFrames / peer);
    std::printf("  ratio: %.2fx\n", (counter.frames / ours) / (peerFrames / peer));
    // The exit code depends on the picture task alone; the ffmpeg count only affects the printed
    // figures.
    return counter.frames == slots ? 0 : 1;
}
