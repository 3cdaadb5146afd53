// Preview playback of a two-clip 1920x1080 30 fps timeline, headless (EGL surfaceless).
// (1) Unpaced: frames per second through the preview path as fast as it goes: timeline decoder,
//     video merge, upload and composite in the preview's update pass, and the display of every
//     frame as a window gets it (the view's own draw into a framebuffer of its size, then a copy of
//     the picture into memory kept between frames, which is what a buffer swap does on a software
//     rasteriser); once
//     with a 1920x1080 view and once with the 640x360 view of the real-time run; then the same clips
//     joined by the effect library's 1 s dissolve, the dissolve's frames timed on their own.
//     Baseline in the same run: `ffmpeg -i clip -an -vf format=rgba -f null -` on the same files.
//     The dissolve runs twice: once with every frame through the full chain (the peer), once with the
//     renderer's short ways (the one-pass mix). Every run prints its frames by the way the view's
//     renderer drew them, so that a peer shows it takes the way it names.
// (2) Real time: a player plays the timeline (with the dissolve when the effect library loads) from
//     the start in a 640x360 and a 1920x1080 view; frames shown and dropped against the 30 fps the
//     timeline asks for (target: no drops).
// (3) Composited cases at a 1920x1080 view, unpaced and in real time, each beside ffmpeg decoding the
//     same clips through the same operation to RGBA at 1920x1080 (-f null): "scaled", two 1280x720
//     clips joined by the 1 s dissolve (peer: scale,format=rgba); "pip", a sharpened 1080p clip
//     under the second clip on the overlay track at 0.4 of its size away from the centre (peer:
//     unsharp, scale and overlay); "title", a 1080p clip under the shipped Plain Title on the overlay
//     track over its whole length (peer: drawtext of the same text, font, size and border).
//     Target: 30 frames/s unpaced on 2 cores, none dropped in real time.
//     Every unpaced phase at the 1920x1080 view prints its floor beside it: the same timeline with each
//     frame's bottom picture drawn untouched and nothing else (decode, upload and present alone), and
//     whether the phase met its target (at or above it, or within 10 % of that floor).
// (4) A project file ("project" phase), e.g. the realistic one `bench_export --make-case DIR --kind
//     edited` makes: opened as the program opens it, its whole timeline unpaced in a 1920x1080 view,
//     beside the same frames all through the full chain in the same run. Target: the timeline's own
//     rate (the project's, or with -1 its fastest clip's) on 2 cores.
// Run: build/bench/stage/bin/bench_playback [seconds per clip] [phase]
//      build/bench/stage/bin/bench_playback 0 project PROJECT (a .fwd file or its .mfw folder)
//      ("project-preview" plays it as the preview draws it alone, without the peer: for a profiler)
//   phase (default "all"): "baseline", "plain-1920", "plain-640", "filtered-1920", "filtered-640",
//   "dissolve-1920", "dissolve-640", "realtime-640", "realtime-1920", "scaled", "scaled-realtime",
//   "pip", "pip-realtime", "title" or "title-realtime" runs that one part alone (for a profiler); "all" runs every part. "filtered" gives both clips a brightness change: every frame
//   is converted once and filtered straight into the view (the short way of a clip changed only by
//   colour filters), the colour change made by the processor as it converts, beside the same frames
//   converted and then filtered by the filter's program (the peer); "sliders-*" does the same with
//   six sliders of the colour editor's plain program, "general-*" with the sliders of its general
//   program too (white balance, a tone range, an HSL range), made on the processor as well.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <epoxy/gl.h>

#include "app/CMacApplication.h"
#include "app/CreateMediaFileResource.h"
#include "app/LoadProgress.h"
#include "app/LocalFontConfiguration.h"
#include "app/ProjectInfo.h"
#include "app/ProjectJson.h"
#include "app/VideoEffectLoader.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "preview/CGLCtrlMgr.h"
#include "gl/EglGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/ShaderCompiler.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TitleBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "platform/MainQueue.h"
#include "player/CPlayer.h"
#include "player/DataTransformer.h"
#include "player/IPlayerDecoder.h"
#include "player/ItemWatcher.h"
#include "player/SourceMap.h"
#include "player/MergeTools.h"
#include "player/VideoMerge.h"
#include "resource/MediaFileResource.h"
#include "resource/Resource.h"
#include "resource/ResourceLists.h"
#include "support/BenchUsage.h"
#include "support/EffectApplication.h"
#include "support/ResourceById.h"
#include "support/MediaFixtures.h"
#include "subtitle/DialoguePresetLoader.h"
#include "subtitle/subtitle_effect.h"
#include "vfilter/CColorEditor.h"

namespace {

using Clock = std::chrono::steady_clock;

// Processor time of the whole process (every thread), in seconds.
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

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

// The display of each frame as the program's window gets it: the view's own draw into a
// framebuffer of the view's size, then the picture copied into memory kept from frame to frame (the
// window system's buffer swap on a software rasteriser).
class DisplayStandIn {
public:
    DisplayStandIn(EglGLDevice* device, int width, int height)
        : device_(device), width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4) {
        device_->makeCurrent();
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        device_->doneCurrent();
    }
    DisplayStandIn(const DisplayStandIn&) = delete;
    DisplayStandIn& operator=(const DisplayStandIn&) = delete;
    ~DisplayStandIn() {
        device_->makeCurrent();
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
        device_->doneCurrent();
    }
    // False when the view drew nothing or the picture could not be read.
    bool show() {
        if (!device_->displayCycleInto(framebuffer_)) {
            return false;
        }
        device_->makeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const bool read = glGetError() == GL_NO_ERROR;
        device_->doneCurrent();
        return read;
    }

private:
    EglGLDevice* device_;
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
};

