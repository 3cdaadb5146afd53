// Playback end to end, headless: a timeline of two generated clips joined by the video-effect
// library's dissolve, played by a real player (timeline decoder, transition layout, merge, display,
// silent audio sink) into an off-screen preview on EGL surfaceless, whose frames are read back. The
// first clip is a grey ramp whose level encodes its frame number; the second is solid blue.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "attr/CVideoAttribute.h"
#include "edit/AttributeEditGuard.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVEProperty.h"
#include "effectapi/IVideoEffectFilter.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/EglGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/GlTestSupport.h"
#include "gl/IClipRenderChain.h"
#include "gl/ShaderCompiler.h"
#include "gl/TexturePool.h"
#include "gl/VideoTexture.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "platform/MainQueue.h"
#include "player/CPlayer.h"
#include "player/ClipAttributes.h"
#include "player/PlayerEffects.h"
#include "resource/MediaFileResource.h"
#include "resource/VideoEffectResource.h"
#include "vfilter/CColorEditor.h"
#include "vfilter/CLensCorrection.h"
#include "support/MainQueuePump.h"
#include "support/MediaFixtures.h"
#include "support/VideoEffectLibrary.h"

namespace {

constexpr int kViewW = 64;
constexpr int kViewH = 48;

// 2 s of 320x240 at 25 fps with a stereo tone; the picture is `video` (a lavfi graph), tagged BT.709
// as the renderer reads an untagged frame (an untagged stream this small reads as BT.601).
bool MakeClip(const std::string& path, const std::string& video) {
    return fwtest::RunFfmpeg({"-f", "lavfi", "-i", video, "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:v", "libx264",
                              "-preset", "ultrafast", "-qp", "0", "-g", "10", "-pix_fmt", "yuv420p", "-colorspace",
                              "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-c:a", "aac", "-shortest",
                              path});
}

// The library's catalogue entry of `effectId` (null when the library does not load or lacks it).
VideoEffectResource* LibraryEntry(const std::string& folder, const std::string& effectId) {
    return fwtest::VideoEffectLibraryEntry(folder, effectId);
}

// The first video track of a timeline with its default tracks.
VideoTrack* MainVideoTrack(MainTimeline& timeline) {
    for (int i = 0; i < timeline.GetChildCount(); ++i) {
        if (auto* track = dynamic_cast<VideoTrack*>(timeline.GetChild(i))) {
            return track;
        }
    }
    return nullptr;
}

std::unique_ptr<CGLCtrlMgr> OffscreenView() {
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    auto* device = static_cast<EglGLDevice*>(genGLDevice(ShaderCompiler::instance().getShareContext(), true, false));
    ViewFrameState frame;
    frame.width = kViewW;
    frame.height = kViewH;
    device->setFrame(frame);
    return std::make_unique<CGLCtrlMgr>(nullptr, device);
}

struct Reports {
    static void OnTime(void* user, void*, double time, double, double fileTime, double) {
        auto* self = static_cast<Reports*>(user);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->times.push_back(time);
        self->fileTimes.push_back(fileTime);
    }
    static void OnState(void* user, int state) {
        auto* self = static_cast<Reports*>(user);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->states.push_back(state);
    }
    std::vector<double> Times() {
        std::lock_guard<std::mutex> guard(mutex);
        return times;
    }
    // The file time reported with the last report at `time` (-2 when there is none).
    double FileTimeAt(double time) {
        std::lock_guard<std::mutex> guard(mutex);
        for (size_t i = times.size(); i-- > 0;) {
            if (std::fabs(times[i] - time) < 1e-6) {
                return fileTimes[i];
            }
        }
        return -2.0;
    }
    std::vector<int> States() {
        std::lock_guard<std::mutex> guard(mutex);
        return states;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(mutex);
        times.clear();
        fileTimes.clear();
        states.clear();
    }
    std::mutex mutex;
    std::vector<double> times;
    std::vector<double> fileTimes;
    std::vector<int> states;
};

// Frame `index` of `path` at full size as the decoder gives it (the clips are lossless), or null.
AVFrame* FullSizeFrame(const std::string& path, int index, const std::string& scratch) {
    if (!fwtest::RunFfmpeg({"-i", path, "-vf", "select=eq(n\\," + std::to_string(index) + ")", "-frames:v",
                            "1", "-f", "rawvideo", "-pix_fmt", "yuv420p", scratch})) {
        return nullptr;
    }
    std::ifstream file(scratch, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() != 320u * 240u * 3u / 2u) {
        return nullptr;
    }
    AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P, 320, 240);
    const char* read = bytes.data();
    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane == 0 ? 320 : 160;
        const int rows = plane == 0 ? 240 : 120;
        for (int y = 0; y < rows; ++y, read += width) {
            std::copy(read, read + width,
                      reinterpret_cast<char*>(frame->data[plane] + y * frame->linesize[plane]));
        }
    }
    return frame;
}

