// A title whose line starts with an Arabic word and ends with a Latin one, exported by the program
// (the real decoder, player merge, title renderer and encoder, the system's fonts as the program's
// font start-up gives them) and read back with FFmpeg: the words stand in the order of a
// right-to-left line.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ExportSupport.h"
#include "GlTestSupport.h"
#include "app/CreateMediaFileResource.h"
#include "app/UserFolders.h"
#include "attr/AttributeRenderChain.h"
#include "base/BuildPlace.h"
#include "gl/CFrameRenderer.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TitleBlock.h"
#include "model/VideoTrack.h"
#include "resource/LoadTextEffectPackages.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"
#include "resource/TitleResource.h"
#include "subtitle/IMarkProperty.h"
#include "subtitle/subtitle_effect.h"
#include "support/SpawnCapture.h"
#include "text/FontConfig.h"

using namespace exporttest;

namespace {

constexpr int kShapedW = 1920;
constexpr int kShapedH = 1080;

class ShapedTitleExport : public ExportFixture {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        BuildClipPrograms();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        InstallSubtitleLibrary();
        const std::vector<std::string> fonts = SystemFontFolders();
        SetupFontConfig(scratch_ / "fc_temp", scratch_ / "fc_cache", fonts);
        ASSERT_TRUE(ScanFontDirectories(fonts, nullptr));
        ASSERT_GT(
            LoadTextEffectPackages(nullptr, &catalogue_,
                                   std::string(FW_SHARE_DIR_BUILD) + "/subtitle_effects", nullptr, "en"),
            0);
    }
    void TearDown() override { timeline_.reset(); }

    TitleResource* Package(const std::string& id) {
        for (int g = 0; g < catalogue_.GetChildCount(); ++g) {
            GraphicItem* list = catalogue_.GetChild(g);
            for (int k = 0; k < list->GetChildCount(); ++k) {
                auto* candidate = dynamic_cast<TitleResource*>(list->GetChild(k));
                if (candidate != nullptr && candidate->GetUuid() == id) {
                    return candidate;
                }
            }
        }
        return nullptr;
    }

    ResourceLists catalogue_;
    std::vector<std::unique_ptr<MediaFileResource>> clips_;
    std::unique_ptr<MainTimeline> timeline_;
};

// The runs of inked columns (luma 200 and above) across rows [top, bottom) of a grey frame, runs
// closer than `gap` columns joined, left to right.
std::vector<std::pair<int, int>> InkedRanges(const std::string& frame, int top, int bottom, int gap) {
    std::vector<std::pair<int, int>> ranges;
    for (int x = 0; x < kShapedW; ++x) {
        bool inked = false;
        for (int y = top; y < bottom && !inked; ++y) {
            inked = static_cast<std::uint8_t>(frame[static_cast<std::size_t>(y) * kShapedW + x]) >= 200;
        }
        if (!inked) {
            continue;
        }
        if (!ranges.empty() && x - ranges.back().second <= gap) {
            ranges.back().second = x;
        } else {
            ranges.emplace_back(x, x);
        }
    }
    return ranges;
}

}  // namespace

// "سلام Framewick" in the shipped Lower Third over a dark grey clip: the line is right to left, so
// the Latin word (the wider) stands left of the Arabic one, both in the title's band.
TEST_F(ShapedTitleExport, ArabicThenLatinExportsInRightToLeftOrder) {
    const std::string clip = media_.File("grey.mp4");
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x303030:size=1920x1080:rate=25:duration=1",
                                   "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}));
    TitleResource* resource = Package("FRAMEWICK-TITLE-LOWER-THIRD");
    ASSERT_NE(resource, nullptr);
    timeline_ = std::make_unique<MainTimeline>(nullptr);
    timeline_->InitDefaultTracks();
    clips_.emplace_back(CreateMediaFileResource(nullptr, clip.c_str(), nullptr));
    ASSERT_NE(clips_.back(), nullptr);
    auto* block = new MediaFileBlock(clips_.back().get());
    ASSERT_TRUE(block->InitAttribute());
    ASSERT_TRUE(timeline_->GetMainVideoTrack()->AddBlock(block, 0.0));
    OverlayTrack* titles = nullptr;
    for (int i = 0; i < timeline_->GetChildCount() && titles == nullptr; ++i) {
        titles = dynamic_cast<OverlayTrack*>(timeline_->GetChild(i));
    }
    ASSERT_NE(titles, nullptr);
    auto* title = new TitleBlock(resource);
    ASSERT_TRUE(title->InitAttribute());
    ASSERT_TRUE(titles->AddBlock(title, 0.0));
    {
        std::unique_ptr<IMarkProperty> property(SubtitleGetMarkProperty(title->GetAttribute()));
        ASSERT_NE(property, nullptr);
        property->setTextUtf8("\u0633\u0644\u0627\u0645 Framewick");
    }
    TimelineExport exported(timeline_.get(), kShapedW, kShapedH, out_, "shaped");
    ASSERT_TRUE(exported.run(0.0, 1000.0));
    const auto frame = fwtest::RunCapture({"ffmpeg", "-v", "error", "-ss", "0.6", "-i", exported.file(),
                                           "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    ASSERT_TRUE(frame && frame->size() == static_cast<std::size_t>(kShapedW) * kShapedH);
    // The Lower Third's line: its box spans rows 0.72 to 0.86 of the picture's height.
    const int top = static_cast<int>(0.70 * kShapedH);
    const int bottom = static_cast<int>(0.88 * kShapedH);
    // The two words: the inked columns on either side of the widest gap (the space; the letters'
    // gaps are narrower).
    const std::vector<std::pair<int, int>> runs = InkedRanges(*frame, top, bottom, 1);
    ASSERT_GE(runs.size(), 2u) << "two words";
    std::size_t widest = 1;
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].first - runs[i - 1].second > runs[widest].first - runs[widest - 1].second) {
            widest = i;
        }
    }
    const int left = runs[widest - 1].second - runs.front().first;
    const int right = runs.back().second - runs[widest].first;
    EXPECT_GT(left, right * 3 / 2) << "the Latin word (the wider) stands left, the Arabic one right: "
                                   << runs.front().first << ".." << runs[widest - 1].second << ", "
                                   << runs[widest].first << ".." << runs.back().second;
    EXPECT_EQ(InkedRanges(*frame, 0, top - 40, 12).size(), 0u) << "nothing above the title";
}
