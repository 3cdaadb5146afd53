// The export's steps share their passes over a picture's rows between threads; over the real parts
// the number of threads changes no frame. A real timeline of generated clips (a canvas-sized clip
// under a LUT and a brightness change with a chroma-keyed green screen over part of it, a dissolve
// into a 4:3 clip fitted between bars, that clip alone) is exported through the program's encoder
// with its steps on one thread and on many: the frames went by the processor's paths (layers, the
// mix, the scaled picture) and the two files decode to the same frames in the same order.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ExportSupport.h"
#include "GlTestSupport.h"
#include "app/CreateMediaFileResource.h"
#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "attr/lut/LutMgr.h"
#include "effectapi/IItemVideoEffect.h"
#include "encoder/CVideoEncoder.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "resource/VideoEffectResource.h"
#include "support/LutFixtures.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"
#include "support/VideoEffectLibrary.h"
#include "vfilter/CColorEditor.h"

using namespace exporttest;

namespace {

// A canvas tall enough for many slices of rows (the passes take at least 64 rows a slice).
constexpr int kSliceExportW = 960;
constexpr int kSliceExportH = 540;
constexpr double kSliceExportClipSeconds = 1.2;

class SliceThreadsExport : public ExportFixture {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        BuildClipPrograms();
        MediaFileBlock* graded = AddClip("graded.mp4", "testsrc2", kSliceExportW, kSliceExportH, 0.0);
        ASSERT_NE(graded, nullptr);
        MediaFileBlock* boxed = AddClip("boxed.mp4", "testsrc", 640, 480, kSliceExportClipSeconds - 0.2);
        ASSERT_NE(boxed, nullptr);
        // The clip under a warm look (red lifted, blue lowered) on a 17-point lattice and brighter.
        lutEnvironment_ = std::make_unique<fwtest::LutEnvironment>(scratch_ / "luts", FW_TEST_STAGE_DIR);
        luts_ = &LutMgr::instance();
        luts_->loadConfig();
        const std::string cube = scratch_ / "warm.cube";
        fwtest::writeText(cube, fwtest::cubeText(17, fwtest::warmLook));
        CVideoAttribute* video = VideoOf(graded);
        ASSERT_NE(video, nullptr);
        ASSERT_FALSE(video->importLutFile(cube, "").empty());
        video->setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
        // The dissolve from the graded clip into the boxed one.
        VideoEffectResource* dissolve = fwtest::VideoEffectLibraryEntry(scratch_ / "plugins", "basic_Fade");
        ASSERT_NE(dissolve, nullptr) << "libvidfx offers no dissolve";
        auto* transition = new TransitionBlock(dissolve);
        ASSERT_TRUE(transition->InitAttribute());
        transition->SetStart(kSliceExportClipSeconds * 1000.0 - 400.0);
        transition->SetDuration(400.0);
        ASSERT_TRUE(graded->SetOutTransition(transition));
        ASSERT_TRUE(boxed->SetInTransition(transition));
        ASSERT_TRUE(timeline_->GetMainVideoTrack()->AddTransition(transition));
        AddKeyedScreen();
    }
    void TearDown() override {
        timeline_.reset();
        if (luts_ != nullptr) {
            luts_->stop();
        }
    }

    // A generated clip of width x height on the main track from `startSeconds` on (the timeline made
    // first); null when it cannot be made.
    MediaFileBlock* AddClip(const std::string& name, const std::string& picture, int width, int height,
                            double startSeconds) {
        const std::string file = media_.File(name);
        const bool made = fwtest::RunFfmpeg(
            {"-f", "lavfi", "-i",
             picture + "=size=" + std::to_string(width) + "x" + std::to_string(height) +
                 ":rate=25:duration=" + std::to_string(kSliceExportClipSeconds),
             "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-colorspace", "bt709",
             "-color_primaries", "bt709", "-color_trc", "bt709", file});
        EXPECT_TRUE(made) << name;
        if (!made) {
            return nullptr;
        }
        clips_.emplace_back(CreateMediaFileResource(nullptr, file.c_str(), nullptr));
        if (clips_.back() == nullptr) {
            ADD_FAILURE() << name << " was not opened";
            return nullptr;
        }
        if (timeline_ == nullptr) {
            timeline_ = std::make_unique<MainTimeline>(nullptr);
            timeline_->InitDefaultTracks();
        }
        auto* block = new MediaFileBlock(clips_.back().get());
        EXPECT_TRUE(block->InitAttribute());
        EXPECT_TRUE(timeline_->GetMainVideoTrack()->AddBlock(block, startSeconds * 1000.0));
        return block;
    }