// `frame` composited by the preview's renderer into a kViewW x kViewH view of a 320x240 canvas.
std::vector<uint8_t> RenderedAtViewSize(AVFrame* frame) {
    ShaderCompiler::instance().makeCurrent();
    std::vector<uint8_t> pixels;
    {
        TexturePool pool;
        CFrameRenderer renderer(false, AttributeRenderChain::make());
        renderer.setCanvasSize(320, 240);
        FrameNode node;
        node.frame = frame;
        pool.prepareFrame(&node);
        renderer.render(&node, kViewW, kViewH, {}, 1.0);
        pixels = readTexture(renderer.getOutputTexture());
        node.frame = nullptr;
        node.setTexture(nullptr);
    }
    ShaderCompiler::instance().doneCurrent();
    return pixels;
}

// The real clip chain; with `skipping` off it never names a layer that changes nothing, so the renderer
// draws every layer (the picture as drawn before such passes were left out). Counts the layers it
// named.
class LayerJudgingChain : public IClipRenderChain {
public:
    explicit LayerJudgingChain(bool skipping) : skipping_(skipping) {}
    void prepare(FrameNode* node, int cw, int ch, int& w, int& h) override { real_.prepare(node, cw, ch, w, h); }
    VideoTexture* render(FrameNode* node, const ClipRenderTargets& targets, int& w, int& h) override {
        return real_.render(node, targets, w, h);
    }
    FrameNode* unchangedClip(FrameNode* tree) const override { return real_.unchangedClip(tree); }
    bool layerChangesNothing(const EffectLayer& layer) const override {
        const bool nothing = skipping_ && real_.layerChangesNothing(layer);
        skipped += nothing ? 1 : 0;
        return nothing;
    }
    mutable int skipped = 0;

private:
    AttributeRenderChain real_;
    bool skipping_;
};

}  // namespace

class PlayerPlaybackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new fwtest::TempFolder();
        made = MakeClip(folder->File("ramp.mp4"),
                        "nullsrc=size=320x240:rate=25:duration=2,format=gray,geq=lum='16+4*N'") &&
               MakeClip(folder->File("blue.mp4"), "color=c=blue:size=320x240:rate=25:duration=2") &&
               MakeClip(folder->File("detail.mp4"),
                        "gradients=size=320x240:rate=25:duration=2:c0=0x204080:c1=0xe0c060:x0=0:y0=0:"
                        "x1=319:y1=239:nb_colors=2:speed=0.00001,"
                        "drawbox=x=80:y=60:w=160:h=120:color=red:t=fill");
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        ASSERT_TRUE(made);
        // The built-in filters' programs, compiled in the share group's compile context as the
        // application does at start: without them a filter pass draws nothing.
        ShaderCompiler::instance().makeCurrent();
        CVideoAttribute::createBuiltinPrograms();
        ShaderCompiler::instance().doneCurrent();
        MainQueue::runPending();
        dissolve = LibraryEntry(folder->Path(), "basic_Fade");
        ASSERT_NE(dissolve, nullptr);
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->InitDefaultTracks();
        for (const char* name : {"ramp.mp4", "blue.mp4"}) {
            resources.emplace_back(CreateMediaFileResource(nullptr, folder->File(name).c_str(), nullptr));
            ASSERT_NE(resources.back(), nullptr);
        }
        VideoTrack* main = MainVideoTrack(*timeline);
        ASSERT_NE(main, nullptr);
        for (int i = 0; i < 2; ++i) {
            clips[i] = new MediaFileBlock(resources[i].get());
            ASSERT_TRUE(clips[i]->InitAttribute());
            ASSERT_TRUE(main->AddBlock(clips[i], i * 2000.0));
        }
        // A 1 s dissolve centred on the cut at 2 s, of the library's default kind (overlap).
        transition = new TransitionBlock(dissolve);
        ASSERT_TRUE(transition->InitAttribute());
        transition->SetStart(1500);
        transition->SetDuration(1000);
        clips[0]->SetOutTransition(transition);
        clips[1]->SetInTransition(transition);
        ASSERT_TRUE(main->AddTransition(transition));

        CPlayer::Parts parts;
        parts.ctrlMgr = OffscreenView();
        player = std::make_unique<CPlayer>(nullptr, timeline.get(), 0, std::move(parts));
        player->setProperties(320, 240, -1, 1, 0, 0, 0);
        player->setTimeCallback(&reports, &Reports::OnTime);
        player->setStateCallback(&reports, &Reports::OnState);
    }
    void TearDown() override {
        // On the main thread: the view's context is current here between update passes, and the
        // stop wakes a display that waits for one.
        player.reset();
        timeline.reset();
        resources.clear();
        MainQueue::runPending();
    }

    // Reads the ramp's levels at two frames of known number (the view's colour conversion maps the
    // grey linearly) so that ShownRampFrame can turn a level back into a frame number. The times lie
    // before the dissolve.
    void CalibrateRamp() {
        const double times[2] = {0.0, 1.44};
        for (int i = 0; i < 2; ++i) {
            player->seek(nullptr, times[i]);
            ASSERT_TRUE(WaitShown(times[i]));
            const std::vector<int> rgb = CentrePixel();
            ASSERT_EQ(rgb.size(), 3u);
            rampLevel[i] = rgb[0];
        }
        ASSERT_GT(rampLevel[1] - rampLevel[0], 100);
    }
    // The level of ramp frame `frame`, from the calibration.
    double RampLevel(int frame) const {
        return rampLevel[0] + (rampLevel[1] - rampLevel[0]) * frame / static_cast<double>(kCalibrationFrame);
    }

    // The frame number that the shown ramp picture encodes (-1 when no picture).
    int ShownRampFrame() {
        const std::vector<int> rgb = CentrePixel();
        if (rgb.empty()) {
            return -1;
        }
        return static_cast<int>(
            std::lround(kCalibrationFrame * (rgb[0] - rampLevel[0]) / static_cast<double>(rampLevel[1] - rampLevel[0])));
    }
    std::vector<int> CentrePixel() {
        uint8_t* data = nullptr;
        int w = -1;
        int h = -1;
        int stride = 0;
        player->ctrlMgr()->readFrame(&data, &w, &h, &stride);
        if (data == nullptr) {
            return {};
        }
        const uint8_t* p = data + static_cast<size_t>(h / 2) * stride + static_cast<size_t>(w / 2) * 4;
        std::vector<int> rgb = {p[0], p[1], p[2]};
        std::free(data);
        return rgb;
    }
    // Seeks to `time` and reads the centre pixel once the view drew that time.
    std::vector<int> PixelAt(double time) {
        player->seek(nullptr, time);
        if (!WaitShown(time)) {
            ADD_FAILURE() << "nothing shown at " << time;
            return {};
        }
        return CentrePixel();
    }
    // Waits until the view has drawn the tree of `time`.
    bool WaitShown(double time) {
        CGLCtrlMgr* view = player->ctrlMgr();
        return fwtest::PumpUntil([&] {
            bool current = false;
            {
                std::lock_guard<std::mutex> guard(view->getDisplayMutex());
                const FrameNode* frame = view->getCurrentFrame();
                current = frame != nullptr && std::fabs(frame->time - time) < 1e-6;
            }
            return current && view->isFrameShown();
        });
    }
    // Waits for a time report at `time`.
    bool WaitReport(double time) {
        return fwtest::PumpUntil([&] {
            for (double t : reports.Times()) {
                if (std::fabs(t - time) < 1e-6) {
                    return true;
                }
            }
            return false;
        });
    }

    // The calibration's second frame: 1.44 s into the forward ramp.
    static constexpr int kCalibrationFrame = 36;
    static fwtest::TempFolder* folder;
    static bool made;
    VideoEffectResource* dissolve = nullptr;
    std::unique_ptr<MainTimeline> timeline;
    std::vector<std::unique_ptr<MediaFileResource>> resources;
    MediaFileBlock* clips[2] = {nullptr, nullptr};
    TransitionBlock* transition = nullptr;
    int rampLevel[2] = {0, 255};
    Reports reports;
    std::unique_ptr<CPlayer> player;
};