struct Timeline {
    // With `dissolve`, the clips are joined by that transition, 1 s long, centred on their edit point.
    // With `brightness`, every clip has that colour change (a pass of the clip chain).
    // With `inset`, the second clip lies on the overlay track over the whole first one, at 0.4 of its
    // size away from the centre, and the first is sharpened (picture in picture).
    // With `colours`, that change of every clip's colour settings instead.
    explicit Timeline(const std::vector<std::string>& files, Resource* dissolve = nullptr, double brightness = 0.0,
                      bool inset = false, Resource* title = nullptr,
                      const std::function<void(CVideoAttribute&)>& colours = {}) {
        root = std::make_unique<MainTimeline>(nullptr);
        root->InitDefaultTracks();
        VideoTrack* main = nullptr;
        OverlayTrack* overlay = nullptr;
        for (int i = 0; i < root->GetChildCount(); ++i) {
            if (main == nullptr) {
                main = dynamic_cast<VideoTrack*>(root->GetChild(i));
            }
            if (overlay == nullptr) {
                overlay = dynamic_cast<OverlayTrack*>(root->GetChild(i));
            }
        }
        double startMs = 0;
        std::vector<MediaFileBlock*> blocks;
        for (const std::string& file : files) {
            resources.emplace_back(CreateMediaFileResource(nullptr, file.c_str(), nullptr));
            auto* block = new MediaFileBlock(resources.back().get());
            block->InitAttribute();
            if (brightness != 0.0 || colours) {
                auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
                auto* video = media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute()) : nullptr;
                if (video != nullptr) {
                    if (colours) {
                        colours(*video);
                    } else {
                        video->setColorValue(CColorEditor::kBrightness, nullptr, brightness);
                    }
                    filtered = true;
                }
            }
            const bool over = inset && !blocks.empty() && overlay != nullptr;
            if (over) {
                overlay->AddBlock(block, 0.0);
            } else {
                main->AddBlock(block, startMs);
            }
            blocks.push_back(block);
            startMs += over ? 0.0 : resources.back()->GetDuration() * 1000.0;
        }
        if (inset && blocks.size() == 2 && overlay != nullptr) {
            CVideoAttribute* under = VideoOf(blocks[0]);
            CVideoAttribute* above = VideoOf(blocks[1]);
            if (under != nullptr && above != nullptr) {
                // Placed from their base info (1920x1080 clips on the 1920x1080 canvas), as the player
                // would first set it: set before, its first setting puts the overlay back at half the
                // canvas in the middle. The scale is of the area: 0.16 gives each side 0.4.
                under->initBaseInfo(false, 1920, 1080, {1920, 1080}, 0);
                above->initBaseInfo(true, 1920, 1080, {1920, 1080}, 0);
                under->setSharpenEnable(true);
                above->setScale(nullptr, 0.4 * 0.4);
                above->setPos(nullptr, 0.75, 0.75);  // from the bottom edge: the peer's 54 from the top
                placed = true;
            }
        }
        if (title != nullptr && overlay != nullptr && !blocks.empty()) {
            // Where the program puts a title dropped from the Titles pane, trimmed to the clip's length.
            auto* block = new TitleBlock(title);
            ObjectAttribute* item = block->InitAttribute() ? block->GetAttribute() : nullptr;
            const double seconds = blocks[0]->GetDuration() / 1000.0;
            if (item == nullptr || (std::abs(item->GetDuration() - seconds) > 1e-3 &&
                                    !item->Cut(0.0, seconds - item->GetDuration()))) {
                delete block;
                return;
            }
            block->SetDuration(item->GetDuration() * 1000.0);
            titled = overlay->AddBlock(block, 0.0);
            if (!titled) {
                delete block;
            }
        }
        if (dissolve != nullptr && blocks.size() == 2) {
            auto* transition = new TransitionBlock(dissolve);
            if (!transition->InitAttribute()) {
                delete transition;
                return;
            }
            transition->SetStart(blocks[0]->GetDuration() - 500.0);
            transition->SetDuration(1000.0);
            blocks[0]->SetOutTransition(transition);
            blocks[1]->SetInTransition(transition);
            main->AddTransition(transition);
            joined = true;
        }
    }
    ~Timeline() {
        root.reset();
        resources.clear();
    }
    std::unique_ptr<MainTimeline> root;
    std::vector<std::unique_ptr<MediaFileResource>> resources;
    bool joined = false;
    bool filtered = false;
    bool placed = false;  // the picture in picture is set up
    bool titled = false;  // the title lies over the first clip

private:
    static CVideoAttribute* VideoOf(MediaFileBlock* block) {
        auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
        return media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute()) : nullptr;
    }
};

// Whether the tree draws a layer with inputs of its own (a transition's second clip).
bool HasLayerInputs(const FrameNode* node) {
    if (node == nullptr) {
        return false;
    }
    for (const EffectLayer& layer : node->groupEffects) {
        if (!layer.nodes.empty()) {
            return true;
        }
    }
    for (const FrameNode* child : node->children) {
        if (HasLayerInputs(child)) {
            return true;
        }
    }
    return false;
}

