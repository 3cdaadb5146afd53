// Which exported frames a clip, a title and a subtitle cue cover: a timeline of a grey clip with a
// blue clip on the overlay track, a title (without animations) beside it and a subtitle file whose
// cues start and end on frames and between them, exported through the program's encoder at 25,
// 29.97, 30 and 60 frames per second and read back frame by frame with FFmpeg. Each of them shows on
// exactly the frames n whose time n / rate lies in [start, end).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ExportSupport.h"
#include "GlTestSupport.h"
#include "app/UserFolders.h"
#include "attr/AttributeRenderChain.h"
#include "gl/CFrameRenderer.h"
#include "subtitle/subtitle_effect.h"
#include "support/CoveredFramesTimeline.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"
#include "text/FontConfig.h"

using namespace exporttest;

namespace {

constexpr int kCoveredFramesExportW = 320;
constexpr int kCoveredFramesExportH = 180;

class CoveredFramesExport : public ExportFixture {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        BuildClipPrograms();
        InstallSubtitleLibrary();
        const std::vector<std::string> fonts = SystemFontFolders();
        SetupFontConfig(scratch_ / "fc_temp", scratch_ / "fc_cache", fonts);
        ASSERT_TRUE(ScanFontDirectories(fonts, nullptr));
    }

    struct EncoderDeleter {
        void operator()(IEncoder* encoder) const { DeleteEncoder(encoder); }
    };
    using EncoderPtr = std::unique_ptr<IEncoder, EncoderDeleter>;

    // Exports `built` of case `c` through `encoder` as `name` (the title and the mixes on the processor
    // or every frame on GL), then reads the file back frame by frame and checks what each frame shows.
    // `reports` hears the encoder's finish and must outlive the encoder.
    static void ExportAndCheckCoverage(IEncoder& encoder, Reports& reports, fwtest::CoverageTimeline& built,
                                       const fwtest::CoverageCase& c, const std::string& out, const std::string& name,
                                       bool onProcessor);
};

// What a frame of the export shows: the overlay clip (blue in the top left corner), the title
// (white in the middle) and a cue (white near the bottom edge).
fwtest::FrameShows ShowsOf(const std::string& frames, size_t index) {
    const auto* luma = reinterpret_cast<const unsigned char*>(frames.data()) + index * kCoveredFramesExportW * kCoveredFramesExportH;
    return fwtest::ShowsOfLuma(luma, kCoveredFramesExportW, kCoveredFramesExportH);
}

void CoveredFramesExport::ExportAndCheckCoverage(IEncoder& encoder, Reports& reports,
                                                 fwtest::CoverageTimeline& built, const fwtest::CoverageCase& c,
                                                 const std::string& out, const std::string& name,
                                                 bool onProcessor) {
    encoder.setFinishCallback(&Reports::onFinish, &reports);
    std::pair<int, int> rate{c.rateNum, c.rateDen};
    encoder.setTimeline(built.timeline(), kCoveredFramesExportW, kCoveredFramesExportH, &rate, 5, 0.0f, 0.0f, 0.0f,
                        1.0f, {}, false);
    // The rate of the case, also over the profile the export before it left as the recent one.
    VideoFPS chosen{c.rateNum, c.rateDen};
    encoder.getProfile()->setFrameRate(chosen);
    encoder.getProfile()->setOutputDir(out);
    encoder.getProfile()->setOutputName(name);
    CVideoEncoder& feed = static_cast<CEncoder&>(encoder).driver().videoFeed();
    feed.setMixOnProcessor(onProcessor);
    feed.setTitleOnProcessor(onProcessor);
    ASSERT_TRUE(encoder.start(0.0, -1.0));
    ASSERT_TRUE(reports.waitFinished(240));
    static_cast<CEncoder&>(encoder).driver().waitIdle();
    ASSERT_EQ(reports.finishes.size(), 1u);
    ASSERT_TRUE(reports.finishes[0].videoOk) << reports.finishes[0];
    const CGLEncoder::FrameCounts counts = feed.frameCounts();
    if (onProcessor) {
        EXPECT_GT(counts.titled, 0) << "the title over the clip alone is blended on the processor";
    } else {
        EXPECT_EQ(counts.titled, 0);
        EXPECT_GT(counts.composited, 0);
    }

    auto frames = fwtest::RunCapture({"ffmpeg", "-v", "error", "-i", out + "/" + name + ".mp4", "-vsync",
                                      "passthrough", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    ASSERT_TRUE(frames.has_value());
    const size_t count = frames->size() / (kCoveredFramesExportW * kCoveredFramesExportH);
    EXPECT_EQ(count, static_cast<size_t>(fwtest::FrameCount(c, fwtest::kCoverageSpanMs)));
    std::vector<fwtest::FrameShows> shown;
    for (size_t n = 0; n < count; ++n) {
        shown.push_back(ShowsOf(*frames, n));
    }
    fwtest::ExpectCoverage(c, shown);
}

TEST_F(CoveredFramesExport, ClipsTitlesAndCuesCoverTheFramesOfTheirHalfOpenSpanAtEveryRate) {
    for (const fwtest::CoverageCase& c : fwtest::CoverageCases()) {
        SCOPED_TRACE(c.name);
        fwtest::CoverageTimeline built;
        ASSERT_TRUE(built.Build(c, media_.Path(), kCoveredFramesExportW, kCoveredFramesExportH));
        // Once as the program exports (a title over the clip alone blended on the processor, the
        // inset layered there) and once with every frame composited on GL.
        for (const bool onProcessor : {true, false}) {
            SCOPED_TRACE(onProcessor ? "processor paths" : "GL only");
            Reports reports;
            EncoderPtr encoder(CreateEncoder());
            ExportAndCheckCoverage(*encoder, reports, built, c, out_, c.name + (onProcessor ? "-processor" : "-gl"),
                                   onProcessor);
        }
    }
}

// Two exports in one session through the one encoder, as the export window runs them: a timeline at
// 60 frames per second, then another at 25. The second file's title, overlay and cues cover their own
// frames: nothing judged, drawn or kept for the first run (its title picture, its trees) shows in the
// second.
TEST_F(CoveredFramesExport, ASecondExportThroughTheSameEncoderCoversItsOwnFrames) {
    const std::vector<fwtest::CoverageCase> cases = fwtest::CoverageCases();
    std::vector<fwtest::CoverageCase> runs;
    for (const char* name : {"60fps", "25fps"}) {
        for (const fwtest::CoverageCase& c : cases) {
            if (c.name == name) {
                runs.push_back(c);
            }
        }
    }
    ASSERT_EQ(runs.size(), 2u);
    // Declared before the encoder: the timelines and the reports outlive it.
    std::vector<std::unique_ptr<fwtest::CoverageTimeline>> timelines;
    std::vector<std::unique_ptr<Reports>> reports;
    EncoderPtr encoder(CreateEncoder());
    for (const fwtest::CoverageCase& c : runs) {
        SCOPED_TRACE(c.name);
        timelines.push_back(std::make_unique<fwtest::CoverageTimeline>());
        fwtest::CoverageTimeline& built = *timelines.back();
        ASSERT_TRUE(built.Build(c, media_.Path(), kCoveredFramesExportW, kCoveredFramesExportH));
        reports.push_back(std::make_unique<Reports>());
        ExportAndCheckCoverage(*encoder, *reports.back(), built, c, out_, "session-" + c.name, true);
    }
}

}  // namespace