fwtest::TempFolder* PlayerPlaybackTest::folder = nullptr;
bool PlayerPlaybackTest::made = false;

TEST_F(PlayerPlaybackTest, TheLibrarysDissolveIsATransitionOfTheOverlapKind) {
    ObjectAttribute* item = transition->GetAttribute();
    ASSERT_NE(dynamic_cast<IItemVideoEffect*>(item), nullptr);
    EXPECT_EQ(playerEffects().effectType(item), PlayerEffects::kTransitionEffectType);
    EXPECT_EQ(playerEffects().transitionType(item), PlayerEffects::kTransitionOverlap);
    EXPECT_TRUE(playerEffects().isItemVideoEffect(item));
    // A clip's attribute is no effect item.
    EXPECT_EQ(playerEffects().effectType(clips[0]->GetAttribute()), 0);
    EXPECT_EQ(playerEffects().transitionType(clips[0]->GetAttribute()), -1);
    EXPECT_FALSE(playerEffects().isItemVideoEffect(clips[0]->GetAttribute()));

    // The kind follows the item's property; an effect made from the entry lasts its duration.
    auto* effect = static_cast<IItemVideoEffect*>(item);
    for (IVEProperty* property : effect->getUniversalProperties()) {
        if (property->getPropertyType() == VE_PROPERTY_TRANSI_TYPE) {
            ASSERT_TRUE(property->setTranType(static_cast<TRANSI_TYPE>(2), nullptr));
        }
    }
    EXPECT_EQ(playerEffects().transitionType(item), 2);
    double length = -1;
    ObjectAttribute* made = playerEffects().createFromResource(dissolve, &length);
    ASSERT_NE(made, nullptr);
    EXPECT_DOUBLE_EQ(length, dissolve->GetDuration());
    EXPECT_EQ(playerEffects().effectType(made), PlayerEffects::kTransitionEffectType);
    playerEffects().releaseItemVideoEffect(made);
    EXPECT_EQ(playerEffects().createFromResource(resources[0].get(), &length), nullptr);
    EXPECT_EQ(length, 0.0);
}

TEST_F(PlayerPlaybackTest, SeekAndStepsShowTheFramesOfTheirTimes) {
    player->setTimeline(timeline.get(), nullptr, true);
    EXPECT_DOUBLE_EQ(player->getVideoFrameRate(), 25.0);
    EXPECT_NEAR(player->getTotalTime(nullptr, nullptr), 4.0, 0.05);
    CalibrateRamp();
    player->seek(nullptr, 0.52);
    ASSERT_TRUE(WaitShown(0.52));
    EXPECT_EQ(ShownRampFrame(), 13);
    player->nextFrame();
    ASSERT_TRUE(WaitReport(0.56));
    ASSERT_TRUE(WaitShown(0.56));
    EXPECT_EQ(ShownRampFrame(), 14);
    reports.Clear();
    player->prevFrame();
    ASSERT_TRUE(WaitReport(0.52));
    ASSERT_TRUE(WaitShown(0.52));
    EXPECT_EQ(ShownRampFrame(), 13);
}

