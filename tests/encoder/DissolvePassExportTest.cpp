// The one-pass dissolve over the real parts: a real timeline of two generated clips joined by the
// staged effect library's dissolve, exported through the program's encoder on real GL. Every frame of
// the dissolve is drawn in one pass from both decoded pictures (no clip through the clip chain), and
// the file shows what an export through the full chain shows. By default the export draws that mix
// on the processor instead, with no GL at all, and its file shows what the GL pass draws.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "ExportSupport.h"
#include "GlTestSupport.h"
#include "app/CreateMediaFileResource.h"
#include "effectapi/IItemVideoEffect.h"
#include "attr/AttributeRenderChain.h"
#include "encoder/CGLEncoder.h"
#include "encoder/CVideoEncoder.h"
#include "gl/CFrameRenderer.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "resource/VideoEffectResource.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"
#include "support/VideoEffectLibrary.h"

using namespace exporttest;

namespace {

constexpr int kDissolvePassExportW = 320;
constexpr int kDissolvePassExportH = 240;
constexpr double kDissolvePassExportClipSeconds = 2.0;

std::atomic<int> gMixedTrees{0};
std::atomic<int> dissolvePassExportGChainRenders{0};

// The clips' real chain, counting the trees it names as two mixed clips and the clips it renders;
// `withMix` false names none, so the renderer draws every mix through the full chain.
template <bool withMix>
class DissolvePassExportCountingChain : public AttributeRenderChain {
public:
    MixedClips mixedClips(FrameNode* tree) const override {
        if (!withMix) {
            return {};
        }
        const MixedClips found = AttributeRenderChain::mixedClips(tree);
        gMixedTrees += found.from != nullptr ? 1 : 0;
        return found;
    }
    VideoTexture* render(FrameNode* node, const ClipRenderTargets& targets, int& w, int& h) override {
        ++dissolvePassExportGChainRenders;
        return AttributeRenderChain::render(node, targets, w, h);
    }
    static std::unique_ptr<IClipRenderChain> make() { return std::make_unique<DissolvePassExportCountingChain>(); }
};

class DissolvePassExport : public ExportFixture {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        const std::string size = std::to_string(clipWidth_) + "x" + std::to_string(clipHeight_);
        const std::string seconds = std::to_string(kDissolvePassExportClipSeconds);
        const char* pictures[] = {"testsrc2", "smptehdbars"};
        for (const char* picture : pictures) {
            const std::string file = media_.File(std::string(picture) + ".mp4");
            ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                           std::string(picture) + "=size=" + size + ":rate=25:duration=" + seconds,
                                           "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                           // BT.709 as the export writes it: its pictures may go on as decoded
                                           // (an untagged clip of this size reads as BT.601)
                                           "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                                           "bt709", file}));
            clips_.emplace_back(CreateMediaFileResource(nullptr, file.c_str(), nullptr));
            ASSERT_NE(clips_.back(), nullptr) << picture;
        }
        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->InitDefaultTracks();
        VideoTrack* main = timeline_->GetMainVideoTrack();
        ASSERT_NE(main, nullptr);
        MediaFileBlock* blocks[2] = {};
        for (size_t i = 0; i < 2; ++i) {
            blocks[i] = new MediaFileBlock(clips_[i].get());
            ASSERT_TRUE(blocks[i]->InitAttribute());

            ASSERT_TRUE(main->AddBlock(blocks[i], kDissolvePassExportClipSeconds * 1000.0 * static_cast<double>(i)));
        }
        VideoEffectResource* dissolve = fwtest::VideoEffectLibraryEntry(scratch_ / "plugins", "basic_Fade");
        ASSERT_NE(dissolve, nullptr) << "libvidfx offers no dissolve";
        auto* transition = new TransitionBlock(dissolve);
        ASSERT_TRUE(transition->InitAttribute());
        transition->SetStart(kDissolvePassExportClipSeconds * 1000.0 - 500.0);
        transition->SetDuration(1000.0);
        ASSERT_TRUE(blocks[0]->SetOutTransition(transition));
        ASSERT_TRUE(blocks[1]->SetInTransition(transition));
        ASSERT_TRUE(main->AddTransition(transition));
    }
    void TearDown() override {
        timeline_.reset();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    }

