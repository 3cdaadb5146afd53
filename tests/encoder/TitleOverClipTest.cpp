// A clip under a title, exported with the title's kept picture blended onto the encoder's frames on
// the processor: which trees go so (over the real clip attribute, the real title attribute of a
// shipped package and the real subtitle library), and that their frames are the frames of the full GL
// chain (real GL, the real output file with the export's RGBA-to-YUV filter, test pictures from
// FFmpeg's test source, the program's encoder read back with FFmpeg), also when the text changes
// between frames or animates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "CountingChain.h"
#include "ExportSupport.h"
#include "GlTestSupport.h"
#include "RawCanvasExport.h"
#include "app/CreateMediaFileResource.h"
#include "app/UserFolders.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CVideoAttribute.h"
#include "attr/UnchangedClip.h"
#include "base/BuildPlace.h"
#include "base/FileUtil.h"
#include "encoder/CGLEncoder.h"
#include "encoder/CVideoEncoder.h"
#include "encoder/OutputMediaFile.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/ShaderCompiler.h"
#include "gl/VideoTexture.h"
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
#include "support/MediaFixtures.h"
#include "support/ResidentCodeKb.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"
#include "text/FontConfig.h"

using namespace exporttest;

namespace {

// The shipped titles are laid out for a 1920 x 1080 canvas.
constexpr int kTitleOverClipW = 1920;
constexpr int kTitleOverClipH = 1080;
constexpr size_t kTitleOverClipLuma = static_cast<size_t>(kTitleOverClipW) * kTitleOverClipH;
constexpr size_t kTitleOverClipFrameBytes = kTitleOverClipLuma * 3 / 2;
constexpr const char* kPlain = "FRAMEWICK-TITLE-PLAIN";
constexpr const char* kFade = "FRAMEWICK-TITLE-FADE";
constexpr const char* kLowerThird = "FRAMEWICK-TITLE-LOWER-THIRD";

// An output file as the export sets it up (RGBA composites flipped and converted to BT.709 yuv420p
// by its filter), writing raw frames.
// Pushes the trees through a GL encoder whose direct format is yuv420p (titles on the processor as
// `onProcessor` says) or none (every tree composited); `before(i)` runs before tree i is pushed.
std::string TitleOverClipExport(const ScratchDir& dir, const std::string& name, const std::vector<FrameNode*>& trees,
                   bool direct, CGLEncoder::FrameCounts* counts,
                   const std::function<void(size_t)>& before = {}) {
    fwtest::RawCanvasExport how;
    how.width = kTitleOverClipW;
    how.height = kTitleOverClipH;
    how.direct = direct;
    how.before = before;
    return fwtest::ExportTrees(dir, name, trees, how, counts);
}

// The luma samples of frame `index` at or above `level` (the titles' white fill).
int BrightSamples(const std::string& frames, size_t index, int level = 225) {
    int count = 0;
    const size_t from = kTitleOverClipFrameBytes * index;
    for (size_t i = 0; i < kTitleOverClipLuma; ++i) {
        count += static_cast<uint8_t>(frames[from + i]) >= level ? 1 : 0;
    }
    return count;
}

// The text of frame `index`: the luma samples where `reference` lies 8 levels or more from `bare`
// (a title's fill and border, also half faded in), and the mean difference of `other` from
// `reference` over them.
struct TextRegion {
    int samples = 0;
    double mean = 0.0;
};
TextRegion TextDifference(const std::string& reference, const std::string& other, const std::string& bare,
                          size_t index) {
    TextRegion region;
    const size_t from = kTitleOverClipFrameBytes * index;
    auto at = [&](const std::string& bytes, size_t i) {
        return static_cast<int>(static_cast<uint8_t>(bytes[from + i]));
    };
    for (size_t i = 0; i < kTitleOverClipLuma; ++i) {
        if (std::abs(at(reference, i) - at(bare, i)) >= 8) {
            ++region.samples;
            region.mean += std::abs(at(reference, i) - at(other, i));
        }
    }
    region.mean /= std::max(region.samples, 1);
    return region;
}

// A title and the text source the player makes for its block.
struct Title {
    std::unique_ptr<TitleBlock> block;
    std::unique_ptr<TextSource> source;
    ObjectAttribute* attribute() const { return block->GetAttribute(); }
    void setText(const std::string& text) const {
        std::unique_ptr<IMarkProperty> property(SubtitleGetMarkProperty(attribute()));
        ASSERT_NE(property, nullptr);
        property->setTextUtf8(text);
    }
};

class TitleOverClip : public ::testing::Test {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        exporttest::BuildClipPrograms();
        InstallSubtitleLibrary();
        // What the program's font start-up gives the title renderer: the system's fonts.
        const std::vector<std::string> fonts = SystemFontFolders();
        SetupFontConfig(scratch_ / "fc_temp", scratch_ / "fc_cache", fonts);
        ASSERT_TRUE(ScanFontDirectories(fonts, nullptr));
        ASSERT_GT(
            LoadTextEffectPackages(nullptr, &catalogue_,
                                   std::string(FW_SHARE_DIR_BUILD) + "/subtitle_effects", nullptr, "en"),
            0);
    }