// The view is a fifth of the clip's size: the decoder hands the clip over at the view's size, and the
// view shows what the renderer shows when it reduces the whole picture itself. The picture is a
// gradient with a red box. The two reductions (FFmpeg's bicubic scaler and the renderer's own pass)
// differ in their filters' widths, which shows next to sharp edges only: less than 3 levels on
// average, at most 6 at any pixel three pixels or more away from the box's edges.
TEST_F(PlayerPlaybackTest, AClipDecodedAtTheViewsSizeLooksAsWhenTheRendererReducesIt) {
    auto resource = std::unique_ptr<MediaFileResource>(
        CreateMediaFileResource(nullptr, folder->File("detail.mp4").c_str(), nullptr));
    ASSERT_NE(resource, nullptr);
    auto detail = std::make_unique<MainTimeline>(nullptr);
    detail->InitDefaultTracks();
    VideoTrack* main = MainVideoTrack(*detail);
    ASSERT_NE(main, nullptr);
    auto* block = new MediaFileBlock(resource.get());
    ASSERT_TRUE(block->InitAttribute());
    ASSERT_TRUE(main->AddBlock(block, 0.0));
    CPlayer::Parts parts;
    parts.ctrlMgr = OffscreenView();
    auto view = std::make_unique<CPlayer>(nullptr, detail.get(), 0, std::move(parts));
    view->setProperties(320, 240, -1, 1, 0, 0, 0);
    view->setTimeline(detail.get(), nullptr, true);
    view->seek(nullptr, 0.52);
    CGLCtrlMgr* ctrl = view->ctrlMgr();
    ASSERT_TRUE(fwtest::PumpUntil([&] {
                    std::lock_guard<std::mutex> guard(ctrl->getDisplayMutex());
                    const FrameNode* frame = ctrl->getCurrentFrame();
                    return frame != nullptr && std::fabs(frame->time - 0.52) < 1e-6 &&
                           frame->frame != nullptr && frame->frame->width == kViewW;
                }) &&
                fwtest::PumpUntil([&] { return ctrl->isFrameShown(); }));
    uint8_t* data = nullptr;
    int w = -1;
    int h = -1;
    int stride = 0;
    ctrl->readFrame(&data, &w, &h, &stride);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(w, kViewW);
    ASSERT_EQ(h, kViewH);
    const std::vector<uint8_t> shown(data, data + static_cast<size_t>(w) * h * 4);
    std::free(data);
    view.reset();
    detail.reset();

    AVFrame* full = FullSizeFrame(folder->File("detail.mp4"), 13, folder->File("frame13.yuv"));
    ASSERT_NE(full, nullptr);
    const std::vector<uint8_t> reference = RenderedAtViewSize(full);
    av_frame_free(&full);
    ASSERT_EQ(reference.size(), shown.size());
    // The red box covers [16, 48) x [12, 36) of the view: its edges are where the two filters' widths
    // show; elsewhere the pictures agree.
    const auto nearEdge = [](int x, int y) {
        return std::abs(x - 16) < 3 || std::abs(x - 48) < 3 || std::abs(y - 12) < 3 || std::abs(y - 36) < 3;
    };
    double total = 0.0;
    int largestAwayFromEdges = 0;
    for (int y = 0; y < kViewH; ++y) {
        for (int x = 0; x < kViewW; ++x) {
            for (int c = 0; c < 3; ++c) {
                const size_t i = (static_cast<size_t>(y) * kViewW + x) * 4 + c;
                const int difference = std::abs(static_cast<int>(shown[i]) - static_cast<int>(reference[i]));
                total += difference;
                if (!nearEdge(x, y)) {
                    largestAwayFromEdges = std::max(largestAwayFromEdges, difference);
                }
            }
        }
    }
    const double mean = total / (kViewW * kViewH * 3);
    EXPECT_LT(mean, 3.0);
    EXPECT_LE(largestAwayFromEdges, 6);
}

