// Preview playback of a two-clip 1920x1080 30 fps timeline, headless (EGL surfaceless).
// (1) Unpaced: frames per second through the preview path as fast as it goes: timeline decoder,
//     video merge, upload and composite in the preview's update pass, read-back of every frame; once
//     with a 1920x1080 view and once with the 640x360 view of the real-time run.
//     Baseline in the same run: `ffmpeg -i clip -an -vf format=rgba -f null -` on the same files.
// (2) Real time: a player plays the timeline from the start; frames shown and dropped against the
//     30 fps the timeline asks for (target: no drops).
// Run: build/bench/stage/bin/bench_playback [seconds per clip]

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "preview/CGLCtrlMgr.h"
#include "gl/EglGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ShaderCompiler.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "platform/MainQueue.h"
#include "player/CPlayer.h"
#include "player/DataTransformer.h"
#include "player/IPlayerDecoder.h"
#include "player/ItemWatcher.h"
#include "player/SourceMap.h"
#include "player/VideoMerge.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point begin) {
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// A view on an off-screen device that counts the trees posted for drawing.
class CountingView : public CGLCtrlMgr {
public:
    CountingView(int width, int height)
        : CGLCtrlMgr(nullptr, genGLDevice(ShaderCompiler::instance().getShareContext(), true, false)) {
        ViewFrameState frame;
        frame.width = width;
        frame.height = height;
        static_cast<EglGLDevice*>(getDevice())->setFrame(frame);
    }
    void postFrame(FrameNode* frame, FrameNode* next) override {
        if (frame != nullptr) {
            posted.fetch_add(1);
        }
        CGLCtrlMgr::postFrame(frame, next);
    }
    std::atomic<int> posted{0};
};

struct Timeline {
    explicit Timeline(const std::vector<std::string>& files) {
        root = std::make_unique<MainTimeline>(nullptr);
        root->InitDefaultTracks();
        VideoTrack* main = nullptr;
        for (int i = 0; i < root->GetChildCount() && main == nullptr; ++i) {
            main = dynamic_cast<VideoTrack*>(root->GetChild(i));
        }
        double startMs = 0;
        for (const std::string& file : files) {
            resources.emplace_back(CreateMediaFileResource(nullptr, file.c_str(), nullptr));
            auto* block = new MediaFileBlock(resources.back().get());
            block->InitAttribute();
            main->AddBlock(block, startMs);
            startMs += resources.back()->GetDuration() * 1000.0;
        }
    }
    ~Timeline() {
        root.reset();
        resources.clear();
    }
    std::unique_ptr<MainTimeline> root;
    std::vector<std::unique_ptr<MediaFileResource>> resources;
};

double FfmpegFramesPerSecond(const std::vector<std::string>& files, double frames) {
    const auto begin = Clock::now();
    for (const std::string& file : files) {
        if (!fwtest::RunTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", file, "-an", "-vf", "format=rgba",
                              "-f", "null", "-"})) {
            return -1;
        }
    }
    return frames / SecondsSince(begin);
}

// Decode, merge, upload, composite and read back every frame, unpaced; frames per second.
double PreviewPathFramesPerSecond(Timeline& timeline, int viewWidth, int viewHeight, int* framesOut) {
    DataTransformer transformer(false);
    SourceMap videoMap;
    SourceMap audioMap;
    double videoDuration = 0;
    double audioDuration = 0;
    double offset = 0;
    FrameRatePair rate{0, 1};
    transformer.transform({1920, 1080}, timeline.root.get(), nullptr, &videoMap, &audioMap, &videoDuration,
                          &audioDuration, &offset, &rate, true, false);
    ItemWatcher watcher;
    videoMap.watch(&watcher);
    std::vector<ObjectAttribute*> attributes;
    std::vector<MediaList*> lanes = videoMap.getSources(&attributes);
    watcher.beginUpdate();
    watcher.markInUse(lanes, {}, attributes);
    watcher.endUpdate();
    for (MediaList* lane : lanes) {
        lane->frameQueue().setActive(true);
    }
    std::unique_ptr<IPlayerDecoder> decoder = makeTimelinePlayerDecoder(&watcher);
    const double fps = static_cast<double>(rate.first) / rate.second;
    decoder->setVideoParameters(viewWidth, viewHeight, -1, fps);
    BlockingQueue<FrameNode> trees(7);
    VideoMerge merge([&](double t) { decoder->setVideoPosition(t); });
    CountingView view(viewWidth, viewHeight);
    view.setCanvasSize(1920, 1080);

    const auto begin = Clock::now();
    decoder->decode(lanes, {}, 0.0, videoDuration);
    merge.merge(&videoMap, &trees, 0.0, videoDuration, videoDuration, fps);
    int frames = 0;
    while (FrameNode* tree = trees.pop(true)) {
        view.postFrame(tree, nullptr);
        while (!view.isFrameShown()) {
            MainQueue::runPending();
        }
        uint8_t* data = nullptr;
        int w = -1;
        int h = -1;
        int stride = 0;
        view.readFrame(&data, &w, &h, &stride);
        std::free(data);
        view.stop();
        view.resume();
        std::vector<VideoTexture*> textures;
        tree->collectTextures(textures);
        view.releaseTextures(textures);
        delete tree;
        ++frames;
    }
    const double seconds = SecondsSince(begin);
    merge.waitFinished();
    for (MediaList* lane : lanes) {
        lane->frameQueue().setActive(false);
    }
    decoder->stop();
    decoder->wait();
    *framesOut = frames;
    return frames / seconds;
}