    // A new title of the package `id`, as long as the package says.
    Title MakeTitle(const char* id) {
        TitleResource* resource = nullptr;
        for (int g = 0; g < catalogue_.GetChildCount() && resource == nullptr; ++g) {
            GraphicItem* list = catalogue_.GetChild(g);
            for (int k = 0; k < list->GetChildCount() && resource == nullptr; ++k) {
                auto* candidate = dynamic_cast<TitleResource*>(list->GetChild(k));
                resource = candidate != nullptr && candidate->GetUuid() == id ? candidate : nullptr;
            }
        }
        Title title;
        EXPECT_NE(resource, nullptr) << id;
        if (resource == nullptr) {
            return title;
        }
        title.block = std::make_unique<TitleBlock>(resource);
        EXPECT_TRUE(title.block->InitAttribute());
        title.source = std::make_unique<TextSource>(nullptr, nullptr, nullptr, nullptr, title.attribute());
        return title;
    }

    // `count` pictures of the colourful test source at width x height as BT.709 limited-range yuv420p.
    std::vector<AVFrame*> Pictures(int count, int width, int height) {
        std::vector<AVFrame*> pictures;
        auto bytes = fwtest::RunCapture(
            {"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
             "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=25",
             "-frames:v", std::to_string(count), "-vf", "scale=out_color_matrix=bt709:out_range=tv", "-f",
             "rawvideo", "-pix_fmt", "yuv420p", "-"});
        const size_t frameBytes = static_cast<size_t>(width) * height * 3 / 2;
        EXPECT_TRUE(bytes && bytes->size() == frameBytes * static_cast<size_t>(count));
        for (int i = 0; bytes && bytes->size() == frameBytes * static_cast<size_t>(count) && i < count; ++i) {
            AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P, width, height);
            const char* at = bytes->data() + frameBytes * static_cast<size_t>(i);
            const int widths[3] = {width, width / 2, width / 2};
            const int heights[3] = {height, height / 2, height / 2};
            for (int plane = 0; plane < 3; ++plane) {
                for (int row = 0; row < heights[plane]; ++row) {
                    std::memcpy(frame->data[plane] + static_cast<ptrdiff_t>(row) * frame->linesize[plane], at,
                                static_cast<size_t>(widths[plane]));
                    at += widths[plane];
                }
            }
            pictures.push_back(frame);
        }
        return pictures;
    }

    ScratchDir scratch_;
    ResourceLists catalogue_;  // the title packages: outlive the titles
};

FrameNode* TitleOverClipMediaNode(AVFrame* frame, double time) {
    FrameNode* node = FrameNode::create(time);
    node->frame = frame;
    return node;
}

FrameNode* TextNode(const Title& title, double titleSeconds, double time) {
    FrameNode* node = FrameNode::create(time);
    node->textSource = title.source.get();
    node->titleAttribute = title.attribute();
    node->sourceTime = titleSeconds;
    return node;
}

// The player's tree of a clip on the main track under a text on the overlay track.
FrameNode* TitledTree(FrameNode* clip, FrameNode* text, double time) {
    FrameNode* group = FrameNode::create(time);
    group->isGroup = true;
    group->children = {clip, text};
    return group;
}

void DeleteTrees(std::vector<FrameNode*>& trees) {
    for (FrameNode*& tree : trees) {
        FrameNode::deleteNode(&tree);
    }
    trees.clear();
}

}  // namespace

