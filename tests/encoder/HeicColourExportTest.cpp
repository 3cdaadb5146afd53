// HEIC pictures keep their colours through an export, over the real parts: heif-enc makes a picture
// from a PNG of solid colours (without a colour description, so libheif reads it with its default
// one), the HEIC test's writer packs libx265's BT.709 picture of it with an nclx box, the real
// timeline holds the picture, the program's encoder exports it on real GL, and FFmpeg reads the
// export back. The reference is libheif's own reading of the same file (heif-convert).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "ExportSupport.h"
#include "app/HeifWriter.h"
#include "GlTestSupport.h"
#include "app/CreateMediaFileResource.h"
#include "app/HeicLoader.h"
#include "attr/AttributeRenderChain.h"
#include "frame/HeifDecHook.h"
#include "gl/CFrameRenderer.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"

using namespace exporttest;

namespace {

constexpr int kHeicColourExportWidth = 320;
constexpr int kHeicColourExportHeight = 180;
// Four stripes of solid colour, 80 pixels wide each.
const Rgb kStripes[] = {{254, 0, 0}, {0, 252, 0}, {0, 255, 255}, {200, 120, 40}};

class HeicColourExport : public ExportFixture {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        BuildClipPrograms();
        // As the application's start does: playback decodes HEIC pictures through the loader.
        SetHeifDecLoader([](const std::string& path) -> AVFrame* {
            try {
                HeicLoader loader;
                loader.Open(path);
                return loader.GetFrame();
            } catch (const MyException&) {
                return nullptr;
            }
        });
    }
    void TearDown() override {
        timeline_.reset();
        clip_.reset();
        SetHeifDecLoader(nullptr);
    }

    // The stripes as a PNG.
    std::string MakePng() {
        std::string filter;
        for (size_t i = 0; i < std::size(kStripes); ++i) {
            char colour[16];
            std::snprintf(colour, sizeof colour, "0x%02X%02X%02X", kStripes[i].r, kStripes[i].g, kStripes[i].b);
            filter += "drawbox=x=" + std::to_string(80 * i) + ":y=0:w=80:h=" + std::to_string(kHeicColourExportHeight) + ":color=" +
                      colour + ":t=fill,";
        }
        filter.pop_back();
        const std::string png = media_.File("stripes.png");
        EXPECT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                       "color=c=black:s=" + std::to_string(kHeicColourExportWidth) + "x" + std::to_string(kHeicColourExportHeight),
                                       "-vf", filter, "-frames:v", "1", "-pix_fmt", "rgb24", png}));
        return png;
    }
    // heif-enc's picture of the stripes: no colour description, read with libheif's default one.
    std::string MakeHeifEnc() {
        const std::string heic = media_.File("heif-enc.heic");
        EXPECT_TRUE(fwtest::RunTool({"heif-enc", "-q", "95", "-o", heic, MakePng()}));
        const auto info = fwtest::RunCapture({"heif-info", heic});
        EXPECT_TRUE(info && info->find("color profile: no") != std::string::npos) << info.value_or("(heif-info failed)");
        return heic;
    }
    // The stripes coded in BT.709 at limited range by libx265, packed with an nclx box that says so.
    std::string MakeDescribed() {
        const std::string hevc = media_.File("bt709-tv.hevc");
        EXPECT_TRUE(fwtest::RunFfmpeg({"-i", MakePng(), "-vf", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
                                       "-c:v", "libx265", "-x265-params", "qp=2:log-level=error", "-f", "hevc", hevc}));
        heiftest::Options options;
        options.outputWidth = options.tileWidth = kHeicColourExportWidth;
        options.outputHeight = options.tileHeight = kHeicColourExportHeight;
        options.nclx = true;
        options.matrix = 1;
        options.primaries = 1;
        options.transfer = 1;
        options.fullRange = false;
        const std::string heic = media_.File("bt709-tv.heic");
        EXPECT_TRUE(heiftest::WriteFile(
            heic, heiftest::Writer::Write(heiftest::SplitAnnexB(heiftest::ReadFile(hevc)), options)));
        return heic;
    }
    // libheif's reading of the picture: heif-convert's PNG as RGB.
    std::string LibheifRgb(const std::string& heic) {
        const std::string png = heic + ".png";
        if (!fwtest::RunTool({"heif-convert", heic, png})) {
            return {};
        }
        auto out = fwtest::RunCapture({"ffmpeg", "-v", "error", "-i", png, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
        return out && out->size() == static_cast<size_t>(kHeicColourExportWidth) * kHeicColourExportHeight * 3 ? *out : std::string();
    }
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

    std::unique_ptr<MediaFileResource> clip_;
    std::unique_ptr<MainTimeline> timeline_;
};

Rgb PixelOf(const std::string& frame, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * kHeicColourExportWidth + static_cast<size_t>(x)) * 3;
    if (frame.size() < at + 3) {
        return {};
    }
    return {static_cast<uint8_t>(frame[at]), static_cast<uint8_t>(frame[at + 1]), static_cast<uint8_t>(frame[at + 2])};
}

// Every stripe's middle in the export is libheif's colour there within 3 levels, for a picture
// without a colour description and one with an nclx description of BT.709 in limited range.
TEST_F(HeicColourExport, StripesKeepLibheifsColoursWithAndWithoutADescription) {
    for (const bool described : {false, true}) {
        const std::string name = described ? "described" : "heif-enc";
        SCOPED_TRACE(name);
        const std::string heic = described ? MakeDescribed() : MakeHeifEnc();
        const std::string reference = LibheifRgb(heic);
        ASSERT_FALSE(reference.empty());
        ASSERT_NO_FATAL_FAILURE(Build(heic));
        TimelineExport exported(timeline_.get(), kHeicColourExportWidth, kHeicColourExportHeight, out_, name);
        exported.run();
        const std::string frame = rgbFrame(exported.file(), 0.5, kHeicColourExportWidth, kHeicColourExportHeight);
        ASSERT_FALSE(frame.empty()) << exported.file();
        for (size_t i = 0; i < std::size(kStripes); ++i) {
            const int x = static_cast<int>(80 * i) + 40;
            const Rgb expected = PixelOf(reference, x, kHeicColourExportHeight / 2);
            const Rgb got = PixelOf(frame, x, kHeicColourExportHeight / 2);
            EXPECT_NEAR(expected.g, kStripes[i].g, 3) << "libheif's reading of stripe " << i << ": " << expected;
            EXPECT_NEAR(got.r, expected.r, 3) << "stripe " << i << ": " << got << " for " << expected;
            EXPECT_NEAR(got.g, expected.g, 3) << "stripe " << i << ": " << got << " for " << expected;
            EXPECT_NEAR(got.b, expected.b, 3) << "stripe " << i << ": " << got << " for " << expected;
        }
    }
}

}  // namespace
