// Clips without colour tags keep their colours through an export, over the real parts: FFmpeg makes
// an untagged H.264 clip of one colour, the real timeline holds it, the program's encoder exports it
// on real GL either handing the decoded pictures on (the canvas is the clip's own size), scaling
// them on the processor (a canvas twice its size) or compositing them (a smaller canvas), and FFmpeg
// reads the export back. A standard-definition
// clip is read as BT.601 and a high-definition one as BT.709, as players read them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "ExportSupport.h"
#include "GlTestSupport.h"
#include "app/CreateMediaFileResource.h"
#include "app/FFmpegColorParameter.h"
#include "encoder/CGLEncoder.h"
#include "encoder/CVideoEncoder.h"
#include "attr/AttributeRenderChain.h"
#include "gl/CFrameRenderer.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"

using namespace exporttest;

namespace {

struct Size {
    int width;
    int height;
};

class UntaggedColourExport : public ExportFixture {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        // As the application's start does: every frame renderer runs the clips' attributes.
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        BuildClipPrograms();
    }
    void TearDown() override {
        timeline_.reset();
        clip_.reset();
    }

    // The matrix players read an untagged clip of `size` with.
    static std::string PlayersMatrix(Size size) { return size.height < 720 ? "bt601" : "bt709"; }
    // An untagged clip of the colour (32, 160, 64), its samples made with the matrix players read
    // it with (as a camera of that size records them), its tags left out.
    std::string MakeClip(Size size) {
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        const std::string path = media_.File(name + ".mp4");
        EXPECT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x20A040:size=" + name + ":rate=25:duration=0.4",
                                       "-vf", "scale=out_color_matrix=" + PlayersMatrix(size) + ":out_range=tv",
                                       "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path}));
        const auto tags = fwtest::RunCapture(
            {"ffprobe", "-v", "error", "-show_entries", "stream=color_space", "-of", "default=nw=1:nk=1", path});
        EXPECT_TRUE(tags && tags->find("unknown") != std::string::npos) << "the clip carries a matrix: "
                                                                         << tags.value_or("");
        return path;
    }
    // The colour in the middle of the first frame of `source` as FFmpeg reads it with the players' matrix.
    static Rgb SourceRgb(const std::string& source, Size size) {
        auto out = fwtest::RunCapture({"ffmpeg", "-v", "error", "-i", source, "-frames:v", "1", "-vf",
                                       "scale=in_color_matrix=" + PlayersMatrix(size) + ":in_range=tv", "-f",
                                       "rawvideo", "-pix_fmt", "rgb24", "-"});
        if (!out || out->size() < static_cast<size_t>(size.width) * size.height * 3) {
            return {};
        }
        const size_t at = (static_cast<size_t>(size.height / 2) * size.width + size.width / 2) * 3;
        return {static_cast<uint8_t>((*out)[at]), static_cast<uint8_t>((*out)[at + 1]),
                static_cast<uint8_t>((*out)[at + 2])};
    }
    // The timeline holds `source` alone on its main track.
    void Build(const std::string& source) {
        timeline_.reset();
        clip_.reset(CreateMediaFileResource(nullptr, source.c_str(), nullptr));
        ASSERT_NE(clip_, nullptr);
        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->InitDefaultTracks();
        auto* block = new MediaFileBlock(clip_.get());
        ASSERT_TRUE(block->InitAttribute());
        ASSERT_TRUE(timeline_->GetMainVideoTrack()->AddBlock(block, 0.0));
    }
    // Exports the timeline on a `canvas` canvas to "<name>.mp4": the file and how its frames went.
    std::string Export(const std::string& name, Size canvas, CGLEncoder::FrameCounts* counts) {
        TimelineExport exported(timeline_.get(), canvas.width, canvas.height, out_, name);
        exported.run();
        *counts = exported.driver().videoFeed().frameCounts();
        return exported.file();
    }

    std::unique_ptr<MediaFileResource> clip_;  // outlives the timeline's block
    std::unique_ptr<MainTimeline> timeline_;
};

// The matrix an untagged stream is read with follows its height; a tagged one keeps its tag.
TEST(UntaggedColour, TheMatrixOfAnUntaggedStreamFollowsItsHeight) {
    struct Case {
        int tagged;
        int height;
        int read;
    };
    const Case cases[] = {
        {AVCOL_SPC_UNSPECIFIED, 180, AVCOL_SPC_SMPTE170M}, {AVCOL_SPC_UNSPECIFIED, 576, AVCOL_SPC_SMPTE170M},
        {AVCOL_SPC_UNSPECIFIED, 719, AVCOL_SPC_SMPTE170M}, {AVCOL_SPC_UNSPECIFIED, 720, AVCOL_SPC_BT709},
        {AVCOL_SPC_UNSPECIFIED, 2160, AVCOL_SPC_BT709},    {AVCOL_SPC_UNSPECIFIED, 0, AVCOL_SPC_BT709},
        {AVCOL_SPC_BT709, 180, AVCOL_SPC_BT709},           {AVCOL_SPC_BT470BG, 1080, AVCOL_SPC_BT470BG},
        {AVCOL_SPC_BT2020_NCL, 2160, AVCOL_SPC_BT2020_NCL}, {AVCOL_SPC_RGB, 180, AVCOL_SPC_RGB},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FFmpegColorParameter::UntaggedMatrixByHeight(c.tagged, c.height), c.read)
            << "tag " << c.tagged << ", " << c.height << " lines";
    }
}

// Standard and high definition, each exported with its pictures handed on, scaled, shrunk (as an
// inset over the clear colour) and composited: the
// colour in the middle of the export is the source's as FFmpeg reads it with the players' matrix,
// within 3 levels.
TEST_F(UntaggedColourExport, AnUntaggedClipKeepsItsColourOnEitherExportPath) {
    for (const Size size : {Size{320, 180}, Size{1280, 720}}) {
        const std::string source = MakeClip(size);
        // FFmpeg's reading of the source with that matrix (by itself it reads every untagged
        // stream as BT.601).
        const Rgb expected = SourceRgb(source, size);
        ASSERT_GE(expected.r, 0) << "FFmpeg reads the source";
        ASSERT_NO_FATAL_FAILURE(Build(source));
        const Size other = size.height < 720 ? Size{640, 360} : Size{480, 270};
        for (const Size canvas : {size, other}) {
            const std::string name = std::to_string(size.height) + "p-on-" + std::to_string(canvas.height);
            SCOPED_TRACE(name);
            CGLEncoder::FrameCounts counts;
            const std::string exported = Export(name, canvas, &counts);
            if (canvas.height > size.height) {
                EXPECT_GT(counts.scaled, 0) << "a smaller untouched picture is scaled on the processor";
                EXPECT_EQ(counts.composited, 0);
            } else if (canvas.height < size.height) {
                EXPECT_GT(counts.layered, 0)
                    << "a larger picture is shrunk on the processor as GL shrinks it";
                EXPECT_EQ(counts.composited, 0);
            } else if (size.height >= 720) {
                EXPECT_GT(counts.direct, 0) << "a BT.709 picture at the canvas size goes on as decoded";
            }
            const Rgb got = rgbAt(exported, 0.2, canvas.width, canvas.height);
            EXPECT_NEAR(got.r, expected.r, 3) << got << " for " << expected;
            EXPECT_NEAR(got.g, expected.g, 3) << got << " for " << expected;
            EXPECT_NEAR(got.b, expected.b, 3) << got << " for " << expected;
        }
    }
}

}  // namespace