// Which trees are a clip under a text drawn alone: a group of two, the clip's track below and the
// text above (itself, or under groups of one child), nothing on the text but full track opacity; not a
// text with any other layer or a clip effect, a dropped text, a text below the clip, three layers, or a
// group with a layer of its own. (The clip's own judgement is the direct pictures'.)
TEST(TitledClip, OnlyAClipUnderATextDrawnAloneIsFound) {
    TextSource source(nullptr, nullptr, nullptr, nullptr, nullptr);
    struct Case {
        const char* name;
        bool found;
        std::function<void(FrameNode*& tree, FrameNode* clip, FrameNode* text)> change;
    };
    const Case cases[] = {
        {"a clip under a text", true, [](FrameNode*&, FrameNode*, FrameNode*) {}},
        {"in a group of one", true,
         [](FrameNode*& tree, FrameNode*, FrameNode*) {
             FrameNode* group = FrameNode::create(0.0);
             group->isGroup = true;
             group->children.push_back(tree);
             tree = group;
         }},
        {"the text in a group of one", true,
         [](FrameNode*& tree, FrameNode*, FrameNode* text) {
             FrameNode* group = FrameNode::create(0.0);
             group->isGroup = true;
             group->children.push_back(text);
             tree->children.back() = group;
         }},
        {"a layer on the text", false,
         [](FrameNode*&, FrameNode*, FrameNode* text) { text->groupEffects.emplace_back(); }},
        {"a clip effect on the text", false,
         [](FrameNode*&, FrameNode*, FrameNode* text) { text->clipEffects.emplace_back(); }},
        {"a dropped text", false, [](FrameNode*&, FrameNode*, FrameNode* text) { text->skip = true; }},
        {"a text with a picture", false,
         [](FrameNode*&, FrameNode*, FrameNode* text) {
             text->frame = makeFrame(AV_PIX_FMT_YUV420P, 16, 16);
         }},
        {"the text below the clip", false,
         [](FrameNode*& tree, FrameNode*, FrameNode*) { std::swap(tree->children[0], tree->children[1]); }},
        {"three layers", false,
         [](FrameNode*& tree, FrameNode*, FrameNode*) {
             tree->children.push_back(TitleOverClipMediaNode(makeFrame(AV_PIX_FMT_YUV420P, 16, 16), 0.0));
         }},
        {"a layer on the group", false,
         [](FrameNode*& tree, FrameNode*, FrameNode*) { tree->groupEffects.emplace_back(); }},
        {"two clips", false,
         [](FrameNode*&, FrameNode*, FrameNode* text) {
             text->textSource = nullptr;
             text->frame = makeFrame(AV_PIX_FMT_YUV420P, 16, 16);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameNode* clip = TitleOverClipMediaNode(makeFrame(AV_PIX_FMT_YUV420P, 16, 16), 0.0);
        FrameNode* text = FrameNode::create(0.0);
        text->textSource = &source;
        FrameNode* tree = TitledTree(clip, text, 0.0);
        c.change(tree, clip, text);
        const TitledClipNodes found = titledClipNodes(tree);
        EXPECT_EQ(found.text != nullptr, c.found);
        EXPECT_EQ(found.clip != nullptr, c.found);
        if (found.text != nullptr) {
            EXPECT_EQ(found.text, text);
            EXPECT_EQ(found.clip, clip);
        }
        FrameNode::deleteNode(&tree);
    }
}

// A clip (at the canvas size as decoded, enlarged twice, pillarboxed between bars) under the shipped
// Plain Title, once composited on GL and once with the title's kept picture blended on the processor:
// the same picture within the tolerances of the direct pictures (inside areas of one colour 2 levels
// at most, mean below 1 level for luma and 6.5 for chroma), the title drawn once for all frames and
// no frame composited; and its white text is there. Then the Fade Title early in its fade-in: its
// picture changes every frame, so it is drawn for each, and each is the composite's.
TEST_F(TitleOverClip, BlendedFramesAreTheCompositesWithinTolerance) {
    constexpr int kCount = 3;
    const struct Case {
        const char* name;
        const char* package;
        int pictureWidth;
        int pictureHeight;
        double titleSeconds;  // the first frame's time in the title
        bool animated;
    } cases[] = {
        {"canvas-sized clip", kPlain, kTitleOverClipW, kTitleOverClipH, 2.0, false},
        {"clip enlarged twice", kPlain, kTitleOverClipW / 2, kTitleOverClipH / 2, 2.0, false},
        {"pillarboxed clip", kPlain, 1440, 1080, 2.0, false},
        {"half-way through its fade-in", kFade, kTitleOverClipW, kTitleOverClipH, 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Title title = MakeTitle(c.package);
        ASSERT_NE(title.block, nullptr);
        CVideoAttribute attribute(nullptr, 0);
        // The clip's attribute as the player sets it up for the stream on the canvas (which fits it).
        attribute.initBaseInfo(false, c.pictureWidth, c.pictureHeight, {kTitleOverClipW, kTitleOverClipH}, 0);
        attribute.setBaseInfo(0.0, 3.0, 3.0, 0.0, 0.0, 3.0);
        auto run = [&](const std::string& name, bool direct, CGLEncoder::FrameCounts* counts) {
            std::vector<FrameNode*> trees;
            std::vector<AVFrame*> pictures = Pictures(kCount, c.pictureWidth, c.pictureHeight);
            for (size_t i = 0; i < pictures.size(); ++i) {
                const double time = 0.04 * static_cast<double>(i);
                FrameNode* clip = TitleOverClipMediaNode(pictures[i], time);
                clip->videoAttribute = &attribute;
                trees.push_back(TitledTree(clip, TextNode(title, c.titleSeconds + time, time), time));
            }
            std::string bytes = TitleOverClipExport(scratch_, name, trees, direct, counts);
            DeleteTrees(trees);
            return bytes;
        };
        // The composite first: the title has been drawn at the canvas size once it has run.
        CGLEncoder::FrameCounts compositedCounts;
        CGLEncoder::FrameCounts blendedCounts;
        const std::string composited = run(std::string(c.name) + "-composited.yuv", false, &compositedCounts);
        const std::string blended = run(std::string(c.name) + "-blended.yuv", true, &blendedCounts);
        EXPECT_EQ(compositedCounts.composited, kCount);
        EXPECT_EQ(blendedCounts.composited, 0);
        EXPECT_EQ(blendedCounts.titled, kCount);
        EXPECT_EQ(blendedCounts.titleDrawn, c.animated ? kCount : 1);
        EXPECT_EQ(blendedCounts.direct + blendedCounts.scaled + blendedCounts.mixed, 0);
        ASSERT_EQ(composited.size(), kTitleOverClipFrameBytes * kCount);
        ASSERT_EQ(blended.size(), kTitleOverClipFrameBytes * kCount);
        // The clip's pictures on the canvas without the title, from the processor's own path.
        std::string bare;
        {
            std::vector<FrameNode*> trees;
            std::vector<AVFrame*> pictures = Pictures(kCount, c.pictureWidth, c.pictureHeight);
            for (size_t i = 0; i < pictures.size(); ++i) {
                trees.push_back(TitleOverClipMediaNode(pictures[i], 0.04 * static_cast<double>(i)));
                trees.back()->videoAttribute = &attribute;
            }
            CGLEncoder::FrameCounts bareCounts;
            bare = TitleOverClipExport(scratch_, std::string(c.name) + "-bare.yuv", trees, true, &bareCounts);
            DeleteTrees(trees);
            ASSERT_EQ(bare.size(), kTitleOverClipFrameBytes * kCount);
        }
        for (int i = 0; i < kCount; ++i) {
            const size_t at = kTitleOverClipFrameBytes * static_cast<size_t>(i);
            const auto planes = fwtest::CompareFrame(composited, blended, at, kTitleOverClipW, kTitleOverClipH);
            for (int p = 0; p < 3; ++p) {
                SCOPED_TRACE("frame " + std::to_string(i) + " plane " + std::to_string(p));
                EXPECT_LE(planes[p].flatMax, 2);
                EXPECT_GT(planes[p].flatCount, p == 0 ? 20000 : 5000)
                    << "the picture has areas of one colour";
                EXPECT_LT(planes[p].mean, p == 0 ? 1.0 : 6.5);
            }
            // The text: how far the frame lies from the clip's own picture (the same test pictures again).
            const TextRegion text = TextDifference(composited, blended, bare, static_cast<size_t>(i));
            EXPECT_GT(text.samples, 5000) << "the composite shows no text";
            EXPECT_LT(text.mean, 1.5) << "the blended frame's text differs from the composite's";
        }
    }
}

// A text that changes between frames: the frames from the change on show the new text, drawn once
// more; the kept picture of the old text serves no frame after it. The same frames as the composite
// of the same steps within the tolerances above; the text shows more white after it grew. Between
// the steps, composited or blended, the code that built the drawings' programs is not resident.
TEST_F(TitleOverClip, ATextChangedBetweenFramesIsDrawnAgain) {
    constexpr int kCount = 5;
    constexpr size_t kChangeBefore = 2;  // the text changes before the third tree comes
    const Title title = MakeTitle(kPlain);
    ASSERT_NE(title.block, nullptr);
    // The largest resident size of the rasteriser's code generator seen between steps.
    long generatorKb = -1;
    auto run = [&](const std::string& name, bool direct, CGLEncoder::FrameCounts* counts) {
        title.setText("Title");
        std::vector<FrameNode*> trees;
        std::vector<AVFrame*> pictures = Pictures(kCount, kTitleOverClipW, kTitleOverClipH);
        for (size_t i = 0; i < pictures.size(); ++i) {
            const double time = 0.04 * static_cast<double>(i);
            trees.push_back(
                TitledTree(TitleOverClipMediaNode(pictures[i], time), TextNode(title, 2.0 + time, time), time));
        }
        std::string bytes = TitleOverClipExport(scratch_, name, trees, direct, counts, [&](size_t i) {
            if (i == kChangeBefore) {
                title.setText("Title changed");
            }
            if (i > 0) {
                generatorKb = std::max(generatorKb, fwtest::ResidentCodeKb("libLLVM"));
            }
        });
        DeleteTrees(trees);
        return bytes;
    };
    CGLEncoder::FrameCounts compositedCounts;
    CGLEncoder::FrameCounts blendedCounts;
    const std::string composited = run("changed-composited.yuv", false, &compositedCounts);
    const std::string blended = run("changed-blended.yuv", true, &blendedCounts);
    EXPECT_EQ(compositedCounts.composited, kCount);
    EXPECT_EQ(blendedCounts.composited, 0);
    EXPECT_EQ(blendedCounts.titled, kCount);
    EXPECT_EQ(blendedCounts.titleDrawn, 2);
    ASSERT_EQ(composited.size(), kTitleOverClipFrameBytes * kCount);
    ASSERT_EQ(blended.size(), kTitleOverClipFrameBytes * kCount);
    for (int i = 0; i < kCount; ++i) {
        const size_t at = kTitleOverClipFrameBytes * static_cast<size_t>(i);
        const auto planes = fwtest::CompareFrame(composited, blended, at, kTitleOverClipW, kTitleOverClipH);
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE("frame " + std::to_string(i) + " plane " + std::to_string(p));
            EXPECT_LE(planes[p].flatMax, 2);
            EXPECT_LT(planes[p].mean, p == 0 ? 1.0 : 6.5);
        }
    }
    EXPECT_GT(BrightSamples(blended, kCount - 1), BrightSamples(blended, 0) * 3 / 2)
        << "the new text is not shown";
    FW_GL_UNAVAILABLE_IF(generatorKb < 0, "the GL driver builds no machine code with libLLVM (not llvmpipe)");
    // Some 46 MB when it is kept; what other threads of the process ran meanwhile comes back (a few
    // hundred kilobytes when the machine is busy).
    EXPECT_LE(generatorKb, 4096) << "kB of the code generator's code resident while the export runs";
}

// The shipped Lower Third given a sentence too long for one line of its box: the line breaks and the
// box grows down to hold the second line, composited on GL and blended on the processor alike (each
// with a title of its own). Read back from the encoded file over a dark grey clip: white text in the
// box as the package places it, and white text below its lower edge, where the second line goes.
TEST_F(TitleOverClip, ALongLowerThirdShowsItsSecondLineWhole) {
    const double left = 0.06 * kTitleOverClipW;
    const double right = 0.66 * kTitleOverClipW;
    const int boxTop = static_cast<int>((1.0 - 0.28) * kTitleOverClipH);
    const int boxBottom = static_cast<int>((1.0 - 0.14) * kTitleOverClipH);
    auto whiteIn = [&](const std::string& frames, int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x) {
                count += static_cast<uint8_t>(frames[static_cast<size_t>(y) * kTitleOverClipW + x]) >= 200 ? 1 : 0;
            }
        }
        return count;
    };
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "blended" : "composited");
        const Title title = MakeTitle(kLowerThird);
        ASSERT_NE(title.block, nullptr);
        title.setText("The quick brown fox jumps over the lazy dog");
        AVFrame* picture = makeFrame(AV_PIX_FMT_YUV420P, kTitleOverClipW, kTitleOverClipH);
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane == 0 ? kTitleOverClipH : kTitleOverClipH / 2;
            std::memset(picture->data[plane], plane == 0 ? 48 : 128,
                        static_cast<size_t>(picture->linesize[plane]) * static_cast<size_t>(rows));
        }
        std::vector<FrameNode*> trees{TitledTree(TitleOverClipMediaNode(picture, 0.0), TextNode(title, 2.0, 0.0), 0.0)};
        CGLEncoder::FrameCounts counts;
        const std::string frames =
            TitleOverClipExport(scratch_, std::string("lower-third-") + (direct ? "blended" : "composited") + ".yuv",
                                trees, direct, &counts);
        DeleteTrees(trees);
        ASSERT_EQ(frames.size(), kTitleOverClipFrameBytes);
        EXPECT_GT(whiteIn(frames, boxTop, boxBottom), 3000) << "the first line";
        EXPECT_GT(whiteIn(frames, boxBottom + 4, kTitleOverClipH), 3000) << "the second line, below the box's edge";
        EXPECT_EQ(whiteIn(frames, 0, boxTop - 40), 0) << "nothing above the box";
    }
}

