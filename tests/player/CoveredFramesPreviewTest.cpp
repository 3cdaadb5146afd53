// Which frames of the preview a clip, a title and a subtitle cue cover, stepping frame by frame: the
// timelines of the export's table (CoveredFrames.h: an overlay clip, a title and cues starting and
// ending on frames and between them at 25, 29.97, 30 and 60 frames per second) in the real player
// with its real GL view, the shown picture read back after each step. Each shows on exactly the
// frames n whose time n / rate lies in [start, end); the step onto the end of the timeline shows
// the last frame again.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/UserFolders.h"
#include "attr/AttributeRenderChain.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/EglGLDevice.h"
#include "gl/GLDeviceFactory.h"
#include "gl/GlTestSupport.h"
#include "gl/ShaderCompiler.h"
#include "platform/MainQueue.h"
#include "player/CPlayer.h"
#include "preview/CGLCtrlMgr.h"
#include "subtitle/subtitle_effect.h"
#include "support/CoveredFramesTimeline.h"
#include "support/MainQueuePump.h"
#include "support/MediaFixtures.h"
#include "support/ScratchDir.h"
#include "text/FontConfig.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 180;

std::unique_ptr<CGLCtrlMgr> View() {
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    auto* device = static_cast<EglGLDevice*>(genGLDevice(ShaderCompiler::instance().getShareContext(), true, false));
    ViewFrameState frame;
    frame.width = kW;
    frame.height = kH;
    device->setFrame(frame);
    return std::make_unique<CGLCtrlMgr>(nullptr, device);
}

class CoveredFramesPreview : public ::testing::Test {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        MainQueue::runPending();
        InstallSubtitleLibrary();
        const std::vector<std::string> fonts = SystemFontFolders();
        SetupFontConfig(scratch_ / "fc_temp", scratch_ / "fc_cache", fonts);
        ASSERT_TRUE(ScanFontDirectories(fonts, nullptr));
    }
    void TearDown() override {
        player_.reset();
        MainQueue::runPending();
    }

    // Waits until the view has drawn the tree of `time`.
    bool WaitShown(double time) {
        CGLCtrlMgr* view = player_->ctrlMgr();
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
    // What the view shows now, from the luma of its RGBA picture (rows bottom first).
    fwtest::FrameShows Shown() {
        uint8_t* data = nullptr;
        int w = -1;
        int h = -1;
        int stride = 0;
        player_->ctrlMgr()->readFrame(&data, &w, &h, &stride);
        if (data == nullptr || w <= 0 || h <= 0) {
            ADD_FAILURE() << "no picture";
            std::free(data);
            return {};
        }
        std::vector<unsigned char> luma(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = data + static_cast<size_t>(h - 1 - y) * stride;
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = row + static_cast<size_t>(x) * 4;
                luma[static_cast<size_t>(y) * w + x] =
                    static_cast<unsigned char>(std::lround(0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]));
            }
        }
        std::free(data);
        return fwtest::ShowsOfLuma(luma.data(), w, h);
    }

    ScratchDir scratch_;
    fwtest::TempFolder media_;
    std::unique_ptr<CPlayer> player_;
};

TEST_F(CoveredFramesPreview, SteppingShowsClipsTitlesAndCuesOnTheFramesOfTheirHalfOpenSpan) {
    for (const fwtest::CoverageCase& c : fwtest::CoverageCases()) {
        SCOPED_TRACE(c.name);
        fwtest::CoverageTimeline built;
        ASSERT_TRUE(built.Build(c, media_.Path(), kW, kH));
        CPlayer::Parts parts;
        parts.ctrlMgr = View();
        player_ = std::make_unique<CPlayer>(nullptr, built.timeline(), 0, std::move(parts));
        player_->setProperties(kW, kH, c.rateNum, c.rateDen, 0, 0, 0);
        player_->setTimeline(built.timeline(), nullptr, true);
        ASSERT_NEAR(player_->getVideoFrameRate(), static_cast<double>(c.rateNum) / c.rateDen, 1e-9);

        const int frames = fwtest::FrameCount(c, fwtest::kCoverageSpanMs);
        const double step = static_cast<double>(c.rateDen) / c.rateNum;
        std::vector<fwtest::FrameShows> shown;
        player_->seek(nullptr, 0.0);
        ASSERT_TRUE(WaitShown(0.0));
        shown.push_back(Shown());
        for (int n = 1; n < frames; ++n) {
            player_->nextFrame();
            ASSERT_TRUE(WaitShown(n * step)) << "frame " << n;
            shown.push_back(Shown());
        }
        fwtest::ExpectCoverage(c, shown);

        // The step onto the end of the timeline: the playhead at the end shows the last frame.
        player_->nextFrame();
        ASSERT_TRUE(WaitShown(fwtest::kCoverageSpanMs / 1000.0));
        const fwtest::FrameShows end = Shown();
        EXPECT_EQ(end.cue, shown.back().cue);
        EXPECT_EQ(end.overlay, shown.back().overlay);
        uint8_t* data = nullptr;
        int w = -1;
        int h = -1;
        int stride = 0;
        player_->ctrlMgr()->readFrame(&data, &w, &h, &stride);
        ASSERT_NE(data, nullptr);
        EXPECT_GT(data[static_cast<size_t>(h / 2) * stride + static_cast<size_t>(w / 4) * 4], 100)
            << "the grey clip at the end, not black";
        std::free(data);
        player_.reset();
        MainQueue::runPending();
    }
}

}  // namespace