// The clips' chain with none of the renderer's short ways: every frame through the full chain (the
// peer of the dissolve, the title and a project's frames).
class ChainWithoutShortWays : public AttributeRenderChain {
public:
    FrameNode* unchangedClip(FrameNode* /*tree*/) const override { return nullptr; }
    CroppedClip croppedClip(FrameNode* /*tree*/) const override { return {}; }
    FrameNode* colourFilteredClip(FrameNode* /*tree*/) const override { return nullptr; }
    MixedClips mixedClips(FrameNode* /*tree*/) const override { return {}; }
    TitledClip titledClip(FrameNode* /*tree*/) const override { return {}; }
    std::optional<layered::Layers> layeredClips(const FrameNode* /*tree*/, int /*canvasWidth*/,
                                                int /*canvasHeight*/) const override {
        return std::nullopt;
    }
    ProcessorFrame processorFrame(const FrameNode* /*tree*/, int /*canvasWidth*/, int /*canvasHeight*/,
                                  const std::array<uint8_t, 4>& /*clear*/) const override {
        return {};
    }
    static std::unique_ptr<IClipRenderChain> make() { return std::make_unique<ChainWithoutShortWays>(); }
};

// The clips' chain as the renderer had it before the processor made colour changes as it converts:
// every clip changed only by colour filters converted, then the filters' programs run (the peer of
// the colour-changed frames).
class ChainWithoutProcessorColour : public AttributeRenderChain {
public:
    std::function<void(uint8_t* pixels, int count)> processorColourFilters(FrameNode* /*clip*/) const override {
        return {};
    }
    static std::unique_ptr<IClipRenderChain> make() { return std::make_unique<ChainWithoutProcessorColour>(); }
};

// The floor of a phase: each frame's bottom picture drawn as an untouched clip over the whole view
// and nothing else (no compositing, no filters, no text), every clip of the tree still decoded. What
// the preview cannot go below for the same frames: decode, upload and present alone.
class ChainForTheFloor : public ChainWithoutShortWays {
public:
    FrameNode* unchangedClip(FrameNode* tree) const override {
        FrameNode* bottom = nullptr;
        tree->visitNodes([&bottom](FrameNode& node) {
            if (bottom == nullptr && node.frame != nullptr) {
                bottom = &node;
            }
        });
        return bottom;
    }
    static std::unique_ptr<IClipRenderChain> make() { return std::make_unique<ChainForTheFloor>(); }
};