    static CVideoAttribute* VideoOf(MediaFileBlock* block) {
        auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
        return media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute()) : nullptr;
    }

    // A green screen with a test picture moving across it on the overlay track over the graded clip's
    // first 0.6 s, keyed as the program's defaults key it, shown at 0.6 of the canvas's sides in its middle.
    void AddKeyedScreen() {
        const std::string file = media_.File("screen.mp4");
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x00FF00:size=320x180:rate=25:duration=0.6",
                                       "-f", "lavfi", "-i", "testsrc=size=96x72:rate=25:duration=0.6",
                                       "-filter_complex",
                                       "[0:v][1:v]overlay=x='t*200':y=50,scale=out_color_matrix=bt709:out_range=tv",
                                       "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                       "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                                       file}));
        clips_.emplace_back(CreateMediaFileResource(nullptr, file.c_str(), nullptr));
        ASSERT_NE(clips_.back(), nullptr);
        OverlayTrack* overlay = nullptr;
        for (int i = 0; i < timeline_->GetChildCount() && overlay == nullptr; ++i) {
            overlay = dynamic_cast<OverlayTrack*>(timeline_->GetChild(i));
        }
        ASSERT_NE(overlay, nullptr);
        auto* block = new MediaFileBlock(clips_.back().get());
        ASSERT_TRUE(block->InitAttribute());
        ASSERT_TRUE(overlay->AddBlock(block, 0.0));
        CVideoAttribute* keyed = VideoOf(block);
        ASSERT_NE(keyed, nullptr);
        keyed->initBaseInfo(true, 320, 180, {kSliceExportW, kSliceExportH}, 0);
        keyed->setChromaKeyEnable(true);
        keyed->setChromaKeyColor(0, 255, 0, nullptr);
        keyed->setScale(nullptr, 0.36);
        keyed->setPos(nullptr, 0.5, 0.5);
    }

    // Exports the timeline to "<name>.mp4" with each step's rows shared between `threads` threads.
    FeedExport ExportOn(const std::string& name, int threads) {
        TimelineExport exported(timeline_.get(), kSliceExportW, kSliceExportH, out_, name);
        exported.driver().videoFeed().setSliceThreads(threads);
        exported.run();
        return {exported.file(), exported.driver().videoFeed().frameCounts(),
                exported.driver().videoFeed().holdsCompositingMemory()};
    }

    std::vector<std::unique_ptr<MediaFileResource>> clips_;  // outlive the timeline's blocks
    std::unique_ptr<MainTimeline> timeline_;
    std::unique_ptr<fwtest::LutEnvironment> lutEnvironment_;
    LutMgr* luts_ = nullptr;
};

// The MD5 of each decoded video frame of the file, in order (FFmpeg's framemd5 lines without its
// header).
std::vector<std::string> decodedFrameSums(const std::string& path) {
    const auto out = fwtest::RunCapture({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v", "-f", "framemd5", "-"});
    std::vector<std::string> sums;
    if (!out) {
        return sums;
    }
    size_t at = 0;
    while (at < out->size()) {
        size_t end = out->find('\n', at);
        if (end == std::string::npos) {
            end = out->size();
        }
        const std::string line = out->substr(at, end - at);
        if (!line.empty() && line[0] != '#') {
            sums.push_back(line);
        }
        at = end + 1;
    }
    return sums;
}

TEST_F(SliceThreadsExport, StepsOnOneThreadAndOnManyWriteTheSameFramesInTheSameOrder) {
    const FeedExport one = ExportOn("one-thread", 1);
    EXPECT_GE(one.counts.layered, 20) << "the graded clip, under the keyed screen and alone";
    EXPECT_GE(one.counts.mixed, 9) << "the dissolve";
    EXPECT_GT(one.counts.scaled, 0) << "the boxed clip alone";
    EXPECT_EQ(one.counts.composited, 0) << "every frame on the processor";
    const std::vector<std::string> expected = decodedFrameSums(one.file);
    ASSERT_GE(expected.size(), 50u);
    for (const int threads : {3, 9}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const FeedExport many = ExportOn("threads-" + std::to_string(threads), threads);
        EXPECT_EQ(many.counts.layered, one.counts.layered);
        EXPECT_EQ(many.counts.changed, one.counts.changed);
        EXPECT_EQ(many.counts.mixed, one.counts.mixed);
        EXPECT_EQ(many.counts.scaled, one.counts.scaled);
        const std::vector<std::string> sums = decodedFrameSums(many.file);
        ASSERT_EQ(sums.size(), expected.size());
        for (size_t i = 0; i < sums.size(); ++i) {
            EXPECT_EQ(sums[i], expected[i]) << "frame " << i;
        }
    }
}

}  // namespace