    // Exports the timeline to "<name>.mp4" with renderers over `factory`, mixes drawn on the
    // processor or not; the path of the file. The feed's counts and whether it still held GL memory
    // at the end are kept in counts_ and heldGl_.
    std::string Export(const std::string& name, CFrameRenderer::ChainFactory factory, bool mixOnProcessor) {
        CFrameRenderer::setChainFactory(factory);
        const FeedExport exported = ExportThroughFeed(timeline_.get(), width_, height_, out_, name, mixOnProcessor);
        counts_ = exported.counts;
        heldGl_ = exported.heldGl;
        return exported.file;
    }

    int clipWidth_ = kDissolvePassExportW;  // the clips' size
    int clipHeight_ = kDissolvePassExportH;
    int width_ = kDissolvePassExportW;  // the canvas's
    int height_ = kDissolvePassExportH;
    std::vector<std::unique_ptr<MediaFileResource>> clips_;  // outlive the timeline's blocks
    std::unique_ptr<MainTimeline> timeline_;
    CGLEncoder::FrameCounts counts_;
    bool heldGl_ = true;
};

TEST_F(DissolvePassExport, TheDissolveOfTwoUntouchedClipsIsDrawnInOnePassAndShowsWhatTheChainShows) {
    gMixedTrees = 0;
    dissolvePassExportGChainRenders = 0;
    const std::string onePass = Export("one-pass", &DissolvePassExportCountingChain<true>::make, false);
    EXPECT_EQ(gMixedTrees.load(), 25) << "each frame of the 1 s dissolve at 25 fps";
    EXPECT_EQ(counts_.composited, 25);
    EXPECT_EQ(counts_.mixed, 0);
    EXPECT_EQ(dissolvePassExportGChainRenders.load(), 0) << "a clip of the dissolve went through the chain";
    dissolvePassExportGChainRenders = 0;
    const std::string chain = Export("chain", &DissolvePassExportCountingChain<false>::make, false);
    EXPECT_GE(dissolvePassExportGChainRenders.load(), 50) << "the peer composites both clips of each dissolve frame";
    // Early, halfway and late in the dissolve the two files show the same picture, up to the encoder's
    // own differences on slightly different input.
    for (const double seconds : {1.6, 2.0, 2.4}) {
        SCOPED_TRACE(seconds);
        const std::string a = rgbFrame(onePass, seconds, kDissolvePassExportW, kDissolvePassExportH);
        const std::string b = rgbFrame(chain, seconds, kDissolvePassExportW, kDissolvePassExportH);
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(a.size(), b.size());
        long total = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            total += std::abs(static_cast<int>(static_cast<unsigned char>(a[i])) -
                              static_cast<int>(static_cast<unsigned char>(b[i])));
        }
        EXPECT_LE(static_cast<double>(total) / static_cast<double>(a.size()), 1.5);
    }
    // The dissolve really mixes: halfway it is neither clip.
    const std::string before = rgbFrame(onePass, 1.0, kDissolvePassExportW, kDissolvePassExportH);
    const std::string half = rgbFrame(onePass, 2.0, kDissolvePassExportW, kDissolvePassExportH);
    EXPECT_NE(before, half);
}

// Mean absolute difference of two pictures' bytes.
TEST_F(DissolvePassExport, TheExportMixesTwoUntouchedClipsOnTheProcessorWithoutGlAndShowsWhatThePassDraws) {
    gMixedTrees = 0;
    dissolvePassExportGChainRenders = 0;
    const std::string processor = Export("processor", &DissolvePassExportCountingChain<true>::make, true);
    EXPECT_EQ(counts_.mixed, 25) << "each frame of the 1 s dissolve at 25 fps";
    EXPECT_EQ(counts_.composited, 0);
    EXPECT_EQ(counts_.direct, 75) << "the frames outside the dissolve go on as decoded";
    EXPECT_EQ(gMixedTrees.load(), 0) << "no renderer was asked for the mix";
    EXPECT_EQ(dissolvePassExportGChainRenders.load(), 0);
    EXPECT_FALSE(heldGl_) << "the export made a GL context, textures or targets";
    const std::string pass = Export("pass", &DissolvePassExportCountingChain<true>::make, false);
    EXPECT_EQ(counts_.composited, 25);
    // Through the dissolve the two files show the same picture, up to the encoder's own differences
    // on input a level apart here and there (the pictures themselves: MixedFrameTest).
    for (const double seconds : {1.52, 1.8, 2.0, 2.2, 2.48}) {
        SCOPED_TRACE(seconds);
        const std::string a = rgbFrame(processor, seconds, kDissolvePassExportW, kDissolvePassExportH);
        const std::string b = rgbFrame(pass, seconds, kDissolvePassExportW, kDissolvePassExportH);
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(a.size(), b.size());
        EXPECT_LE(meanByteDifference(a, b), 1.5);
    }
    // And it really mixes: halfway the picture is neither clip's.
    EXPECT_GT(meanByteDifference(rgbFrame(processor, 2.0, kDissolvePassExportW, kDissolvePassExportH), rgbFrame(processor, 1.0, kDissolvePassExportW, kDissolvePassExportH)), 5.0);
    EXPECT_GT(meanByteDifference(rgbFrame(processor, 2.0, kDissolvePassExportW, kDissolvePassExportH), rgbFrame(processor, 3.0, kDissolvePassExportW, kDissolvePassExportH)), 5.0);
}