// A clip with a colour change shown in a view smaller than the canvas: the decoder hands the chain the
// picture at the view's size, and the renderer leaves out the track's full opacity and the copy of an
// unchanged group picture; the view shows what drawing every one of those passes draws.
TEST_F(PlayerPlaybackTest, AChangedClipIsDrawnAtTheViewsSizeWithoutPassesThatChangeNothing) {
    auto* media = dynamic_cast<CMediaAttribute*>(clips[1]->GetAttribute());
    ASSERT_NE(media, nullptr);
    auto* video = dynamic_cast<CVideoAttribute*>(media->getVideoAttribute());
    ASSERT_NE(video, nullptr);
    video->setColorValue(CColorEditor::kBrightness, nullptr, 30.0);
    player->setTimeline(timeline.get(), nullptr, true);
    const std::vector<int> shownCentre = PixelAt(3.0);
    ASSERT_EQ(shownCentre.size(), 3u);
    // Blue's red stays near 0 unchanged; the lift of 30 raises it by about 18 levels.
    EXPECT_GE(shownCentre[0], 12) << "the brightness was not drawn";
    uint8_t* data = nullptr;
    int w = -1;
    int h = -1;
    int stride = 0;
    player->ctrlMgr()->readFrame(&data, &w, &h, &stride);
    ASSERT_NE(data, nullptr);
    const std::vector<uint8_t> shown(data, data + static_cast<size_t>(w) * h * 4);
    std::free(data);

    CGLCtrlMgr* view = player->ctrlMgr();
    std::lock_guard<std::mutex> guard(view->getDisplayMutex());
    FrameNode* tree = view->getCurrentFrame();
    ASSERT_NE(tree, nullptr);
    const FrameNode* clip = tree;
    while (clip != nullptr && clip->isGroup && !clip->children.empty()) {
        clip = clip->children.front();
    }
    ASSERT_TRUE(clip != nullptr && clip->frame != nullptr && clip->videoAttribute != nullptr);
    EXPECT_EQ(clip->frame->width, kViewW) << "the chain works on a picture larger than the view shows";
    EXPECT_EQ(clip->frame->height, kViewH);

    ShaderCompiler::instance().makeCurrent();
    std::vector<uint8_t> pictures[2];
    int skipped[2] = {0, 0};
    for (int skipping = 0; skipping < 2; ++skipping) {
        auto chain = std::make_unique<LayerJudgingChain>(skipping == 1);
        LayerJudgingChain* judge = chain.get();
        CFrameRenderer renderer(false, std::move(chain));
        renderer.setCanvasSize(320, 240);
        ASSERT_TRUE(renderer.render(tree, kViewW, kViewH, {}, 1.0));
        pictures[skipping] = readTexture(renderer.getOutputTexture());
        skipped[skipping] = judge->skipped;
    }
    ShaderCompiler::instance().doneCurrent();
    EXPECT_EQ(skipped[0], 0);
    EXPECT_GE(skipped[1], 1) << "the track's full opacity was drawn";
    ASSERT_EQ(pictures[1].size(), shown.size());
    EXPECT_EQ(pictures[1], shown);
    int largest = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        largest = std::max(largest, std::abs(static_cast<int>(pictures[0][i]) - static_cast<int>(pictures[1][i])));
    }
    EXPECT_LE(largest, 1);
}

// The dissolve runs from 1.5 s to 2.5 s: the outgoing ramp plays to its last frame (49, at 1.96 s)
// and holds it, the incoming blue holds its first frame until the cut; the two are mixed by the
// transition's progress.
TEST_F(PlayerPlaybackTest, TheDissolveBlendsTheRampIntoBlue) {
    player->setTimeline(timeline.get(), nullptr, true);
    CalibrateRamp();
    const std::vector<int> blue = PixelAt(3.0);
    ASSERT_EQ(blue.size(), 3u);
    EXPECT_LT(blue[0], 40);
    EXPECT_GT(blue[2], 200);

    // Before the dissolve: the ramp alone, grey (red, green and blue alike) at its own frame.
    for (const double t : {1.2, 1.48}) {
        SCOPED_TRACE(t);
        const std::vector<int> rgb = PixelAt(t);
        ASSERT_EQ(rgb.size(), 3u);
        EXPECT_EQ(ShownRampFrame(), static_cast<int>(std::lround(t * 25)));
        EXPECT_NEAR(rgb[2], rgb[0], 6);
    }
    // Halfway: half the held last ramp frame, half blue (4 levels for rounding and scaling).
    const std::vector<int> half = PixelAt(2.0);
    ASSERT_EQ(half.size(), 3u);
    const double lastRamp = RampLevel(49);
    EXPECT_NEAR(half[0], (lastRamp + blue[0]) / 2, 4);
    EXPECT_NEAR(half[2], (lastRamp + blue[2]) / 2, 4);
    // Blue rises and the ramp's red falls over the dissolve.
    const std::vector<int> early = PixelAt(1.6);
    const std::vector<int> late = PixelAt(2.4);
    ASSERT_EQ(early.size(), 3u);
    ASSERT_EQ(late.size(), 3u);
    EXPECT_GT(early[0], half[0]);
    EXPECT_GT(half[0], late[0]);
    EXPECT_GT(late[0], blue[0] + 4);
    // After it: blue alone.
    for (const double t : {2.52, 3.5}) {
        SCOPED_TRACE(t);
        const std::vector<int> rgb = PixelAt(t);
        ASSERT_EQ(rgb.size(), 3u);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(rgb[c], blue[c], 3) << c;
        }
    }
}