// The application with the effect library, started in a scratch folder (for the dissolve).
struct EffectApplication {
    // With `titles`, also what the program's start-up sets up for titles: fonts, the dialogue presets
    // and the staged title packages. The colour configuration the LUT library reads at start-up is
    // there, as in the program.
    EffectApplication(const std::string& scratch, bool titles) {
        std::string why;
        app = fwbench::StartEffectApplication(scratch, &why, titles);
        if (!app) {
            std::fprintf(stderr, "%s\n", why.c_str());
        }
    }
    Resource* plainTitle() {
        return app ? fwbench::FindResourceById(app->GetResourceLists(CApplication::LIST_TEXT_EFFECTS),
                                               "FRAMEWICK-TITLE-PLAIN")
                   : nullptr;
    }
    Resource* dissolve() {
        return app ? fwbench::FindResourceById(app->GetResourceLists(CApplication::LIST_VIDEO_TRANSITIONS), "basic_Fade") : nullptr;
    }
    std::unique_ptr<CMacApplication> app;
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

// ffmpeg decoding the clips through a filter graph to RGBA (-f null); frames per second.
double FfmpegGraphFramesPerSecond(const std::vector<std::string>& args, double frames) {
    std::vector<std::string> command = {"ffmpeg", "-nostdin", "-loglevel", "error"};
    command.insert(command.end(), args.begin(), args.end());
    command.insert(command.end(), {"-an", "-f", "null", "-"});
    const auto begin = Clock::now();
    if (!fwtest::RunTool(command)) {
        return -1;
    }
    return frames / SecondsSince(begin);
}

using FramePath = CFrameRenderer::FramePath;
constexpr size_t kPaths = CFrameRenderer::kFramePathCount;

using PathNames = std::array<const char*, kPaths>;

// The renderer's ways of drawing a frame as the figures name them, in its order.
constexpr PathNames kPathNames = {"no frame",
                                            "one untouched clip or its cropped middle",
                                            "one mix of two",
                                            "one clip changed only by colour filters",
                                            "a clip under its kept text",
                                            "in layers on the processor",
                                            "whole on the processor as the export draws it",
                                            "full chain"};

// The same for the colour cases' peer, whose chain takes the short way of a clip changed only by
// colour filters without their processor form: the clip converted, then the filters' programs.
constexpr PathNames ColourPeerPathNames() {
    PathNames names = kPathNames;
    names[static_cast<size_t>(FramePath::ColourFiltered)] = "one clip converted, then its colour filters' programs";
    return names;
}

// Decode, merge, upload, composite and display every frame, unpaced; frames per second.
struct PathRun {
    int frames = 0;
    int displayed = 0;          // frames the display stand-in drew and copied out
    double framesPerSecond = 0;
    int joinFrames = 0;         // frames that draw both clips of the dissolve
    double joinSeconds = 0;     // the wall time from popping each of them to its release
    double processorMs = 0;     // processor time per frame, every thread of the process
    double timelineRate = 0;    // the frames per second of the timeline played
    // By the way the view's renderer drew each frame (one way a frame): frames and the wall time
    // from popping each to its release; of them, the stills whose pixels were kept from the frame
    // before.
    std::array<int, kPaths> pathFrames{};
    std::array<double, kPaths> pathSeconds{};
    int64_t keptStills = 0;
    int by(FramePath path) const { return pathFrames[static_cast<size_t>(path)]; }
    // "frames by path: 30 full chain, 90 one untouched clip ..." (the ways that drew any frame of the
    // timeline, by `names`); the view's renders without a frame (its clearing) apart, and where the
    // frames by path do not add up to the frames drawn, it says so.
    std::string paths(const PathNames& names = kPathNames) const {
        std::string text = "frames by path:";
        int total = 0;
        for (size_t path = 0; path < kPaths; ++path) {
            if (pathFrames[path] > 0 && path != static_cast<size_t>(FramePath::Empty)) {
                text += (total > 0 ? ", " : " ") + std::to_string(pathFrames[path]) + " " + names[path];
                total += pathFrames[path];
            }
        }
        if (total == 0) {
            text += " none";
        }
        if (keptStills > 0) {
            text += " (of them " + std::to_string(keptStills) + " a still kept from the frame before)";
        }
        if (total != frames) {
            text += "; " + std::to_string(total) + " by path for " + std::to_string(frames) + " frames";
        }
        if (by(FramePath::Empty) > 0) {
            text += "; " + std::to_string(by(FramePath::Empty)) + " render of the view without a frame";
        }
        return text;
    }
};

// At the rate the timeline's clips give, or at `requested` (a project's own rate, as the player
// takes it) when that is set.
PathRun PreviewPath(MainTimeline* root, int viewWidth, int viewHeight, FrameRatePair requested = {0, 1}) {
    DataTransformer transformer(false);
    SourceMap videoMap;
    SourceMap audioMap;
    double videoDuration = 0;
    double audioDuration = 0;
    double offset = 0;
    FrameRatePair rate{0, 1};
    transformer.transform({1920, 1080}, root, nullptr, &videoMap, &audioMap, &videoDuration,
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
    if (requested.first > 0 && requested.second > 0) {
        rate = requested;
    }
    PathRun run;
    const double fps = static_cast<double>(rate.first) / rate.second;
    run.timelineRate = fps;
    decoder->setVideoParameters(viewWidth, viewHeight, -1, fps);
    BlockingQueue<FrameNode> trees(7);
    VideoMerge merge([&](double t) { decoder->setVideoPosition(t); });
    CountingView view(viewWidth, viewHeight);
    view.setCanvasSize(1920, 1080);
    DisplayStandIn display(static_cast<EglGLDevice*>(view.getDevice()), viewWidth, viewHeight);

    const auto begin = Clock::now();
    const double processorBegin = ProcessSeconds();
    decoder->decode(lanes, {}, 0.0, videoDuration);
    merge.merge(&videoMap, &trees, 0.0, videoDuration, videoDuration, fps);
    int frames = 0;
    std::array<int64_t, kPaths> rendered{};
    while (FrameNode* tree = trees.pop(true)) {
        const auto treeBegin = Clock::now();
        const bool join = HasLayerInputs(tree);
        view.postFrame(tree, nullptr);
        while (!view.isFrameShown()) {
            MainQueue::runPending();
        }
        run.displayed += display.show() ? 1 : 0;
        view.stop();
        view.resume();
        std::vector<VideoTexture*> textures;
        tree->collectTextures(textures);
        view.releaseTextures(textures);
        delete tree;
        ++frames;
        const double treeSeconds = SecondsSince(treeBegin);
        // The way the renderer took: the one whose count this frame raised.
        const CFrameRenderer* renderer = view.getRenderer();
        for (size_t path = 0; renderer != nullptr && path < kPaths; ++path) {
            const int64_t count = renderer->framesBy(static_cast<FramePath>(path));
            if (count > rendered[path]) {
                run.pathFrames[path] += static_cast<int>(count - rendered[path]);
                run.pathSeconds[path] += treeSeconds;
                rendered[path] = count;
            }
        }
        if (join) {
            ++run.joinFrames;
            run.joinSeconds += treeSeconds;
        }
    }
    const double seconds = SecondsSince(begin);
    const double processor = ProcessSeconds() - processorBegin;
    merge.waitFinished();
    ReleaseMergeTools(&merge);  // the merge's tools, as the player lets its own go
    for (MediaList* lane : lanes) {
        lane->frameQueue().setActive(false);
    }
    decoder->stop();
    decoder->wait();
    run.frames = frames;
    run.keptStills = view.getRenderer() != nullptr ? view.getRenderer()->stillsShownAgain() : 0;
    run.framesPerSecond = frames / seconds;
    run.processorMs = frames > 0 ? processor * 1000.0 / frames : 0.0;
    return run;
}

PathRun PreviewPath(Timeline& timeline, int viewWidth, int viewHeight) {
    return PreviewPath(timeline.root.get(), viewWidth, viewHeight);
}

// The phase's floor at a 1920x1080 view (decode, upload and present alone: see ChainForTheFloor),
// at the rate the phase runs at, and the phase's figure judged against its target and that floor:
// met when at or above the target, or within 10 % of the floor.
PathRun FloorOf(MainTimeline* root, FrameRatePair rate = {0, 1}) {
    CFrameRenderer::setChainFactory(&ChainForTheFloor::make);
    const PathRun floor = PreviewPath(root, 1920, 1080, rate);
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    return floor;
}

constexpr double kWithinFloor = 0.9;

void PrintFloor(const char* phase, const PathRun& floor, double ours, double target, const char* targetName = "30 frames/s") {
    const bool atTarget = ours >= target;
    const bool nearFloor = ours >= kWithinFloor * floor.framesPerSecond;
    std::printf("  floor of %s (decode, upload and present alone: each frame's bottom picture untouched, no "
                "compositing or filters): %d frames, %.1f frames/s (%.1f ms processor time a frame; %s); ours "
                "%.1f frames/s, %.2fx the floor: %s\n",
                phase, floor.frames, floor.framesPerSecond, floor.processorMs, floor.paths().c_str(), ours,
                floor.framesPerSecond > 0 ? ours / floor.framesPerSecond : 0.0,
                atTarget ? (std::string("met (at or above ") + targetName + ")").c_str()
                : nearFloor ? "met (within 10 % of the floor)"
                            : "MISSED (below the target and more than 10 % under the floor)");
}

struct RealTime {
    int shown = 0;
    int expected = 0;
    double seconds = 0;
    double timeline = 0;
};

RealTime PlayInRealTime(Timeline& timeline, int viewWidth, int viewHeight) {
    auto view = std::make_unique<CountingView>(viewWidth, viewHeight);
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

std::atomic<bool> gProjectLoadEnded{false};
void OnBenchProjectLoad(const LoadProcessMsg* msg, void* /*user*/) {
    if (msg->process == LP_LOAD_PROJECT_END) {
        gProjectLoadEnded = true;
    }
}

// The project file of what was named: a project folder N.mfw holds N.fwd; a file is taken as it is.
std::string BenchProjectFileOf(const std::string& named) {
    namespace fs = std::filesystem;
    fs::path path(named);
    if (!path.has_filename()) {
        path = path.parent_path();
    }
    std::error_code ec;
    if (fs::is_directory(path, ec) && path.extension() == std::string(".") + GetProjectBundleExtension()) {
        return (path / (path.stem().string() + "." + GetProjectFileExtension())).string();
    }
    return named;
}

// A project file opened as the program opens it (with the effect library, the title families and
// the colour configuration), its whole timeline played unpaced at the project's frame rate in a
// 1920x1080 view: once with every
// frame through the full chain (the peer, in the same run), once as the preview draws it. A LUT the
// project names is taken into this run's library first when the project's folder holds it as
// `bench_export --make-case DIR --kind edited` leaves it (look.cube, its name in bench-lut.txt).
int PlayProject(const std::string& named, bool withPeer) {
    const std::string projectFile = BenchProjectFileOf(named);
    const std::string folder = std::filesystem::absolute(projectFile).parent_path().string();
    fwtest::TempFolder scratch;
    std::string why;
    std::unique_ptr<CMacApplication> app = fwbench::StartEffectApplication(scratch.Path(), &why, true);
    if (!app) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    app->SetProjectLoadCallback(&OnBenchProjectLoad, nullptr);
    std::ifstream stored(folder + "/bench-lut.txt");
    std::string lutName;
    if (std::getline(stored, lutName) && !lutName.empty()) {
        CVideoAttribute importer(nullptr, 0);
        const std::string imported = importer.importLutFile(folder + "/look.cube", "");
        if (imported != lutName) {
            std::fprintf(stderr, "the LUT imports as \"%s\", the project names \"%s\"\n", imported.c_str(),
                         lutName.c_str());
            return 1;
        }
    }
    gProjectLoadEnded = false;
    if (!app->OpenProject(projectFile)) {
        std::fprintf(stderr, "cannot open %s\n", projectFile.c_str());
        return 1;
    }
    while (!gProjectLoadEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    app->JoinProjectThreads();
    if (!app->IsProjectLoadSucceeded() || app->GetMainTimeline() == nullptr) {
        std::fprintf(stderr, "the project did not load\n");
        return 1;
    }
    const ProjectInfo* project = app->GetCurrentProject();
    const FrameRatePair rate = project != nullptr ? FrameRatePair{project->frameRateNum, project->frameRateDen}
                                                  : FrameRatePair{30, 1};
    PathRun peer;
    if (withPeer) {
        CFrameRenderer::setChainFactory(&ChainWithoutShortWays::make);
        peer = PreviewPath(app->GetMainTimeline(), 1920, 1080, rate);
    }
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    const PathRun run = PreviewPath(app->GetMainTimeline(), 1920, 1080, rate);
    if (withPeer) {
        std::printf("unpaced preview, the project %s, its timeline at %.2f frames/s (the project asks for %d/%d; "
                    "-1 follows the clips: the fastest clip's rate), 1920x1080 view (peer: every frame through the "
                    "full chain): %d frames, %.1f frames/s (%d displayed; %.1f ms processor time a frame; %s)\n",
                    projectFile.c_str(), peer.timelineRate, rate.first, rate.second, peer.frames, peer.framesPerSecond,
                    peer.displayed, peer.processorMs, peer.paths().c_str());
    }
    std::printf("unpaced preview, the project, 1920x1080 view: %d frames, %.1f frames/s (%d displayed; %.1f ms "
                "processor time a frame; %s); ours %s the timeline's %.2f frames/s\n",
                run.frames, run.framesPerSecond, run.displayed, run.processorMs, run.paths().c_str(),
                run.framesPerSecond >= run.timelineRate ? "at or above" : "BELOW", run.timelineRate);
    if (withPeer) {
        PrintFloor("the project", FloorOf(app->GetMainTimeline(), rate), run.framesPerSecond, run.timelineRate,
                   "the timeline's rate");
    }
    for (size_t path = static_cast<size_t>(FramePath::Empty) + 1; path < kPaths; ++path) {
        for (const auto& [name, figures] : {std::pair{"peer", static_cast<const PathRun*>(&peer)}, std::pair{"ours", &run}}) {
            if (figures->pathFrames[path] > 0) {
                std::printf("  %s, %s: %d frames, %.1f ms a frame from its pop to its release\n", name,
                            kPathNames[path], figures->pathFrames[path],
                            figures->pathSeconds[path] * 1000.0 / figures->pathFrames[path]);
            }
        }
    }
    return 0;
}

}  // namespace

constexpr const char* kUsage =
    "usage: bench_playback [SECONDS] [PHASE]\n"
    "       bench_playback SECONDS project|project-preview PROJECT\n"
    "Preview playback of two generated 1920x1080 30 fps clips, headless, beside ffmpeg and full-chain peers.\n"
    "  SECONDS  length of each generated clip in seconds (default 4)\n"
    "  PHASE    the part to run (default all): all, baseline, plain-1920, plain-640, filtered-1920,\n"
    "           filtered-640, sliders-1920, sliders-640, general-1920, general-640, dissolve-1920,\n"
    "           dissolve-640, realtime-640, realtime-1920, scaled, scaled-realtime, pip, pip-realtime,\n"
    "           title, title-realtime\n"
    "  project PROJECT          a project file (.fwd or its .mfw folder) unpaced at its timeline's rate,\n"
    "                           beside every frame through the full chain\n"
    "  project-preview PROJECT  the same without the peer (for a profiler)\n"
    "Prints for each run: frames, frames per second, processor time a frame and the frames by the way the\n"
    "renderer drew them; the real-time runs print frames shown and dropped.\n";

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv, kUsage);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    const std::string phase = argc > 2 ? argv[2] : "all";
    if (phase == "project" || phase == "project-preview") {
        if (argc != 4) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        if (ShaderCompiler::instance().getShareContext() == nullptr) {
            std::fprintf(stderr, "no EGL context\n");
            return 1;
        }
        return PlayProject(argv[3], phase == "project");
    }
    const std::vector<std::string> phases = {"all",           "baseline",      "plain-1920",   "plain-640",
                                             "filtered-1920", "filtered-640",  "sliders-1920",  "sliders-640",
                                             "general-1920",  "general-640",   "dissolve-1920", "dissolve-640",
                                             "realtime-640",  "realtime-1920", "scaled",       "scaled-realtime",
                                             "pip",           "pip-realtime",  "title",        "title-realtime"};
    if (seconds <= 0 || std::find(phases.begin(), phases.end(), phase) == phases.end()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const auto runs = [&phase](const std::string& name) { return phase == "all" || phase == name; };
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
    const bool wantsDissolve = runs("dissolve-1920") || runs("dissolve-640") || runs("realtime-640") ||
                               runs("realtime-1920") || runs("scaled") || runs("scaled-realtime");
    // The effect library gives the dissolve and, as in the program, every track's opacity layer.
    const bool wantsEffects = phase != "baseline";
    std::unique_ptr<EffectApplication> effects =
        wantsEffects ? std::make_unique<EffectApplication>(folder.Path(), runs("title") || runs("title-realtime"))
                     : nullptr;
    Resource* dissolve = effects ? effects->dissolve() : nullptr;
    Timeline timeline(files);
    Timeline joined(files, dissolve);
    const double frames = 2.0 * seconds * 30.0;
    const double baseline = runs("baseline") ? FfmpegFramesPerSecond(files, frames) : 0.0;
    for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{640, 360}}) {
        if (!runs("plain-" + std::to_string(width))) {
            continue;
        }
        const PathRun run = PreviewPath(timeline, width, height);
        std::printf("unpaced preview path, %dx%d view: %d frames, %.1f frames/s (decode, merge, upload, composite, "
                    "display; %d displayed; %.1f ms processor time a frame; %s)\n",
                    width, height, run.frames, run.framesPerSecond, run.displayed, run.processorMs,
                    run.paths().c_str());
        if (width == 1920) {
            PrintFloor("plain-1920", FloorOf(timeline.root.get()), run.framesPerSecond, 30.0);
        }
    }
    // The colour editor's sliders its plain program draws, and with those its general program draws
    // (white balance, a tone range, an HSL range), each made on the processor as the picture is
    // converted.
    const auto sliders = [](CVideoAttribute& video) {
        video.setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
        video.setColorValue(CColorEditor::kContrast, nullptr, 25.0);
        video.setColorValue(CColorEditor::kExposure, nullptr, -15.0);
        video.setColorValue(CColorEditor::kSaturation, nullptr, 30.0);
        video.setColorValue(CColorEditor::kVibrance, nullptr, 20.0);
        video.setColorValue(CColorEditor::kTint, nullptr, 10.0);
    };
    const auto general = [&sliders](CVideoAttribute& video) {
        sliders(video);
        video.setColorValue(CColorEditor::kTemperature, nullptr, 30.0);
        video.setColorValue(CColorEditor::kHighlights, nullptr, -40.0);
        video.setHSL(CColorEditor::kRed, CColorEditor::kSat, 50, nullptr);
    };
    struct ColourCase {
        const char* phase;
        const char* name;
        std::unique_ptr<Timeline> timeline;
    };
    ColourCase colourCases[] = {
        {"filtered", "brightness changed", nullptr},
        {"sliders", "six sliders of the colour editor's plain program changed", nullptr},
        {"general", "sliders of the colour editor's general program changed", nullptr},
    };
    for (ColourCase& c : colourCases) {
        for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{640, 360}}) {
            if (!runs(std::string(c.phase) + "-" + std::to_string(width))) {
                continue;
            }
            if (!c.timeline) {
                const std::string phaseName = c.phase;
                c.timeline = phaseName == "filtered" ? std::make_unique<Timeline>(files, nullptr, 20.0)
                             : std::make_unique<Timeline>(files, nullptr, 0.0, false, nullptr,
                                                          phaseName == "sliders"
                                                              ? std::function<void(CVideoAttribute&)>(sliders)
                                                              : std::function<void(CVideoAttribute&)>(general));
            }
            if (!c.timeline->filtered) {
                continue;
            }
            for (const bool peer : {true, false}) {
                CFrameRenderer::setChainFactory(peer ? &ChainWithoutProcessorColour::make : &AttributeRenderChain::make);
                const PathRun run = PreviewPath(*c.timeline, width, height);
                std::printf("unpaced preview path, %s, %dx%d view%s: %d frames, %.1f frames/s (%d displayed; %.1f ms "
                            "processor time a frame; %s)%s\n",
                            c.name, width, height, peer ? " (peer: the filters' programs after the conversion)" : "",
                            run.frames, run.framesPerSecond, run.displayed, run.processorMs,
                            run.paths(peer ? ColourPeerPathNames() : kPathNames).c_str(), peer || width != 1920 ? ""
                            : run.framesPerSecond >= 30.0 ? "; at or above 30 frames/s"
                                                          : "; BELOW 30 frames/s");
                if (!peer && width == 1920) {
                    const std::string name = std::string(c.phase) + "-1920";
                    PrintFloor(name.c_str(), FloorOf(c.timeline->root.get()), run.framesPerSecond, 30.0);
                }
            }
            CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        }
    }
    if (wantsDissolve && !joined.joined) {
        std::printf("no dissolve: the effect library did not load\n");
    }
    for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{640, 360}}) {
        if (!joined.joined || !runs("dissolve-" + std::to_string(width))) {
            continue;
        }
        for (const bool onePass : {false, true}) {
            CFrameRenderer::setChainFactory(onePass ? &AttributeRenderChain::make : &ChainWithoutShortWays::make);
            const PathRun run = PreviewPath(joined, width, height);
            std::printf("unpaced preview path with a 1 s dissolve%s, %dx%d view: %d frames, %.1f frames/s (%d displayed; "
                        "%s); the %d dissolve frames alone: %.1f frames/s\n",
                        onePass ? "" : " (peer: every frame through the full chain)", width, height, run.frames,
                        run.framesPerSecond, run.displayed, run.paths().c_str(), run.joinFrames,
                        run.joinSeconds > 0 ? run.joinFrames / run.joinSeconds : 0.0);
            if (onePass && width == 1920) {
                PrintFloor("dissolve-1920", FloorOf(joined.root.get()), run.framesPerSecond, 30.0);
            }
        }
    }
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    if (runs("baseline")) {
        std::printf("baseline ffmpeg -an -vf format=rgba -f null: %.1f frames/s\n", baseline);
    }
    for (const auto& [width, height] : {std::pair{640, 360}, std::pair{1920, 1080}}) {
        if (!runs("realtime-" + std::to_string(width))) {
            continue;
        }
        const RealTime real = PlayInRealTime(joined.joined ? joined : timeline, width, height);
        std::printf("real time%s, %dx%d view: %d of %d frames shown, %d dropped, in %.2f s for %.2f s of timeline "
                    "(target: none dropped, on time)\n",
                    joined.joined ? " with the dissolve" : "", width, height, real.shown, real.expected,
                    std::max(0, real.expected - real.shown), real.seconds, real.timeline);
    }

    // The composited cases at a 1920x1080 view.
    const bool wantsScaled = runs("scaled") || runs("scaled-realtime");
    const bool wantsInset = runs("pip") || runs("pip-realtime");
    const bool wantsTitle = runs("title") || runs("title-realtime");
    if (!wantsScaled && !wantsInset && !wantsTitle) {
        return 0;
    }
    std::vector<std::string> small = {folder.File("a720.mp4"), folder.File("b720.mp4")};
    if (wantsScaled) {
        const char* smallPictures[] = {"testsrc2=size=1280x720:rate=30:duration=",
                                       "smptehdbars=size=1280x720:rate=30:duration="};
        for (size_t i = 0; i < small.size(); ++i) {
            if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", smallPictures[i] + duration, "-f", "lavfi", "-i",
                                    "sine=frequency=440:sample_rate=44100:duration=" + duration, "-t", duration,
                                    "-ac", "2", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                                    "-c:a", "aac", small[i]})) {
                std::fprintf(stderr, "could not make the 1280x720 clips\n");
                return 1;
            }
        }
    }
    struct Case {
        const char* name = "";
        const char* phase = "";
        bool wanted = false;
        bool realtime = false;
        std::unique_ptr<Timeline> timeline;
        bool ready = false;
        std::vector<std::string> peer;  // ffmpeg's inputs and graph
        double peerFrames = 0.0;
    };
    const std::string offset = std::to_string(seconds - 0.5);
    Case cases[3];
    cases[0].name = "scaled (two 1280x720 clips, 1 s dissolve)";
    cases[0].phase = "scaled";
    cases[0].wanted = runs("scaled");
    cases[0].realtime = runs("scaled-realtime");
    if (wantsScaled) {
        cases[0].timeline = std::make_unique<Timeline>(small, dissolve);
        cases[0].ready = cases[0].timeline->joined;
        cases[0].peer = {"-i", small[0], "-i", small[1], "-filter_complex",
                         "[0:v]scale=1920:1080,fps=30[p];[1:v]scale=1920:1080,fps=30[q];[p][q]xfade=transition=fade:"
                         "duration=1:offset=" + offset + ",format=rgba[v]",
                         "-map", "[v]"};
        cases[0].peerFrames = (2.0 * seconds - 1.0) * 30.0;
    }
    cases[1].name = "pip (sharpened 1080p clip, a moved and scaled overlay clip)";
    cases[1].phase = "pip";
    cases[1].wanted = runs("pip");
    cases[1].realtime = runs("pip-realtime");
    if (wantsInset) {
        cases[1].timeline = std::make_unique<Timeline>(files, nullptr, 0.0, true);
        cases[1].ready = cases[1].timeline->placed;
        cases[1].peer = {"-i", files[0], "-i", files[1], "-filter_complex",
                         "[0:v]unsharp=5:5:1.0[m];[1:v]scale=768:432[s];[m][s]overlay=1056:54,format=rgba[v]",
                         "-map", "[v]"};
        cases[1].peerFrames = seconds * 30.0;
    }
    cases[2].name = "title (1080p clip under the Plain Title)";
    cases[2].phase = "title";
    cases[2].wanted = runs("title");
    cases[2].realtime = runs("title-realtime");
    if (wantsTitle) {
        Resource* title = effects ? effects->plainTitle() : nullptr;
        cases[2].timeline = std::make_unique<Timeline>(std::vector<std::string>{files[0]}, nullptr, 0.0, false, title);
        cases[2].ready = cases[2].timeline->titled;
        // The package's text, font, size (canvas pixels), fill and border, centred as its layout puts it.
        cases[2].peer = {"-i", files[0], "-vf",
                         "drawtext=font='DejaVu Sans':text='Title':fontsize=170:fontcolor=white:borderw=2:"
                         "bordercolor=black:x=(w-text_w)/2:y=(h-text_h)/2-56,format=rgba"};
        cases[2].peerFrames = seconds * 30.0;
    }
    for (Case& c : cases) {
        if ((!c.wanted && !c.realtime) || !c.timeline) {
            continue;
        }
        if (!c.ready) {
            std::printf("%s: not set up (the effect library or the overlay track is missing)\n", c.name);
            continue;
        }
        if (c.wanted && c.timeline->titled) {
            CFrameRenderer::setChainFactory(&ChainWithoutShortWays::make);
            const PathRun run = PreviewPath(*c.timeline, 1920, 1080);
            CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
            std::printf("unpaced preview, %s, 1920x1080 view (peer: every frame through the full chain): %d frames, "
                        "%.1f frames/s (%d displayed; %.1f ms processor time a frame; %s)\n",
                        c.name, run.frames, run.framesPerSecond, run.displayed, run.processorMs,
                        run.paths().c_str());
        }
        if (c.wanted) {
            const PathRun run = PreviewPath(*c.timeline, 1920, 1080);
            const double peer = FfmpegGraphFramesPerSecond(c.peer, c.peerFrames);
            std::printf("unpaced preview, %s, 1920x1080 view: %d frames, %.1f frames/s (%d displayed; %.1f ms "
                        "processor time a frame; %s); ffmpeg's graph to RGBA: %.1f frames/s; ours %s 30 frames/s\n",
                        c.name, run.frames, run.framesPerSecond, run.displayed, run.processorMs, run.paths().c_str(),
                        peer, run.framesPerSecond >= 30.0 ? "at or above" : "BELOW");
            PrintFloor(c.phase, FloorOf(c.timeline->root.get()), run.framesPerSecond, 30.0);
        }
        if (c.realtime) {
            const RealTime real = PlayInRealTime(*c.timeline, 1920, 1080);
            std::printf("real time, %s, 1920x1080 view: %d of %d frames shown, %d dropped, in %.2f s for %.2f s of "
                        "timeline (target: none dropped, on time)\n",
                        c.name, real.shown, real.expected, std::max(0, real.expected - real.shown), real.seconds,
                        real.timeline);
        }
    }
    return 0;
}
