// Playback end to end, headless: a timeline of two generated clips played by a real player (timeline
// decoder, merge, display, silent audio sink) into an off-screen preview on EGL surfaceless, whose
// frames are read back. The first clip is a grey ramp whose level encodes its frame number.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/EglGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/GlTestSupport.h"
#include "gl/ShaderCompiler.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "platform/MainQueue.h"
#include "player/CPlayer.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"

namespace {

constexpr int kViewW = 64;
constexpr int kViewH = 48;

// 2 s of 320x240 at 25 fps with a stereo tone; the picture is `video` (a lavfi graph).
bool MakeClip(const std::string& path, const std::string& video) {
    return fwtest::RunFfmpeg({"-f", "lavfi", "-i", video, "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:v", "libx264",
                              "-preset", "ultrafast", "-qp", "0", "-g", "10", "-pix_fmt", "yuv420p", "-c:a", "aac",
                              "-shortest", path});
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
    static void OnTime(void* user, void*, double time, double, double, double) {
        auto* self = static_cast<Reports*>(user);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->times.push_back(time);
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
    std::vector<int> States() {
        std::lock_guard<std::mutex> guard(mutex);
        return states;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(mutex);
        times.clear();
        states.clear();
    }
    std::mutex mutex;
    std::vector<double> times;
    std::vector<int> states;
};

// Runs the main queue (the view's update passes) until `done` holds or 20 s passed.
bool PumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        MainQueue::runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    MainQueue::runPending();
    return true;
}

}  // namespace

class PlayerPlaybackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new fwtest::TempFolder();
        made = MakeClip(folder->File("ramp.mp4"),
                        "nullsrc=size=320x240:rate=25:duration=2,format=gray,geq=lum='16+4*N'") &&
               MakeClip(folder->File("blue.mp4"), "color=c=blue:size=320x240:rate=25:duration=2");
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        ASSERT_TRUE(made);
        MainQueue::runPending();
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->InitDefaultTracks();
        for (const char* name : {"ramp.mp4", "blue.mp4"}) {
            resources.emplace_back(CreateMediaFileResource(nullptr, folder->File(name).c_str(), nullptr));
            ASSERT_NE(resources.back(), nullptr);
        }
        VideoTrack* main = nullptr;
        for (int i = 0; i < timeline->GetChildCount() && main == nullptr; ++i) {
            main = dynamic_cast<VideoTrack*>(timeline->GetChild(i));
        }
        ASSERT_NE(main, nullptr);
        for (int i = 0; i < 2; ++i) {
            clips[i] = new MediaFileBlock(resources[i].get());
            ASSERT_TRUE(clips[i]->InitAttribute());
            ASSERT_TRUE(main->AddBlock(clips[i], i * 2000.0));
        }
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

    // Reads the ramp's levels at frames 0 and 40 (the view's colour conversion maps the grey
    // linearly) so that ShownRampFrame can turn a level back into a frame number.
    void CalibrateRamp() {
        for (int i = 0; i < 2; ++i) {
            const double t = i == 0 ? 0.0 : 1.6;
            player->seek(nullptr, t);
            ASSERT_TRUE(WaitShown(t));
            const std::vector<int> rgb = CentrePixel();
            ASSERT_EQ(rgb.size(), 3u);
            rampLevel[i] = rgb[0];
        }
        ASSERT_GT(rampLevel[1] - rampLevel[0], 100);
    }

    // The frame number that the shown ramp picture encodes (-1 when no picture).
    int ShownRampFrame() {
        const std::vector<int> rgb = CentrePixel();
        if (rgb.empty()) {
            return -1;
        }
        return static_cast<int>(std::lround(40.0 * (rgb[0] - rampLevel[0]) / (rampLevel[1] - rampLevel[0])));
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
    // Waits until the view has drawn the tree of `time`.
    bool WaitShown(double time) {
        CGLCtrlMgr* view = player->ctrlMgr();
        return PumpUntil([&] {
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
        return PumpUntil([&] {
            for (double t : reports.Times()) {
                if (std::fabs(t - time) < 1e-6) {
                    return true;
                }
            }
            return false;
        });
    }

    static fwtest::TempFolder* folder;
    static bool made;
    std::unique_ptr<MainTimeline> timeline;
    std::vector<std::unique_ptr<MediaFileResource>> resources;
    MediaFileBlock* clips[2] = {nullptr, nullptr};
    int rampLevel[2] = {0, 255};
    Reports reports;
    std::unique_ptr<CPlayer> player;
};

fwtest::TempFolder* PlayerPlaybackTest::folder = nullptr;
bool PlayerPlaybackTest::made = false;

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

    // Past the cut: the blue clip.
    player->seek(nullptr, 3.0);
    ASSERT_TRUE(WaitShown(3.0));
    const std::vector<int> blue = CentrePixel();
    ASSERT_EQ(blue.size(), 3u);
    EXPECT_LT(blue[0], 40);
    EXPECT_GT(blue[2], 200);
}

TEST_F(PlayerPlaybackTest, PlayingFromTheStartRunsToTheEnd) {
    player->setTimeline(timeline.get(), nullptr, true);
    player->seek(nullptr, 0.0);
    ASSERT_TRUE(WaitShown(0.0));
    player->play();
    ASSERT_TRUE(PumpUntil([&] {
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
    auto* media = dynamic_cast<CMediaAttribute*>(clips[0]->GetAttribute());
    ASSERT_NE(media, nullptr);
    auto* speed = dynamic_cast<CSpeedAttribute*>(media->getSpeedAttribute());
    ASSERT_TRUE(speed->setReversePlay(true, true));
    player->setTimeline(timeline.get(), nullptr, true);
    std::vector<int> frames;
    // Levels of frames 0 and 40 of the forward clip: reversed, they lie at 1.96 s and 0.36 s.
    for (int i = 0; i < 2; ++i) {
        const double t = i == 0 ? 1.96 : 0.36;
        player->seek(nullptr, t);
        ASSERT_TRUE(WaitShown(t));
        rampLevel[i] = CentrePixel().at(0);
    }
    for (double t : {0.2, 0.8, 1.4}) {
        reports.Clear();
        player->seek(nullptr, t);
        ASSERT_TRUE(WaitShown(t)) << t;
        frames.push_back(ShownRampFrame());
    }
    // Frame 49 - 25 t, give or take the one the reverse decoder starts its chunk with.
    EXPECT_NEAR(frames[0], 44, 1);
    EXPECT_GT(frames[0], frames[1]);
    EXPECT_GT(frames[1], frames[2]);
}
