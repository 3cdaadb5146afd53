// Timeline clip thumbnails end to end: a 60 s 1920x1080 H.264 clip on a block, laid out at 40 ms a
// point and 60 points high with all of it visible; the time until every visible slot has its
// picture through the thumbnail task manager and the engine's clip sampler (the request the
// timeline sends), beside the same pictures taken by the ffmpeg tool (`-ss` per slot time, scaled
// to 106x60) in the same run. Target: no slower than the tool. bench_timeline_thumbs [seconds]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CDecTaskManager.h"
#include "app/CreateMediaFileResource.h"
#include "app/TimelineThumbSampler.h"
#include "model/MediaFileBlock.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "support/BenchUsage.h"

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Counter {
    std::atomic<int> pictures{0};
    static void OnResult(void* user, const void* data, int32_t status) {
        const auto* frame = static_cast<const DecodedFrame*>(data);
        if (status == TaskDecArg::STATUS_FRAME && frame->HasPixels()) {
            ++static_cast<Counter*>(user)->pictures;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_timeline_thumbs [SECONDS]\n"
                         "  SECONDS  length of the generated clip (default 60, at least 5)\n"
                         "Prints the time until every visible slot has its picture beside the ffmpeg tool taking the same\n"
                         "pictures.\n");
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
    fwtest::TempFolder folder;
    const std::string clip = folder.File("long1080.mp4");
    if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                            "testsrc2=size=1920x1080:rate=25:duration=" + std::to_string(seconds), "-c:v",
                            "libx264", "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p", clip})) {
        std::fprintf(stderr, "cannot make the clip\n");
        return 1;
    }
    std::unique_ptr<MediaFileResource> media(CreateMediaFileResource(nullptr, clip.c_str(), nullptr));
    if (media == nullptr) {
        std::fprintf(stderr, "cannot probe the clip\n");
        return 1;
    }
    MediaFileBlock block(media.get());
    if (!block.InitAttribute()) {
        std::fprintf(stderr, "no attribute\n");
        return 1;
    }
    const double duration = block.GetDuration();

    Counter counter;
    TaskDecArg request;
    request.userdata = &counter;
    request.callbackFun = &Counter::OnResult;
    request.blockRes = &block;
    request.tempFilePath = folder.File("");
    request.onePixtime = 40.0;
    request.blockH = 60.0;
    request.blockW = duration / 40.0;
    request.blockStartTime = 0.0;
    request.blockEndTime = duration;
    request.visibelStartTime = 0.0;
    request.visibelEndTime = duration;
    request.useSpeedAttr = true;
    request.cpuThread = 0;
    request.taskType = TaskDecArg::TASK_VIDEO;

    // The slots the timeline lays out for this request, and their media times.
    TimelineThumbSampler plan(request, {});
    std::vector<double> times;
    for (const auto& slot : plan.pendingSlots()) {
        times.push_back(slot->mediaTime);
    }
    const int slots = static_cast<int>(times.size());

    CDecTaskManager manager(TimelineThumbSampler::Factory());
    const auto start = Clock::now();
    manager.AddTask(request);
    const auto deadline = Clock::now() + std::chrono::minutes(5);
    while (counter.pictures.load() < slots && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double ours = Millis(start);
    const int pictures = counter.pictures.load();
    manager.RemoveTask(request);

    int peerPictures = 0;
    const auto peerStart = Clock::now();
    for (double t : times) {
        char at[32] = {};
        std::snprintf(at, sizeof(at), "%.3f", t);
        if (fwtest::RunFfmpeg({"-ss", at, "-i", clip, "-frames:v", "1", "-vf", "scale=106:60", "-f", "rawvideo",
                               "-pix_fmt", "rgb24", folder.File("peer.rgb")})) {
            ++peerPictures;
        }
    }
    const double peer = Millis(peerStart);

    std::printf("timeline thumbnails: %d s of 1920x1080 H.264 at 40 ms/pt, 60 pt high: %d visible slots\n", seconds,
                slots);
    std::printf("  manager + sampler      : %3d pictures in %8.1f ms\n", pictures, ours);
    std::printf("  ffmpeg per slot (base) : %3d pictures in %8.1f ms\n", peerPictures, peer);
    std::printf("  ratio (base / ours): %.2fx %s\n", peer / ours, ours <= peer ? "(target met)" : "(slower than the tool)");
    return pictures == slots ? 0 : 1;
}
