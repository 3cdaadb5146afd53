// Exports through the program's encoder (CreateEncoder) read back with FFmpeg: a clip whose crop
// moves through key frames, and every title package the build stages, over a dark clip.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ExportSupport.h"
#include "GlTestSupport.h"
#include "app/CreateMediaFileResource.h"
#include "app/UserFolders.h"
#include "attr/AttributeRenderChain.h"
#include "base/BuildPlace.h"
#include "base/JsonReader.h"
#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "gl/CFrameRenderer.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TitleBlock.h"
#include "model/VideoTrack.h"
#include "resource/LoadTextEffectPackages.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceLists.h"
#include "resource/TextEffectConfig.h"
#include "resource/TitleResource.h"
#include "subtitle/subtitle_effect.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"
#include "text/FontConfig.h"
#include "text/LocalFontDB.h"

using namespace exporttest;

namespace {

constexpr int kCropKeyFrameAndTitleExportW = 320;
constexpr int kCropKeyFrameAndTitleExportH = 180;

class KeyFrameExport : public ExportFixture {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        BuildClipPrograms();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->InitDefaultTracks();
        ASSERT_NE(timeline_->GetMainVideoTrack(), nullptr);
    }
    void TearDown() override {
        timeline_.reset();
    }

    MediaFileBlock* AddClip(const std::string& path) {
        clips_.emplace_back(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
        EXPECT_NE(clips_.back(), nullptr) << path;
        if (clips_.back() == nullptr) {
            return nullptr;
        }
        auto* block = new MediaFileBlock(clips_.back().get());
        EXPECT_TRUE(block->InitAttribute());
        EXPECT_TRUE(timeline_->GetMainVideoTrack()->AddBlock(block, 0.0));
        return block;
    }

    // The timeline exported to "<name>.mp4" at 25 fps and width x height (whole, or `lengthMs` from
    // `startSec`): the file's path, empty on failure.
    std::string Export(const std::string& name, int width = kCropKeyFrameAndTitleExportW, int height = kCropKeyFrameAndTitleExportH, double startSec = 0.0,
                       double lengthMs = -1.0) {
        TimelineExport exported(timeline_.get(), width, height, out_, name);
        if (!exported.run(startSec, lengthMs)) {
            ADD_FAILURE() << "the export of " << name << " failed";
            return {};
        }
        return exported.file();
    }

    ResourceLists catalogue_;                                // the title packages: outlive the blocks
    std::vector<std::unique_ptr<MediaFileResource>> clips_;  // outlive the timeline's blocks
    std::unique_ptr<MainTimeline> timeline_;
};

struct Colour {
    int r, g, b;
};

// The quadrant clip: red top left, green top right, blue bottom left, white bottom right.
Colour QuadrantColour(double x, double y) {
    if (y < 0.5) {
        return x < 0.5 ? Colour{255, 0, 0} : Colour{0, 255, 0};
    }
    return x < 0.5 ? Colour{0, 0, 255} : Colour{255, 255, 255};
}

// The pixels of the output that are more than `margin` output pixels away from a quadrant edge of
// the source seen through a window centred at (cx, cy) of size (sx, sy) (fractions of the source);
// each must show its quadrant's colour within `tolerance` levels. The first mismatches as text.
std::string CompareWithWindow(const std::string& rgb, double cx, double cy, double sx, double sy, int margin,
                              int tolerance) {
    std::ostringstream problems;
    int bad = 0;
    int checked = 0;
    for (int y = 2; y < kCropKeyFrameAndTitleExportH - 2; y += 3) {
        for (int x = 2; x < kCropKeyFrameAndTitleExportW - 2; x += 3) {
            const double u = cx + ((x + 0.5) / kCropKeyFrameAndTitleExportW - 0.5) * sx;
            const double v = cy + ((y + 0.5) / kCropKeyFrameAndTitleExportH - 0.5) * sy;
            const double edgeX = std::abs(u - 0.5) * kCropKeyFrameAndTitleExportW / sx;
            const double edgeY = std::abs(v - 0.5) * kCropKeyFrameAndTitleExportH / sy;
            if (edgeX < margin || edgeY < margin || u < 0.0 || u > 1.0 || v < 0.0 || v > 1.0) {
                continue;
            }
            ++checked;
            const Colour want = QuadrantColour(u, v);
            const size_t at = (static_cast<size_t>(y) * kCropKeyFrameAndTitleExportW + x) * 3;
            const Colour got{static_cast<uint8_t>(rgb[at]), static_cast<uint8_t>(rgb[at + 1]),
                             static_cast<uint8_t>(rgb[at + 2])};
            if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
                std::abs(got.b - want.b) > tolerance) {
                if (++bad <= 3) {
                    problems << "(" << x << "," << y << ") is " << got.r << "," << got.g << "," << got.b
                             << " for " << want.r << "," << want.g << "," << want.b << "; ";
                }
            }
        }
    }
    if (checked < 100) {
        problems << "only " << checked << " pixels checked";
    } else if (bad > 0) {
        problems << bad << " of " << checked << " pixels differ";
    }
    return problems.str();
}