TEST_F(PlayerPlaybackTest, PlayingFromTheStartRunsToTheEnd) {
    player->setTimeline(timeline.get(), nullptr, true);
    player->seek(nullptr, 0.0);
    ASSERT_TRUE(WaitShown(0.0));
    player->play();
    ASSERT_TRUE(fwtest::PumpUntil([&] {
        const std::vector<int> states = reports.States();
        return !states.empty() && states.back() == 2;
    }));
    const std::vector<int> states = reports.States();
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states.front(), 0);
    const std::vector<double> times = reports.Times();
    ASSERT_GT(times.size(), 10u);
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i], times[i - 1] - 1e-9) << i;
    }
    EXPECT_NEAR(times.back(), 4.0, 0.1);
}

TEST_F(PlayerPlaybackTest, AReversedClipShowsItsFramesDescending) {
    // Calibrated on the forward clip, then the clip is reversed and the timeline converted anew.
    player->setTimeline(timeline.get(), nullptr, true);
    CalibrateRamp();
    auto* media = dynamic_cast<CMediaAttribute*>(clips[0]->GetAttribute());
    ASSERT_NE(media, nullptr);
    auto* speed = dynamic_cast<CSpeedAttribute*>(media->getSpeedAttribute());
    ASSERT_TRUE(speed->setReversePlay(true, true));
    player->setTimeline(timeline.get(), nullptr, true);
    std::vector<int> frames;
    for (double t : {0.2, 0.8, 1.4}) {
        player->seek(nullptr, t);
        ASSERT_TRUE(WaitShown(t)) << t;
        frames.push_back(ShownRampFrame());
    }
    // Frame 49 - 25 t, give or take the one the reverse decoder starts its chunk with.
    EXPECT_NEAR(frames[0], 44, 1);
    EXPECT_NEAR(frames[1], 29, 1);
    EXPECT_NEAR(frames[2], 14, 1);
    EXPECT_GT(frames[0], frames[1]);
    EXPECT_GT(frames[1], frames[2]);
}

// The decoder threads open clips while the editing thread changes their attributes and gives them
// back whole (an abandoned edit copies the old attribute over the clip's). The decoders read the
// clip's geometry as the editing thread copied it at the last seek: a lens correction (which needs
// the whole picture) switched on after the conversion makes the next seek decode the clip at full
// size, switched off again at the view's size; a run of abandoned edits beside seeks whose decoders
// open both clips leaves every seek showing its frame at the size of the clip's reverted attribute
// (under the thread sanitiser: with no data race between the edits and the decoders).
TEST_F(PlayerPlaybackTest, AttributeEditsBesideTheDecodersReachThemAtTheNextSeek) {
    player->setTimeline(timeline.get(), nullptr, true);
    const auto videoOf = [](MediaFileBlock* block) {
        auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
        return media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute()) : nullptr;
    };
    ASSERT_NE(videoOf(clips[0]), nullptr);
    ASSERT_NE(videoOf(clips[1]), nullptr);
    CGLCtrlMgr* view = player->ctrlMgr();
    // The width of the decoded picture the view shows for `time` (-1 when it never shows it).
    const auto shownWidth = [&](double time) {
        int width = -1;
        const bool shown = fwtest::PumpUntil([&] {
            std::lock_guard<std::mutex> guard(view->getDisplayMutex());
            const FrameNode* frame = view->getCurrentFrame();
            if (frame == nullptr || std::fabs(frame->time - time) > 1e-6 || frame->frame == nullptr) {
                return false;
            }
            width = frame->frame->width;
            return true;
        });
        return shown ? width : -1;
    };
    struct Step {
        double time;
        bool lens;
        int width;
    };
    // The times lie far apart: a clip decoder keeps its last decoded frames and serves a nearby seek
    // from them, at the size they were decoded at.
    for (const Step& step : {Step{0.12, true, 320}, Step{1.88, false, kViewW}, Step{0.2, true, 320},
                             Step{1.8, false, kViewW}}) {
        SCOPED_TRACE(step.time);
        videoOf(clips[0])->getLensCorrection()->setEnabled(step.lens);  // no new conversion
        player->seek(nullptr, step.time);
        EXPECT_EQ(shownWidth(step.time), step.width);
    }

    // Abandoned edits of both clips, each followed by a seek that the decoders serve while the next
    // edit runs; the seeks alternate between the clips, so each run opens one and pre-opens the next.
    double last = 0.0;
    for (int i = 0; i < 40; ++i) {
        MediaFileBlock* block = clips[i % 2];
        AttributeEditGuard edit = timeline->BeginChangeAttribute(block);
        ASSERT_TRUE(edit.IsOpen());
        videoOf(block)->getLensCorrection()->setEnabled(true);
        ASSERT_TRUE(edit.Cancel());
        last = (i % 2 == 0 ? 0.04 : 2.6) + 0.04 * (i / 2 % 10);
        player->seek(nullptr, last);
        MainQueue::runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 3));
    }
    EXPECT_FALSE(videoOf(clips[0])->getLensCorrection()->isEnabled());
    EXPECT_FALSE(videoOf(clips[1])->getLensCorrection()->isEnabled());
    EXPECT_EQ(shownWidth(last), kViewW);
    player->seek(nullptr, 0.2);
    EXPECT_EQ(shownWidth(0.2), kViewW);
}

