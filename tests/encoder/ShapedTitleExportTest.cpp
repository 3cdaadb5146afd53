// A title whose line starts with an Arabic word and ends with a Latin one, exported by the program
// (the real decoder, player merge, title renderer and encoder, the system's fonts as the program's
// font start-up gives them) and read back with FFmpeg: the words stand in the order of a
// right-to-left line. And every shipped title, drawn over a grey picture into the export's raw
// frames: the very frames it gave before right-to-left and joined scripts were shaped.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ExportSupport.h"
#include "GlTestSupport.h"
#include "RawCanvasExport.h"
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
#include "player/PlayerSource.h"
#include "resource/LoadTextEffectPackages.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"
#include "resource/TitleResource.h"
#include "subtitle/IMarkProperty.h"
#include "subtitle/subtitle_effect.h"
#include "support/SpawnCapture.h"
#include "text/FontConfig.h"
#include "text/GlyphCache.h"
#include "text/LocalFontDB.h"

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

// Each shipped title names the family "DejaVu Sans": every character draws in a face of that family
// (the upright regular one), not in the database's first face.
TEST_F(ShapedTitleExport, ShippedTitlesDrawInTheFamilyTheyName) {
    for (const char* package : {"FRAMEWICK-TITLE-PLAIN", "FRAMEWICK-TITLE-LOWER-THIRD", "FRAMEWICK-TITLE-TWO-LINES",
                                "FRAMEWICK-TITLE-FADE", "FRAMEWICK-TITLE-TYPEWRITER"}) {
        SCOPED_TRACE(package);
        TitleResource* resource = Package(package);
        ASSERT_NE(resource, nullptr);
        TitleBlock block(resource);
        ASSERT_TRUE(block.InitAttribute());
        std::unique_ptr<IMarkProperty> property(SubtitleGetMarkProperty(block.GetAttribute()));
        ASSERT_NE(property, nullptr);
        const LocalFontInfo* face = LocalFontDB::instance().faceForName(property->getTextFont());
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->family("en"), "DejaVu Sans") << property->getTextFont();
        EXPECT_EQ(face->psName, "DejaVuSans");
        EXPECT_EQ(glte::FontCache::instance().fontByName(property->getTextFont())->info(), face);
    }
}

// Each shipped title at two seconds (the animated ones part of the way through their animation) over
// a grey picture, composited on GL into the export's raw yuv420p frames: the digest of the frame.
TEST_F(ShapedTitleExport, ShippedTitlesDrawTheirEarlierFrames) {
    const struct Case {
        const char* package;
        std::uint64_t digest;
    } cases[] = {
        {"FRAMEWICK-TITLE-PLAIN", 0x4034630ec8fe898dull},
        {"FRAMEWICK-TITLE-LOWER-THIRD", 0x2c6df43cd71b7971ull},
        {"FRAMEWICK-TITLE-TWO-LINES", 0xb5c1c7d5d0acc850ull},
        {"FRAMEWICK-TITLE-FADE", 0xff21a08815d61fa1ull},
        {"FRAMEWICK-TITLE-TYPEWRITER", 0x679213295f677bfdull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        TitleResource* resource = Package(c.package);
        ASSERT_NE(resource, nullptr);
        TitleBlock block(resource);
        ASSERT_TRUE(block.InitAttribute());
        TextSource source(nullptr, nullptr, nullptr, nullptr, block.GetAttribute());
        AVFrame* picture = makeFrame(AV_PIX_FMT_YUV420P, kShapedW, kShapedH);
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane == 0 ? kShapedH : kShapedH / 2;
            std::memset(picture->data[plane], plane == 0 ? 60 : 128,
                        static_cast<std::size_t>(picture->linesize[plane]) * static_cast<std::size_t>(rows));
        }
        FrameNode* clip = FrameNode::create(0.0);
        clip->frame = picture;
        FrameNode* text = FrameNode::create(0.0);
        text->textSource = &source;
        text->titleAttribute = block.GetAttribute();
        text->sourceTime = 2.0;
        FrameNode* tree = FrameNode::create(0.0);
        tree->isGroup = true;
        tree->children = {clip, text};
        fwtest::RawCanvasExport how;
        how.width = kShapedW;
        how.height = kShapedH;
        how.direct = false;
        CGLEncoder::FrameCounts counts;
        const std::string frames =
            fwtest::ExportTrees(scratch_, std::string(c.package) + ".yuv", {tree}, how, &counts);
        FrameNode::deleteNode(&tree);
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(kShapedW) * kShapedH * 3 / 2);
        int inked = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(kShapedW) * kShapedH; ++i) {
            inked += static_cast<std::uint8_t>(frames[i]) > 100 ? 1 : 0;
        }
        EXPECT_GT(inked, 1000) << "the title's text";
        std::uint64_t hash = 1469598103934665603ull;
        for (const char b : frames) {
            hash = (hash ^ static_cast<std::uint8_t>(b)) * 1099511628211ull;
        }
        char drawn[24];
        std::snprintf(drawn, sizeof drawn, "0x%016llx", static_cast<unsigned long long>(hash));
        EXPECT_EQ(hash, c.digest) << "drawn " << drawn;
    }
}