// Every pixel of the width x height frame shown at `seconds`, three bytes each; empty when it cannot
// be read.
std::string FrameAt(const std::string& path, double seconds, int width = kCropKeyFrameAndTitleExportW, int height = kCropKeyFrameAndTitleExportH) {
    auto out = fwtest::RunCapture({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i", path,
                                   "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    return out && out->size() == static_cast<size_t>(width) * height * 3 ? *out : std::string();
}

// A clip cropped by two key frames: at 0.4 s a half-size window over the red quadrant, at 1.6 s a
// smaller one over the green and white quadrants, eased linearly between. The export shows the
// whole picture at the cut start (the move into the first key frame starts there), each key frame's
// window at its time, the window half-way between them at 1 s, and the last key frame's window held
// after it to the clip's end.
TEST_F(KeyFrameExport, KeyFramedCropDrivesEveryExportedFrame) {
    const std::string path = media_.File("quadrants.mp4");
    ASSERT_TRUE(fwtest::RunFfmpeg(
        {"-f", "lavfi", "-i",
         "color=c=0xFF0000:size=320x180:rate=25:duration=2.4,"
         "drawbox=x=160:y=0:w=160:h=90:c=0x00FF00:t=fill,drawbox=x=0:y=90:w=160:h=90:c=0x0000FF:t=fill,"
         "drawbox=x=160:y=90:w=160:h=90:c=0xFFFFFF:t=fill",
         "-vf", "scale=out_color_matrix=bt709:out_range=tv,format=yuv444p", "-c:v", "libx264", "-preset", "ultrafast",
         "-qp", "0", "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709", path}));
    MediaFileBlock* block = AddClip(path);
    ASSERT_NE(block, nullptr);
    auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
    ASSERT_NE(media, nullptr);
    auto* video = dynamic_cast<CVideoAttribute*>(media->getVideoAttribute());
    ASSERT_NE(video, nullptr);
    struct Window {
        double cx, cy, size;  // centre (y from the top) and side, fractions of the picture
    };
    const Window first{0.3, 0.3, 0.5};
    const Window second{0.7, 0.6, 0.4};
    // As the motion editor edits them: a key-frame edit, two key frames added and placed (the crop's
    // pixel positions count y from the picture's lower edge), closed.
    video->initBaseInfo(false, kCropKeyFrameAndTitleExportW, kCropKeyFrameAndTitleExportH, {kCropKeyFrameAndTitleExportW, kCropKeyFrameAndTitleExportH}, 0);
    video->startCrop(nullptr, nullptr, nullptr, nullptr, false);
    for (const auto& [time, window] : {std::pair{0.4, first}, std::pair{1.6, second}}) {
        ASSERT_NEAR(video->addCropNodeAt(time), time, 1e-9);
        video->setCropWidth(time, kCropKeyFrameAndTitleExportW * window.size);
        video->setCropHeight(time, kCropKeyFrameAndTitleExportH * window.size);
        video->setCropPos(time, kCropKeyFrameAndTitleExportW * window.cx, kCropKeyFrameAndTitleExportH * (1.0 - window.cy));
    }
    video->stopCrop();
    ASSERT_EQ(video->getCropNodes().size(), 2u);

    const std::string file = Export("crop");
    ASSERT_FALSE(file.empty());
    const auto between = [&](double m) {
        return Window{first.cx + (second.cx - first.cx) * m, first.cy + (second.cy - first.cy) * m,
                      first.size + (second.size - first.size) * m};
    };
    struct Case {
        double seconds;
        Window window;
    };
    for (const Case& c : {Case{0.0, {0.5, 0.5, 1.0}}, Case{0.4, first}, Case{1.0, between(0.5)}, Case{1.6, second},
                          Case{2.2, second}}) {
        SCOPED_TRACE(c.seconds);
        const std::string rgb = FrameAt(file, c.seconds);
        ASSERT_FALSE(rgb.empty());
        EXPECT_EQ(CompareWithWindow(rgb, c.window.cx, c.window.cy, c.window.size, c.window.size, 4, 12), "");
    }
}

// ---- the shipped titles ----

// The shipped titles are laid out for a 1920 x 1080 canvas (their sizes are canvas pixels).
constexpr int kTitleW = 1920;
constexpr int kTitleH = 1080;

struct InkBox {
    int pixels = 0;
    int left = kTitleW, top = kTitleH, right = -1, bottom = -1;
};

// The near-white pixels of a title frame and their bounds.
InkBox WhiteInk(const std::string& rgb) {
    InkBox ink;
    for (int y = 0; y < kTitleH && !rgb.empty(); ++y) {
        for (int x = 0; x < kTitleW; ++x) {
            const size_t at = (static_cast<size_t>(y) * kTitleW + x) * 3;
            if (static_cast<uint8_t>(rgb[at]) > 200 && static_cast<uint8_t>(rgb[at + 1]) > 200 &&
                static_cast<uint8_t>(rgb[at + 2]) > 200) {
                ++ink.pixels;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

// Every title package that the build stages loads as a title of its group with its thumbnail, and
// its export over a dark clip shows white text inside the package's own text box; the animated
// ones change the picture: the fade is fainter early in its fade-in than once shown, the
// typewriter shows only the left of its text early in its reveal.
TEST_F(KeyFrameExport, ShippedTitlesLoadAndExportInTheirBoxes) {
    InstallSubtitleLibrary();
    // What the program's font start-up gives the title renderer: the system's fonts.
    const std::vector<std::string> fonts = SystemFontFolders();
    SetupFontConfig(scratch_ / "fc_temp", scratch_ / "fc_cache", fonts);
    ASSERT_TRUE(ScanFontDirectories(fonts, nullptr));
    ResourceLists& catalogue = catalogue_;
    const std::string folder = std::string(FW_SHARE_DIR_BUILD) + "/subtitle_effects";
    ASSERT_GT(LoadTextEffectPackages(nullptr, &catalogue, folder, nullptr, "en"), 0);
    struct Expected {
        const char* id;
        const char* group;
        bool animated;
    };
    const Expected expected[] = {
        {"FRAMEWICK-TITLE-PLAIN", "Title", false},
        {"FRAMEWICK-TITLE-LOWER-THIRD", "Title", false},
        {"FRAMEWICK-TITLE-TWO-LINES", "Title", false},
        {"FRAMEWICK-TITLE-FADE", "Animated Title", true},
        {"FRAMEWICK-TITLE-TYPEWRITER", "Animated Title", true},
    };
    const std::string dark = media_.File("dark.mp4");
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x202020:size=320x180:rate=25:duration=5", "-c:v",
                                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", dark}));
    for (const Expected& want : expected) {
        SCOPED_TRACE(want.id);
        TitleResource* title = nullptr;
        std::string group;
        for (int g = 0; g < catalogue.GetChildCount() && title == nullptr; ++g) {
            GraphicItem* list = catalogue.GetChild(g);
            for (int k = 0; k < list->GetChildCount(); ++k) {
                auto* resource = dynamic_cast<TitleResource*>(list->GetChild(k));
                if (resource != nullptr && resource->GetUuid() == want.id) {
                    title = resource;
                    group = list->GetTitle();
                }
            }
        }
        ASSERT_NE(title, nullptr) << "not loaded as a title";
        EXPECT_EQ(group, want.group);
        ASSERT_TRUE(title->GetConfig()->IsEditor());
        const auto thumb = fwtest::RunCapture({"ffprobe", "-v", "error", "-show_entries", "stream=width,height",
                                               "-of", "csv=p=0", title->GetImage()});
        ASSERT_TRUE(thumb.has_value());
        EXPECT_EQ(*thumb, "240,135\n") << title->GetImage();

        // The package's own text box, in output pixels (measured from the canvas's lower edge).
        rapidjson::Document box;
        ASSERT_TRUE(ReadJsonFile(title->GetConfig()->init, box).ok);
        const rapidjson::Value& fragment = box["fragments"];
        const double bx = fragment["x"].GetDouble() * kTitleW;
        const double bw = fragment["w"].GetDouble() * kTitleW;
        const double bh = fragment["h"].GetDouble() * kTitleH;
        const double by = (1.0 - fragment["y"].GetDouble()) * kTitleH - bh;
        // The package names a family; where the system has it, the title draws in it, also when its
        // regular face is not named "Regular" (DejaVu Sans's is "Book").
        ASSERT_TRUE(fragment["chars"].IsArray() && !fragment["chars"].Empty());
        const std::string family = fragment["chars"][0]["ffn"].GetString();
        const auto& faces = LocalFontDB::instance().fonts();
        if (std::any_of(faces.begin(), faces.end(), [&](const auto& face) { return face->family("en") == family; })) {
            const LocalFontInfo* drawn = FindFontByPSName(LookupFontPSName(family.c_str(), "Regular"));
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->family("en"), family);
        }

        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->InitDefaultTracks();
        ASSERT_NE(AddClip(dark), nullptr);
        // Where the program puts a title dropped from the Titles pane: the overlay track.
        OverlayTrack* titles = nullptr;
        for (int i = 0; i < timeline_->GetChildCount() && titles == nullptr; ++i) {
            titles = dynamic_cast<OverlayTrack*>(timeline_->GetChild(i));
        }
        ASSERT_NE(titles, nullptr);
        auto* block = new TitleBlock(title);
        ASSERT_TRUE(block->InitAttribute());
        ASSERT_TRUE(titles->AddBlock(block, 0.0));
        // One frame once every animation has come in (2.5 s), and for the animated ones one early in
        // the animation: the fade (1 s) a fifth of the way in, the reveal (2 s) half-way.
        const std::string shownFile =
            Export(std::string("shown-") + want.id, kTitleW, kTitleH, 2.5, 40.0);
        ASSERT_FALSE(shownFile.empty());
        const InkBox shown = WhiteInk(FrameAt(shownFile, 0.0, kTitleW, kTitleH));
        EXPECT_GT(shown.pixels, 400) << "no white text";
        EXPECT_GE(shown.left, bx - 4);
        EXPECT_LE(shown.right, bx + bw + 4);
        EXPECT_GE(shown.top, by - 4);
        EXPECT_LE(shown.bottom, by + bh + 4);
        if (want.animated) {
            const bool reveal = std::string(want.id) == "FRAMEWICK-TITLE-TYPEWRITER";
            const std::string earlyFile =
                Export(std::string("early-") + want.id, kTitleW, kTitleH, reveal ? 1.0 : 0.2, 40.0);
            ASSERT_FALSE(earlyFile.empty());
            const InkBox early = WhiteInk(FrameAt(earlyFile, 0.0, kTitleW, kTitleH));
            EXPECT_LT(early.pixels * 3, shown.pixels * 2) << "the animation does not change the picture";
            if (reveal) {
                EXPECT_GT(early.pixels, 100) << "nothing revealed half-way";
                EXPECT_LT(early.right, shown.left + (shown.right - shown.left) * 3 / 4)
                    << "the reveal does not run from the left";
            }
        }
    }
}

}  // namespace
