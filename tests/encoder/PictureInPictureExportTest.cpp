// Picture in picture over the real parts: a real timeline of a sharpened clip on the main track and
// a second clip on the overlay track, scaled and moved, exported through the program's encoder. Every
// frame is drawn on the processor without GL, and the file shows what the full compositor's export
// of the same timeline shows (read back with FFmpeg).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ExportSupport.h"
#include "GlTestSupport.h"
#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "encoder/CGLEncoder.h"
#include "encoder/CVideoEncoder.h"
#include "gl/CFrameRenderer.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"

using namespace exporttest;

namespace {

constexpr int kPictureInPictureExportW = 320;
constexpr int kPictureInPictureExportH = 180;
constexpr double kPictureInPictureExportClipSeconds = 1.0;

CVideoAttribute* VideoOf(MediaFileBlock* block) {
    auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
    return media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute()) : nullptr;
}

class PictureInPictureExport : public ExportFixture {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        BuildClipPrograms();
        const std::string size = std::to_string(kPictureInPictureExportW) + "x" + std::to_string(kPictureInPictureExportH);
        const char* pictures[] = {"testsrc2", "smptehdbars"};
        for (const char* picture : pictures) {
            const std::string file = media_.File(std::string(picture) + ".mp4");
            ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                           std::string(picture) + "=size=" + size + ":rate=25:duration=" +
                                               std::to_string(kPictureInPictureExportClipSeconds),
                                           "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                           "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                                           "bt709", file}));
            clips_.emplace_back(CreateMediaFileResource(nullptr, file.c_str(), nullptr));
            ASSERT_NE(clips_.back(), nullptr) << picture;
        }
        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->InitDefaultTracks();
        VideoTrack* main = timeline_->GetMainVideoTrack();
        OverlayTrack* overlay = nullptr;
        for (int i = 0; i < timeline_->GetChildCount() && overlay == nullptr; ++i) {
            overlay = dynamic_cast<OverlayTrack*>(timeline_->GetChild(i));
        }
        ASSERT_NE(main, nullptr);
        ASSERT_NE(overlay, nullptr);
        MediaFileBlock* blocks[2] = {new MediaFileBlock(clips_[0].get()), new MediaFileBlock(clips_[1].get())};
        ASSERT_TRUE(blocks[0]->InitAttribute());
        ASSERT_TRUE(blocks[1]->InitAttribute());
        ASSERT_TRUE(main->AddBlock(blocks[0], 0.0));
        ASSERT_TRUE(overlay->AddBlock(blocks[1], 0.0));
        under_ = VideoOf(blocks[0]);
        over_ = VideoOf(blocks[1]);
        ASSERT_NE(under_, nullptr);
        ASSERT_NE(over_, nullptr);
        // As the player first shows them, then sharpened and placed: 0.4 of each side, its centre a
        // quarter of the canvas in from the right and from the top (measured from the bottom).
        under_->initBaseInfo(false, kPictureInPictureExportW, kPictureInPictureExportH, {kPictureInPictureExportW, kPictureInPictureExportH}, 0);
        over_->initBaseInfo(true, kPictureInPictureExportW, kPictureInPictureExportH, {kPictureInPictureExportW, kPictureInPictureExportH}, 0);
        under_->setSharpenEnable(true);
        over_->setScale(nullptr, 0.16);
        over_->setPos(nullptr, 0.75, 0.75);
    }
    void TearDown() override {
        timeline_.reset();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    }

    std::string Export(const std::string& name, bool onProcessor) {
        const FeedExport exported = ExportThroughFeed(timeline_.get(), kPictureInPictureExportW, kPictureInPictureExportH, out_, name, onProcessor);
        counts_ = exported.counts;
        heldGl_ = exported.heldGl;
        return exported.file;
    }

    std::vector<std::unique_ptr<MediaFileResource>> clips_;  // outlive the timeline's blocks
    std::unique_ptr<MainTimeline> timeline_;
    CVideoAttribute* under_ = nullptr;
    CVideoAttribute* over_ = nullptr;
    CGLEncoder::FrameCounts counts_;
    bool heldGl_ = true;
};

TEST_F(PictureInPictureExport, EveryFrameIsDrawnOnTheProcessorAndShowsWhatTheCompositorShows) {
    const std::string processor = Export("processor", true);
    EXPECT_EQ(counts_.layered, 25) << "each frame of the 1 s clips at 25 fps";
    EXPECT_EQ(counts_.composited, 0);
    EXPECT_FALSE(heldGl_) << "the export made a GL context, textures or targets";
    const std::string gl = Export("gl", false);
    EXPECT_EQ(counts_.composited, 25);
    EXPECT_EQ(counts_.layered, 0);
    for (const double seconds : {0.0, 0.5, 0.9}) {
        SCOPED_TRACE(seconds);
        const std::string a = rgbFrame(processor, seconds, kPictureInPictureExportW, kPictureInPictureExportH);
        const std::string b = rgbFrame(gl, seconds, kPictureInPictureExportW, kPictureInPictureExportH);
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(a.size(), b.size());
        // The same picture up to the encoder's own differences on input a level apart here and there.
        EXPECT_LE(meanByteDifference(a, b), 1.0);
        // The inset lies where it was put: its centre shows the bars clip, not the test source under it.
        const size_t inset = (static_cast<size_t>(kPictureInPictureExportH / 4) * kPictureInPictureExportW + static_cast<size_t>(kPictureInPictureExportW * 3 / 4)) * 3;
        const size_t beside = (static_cast<size_t>(kPictureInPictureExportH * 3 / 4) * kPictureInPictureExportW + static_cast<size_t>(kPictureInPictureExportW / 4)) * 3;
        EXPECT_LE(std::abs(static_cast<int>(static_cast<unsigned char>(a[inset])) -
                           static_cast<int>(static_cast<unsigned char>(b[inset]))),
                  6);
        EXPECT_LE(std::abs(static_cast<int>(static_cast<unsigned char>(a[beside + 1])) -
                           static_cast<int>(static_cast<unsigned char>(b[beside + 1]))),
                  6);
    }
    // The processor really sharpens: the same timeline unsharpened differs.
    under_->setSharpenEnable(false);
    const std::string plain = Export("plain", true);
    EXPECT_EQ(counts_.layered, 25) << "an inset over an untouched clip";
    EXPECT_GT(meanByteDifference(rgbFrame(plain, 0.5, kPictureInPictureExportW, kPictureInPictureExportH), rgbFrame(processor, 0.5, kPictureInPictureExportW, kPictureInPictureExportH)), 1.0);
}

}  // namespace