// Trees with a title that keep the full chain: the clip scaled or sharpened by the user under it, and
// the blend turned off: every frame composited, none blended. A title being edited (its caret and
// selection are drawn: it has no picture key) is blended, drawn anew for each frame.
TEST_F(TitleOverClip, TreesThatKeepTheFullChain) {
    const struct Case {
        const char* name;
        std::function<void(CVideoAttribute& clip, const Title& title)> change;
        bool titleOnProcessor;
        bool blended;
    } cases[] = {
        {"the clip scaled", [](CVideoAttribute& a, const Title&) { a.setScale(nullptr, 0.5); }, true, false},
        {"the clip sharpened", [](CVideoAttribute& a, const Title&) { a.setSharpenEnable(true); }, true,
         false},
        {"the blend turned off", [](CVideoAttribute&, const Title&) {}, false, false},
        {"the title edited", [](CVideoAttribute&, const Title& t) { SubtitleBeginEditing(t.attribute()); },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Title title = MakeTitle(kPlain);
        ASSERT_NE(title.block, nullptr);
        CVideoAttribute attribute(nullptr, 0);
        attribute.initBaseInfo(false, kTitleOverClipW, kTitleOverClipH, {kTitleOverClipW, kTitleOverClipH}, 0);
        attribute.setBaseInfo(0.0, 3.0, 3.0, 0.0, 0.0, 3.0);
        c.change(attribute, title);
        std::vector<FrameNode*> trees;
        std::vector<AVFrame*> pictures = Pictures(3, kTitleOverClipW, kTitleOverClipH);
        for (size_t i = 0; i < pictures.size(); ++i) {
            const double time = 0.04 * static_cast<double>(i);
            FrameNode* clip = TitleOverClipMediaNode(pictures[i], time);
            clip->videoAttribute = &attribute;
            trees.push_back(TitledTree(clip, TextNode(title, 2.0 + time, time), time));
        }
        fwtest::RawCanvasOutput out(scratch_, std::string(c.name) + ".yuv", kTitleOverClipW, kTitleOverClipH);
        ASSERT_TRUE(out.ok);
        std::vector<std::string> errors;
        CGLEncoder gl([&errors](const std::string& message) { errors.push_back(message); });
        gl.setCanvasSize(kTitleOverClipW, kTitleOverClipH);
        gl.setDirectFormat(AV_PIX_FMT_YUV420P);
        gl.setTitleOnProcessor(c.titleOnProcessor);
        gl.setOutput(&out.file);
        FrameNode* previous = nullptr;
        for (FrameNode* tree : trees) {
            EXPECT_TRUE(gl.push(previous, tree));
            previous = tree;
        }
        EXPECT_TRUE(gl.push(previous, nullptr));
        EXPECT_TRUE(gl.push(nullptr, nullptr));
        EXPECT_TRUE(errors.empty());
        const CGLEncoder::FrameCounts counts = gl.frameCounts();
        EXPECT_EQ(counts.composited, c.blended ? 0 : 3);
        EXPECT_EQ(counts.titled, c.blended ? 3 : 0);
        EXPECT_EQ(counts.titleDrawn, c.blended ? 3 : 0);
        std::vector<VideoTexture*> textures;
        for (FrameNode* tree : trees) {
            tree->collectTextures(textures);
        }
        gl.releaseTextures(textures);
        gl.stop();
        EXPECT_EQ(out.finish().size(), kTitleOverClipFrameBytes * 3);
        DeleteTrees(trees);
        SubtitleEndEditing(title.attribute());
    }
}

// The program's export of a 1080p clip under the shipped Plain Title on the overlay track (the real
// decoder, player merge and encoder), read back with FFmpeg: with the title blended on the processor
// every frame is, the title drawn on GL for the first two (the first draws it at the canvas size,
// which its key needs) and the context made for that let go soon after; with the blend turned off
// every frame is composited; and the frames of both are the same picture within the encoder's loss.
class TitleExport : public ExportFixture {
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

    ResourceLists catalogue_;
    std::vector<std::unique_ptr<MediaFileResource>> clips_;
    std::unique_ptr<MainTimeline> timeline_;
};

TEST_F(TitleExport, TitledClipExportsAsItsComposite) {
    const std::string clip = media_.File("clip.mp4");
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "smptehdbars=size=1920x1080:rate=25:duration=1.2",
                                   "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}));
    TitleResource* resource = nullptr;
    for (int g = 0; g < catalogue_.GetChildCount() && resource == nullptr; ++g) {
        GraphicItem* list = catalogue_.GetChild(g);
        for (int k = 0; k < list->GetChildCount() && resource == nullptr; ++k) {
            auto* candidate = dynamic_cast<TitleResource*>(list->GetChild(k));
            resource = candidate != nullptr && candidate->GetUuid() == kPlain ? candidate : nullptr;
        }
    }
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
    constexpr int kFrames = 25;  // the first second
    CGLEncoder::FrameCounts counts[2];
    std::string files[2];
    for (const bool onProcessor : {true, false}) {
        TimelineExport exported(timeline_.get(), kTitleOverClipW, kTitleOverClipH, out_, onProcessor ? "blended" : "composited");
        exported.driver().videoFeed().setTitleOnProcessor(onProcessor);
        ASSERT_TRUE(exported.run(0.0, 1000.0));
        counts[onProcessor ? 0 : 1] = exported.driver().videoFeed().frameCounts();
        if (onProcessor) {
            // The context made for the title's two drawings went a few frames after them.
            EXPECT_FALSE(exported.driver().videoFeed().holdsCompositingMemory());
        }
        files[onProcessor ? 0 : 1] = exported.file();
    }
    EXPECT_EQ(counts[0].titled, kFrames);
    EXPECT_EQ(counts[0].composited, 0);
    EXPECT_EQ(counts[0].titleDrawn, 2);
    EXPECT_EQ(counts[1].composited, kFrames);
    EXPECT_EQ(counts[1].titled, 0);
    for (const double seconds : {0.0, 0.5, 0.92}) {
        SCOPED_TRACE(seconds);
        auto frame = [&](const std::string& path) {
            auto out =
                fwtest::RunCapture({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i", path,
                                    "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
            return out && out->size() == kTitleOverClipLuma ? *out : std::string();
        };
        const std::string blended = frame(files[0]);
        const std::string composited = frame(files[1]);
        ASSERT_FALSE(blended.empty());
        ASSERT_FALSE(composited.empty());
        double mean = 0.0;
        int bright[2] = {0, 0};
        for (size_t i = 0; i < kTitleOverClipLuma; ++i) {
            const int a = static_cast<uint8_t>(blended[i]);
            const int b = static_cast<uint8_t>(composited[i]);
            mean += std::abs(a - b);
            bright[0] += a >= 225 ? 1 : 0;
            bright[1] += b >= 225 ? 1 : 0;
        }
        EXPECT_LT(mean / static_cast<double>(kTitleOverClipLuma), 1.5);
        EXPECT_GT(bright[1], 5000) << "no white text";
        EXPECT_NEAR(bright[0], bright[1], bright[1] / 20);
    }
}

// The preview at a 1920x1080 view: a canvas-sized clip under the Plain Title is converted on the
// processor with the title's kept picture blended over it, as the full chain composites it (each
// channel within 2 levels, the mean below 0.1); the title is drawn once for frames of one text and
// again after its text changed, and no clip goes through the chain. A title being edited keeps the
// chain.
TEST_F(TitleOverClip, PreviewBlendsTheKeptTitleAsTheChainComposites) {
    const Title title = MakeTitle(kPlain);
    ASSERT_NE(title.block, nullptr);
    std::vector<AVFrame*> pictures = Pictures(4, kTitleOverClipW, kTitleOverClipH);
    ASSERT_EQ(pictures.size(), 4u);
    ShaderCompiler::instance().makeCurrent();
    {
        auto fastChain = std::make_unique<CountingChain>(ShortWays{true, true, true, true});
        auto fullChain = std::make_unique<CountingChain>(ShortWays{});
        CountingChain* fast = fastChain.get();
        CountingChain* full = fullChain.get();
        CFrameRenderer blended(false, std::move(fastChain));
        CFrameRenderer composited(false, std::move(fullChain));
        for (CFrameRenderer* renderer : {&blended, &composited}) {
            renderer->setCanvasSize(kTitleOverClipW, kTitleOverClipH);
        }
        std::vector<std::unique_ptr<VideoTexture>> textures;
        // Frame 2 comes after the text changed; frame 3 while it is edited.
        for (size_t i = 0; i < pictures.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            if (i == 2) {
                title.setText("Title changed");
            }
            if (i == 3) {
                SubtitleBeginEditing(title.attribute());
            }
            const double time = 0.04 * static_cast<double>(i);
            FrameNode* clip = TitleOverClipMediaNode(pictures[i], time);
            textures.push_back(std::make_unique<VideoTexture>(false));
            clip->setTexture(textures.back().get());
            clip->getTexture()->upload(clip);
            FrameNode* tree = TitledTree(clip, TextNode(title, 2.0 + time, time), time);
            // The chain first: the title has then been drawn at the view's size.
            ASSERT_TRUE(composited.render(tree, kTitleOverClipW, kTitleOverClipH, {}, 1.0));
            const std::vector<uint8_t> reference = readTexture(composited.getOutputTexture());
            const int chainRenders = fast->renders;
            ASSERT_TRUE(blended.render(tree, kTitleOverClipW, kTitleOverClipH, {}, 1.0));
            const std::vector<uint8_t> ours = readTexture(blended.getOutputTexture());
            EXPECT_EQ(fast->renders - chainRenders, i == 3 ? 1 : 0) << "the clip went through the chain";
            ASSERT_EQ(ours.size(), static_cast<size_t>(kTitleOverClipLuma) * 4);
            ASSERT_EQ(reference.size(), ours.size());
            const PictureDifference difference = comparePictures(reference, ours);
            EXPECT_LE(difference.largest, 2);
            EXPECT_LT(difference.mean, 0.1);
            // The title is there: white pixels in the reference, as many in ours.
            int white[2] = {0, 0};
            for (size_t p = 0; p < reference.size(); p += 4) {
                white[0] += reference[p] > 240 && reference[p + 1] > 240 && reference[p + 2] > 240 ? 1 : 0;
                white[1] += ours[p] > 240 && ours[p + 1] > 240 && ours[p + 2] > 240 ? 1 : 0;
            }
            EXPECT_GT(white[0], 5000);
            EXPECT_NEAR(white[1], white[0], white[0] / 50);
            FrameNode::deleteNode(&tree);
        }
        EXPECT_GE(full->renders, 4);
        for (auto& texture : textures) {
            texture->releaseGL();
        }
    }
    SubtitleEndEditing(title.attribute());
    ShaderCompiler::instance().doneCurrent();
}
