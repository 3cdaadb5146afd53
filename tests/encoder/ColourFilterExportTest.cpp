// A clip whose only changes are colour filters, over the real parts: a real timeline of one generated
// clip with a brightness change, with the colour editor's general settings too, or a LUT (a .cube
// file imported into the user's library) and a brightness change, exported through the program's encoder. Every frame is drawn on the processor
// (the filters made as the picture is converted: no GL pass, no frame through the full clip chain), and
// the file, read back with FFmpeg, shows what an export composited on GL shows. The same under a green
// screen on the overlay track, chroma keyed and enlarged a little: the screen is keyed, enlarged and
// blended over the clip on the processor too. And a still picture fitted between bars with a LUT and
// a brightness change: drawn once on the processor, every later frame that frame again.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "ExportSupport.h"
#include "GlTestSupport.h"
#include "app/CreateMediaFileResource.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "gl/CFrameRenderer.h"
#include "model/ImageFileBlock.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "support/LutFixtures.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"
#include "vfilter/CChromaKey.h"
#include "vfilter/CColorEditor.h"

using namespace exporttest;

namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr double kClipSeconds = 1.0;

std::atomic<int> gColourRuns{0};
std::atomic<int> gChainRenders{0};
std::atomic<int> gOffscreenRenders{0};  // of gChainRenders: run as an off-screen render (LutMgr)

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
        gOffscreenRenders += LutMgr::isOffscreenRendering() ? 1 : 0;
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
        video_ = media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute()) : nullptr;
        ASSERT_NE(video_, nullptr);
        video_->setColorValue(CColorEditor::kBrightness, nullptr, 40.0);
        ASSERT_TRUE(main->AddBlock(block, 0.0));
    }
    void TearDown() override {
        timeline_.reset();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        if (luts_ != nullptr) {
            luts_->stop();
        }
    }

    // A warm look (red lifted, blue lowered) on a 17-point lattice, imported and chosen for `video`
    // (the clip's when null), with a brightness change of +20.
    void ChooseLut(CVideoAttribute* video = nullptr) {
        video = video != nullptr ? video : video_;
        lutEnvironment_ = std::make_unique<fwtest::LutEnvironment>(scratch_ / "luts", FW_TEST_STAGE_DIR);
        luts_ = &LutMgr::instance();
        luts_->loadConfig();
        const std::string cube = scratch_ / "warm.cube";
        fwtest::writeText(cube, fwtest::cubeText(17, fwtest::warmLook));
        ASSERT_FALSE(video->importLutFile(cube, "").empty());
        video->setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
    }

    // A green screen with a test picture moving across it on the overlay track over the whole clip,
    // keyed as the program's defaults key it, shown at 0.6 of the canvas's sides (enlarged 1.2 times)
    // in its middle.
    void AddKeyedOverlay() {
        const std::string file = media_.File("screen.mp4");
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x00FF00:size=160x120:rate=25:duration=1", "-f",
                                       "lavfi", "-i", "testsrc=size=60x45:rate=25:duration=1", "-filter_complex",
                                       "[0:v][1:v]overlay=x='t*60':y=40,scale=out_color_matrix=bt709:out_range=tv",
                                       "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-colorspace",
                                       "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", file}));
        screen_.reset(CreateMediaFileResource(nullptr, file.c_str(), nullptr));
        ASSERT_NE(screen_, nullptr);
        OverlayTrack* overlay = nullptr;
        for (int i = 0; i < timeline_->GetChildCount() && overlay == nullptr; ++i) {
            overlay = dynamic_cast<OverlayTrack*>(timeline_->GetChild(i));
        }
        ASSERT_NE(overlay, nullptr);
        auto* block = new MediaFileBlock(screen_.get());
        ASSERT_TRUE(block->InitAttribute());
        ASSERT_TRUE(overlay->AddBlock(block, 0.0));
        auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
        CVideoAttribute* keyed = media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute()) : nullptr;
        ASSERT_NE(keyed, nullptr);
        keyed->initBaseInfo(true, 160, 120, {kW, kH}, 0);
        keyed->setChromaKeyEnable(true);
        keyed->setChromaKeyColor(0, 255, 0, nullptr);
        keyed->setScale(nullptr, 0.36);
        keyed->setPos(nullptr, 0.5, 0.5);
    }

    // Exports through the video feed, its frames drawn on the processor where it may or all on GL,
    // with renderers over `factory`.
    FeedExport ExportVia(const std::string& name, bool onProcessor, CFrameRenderer::ChainFactory factory) {
        CFrameRenderer::setChainFactory(factory);
        return ExportThroughFeed(timeline_.get(), kW, kH, out_, name, onProcessor);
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
    std::unique_ptr<MediaFileResource> screen_;
    std::unique_ptr<MainTimeline> timeline_;
    CVideoAttribute* video_ = nullptr;
    std::unique_ptr<fwtest::LutEnvironment> lutEnvironment_;
    LutMgr* luts_ = nullptr;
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

TEST_F(ColourFilterExport, AClipChangedOnlyByColourFiltersIsDrawnOnTheProcessorAndShowsWhatGlShows) {
    struct Case {
        const char* name;
        const char* file;
        bool lut;
        bool general;  // with the colour editor's general settings too (white balance, a tone range, an HSL range)
        bool keyedOverlay;
        double changed;  // the least mean of |file - clip as decoded| over the bytes
    };
    const Case cases[] = {
        {"brightness +40", "plain", false, false, false, 12.0},
        {"the colour editor's general program", "general", false, true, false, 5.0},
        {"a LUT and brightness +20", "lut", true, false, false, 5.0},
        // The clip keeps the LUT and brightness of the case before.
        {"a LUT and brightness +20 under a keyed green screen", "keyed", false, false, true, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lut) {
            ChooseLut();
            ASSERT_FALSE(HasFatalFailure());
        }
        if (c.keyedOverlay) {
            AddKeyedOverlay();
            ASSERT_FALSE(HasFatalFailure());
        }
        const double general[] = {c.general ? 30.0 : 0.0, c.general ? -40.0 : 0.0};
        video_->setColorValue(CColorEditor::kTemperature, nullptr, general[0]);
        video_->setColorValue(CColorEditor::kHighlights, nullptr, general[1]);
        video_->setHSL(CColorEditor::kRed, CColorEditor::kSat, c.general ? 50 : 0, nullptr);
        gColourRuns = 0;
        gChainRenders = 0;
        const FeedExport processor = ExportVia(std::string("processor-") + c.file, true, &CountingChain<true>::make);
        EXPECT_EQ(processor.counts.layered, 25) << "each frame of the 1 s clip at 25 fps";
        EXPECT_EQ(processor.counts.composited, 0);
        EXPECT_FALSE(processor.heldGl) << "the export made a GL context, textures or targets";
        EXPECT_EQ(gColourRuns.load(), 0) << "a filter pass ran";
        EXPECT_EQ(gChainRenders.load(), 0) << "a frame went through the full chain";
        gColourRuns = 0;
        gChainRenders = 0;
        // On GL the renderer's short way runs the filters' passes at the output's size.
        const FeedExport gl = ExportVia(std::string("gl-") + c.file, false, &CountingChain<true>::make);
        EXPECT_EQ(gl.counts.composited, 25);
        // (Under the overlay no short way applies: both clips go through the chain.)
        EXPECT_EQ(gColourRuns.load(), c.keyedOverlay ? 0 : 25);
        // And the full chain draws the reference.
        const FeedExport chain = ExportVia(std::string("chain-") + c.file, false, &CountingChain<false>::make);
        EXPECT_GE(gChainRenders.load(), 25);
        for (const double seconds : {0.2, 0.6}) {
            SCOPED_TRACE(seconds);
            const std::string a = rgbFrame(processor.file, seconds, kW, kH);
            const std::string b = rgbFrame(gl.file, seconds, kW, kH);
            const std::string full = rgbFrame(chain.file, seconds, kW, kH);
            const std::string original = rgbFrame(source_, seconds, kW, kH);
            ASSERT_FALSE(a.empty());
            ASSERT_EQ(a.size(), b.size());
            ASSERT_EQ(a.size(), full.size());
            ASSERT_EQ(a.size(), original.size());
            // The same picture, up to the encoder's own differences on input a level apart here and
            // there (its choices differ with the input: about a level on average over a frame).
            EXPECT_LE(MeanDifferences(a, b).second, 1.5);
            EXPECT_LE(MeanDifferences(a, full).second, 1.5);
            EXPECT_LE(MeanDifferences(b, full).second, 1.0);
            EXPECT_GT(MeanDifferences(a, original).second, c.changed);
            if (c.keyedOverlay) {
                // The screen's green is keyed out: near its corner the clip below shows as the export
                // without the screen shows it; the test picture moving on the screen shows over it.
                const std::string under = rgbFrame(out_ + "/processor-lut.mp4", seconds, kW, kH);
                ASSERT_EQ(under.size(), a.size());
                auto apart = [&](int x, int y) {
                    const size_t at = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 3;
                    int most = 0;
                    for (size_t k = 0; k < 3; ++k) {
                        most = std::max(most, std::abs(int(static_cast<unsigned char>(a[at + k])) -
                                                       int(static_cast<unsigned char>(under[at + k]))));
                    }
                    return most;
                };
                // Over the 9x9 pixels around (x, y), the mean of `apart`. Two encodes of the same picture
                // below lie a few levels apart over a block in some frames (the GL export and the full
                // chain as much as this one: 4.5 at 0.2 s), and a lone pixel some ten; a screen left
                // unkeyed lies tens of levels apart over all of it.
                auto blockApart = [&](int x, int y) {
                    int total = 0;
                    for (int dy = -4; dy <= 4; ++dy) {
                        for (int dx = -4; dx <= 4; ++dx) {
                            total += apart(x + dx, y + dy);
                        }
                    }
                    return static_cast<double>(total) / 81.0;
                };
                // The screen lies over x 64..255 and rows 48..191 (from the top), 1.2 canvas pixels a
                // screen pixel; the test picture's centre at (t 60 + 30, 62) on the screen.
                EXPECT_LE(blockApart(76, 60), 8.0);
                EXPECT_GT(apart(64 + static_cast<int>(1.2 * (seconds * 60.0 + 30.0)), 48 + static_cast<int>(1.2 * 62.0)), 24);
            }
        }
    }
}

// A shipped look chosen for the clip just before the export starts, not built yet: the export's
// renders run as off-screen renders, which wait for the clip's own LUT (where a preview shows the
// one drawn last), so the first frame already shows the look as ffmpeg's lut3d draws it.
TEST_F(ColourFilterExport, AnExportWaitsForALutStillBeingBuilt) {
    lutEnvironment_ = std::make_unique<fwtest::LutEnvironment>(scratch_ / "luts", FW_TEST_STAGE_DIR);
    luts_ = &LutMgr::instance();
    luts_->loadConfig();
    video_->setColorValue(CColorEditor::kBrightness, nullptr, 0.0);
    bool isEmpty = true;
    video_->setLut("Cool", &isEmpty);
    ASSERT_FALSE(isEmpty);
    gChainRenders = 0;
    gOffscreenRenders = 0;
    const FeedExport exported = ExportVia("cool", false, &CountingChain<false>::make);
    EXPECT_GE(gChainRenders.load(), 25);
    EXPECT_EQ(gOffscreenRenders.load(), gChainRenders.load()) << "a frame was drawn as a preview draws";
    const std::string reference = scratch_ / "cool-reference.rgb";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-i", source_, "-frames:v", "1", "-vf",
                                   "format=gbrpf32le,lut3d=file=" + lutEnvironment_->openColor +
                                       "/luts/Cool.cube:interp=trilinear,format=rgb24",
                                   "-f", "rawvideo", reference}));
    const std::string first = rgbFrame(exported.file, 0.0, kW, kH);
    ASSERT_FALSE(first.empty());
    // Two encodes lie about three levels apart on average here; the look moves the frame about nine.
    EXPECT_LE(MeanDifferences(first, fwtest::readText(reference)).second, 4.5);
    EXPECT_GT(MeanDifferences(first, rgbFrame(source_, 0.0, kW, kH)).second, 6.0) << "the look is missing";
}

