// A clip whose only change is a colour filter, over the real parts: a real timeline of one generated
// clip with a brightness change, exported through the program's encoder on real GL. Every frame is
// converted once and filtered straight into the output (no frame through the full clip chain), and the
// file shows what an export through the full chain shows.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "ExportSupport.h"
#include "GlTestSupport.h"
#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "gl/CFrameRenderer.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"
#include "vfilter/CColorEditor.h"

using namespace exporttest;

namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr double kClipSeconds = 1.0;

std::atomic<int> gColourRuns{0};
std::atomic<int> gChainRenders{0};

// The clips' real chain, counting the clips it filters on the short way and the clips it renders in
// full; `shortWay` false names no clip for the short way, so every frame goes through the full chain.
template <bool shortWay>
class CountingChain : public AttributeRenderChain {
public:
    FrameNode* colourFilteredClip(FrameNode* tree) const override {
        return shortWay ? AttributeRenderChain::colourFilteredClip(tree) : nullptr;
    }
    bool renderColourFilters(FrameNode* clip, const ClipRenderTargets& targets, VideoTexture* picture,
                             VideoTexture* destination, int width, int height) override {
        ++gColourRuns;
        return AttributeRenderChain::renderColourFilters(clip, targets, picture, destination, width, height);
    }
    VideoTexture* render(FrameNode* node, const ClipRenderTargets& targets, int& w, int& h) override {
        ++gChainRenders;
        return AttributeRenderChain::render(node, targets, w, h);
    }
    static std::unique_ptr<IClipRenderChain> make() { return std::make_unique<CountingChain>(); }
};

class ColourFilterExport : public ExportFixture {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        BuildClipPrograms();
        source_ = media_.File("testsrc2.mp4");
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                       "testsrc2=size=" + std::to_string(kW) + "x" + std::to_string(kH) +
                                           ":rate=25:duration=" + std::to_string(kClipSeconds),
                                       "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", source_}));
        clip_.reset(CreateMediaFileResource(nullptr, source_.c_str(), nullptr));
        ASSERT_NE(clip_, nullptr);
        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->InitDefaultTracks();
        VideoTrack* main = timeline_->GetMainVideoTrack();
        ASSERT_NE(main, nullptr);
        auto* block = new MediaFileBlock(clip_.get());
        ASSERT_TRUE(block->InitAttribute());
        auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
        auto* video = media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute()) : nullptr;
        ASSERT_NE(video, nullptr);
        video->setColorValue(CColorEditor::kBrightness, nullptr, 40.0);
        ASSERT_TRUE(main->AddBlock(block, 0.0));
    }
    void TearDown() override {
        timeline_.reset();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    }

    // Exports the timeline to "<name>.mp4" with renderers over `factory`; the path of the file.
    std::string Export(const std::string& name, CFrameRenderer::ChainFactory factory) {
        CFrameRenderer::setChainFactory(factory);
        TimelineExport exported(timeline_.get(), kW, kH, out_, name);
        exported.run();
        return exported.file();
    }

    std::string source_;
    std::unique_ptr<MediaFileResource> clip_;  // outlives the timeline's block
    std::unique_ptr<MainTimeline> timeline_;
};

// The mean of (a - b) over every byte, and the mean of |a - b|.
std::pair<double, double> MeanDifferences(const std::string& a, const std::string& b) {
    long signedTotal = 0;
    long total = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = static_cast<int>(static_cast<unsigned char>(a[i])) - static_cast<int>(static_cast<unsigned char>(b[i]));
        signedTotal += d;
        total += std::abs(d);
    }
    const auto n = static_cast<double>(a.size());
    return {static_cast<double>(signedTotal) / n, static_cast<double>(total) / n};
}

TEST_F(ColourFilterExport, ABrightenedClipIsFilteredStraightIntoTheOutputAndShowsWhatTheChainShows) {
    gColourRuns = 0;
    gChainRenders = 0;
    const std::string shortWay = Export("short-way", &CountingChain<true>::make);
    EXPECT_EQ(gColourRuns.load(), 25) << "each frame of the 1 s clip at 25 fps";
    EXPECT_EQ(gChainRenders.load(), 0) << "a frame went through the full chain";
    gColourRuns = 0;
    gChainRenders = 0;
    const std::string chain = Export("chain", &CountingChain<false>::make);
    EXPECT_EQ(gColourRuns.load(), 0);
    EXPECT_GE(gChainRenders.load(), 25);
    for (const double seconds : {0.2, 0.6}) {
        SCOPED_TRACE(seconds);
        const std::string a = rgbFrame(shortWay, seconds, kW, kH);
        const std::string b = rgbFrame(chain, seconds, kW, kH);
        const std::string original = rgbFrame(source_, seconds, kW, kH);
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(a.size(), b.size());
        ASSERT_EQ(a.size(), original.size());
        // The same picture, up to the encoder's own differences.
        EXPECT_LE(MeanDifferences(a, b).second, 1.0);
        // Brighter than the clip as decoded: a tenth of the range, less what clips at white.
        EXPECT_GT(MeanDifferences(a, original).first, 12.0);
    }
}

}  // namespace