// Two 4:3 clips of 160x120 on a 320x180 canvas, each fitted 1.5 times between bars of 40 pixels (as
// the export's player sets up a stream of another shape).
class DissolvePassExportBoxed : public DissolvePassExport {
protected:
    void SetUp() override {
        clipWidth_ = 160;
        clipHeight_ = 120;
        width_ = 320;
        height_ = 180;
        DissolvePassExport::SetUp();
        // The clips' programs, as the program builds them: the transformer places the clips.
        BuildClipPrograms();
    }
};

// A dissolve of two clips fitted alike between black bars: mixed on the processor (each side scaled
// into the bars' gap, mixed there, the bars black), without GL, it shows what the full chain draws
// (each clip placed by its transformer, mixed by the effect, over the clear colour), up to the
// encoder's own differences; the bars stay black through the dissolve on both.
TEST_F(DissolvePassExportBoxed, TheDissolveOfTwoClipsBetweenBarsIsMixedOnTheProcessorAsTheChainDrawsIt) {
    dissolvePassExportGChainRenders = 0;
    const std::string processor = Export("boxed-processor", &DissolvePassExportCountingChain<true>::make, true);
    EXPECT_EQ(counts_.mixed, 25) << "each frame of the 1 s dissolve at 25 fps";
    EXPECT_EQ(counts_.composited, 0);
    EXPECT_EQ(counts_.scaled, 75) << "the frames outside the dissolve are scaled between the bars";
    EXPECT_EQ(dissolvePassExportGChainRenders.load(), 0);
    EXPECT_FALSE(heldGl_) << "the export made a GL context, textures or targets";
    dissolvePassExportGChainRenders = 0;
    const std::string chain = Export("boxed-chain", &DissolvePassExportCountingChain<true>::make, false);
    EXPECT_EQ(counts_.composited, 25);
    EXPECT_GE(dissolvePassExportGChainRenders.load(), 50) << "the peer composites both clips of each dissolve frame";
    for (const double seconds : {1.52, 1.8, 2.0, 2.2, 2.48}) {
        SCOPED_TRACE(seconds);
        const std::string a = rgbFrame(processor, seconds, width_, height_);
        const std::string b = rgbFrame(chain, seconds, width_, height_);
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(a.size(), b.size());
        EXPECT_LE(meanByteDifference(a, b), 1.5);
        // The bars (two pixels off the picture's edges left to the encoder's ringing) are black on both.
        int lit = 0;
        for (const std::string* picture : {&a, &b}) {
            for (int y = 0; y < height_; ++y) {
                for (int x = 0; x < width_; ++x) {
                    if (x >= 38 && x < 282) {
                        continue;
                    }
                    const size_t at = (static_cast<size_t>(y) * width_ + x) * 3;
                    int sum = 0;
                    for (size_t c = 0; c < 3; ++c) {
                        sum += static_cast<unsigned char>((*picture)[at + c]);
                    }
                    lit += sum > 24 ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(lit, 0) << "bar pixels not black";
    }
    // It really mixes: halfway the picture is neither clip's.
    const std::string half = rgbFrame(processor, 2.0, width_, height_);
    EXPECT_GT(meanByteDifference(half, rgbFrame(processor, 1.0, width_, height_)), 5.0);
    EXPECT_GT(meanByteDifference(half, rgbFrame(processor, 3.0, width_, height_)), 5.0);
}

}  // namespace