// A 16:9 still picture (an RGB PNG) fitted between the bars of the 4:3 canvas with a LUT and a
// brightness change: its first frame is drawn on the processor and every later one is that frame
// again, with no GL; the file shows what an export composited on GL and the full chain show, and not
// the unchanged picture.
TEST_F(ColourFilterExport, AStillChangedByColourFiltersIsDrawnOnceOnTheProcessorAndShowsWhatGlShows) {
    const std::string path = media_.File("still.png");
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=480x270", "-frames:v", "1", "-pix_fmt", "rgb24", path}));
    screen_.reset(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
    ASSERT_NE(screen_, nullptr);
    ASSERT_TRUE(screen_->IsImage());
    timeline_ = std::make_unique<MainTimeline>(nullptr);
    timeline_->InitDefaultTracks();
    auto* block = new ImageFileBlock(screen_.get());
    ASSERT_TRUE(block->InitAttribute());
    ObjectAttribute* item = block->GetAttribute();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->Cut(0.0, 0.4 - item->GetDuration()));
    block->SetDuration(400.0);
    auto* media = dynamic_cast<CMediaAttribute*>(item);
    CVideoAttribute* still = media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute()) : nullptr;
    ASSERT_NE(still, nullptr);
    ChooseLut(still);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(timeline_->GetMainVideoTrack()->AddBlock(block, 0.0));

    gColourRuns = 0;
    gChainRenders = 0;
    const FeedExport processor = ExportVia("processor-still", true, &CountingChain<true>::make);
    EXPECT_EQ(processor.counts.composited, 0);
    EXPECT_GE(processor.counts.layered, 9) << "each frame of the 0.4 s still at 25 fps";
    EXPECT_EQ(processor.counts.stillAgain, processor.counts.layered - 1) << "every frame after the first is the first again";
    EXPECT_FALSE(processor.heldGl) << "the export made a GL context, textures or targets";
    EXPECT_EQ(gChainRenders.load(), 0) << "a frame went through the full chain";
    const FeedExport gl = ExportVia("gl-still", false, &CountingChain<true>::make);
    EXPECT_GE(gl.counts.composited, 9);
    const FeedExport chain = ExportVia("chain-still", false, &CountingChain<false>::make);
    // The picture as FFmpeg reads it, fitted between the bars without the filters.
    const auto unchanged = fwtest::RunCapture({"ffmpeg", "-v", "error", "-i", path, "-vf",
                                               "scale=320:180,pad=320:240:0:30", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_TRUE(unchanged && unchanged->size() == static_cast<size_t>(kW) * kH * 3);
    for (const double seconds : {0.0, 0.32}) {
        SCOPED_TRACE(seconds);
        const std::string a = rgbFrame(processor.file, seconds, kW, kH);
        const std::string b = rgbFrame(gl.file, seconds, kW, kH);
        const std::string full = rgbFrame(chain.file, seconds, kW, kH);
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(a.size(), b.size());
        ASSERT_EQ(a.size(), full.size());
        ASSERT_EQ(a.size(), unchanged->size());
        EXPECT_LE(MeanDifferences(a, b).second, 1.5);
        EXPECT_LE(MeanDifferences(a, full).second, 1.5);
        EXPECT_LE(MeanDifferences(b, full).second, 1.0);
        EXPECT_GT(MeanDifferences(a, *unchanged).second, 5.0) << "the filters left the picture as it was";
        // The bars stay black: the filters change the picture, not the canvas around it.
        int barsOff = 0;
        for (int y = 0; y < kH; ++y) {
            if (y >= 28 && y < 212) {
                continue;
            }
            for (int x = 0; x < kW * 3; ++x) {
                barsOff += static_cast<unsigned char>(a[static_cast<size_t>(y) * kW * 3 + static_cast<size_t>(x)]) > 20 ? 1 : 0;
            }
        }
        EXPECT_EQ(barsOff, 0);
    }
}

}  // namespace