struct RealTime {
    int shown = 0;
    int expected = 0;
    double seconds = 0;
    double timeline = 0;
};

RealTime PlayInRealTime(Timeline& timeline) {
    auto view = std::make_unique<CountingView>(640, 360);
    CountingView* counter = view.get();
    CPlayer::Parts parts;
    parts.ctrlMgr = std::move(view);
    auto player = std::make_unique<CPlayer>(nullptr, timeline.root.get(), 0, std::move(parts));
    std::atomic<int> lastState{-1};
    player->setStateCallback(&lastState, [](void* user, int state) { static_cast<std::atomic<int>*>(user)->store(state); });
    player->setAVSyncType(SYNC_TICKER);
    player->setProperties(1920, 1080, -1, 1, 0, 0, 0);
    player->setTimeline(timeline.root.get(), nullptr, true);
    player->seek(nullptr, 0.0);
    const auto seekLimit = Clock::now() + std::chrono::seconds(30);
    while (counter->posted.load() < 1 && Clock::now() < seekLimit) {
        MainQueue::runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int before = counter->posted.load();
    lastState = -1;
    const auto begin = Clock::now();
    player->play();
    const auto limit = begin + std::chrono::seconds(120);
    while (lastState.load() != 2 && Clock::now() < limit) {
        MainQueue::runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    RealTime result;
    result.seconds = SecondsSince(begin);
    result.shown = counter->posted.load() - before;
    result.timeline = player->getTotalTime(nullptr, nullptr);
    result.expected = static_cast<int>(result.timeline * player->getVideoFrameRate() + 0.5);
    player.reset();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    fwtest::TempFolder folder;
    std::vector<std::string> files = {folder.File("a.mp4"), folder.File("b.mp4")};
    const std::string duration = std::to_string(seconds);
    const char* pictures[] = {"testsrc2=size=1920x1080:rate=30:duration=", "smptehdbars=size=1920x1080:rate=30:duration="};
    for (size_t i = 0; i < files.size(); ++i) {
        if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", pictures[i] + duration, "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=44100:duration=" + duration, "-t", duration, "-ac",
                                "2", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                files[i]})) {
            std::fprintf(stderr, "could not make the clips\n");
            return 1;
        }
    }
    if (ShaderCompiler::instance().getShareContext() == nullptr) {
        std::fprintf(stderr, "no EGL context\n");
        return 1;
    }
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    Timeline timeline(files);
    const double frames = 2.0 * seconds * 30.0;
    const double baseline = FfmpegFramesPerSecond(files, frames);
    for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{640, 360}}) {
        int merged = 0;
        const double preview = PreviewPathFramesPerSecond(timeline, width, height, &merged);
        std::printf("unpaced preview path, %dx%d view: %d frames, %.1f frames/s (decode, merge, upload, composite, "
                    "read-back)\n",
                    width, height, merged, preview);
    }
    std::printf("baseline ffmpeg -an -vf format=rgba -f null: %.1f frames/s\n", baseline);
    const RealTime real = PlayInRealTime(timeline);
    std::printf("real time: %d of %d frames shown, %d dropped, in %.2f s for %.2f s of timeline (target: none "
                "dropped, on time)\n",
                real.shown, real.expected, std::max(0, real.expected - real.shown), real.seconds, real.timeline);
    return 0;
}