// A clip shown on its own (as the speed editor shows it) reports the file time of each shown time
// through a copy of the clip's speed. The copy is taken on the editing thread: a speed edit made
// before the content is refreshed (or before its first seek) reaches the reports, and a run of abandoned speed edits (an
// abandoned edit copies the old attribute back over the clip's) beside refreshes whose seeks the
// player's task thread serves leaves the reports at the reverted speed (under the thread sanitiser:
// with no data race between the edits and the task thread).
TEST_F(PlayerPlaybackTest, SpeedEditsBesideTheTaskThreadReachTheFileTimesAfterARefresh) {
    MediaFileBlock* clip = clips[0];
    ASSERT_NE(speedAttributeOf(clip), nullptr);
    // The file time reported for the frame after `time` (a paused seek reports nothing; a step does).
    const auto fileTimeAfter = [&](double time) {
        reports.Clear();
        player->seek(nullptr, time);
        player->nextFrame();
        const double next = time + 0.04;
        return WaitReport(next) ? reports.FileTimeAt(next) : -2.0;
    };
    player->setTimeline(timeline.get(), clip, true);
    EXPECT_NEAR(fileTimeAfter(0.4), 0.44, 1e-3);

    {
        AttributeEditGuard edit = timeline->BeginChangeAttribute(clip);
        ASSERT_TRUE(edit.IsOpen());
        ASSERT_TRUE(speedAttributeOf(clip)->setConstantSpeed(2.0));
        ASSERT_TRUE(edit.Commit());
    }
    player->refreshTimeline();
    EXPECT_NEAR(fileTimeAfter(0.4), 0.88, 1e-3);

    // Abandoned edits back to normal speed, each right after a refresh and a seek that the task
    // thread serves while the edit runs.
    for (int i = 0; i < 40; ++i) {
        player->refreshTimeline();
        player->seek(nullptr, 0.04 * (1 + i % 20));
        AttributeEditGuard edit = timeline->BeginChangeAttribute(clip);
        ASSERT_TRUE(edit.IsOpen());
        ASSERT_TRUE(speedAttributeOf(clip)->setConstantSpeed(1.0));
        ASSERT_TRUE(edit.Cancel());
        MainQueue::runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 3));
    }
    EXPECT_NEAR(speedAttributeOf(clip)->getConstantSpeed(), 2.0, 1e-9);
    EXPECT_NEAR(fileTimeAfter(0.6), 1.28, 1e-3);

    // An edit between setting the content and the first seek of it: the seek retakes the copy.
    player->refreshTimeline();
    {
        AttributeEditGuard edit = timeline->BeginChangeAttribute(clip);
        ASSERT_TRUE(edit.IsOpen());
        ASSERT_TRUE(speedAttributeOf(clip)->setConstantSpeed(1.0));
        ASSERT_TRUE(edit.Commit());
    }
    EXPECT_NEAR(fileTimeAfter(0.2), 0.24, 1e-3);
}
