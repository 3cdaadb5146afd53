// Frames of one or two clip layers drawn on the processor (a sharpened clip, an inset placed over a
// clip on the overlay track) over the real clip attributes and real GL: which trees take the
// processor, and that the picture it draws is the one the full compositor draws of the same tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "GlTestSupport.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CSpeedAttribute.h"
#include "attr/CVideoAttribute.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "base/UsableProcessors.h"
#include "effectapi/IItemVideoEffect.h"
#include "encoder/LayeredFrame.h"
#include "frame/EffectLayer.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/TexturePool.h"
#include "gl/VideoTexture.h"
#include "gl/YuvToRgba.h"
#include "player/PlayerSource.h"
#include "support/LutFixtures.h"
#include "support/MediaFixtures.h"
#include "support/RunTool.h"
#include "support/ScratchDir.h"
#include "support/VideoEffectLibrary.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CChromaKey.h"
#include "vfilter/ColourEditorPixels.h"
#include "vfilter/CColorEditor.h"
#include "vfilter/CSharpen.h"
#include "vfilter/CVignetteEditor.h"

namespace {

constexpr int kLayeredFrameW = 320;
constexpr int kLayeredFrameH = 180;

// A clip's attribute as the player sets it up for a canvas-sized stream, on the main or the overlay
// track.
std::unique_ptr<CVideoAttribute> ClipAttribute(bool overlay, int width = kLayeredFrameW, int height = kLayeredFrameH) {
    auto attribute = std::make_unique<CVideoAttribute>(nullptr, 0);
    attribute->initBaseInfo(overlay, width, height, {kLayeredFrameW, kLayeredFrameH}, 0);
    attribute->setBaseInfo(0.0, 3.0, 3.0, 0.0, 0.0, 3.0);
    return attribute;
}

// Places an overlay clip's picture at `scale` of the canvas's area, centred at (x, y) (fractions of
// the canvas, y from the bottom).
void Place(CVideoAttribute& attribute, double scale, double x, double y) {
    attribute.setScale(nullptr, scale);
    attribute.setPos(nullptr, x, y);
}

// Gives the tree's overlay clip a 160x90 picture, with `attribute` (its attribute) set up for that size.
void SmallInsetPicture(FrameNode* tree, CVideoAttribute& attribute) {
    av_frame_free(&tree->children[1]->frame);
    tree->children[1]->frame = makeFrame(AV_PIX_FMT_YUV420P, 160, 90);
    attribute.initBaseInfo(true, 160, 90, {kLayeredFrameW, kLayeredFrameH}, 0);
    attribute.setBaseInfo(0.0, 3.0, 3.0, 0.0, 0.0, 3.0);
}

FrameNode* LayeredFrameMediaNode(AVFrame* frame, CVideoAttribute* attribute) {
    FrameNode* node = FrameNode::create(0.0);
    node->frame = frame;
    node->videoAttribute = attribute;
    return node;
}

// The tree of the main track's clip under the overlay track's (a group of both, as the player merges
// them).
FrameNode* TwoLayers(FrameNode* bottom, FrameNode* top) {
    FrameNode* group = FrameNode::create(0.0);
    group->isGroup = true;
    group->children = {bottom, top};
    return group;
}

// FFmpeg's testsrc2 at width x height as an RGB24 still (rows top first, as a decoded picture file's),
// made in `folder`; null when ffmpeg fails.
AVFrame* LayeredFrameRgbStill(int width, int height, const std::string& folder) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string path = folder + "/still-" + size + ".rgb";
    if (!fwtest::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                          "testsrc2=size=" + size + ":rate=1", "-frames:v", "1", "-pix_fmt", "rgb24", "-f",
                          "rawvideo", path})) {
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() != static_cast<size_t>(width) * height * 3) {
        return nullptr;
    }
    AVFrame* frame = makeFrame(AV_PIX_FMT_RGB24, width, height);
    for (int row = 0; frame != nullptr && row < height; ++row) {
        std::memcpy(frame->data[0] + static_cast<ptrdiff_t>(row) * frame->linesize[0],
                    bytes.data() + static_cast<size_t>(row) * width * 3, static_cast<size_t>(width) * 3);
    }
    return frame;
}

// Which trees the processor draws in layers: a canvas-sized clip sharpened, alone or under an inset,
// or untouched under an inset that is only scaled (by the base transform's linear or triangular
// kernel) and moved onto whole pixels inside the canvas; anything else keeps GL (or another path).
TEST(DirectPicture, OnlyLayersThatTheProcessorDrawsAsGlTakeIt) {
    struct Case {
        const char* name;
        bool layered;
        bool sharpened;  // the layers sharpen the bottom clip
        bool inset;
        std::function<void(FrameNode*& tree, CVideoAttribute& bottom, CVideoAttribute& top, CSpeedAttribute& speed)>
            change;
    };
    using A = CVideoAttribute;
    using S = CSpeedAttribute;
    // The tree starts as an untouched clip under an inset at 0.4 of each side at (0.75, 0.75).
    const Case cases[] = {
        {"an inset over an untouched clip", true, false, true, [](FrameNode*&, A&, A&, S&) {}},
        {"an inset over a sharpened clip", true, true, true, [](FrameNode*&, A& b, A&, S&) { b.setSharpenEnable(true); }},
        {"a sharpened clip alone", true, true, false,
         [](FrameNode*& tree, A& b, A&, S&) {
             b.setSharpenEnable(true);
             FrameNode* bottom = tree->children[0];
             tree->children.erase(tree->children.begin());
             FrameNode::deleteNode(&tree);
             tree = bottom;
         }},
        {"a sharpened clip in a group of one", true, true, false,
         [](FrameNode*& tree, A& b, A&, S&) {
             b.setSharpenEnable(true);
             FrameNode::deleteNode(&tree->children[1]);
             tree->children.pop_back();
         }},
        {"an inset shrunk linearly (0.6 of each side)", true, false, true,
         [](FrameNode*&, A&, A& t, S&) { Place(t, 0.36, 0.5, 0.5); }},
        {"an inset at its own size", true, false, true,
         [](FrameNode*& tree, A&, A& t, S&) {
             SmallInsetPicture(tree, t);
             Place(t, 0.25, 0.25, 0.25);
         }},
        {"an untouched clip alone", false, false, false,
         [](FrameNode*& tree, A&, A&, S&) {
             FrameNode* bottom = tree->children[0];
             tree->children.erase(tree->children.begin());
             FrameNode::deleteNode(&tree);
             tree = bottom;
         }},
        {"an inset placed off whole pixels", false, false, false,
         [](FrameNode*&, A&, A& t, S&) { Place(t, 0.16, 0.7517, 0.75); }},
        {"an inset shrunk below a third", false, false, false, [](FrameNode*&, A&, A& t, S&) { Place(t, 0.0625, 0.5, 0.5); }},
        {"an inset reaching out of the canvas", false, false, false,
         [](FrameNode*&, A&, A& t, S&) { Place(t, 0.16, 0.9, 0.75); }},
        {"an inset turned", false, false, false, [](FrameNode*&, A&, A& t, S&) { t.setAngle(nullptr, 10.0); }},
        {"an inset mirrored", false, false, false, [](FrameNode*&, A&, A& t, S&) { t.setHFlip(true, nullptr); }},
        {"an inset at half opacity", false, false, false,
         [](FrameNode*&, A&, A& t, S&) { t.setBlendOpacity(nullptr, 0.5); }},
        {"an inset cropped", false, false, false,
         [](FrameNode*&, A&, A& t, S&) {
             t.startCrop(nullptr, nullptr, nullptr, nullptr, true);
             t.setCropWidth(-1.0, kLayeredFrameW / 2);
             t.setCropHeight(-1.0, kLayeredFrameH / 2);
             t.stopCrop();
         }},
        {"an inset sharpened", false, false, false, [](FrameNode*&, A&, A& t, S&) { t.setSharpenEnable(true); }},
        {"an inset brightened", false, false, false,
         [](FrameNode*&, A&, A& t, S&) { t.setColorValue(3, nullptr, 20.0); }},
        {"an inset with a clip effect", false, false, false,
         [](FrameNode*& tree, A&, A&, S&) { tree->children[1]->clipEffects.emplace_back(); }},
        {"an inset of another display aspect", false, false, false,
         [](FrameNode*& tree, A&, A&, S&) { tree->children[1]->displayAspect = 4.0 / 3.0; }},
        {"an inset of ten bits", false, false, false,
         [](FrameNode*& tree, A&, A&, S&) {
             av_frame_free(&tree->children[1]->frame);
             tree->children[1]->frame = makeFrame(AV_PIX_FMT_YUV420P10LE, kLayeredFrameW, kLayeredFrameH);
         }},
        {"sharpened and brightened", false, false, false,
         [](FrameNode*&, A& b, A&, S&) {
             b.setSharpenEnable(true);
             b.setColorValue(3, nullptr, 20.0);
         }},
        {"sharpened and chroma keyed", false, false, false,
         [](FrameNode*&, A& b, A&, S&) {
             b.setSharpenEnable(true);
             b.setChromaKeyEnable(true);
         }},
        {"the bottom clip scaled by the user", false, false, false,
         [](FrameNode*&, A& b, A&, S&) { b.setScale(nullptr, 0.5); }},
        {"the bottom clip smaller than the canvas", false, false, false,
         [](FrameNode*& tree, A&, A&, S&) {
             av_frame_free(&tree->children[0]->frame);
             tree->children[0]->frame = makeFrame(AV_PIX_FMT_YUV420P, kLayeredFrameW / 2, kLayeredFrameH / 2);
         }},
        // A speed change picks the picture, never how it is drawn.
        {"an inset over a clip twice as fast", true, false, true,
         [](FrameNode*&, A&, A&, S& s) { ASSERT_TRUE(s.setConstantSpeed(2.0)); }},
        {"an inset over a clip twice as fast and brightened", true, false, true,
         [](FrameNode*&, A& b, A&, S& s) {
             ASSERT_TRUE(s.setConstantSpeed(2.0));
             b.setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
         }},
        // Colour filters of the bottom clip that each have a processor form, and only those.
        {"a brightened clip alone", true, false, false,
         [](FrameNode*& tree, A& b, A&, S&) {
             b.setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
             FrameNode* bottom = tree->children[0];
             tree->children.erase(tree->children.begin());
             FrameNode::deleteNode(&tree);
             tree = bottom;
         }},
        {"an inset over a brightened clip", true, false, true,
         [](FrameNode*&, A& b, A&, S&) { b.setColorValue(CColorEditor::kBrightness, nullptr, 20.0); }},
        {"an inset over a clip of the colour editor's general program", true, false, true,
         [](FrameNode*&, A& b, A&, S&) {
             b.setColorValue(CColorEditor::kTemperature, nullptr, 30.0);
             b.setHSL(CColorEditor::kRed, CColorEditor::kSat, 50, nullptr);
         }},
        {"brightened and vignetted (by the pixel's place)", false, false, false,
         [](FrameNode*&, A& b, A&, S&) {
             b.setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
             b.setVignetteParam(CVignetteEditor::kAmount, -40, nullptr);
         }},
        {"brightened and moved", false, false, false,
         [](FrameNode*&, A& b, A&, S&) {
             b.setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
             b.setPos(nullptr, 0.3, 0.5);
         }},
        {"brightened and scaled", false, false, false,
         [](FrameNode*&, A& b, A&, S&) {
             b.setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
             b.setScale(nullptr, 0.5);
         }},
        {"brightened, ten bits", false, false, false,
         [](FrameNode*& tree, A& b, A&, S&) {
             b.setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
             av_frame_free(&tree->children[0]->frame);
             tree->children[0]->frame = makeFrame(AV_PIX_FMT_YUV420P10LE, kLayeredFrameW, kLayeredFrameH);
         }},
        {"brightened under a chroma-keyed inset", true, false, true,
         [](FrameNode*&, A& b, A& t, S&) {
             b.setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
             t.setChromaKeyEnable(true);
         }},
        {"an inset keyed with an edge feather (reads neighbours)", false, false, false,
         [](FrameNode*&, A&, A& t, S&) {
             t.setChromaKeyEnable(true);
             t.setChromaKeyParam(CChromaKey::kEdgeFeather, 20, nullptr);
         }},
        {"an inset keyed with an edge thickness", false, false, false,
         [](FrameNode*&, A&, A& t, S&) {
             t.setChromaKeyEnable(true);
             t.setChromaKeyParam(CChromaKey::kEdgeThickness, 10, nullptr);
         }},
        {"an inset keyed and brightened", false, false, false,
         [](FrameNode*&, A&, A& t, S&) {
             t.setChromaKeyEnable(true);
             t.setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
         }},
        {"an inset keyed and turned", false, false, false,
         [](FrameNode*&, A&, A& t, S&) {
             t.setChromaKeyEnable(true);
             t.setAngle(nullptr, 10.0);
         }},
        {"a keyed inset flying in (its overlay animation, at its start)", false, false, false,
         [](FrameNode*&, A&, A& t, S&) {
             t.setChromaKeyEnable(true);
             t.setFadeInOutOverlay(true, true, nullptr);
             t.setOverlayAnimationDirection(true, 0, nullptr);
             t.setOverlayAnimationDuration(true, nullptr, 1.0);
         }},
        {"a keyed inset enlarged", true, false, true,
         [](FrameNode*& tree, A&, A& t, S&) {
             SmallInsetPicture(tree, t);
             t.setChromaKeyEnable(true);
             Place(t, 0.36, 0.5, 0.5);
         }},
        {"an opaque inset enlarged", false, false, false,
         [](FrameNode*& tree, A&, A& t, S&) {
             SmallInsetPicture(tree, t);
             Place(t, 0.36, 0.5, 0.5);
         }},
        {"a keyed inset enlarged off whole pixels", false, false, false,
         [](FrameNode*& tree, A&, A& t, S&) {
             SmallInsetPicture(tree, t);
             t.setChromaKeyEnable(true);
             Place(t, 0.35, 0.5, 0.5);
         }},
        {"brightened under an inset at half opacity", false, false, false,
         [](FrameNode*&, A& b, A& t, S&) {
             b.setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
             t.setBlendOpacity(nullptr, 0.5);
         }},
        {"three layers", false, false, false,
         [](FrameNode*& tree, A&, A&, S&) {
             tree->children.push_back(LayeredFrameMediaNode(makeFrame(AV_PIX_FMT_YUV420P, kLayeredFrameW, kLayeredFrameH), nullptr));
         }},
        {"a group effect over both", false, false, false,
         [](FrameNode*& tree, A&, A&, S&) { tree->groupEffects.emplace_back(); }},
        {"the inset dropped by the player", false, false, false,
         [](FrameNode*& tree, A&, A&, S&) { tree->children[1]->skip = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CVideoAttribute> bottom = ClipAttribute(false);
        std::unique_ptr<CVideoAttribute> top = ClipAttribute(true);
        Place(*top, 0.16, 0.75, 0.75);
        auto* speed = new CSpeedAttribute(nullptr, false, 3.0, 25.0);
        VideoSource source(nullptr, nullptr, nullptr, speed, bottom.get());
        FrameNode* tree = TwoLayers(LayeredFrameMediaNode(makeFrame(AV_PIX_FMT_YUV420P, kLayeredFrameW, kLayeredFrameH), bottom.get()),
                                    LayeredFrameMediaNode(makeFrame(AV_PIX_FMT_YUV420P, kLayeredFrameW, kLayeredFrameH), top.get()));
        tree->children[0]->mediaSource = &source;
        c.change(tree, *bottom, *top, *speed);
        const std::optional<layered::Layers> layers = encoder::directLayers(tree, kLayeredFrameW, kLayeredFrameH);
        EXPECT_EQ(layers.has_value(), c.layered);
        if (layers) {
            EXPECT_EQ(layers->sharpen.has_value(), c.sharpened);
            EXPECT_EQ(layers->inset.has_value(), c.inset);
        }
        FrameNode::deleteNode(&tree);
    }
}

// Which lone clips the export draws as an inset over the canvas's clear colour: a clip on the main
// track that its transformer fits inside the canvas (or onto the whole of it) at its own size or shrunk
// by the base transform's linear or triangular kernel onto whole pixels, an 8-bit 4:2:0 picture or an
// RGB24 still (which the chain shows upright by its flip pass); only with the clear colour given, and
// never a canvas-sized YUV picture (it goes on as decoded), one turned, moved off whole pixels, shrunk
// below a third, under a group effect, an RGBA picture or a still the chain would not flip upright.
TEST(DirectPicture, OnlyLonePlacedClipsLieOverTheClearColour) {
    struct Case {
        const char* name;
        int format;
        int width;
        int height;
        bool layered;
        layered::Shrink shrink;
        yuvrgba::PlacedRect placed;  // x from the left, y from the bottom
        std::function<void(FrameNode* node, CVideoAttribute& attribute)> change;
    };
    using Shrink = layered::Shrink;
    const auto none = [](FrameNode*, CVideoAttribute&) {};
    const Case cases[] = {
        {"an RGB still of 4:3 larger than the canvas",
         AV_PIX_FMT_RGB24,
         400,
         300,
         true,
         Shrink::Linear,
         {40, 0, 240, 180},
         none},
        {"an RGB still of 4:3 shrunk below half",
         AV_PIX_FMT_RGB24,
         640,
         480,
         true,
         Shrink::Triangular,
         {40, 0, 240, 180},
         none},
        {"an RGB still twice the canvas",
         AV_PIX_FMT_RGB24,
         640,
         360,
         true,
         Shrink::Linear,
         {0, 0, 320, 180},
         none},
        {"an RGB still of the canvas's size",
         AV_PIX_FMT_RGB24,
         320,
         180,
         true,
         Shrink::None,
         {0, 0, 320, 180},
         none},
        {"an RGB still of 4:3 at its own size",
         AV_PIX_FMT_RGB24,
         240,
         180,
         true,
         Shrink::None,
         {40, 0, 240, 180},
         none},
        {"a YUV clip twice the canvas",
         AV_PIX_FMT_YUV420P,
         640,
         360,
         true,
         Shrink::Linear,
         {0, 0, 320, 180},
         none},
        {"an NV12 clip of 4:3 larger than the canvas",
         AV_PIX_FMT_NV12,
         400,
         300,
         true,
         Shrink::Linear,
         {40, 0, 240, 180},
         none},
        {"a YUV clip of the canvas's size", AV_PIX_FMT_YUV420P, 320, 180, false, Shrink::None, {}, none},
        {"an RGB still shrunk below a third", AV_PIX_FMT_RGB24, 1280, 960, false, Shrink::None, {}, none},
        {"an RGBA still", AV_PIX_FMT_RGBA, 400, 300, false, Shrink::None, {}, none},
        {"an RGB still the chain would not flip",
         AV_PIX_FMT_RGB24,
         400,
         300,
         false,
         Shrink::None,
         {},
         [](FrameNode*, CVideoAttribute& a) { a.getBaseTransform()->setBaseInfo(400, 300, 0, false); }},
        {"an RGB still turned by the user",
         AV_PIX_FMT_RGB24,
         400,
         300,
         false,
         Shrink::None,
         {},
         [](FrameNode*, CVideoAttribute& a) { a.setAngle(nullptr, 10.0); }},
        {"an RGB still moved off whole pixels",
         AV_PIX_FMT_RGB24,
         400,
         300,
         false,
         Shrink::None,
         {},
         [](FrameNode*, CVideoAttribute& a) { a.setPos(nullptr, 0.5013, 0.5); }},
        {"an RGB still brightened",
         AV_PIX_FMT_RGB24,
         400,
         300,
         true,
         Shrink::Linear,
         {40, 0, 240, 180},
         [](FrameNode* node, CVideoAttribute& a) {
             node->still = true;
             a.setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
         }},
        {"a clip brightened",
         AV_PIX_FMT_YUV420P,
         400,
         300,
         false,
         Shrink::None,
         {},
         [](FrameNode*, CVideoAttribute& a) { a.setColorValue(CColorEditor::kBrightness, nullptr, 20.0); }},
        {"a YUV still brightened and keyed",
         AV_PIX_FMT_YUV420P,
         400,
         300,
         false,
         Shrink::None,
         {},
         [](FrameNode* node, CVideoAttribute& a) {
             node->still = true;
             a.setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
             a.setChromaKeyEnable(true);
         }},
        {"an RGB still under a group effect",
         AV_PIX_FMT_RGB24,
         400,
         300,
         false,
         Shrink::None,
         {},
         [](FrameNode* node, CVideoAttribute&) { node->groupEffects.emplace_back(); }},
        {"an RGB still dropped by the player",
         AV_PIX_FMT_RGB24,
         400,
         300,
         false,
         Shrink::None,
         {},
         [](FrameNode* node, CVideoAttribute&) { node->skip = true; }},
    };
    const std::array<uint8_t, 4> slate{51, 102, 153, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CVideoAttribute> attribute = ClipAttribute(false, c.width, c.height);
        FrameNode* tree = LayeredFrameMediaNode(makeFrame(c.format, c.width, c.height), attribute.get());
        c.change(tree, *attribute);
        EXPECT_FALSE(encoder::directLayers(tree, kLayeredFrameW, kLayeredFrameH).has_value())
            << "without the clear colour";
        const std::optional<layered::Layers> layers =
            encoder::directLayers(tree, kLayeredFrameW, kLayeredFrameH, &slate);
        EXPECT_EQ(layers.has_value(), c.layered);
        if (layers) {
            EXPECT_EQ(layers->picture, nullptr);
            EXPECT_EQ(layers->width(), kLayeredFrameW);
            EXPECT_EQ(layers->height(), kLayeredFrameH);
            EXPECT_EQ(layers->clear, slate);
            ASSERT_TRUE(layers->inset.has_value());
            EXPECT_EQ(layers->inset->picture, tree->frame);
            EXPECT_EQ(layers->inset->shrink, c.shrink);
            EXPECT_EQ((yuvrgba::PlacedRect{layers->inset->left, layers->inset->bottom, layers->inset->width,
                                           layers->inset->height}),
                      c.placed);
        }
        FrameNode::deleteNode(&tree);
    }
}

// The inset's geometry as the transformer's pass draws it: where it lies (rows from the bottom), the
// size and kernel of the base transform's shrink, and the sharpen's kernel from the clip's settings.
TEST(DirectPicture, LayersCarryThePlacementAndTheKernels) {
    std::unique_ptr<CVideoAttribute> bottom = ClipAttribute(false);
    std::unique_ptr<CVideoAttribute> top = ClipAttribute(true);
    bottom->setSharpenEnable(true);
    bottom->setSharpenValue(CSharpen::kRadius, 3, nullptr);
    bottom->setSharpenValue(CSharpen::kAmount, 120, nullptr);
    bottom->setSharpenValue(CSharpen::kThreshold, 40, nullptr);
    struct Case {
        double scale;
        double x;
        double y;
        layered::Shrink shrink;
        int left;
        int bottom;
        int width;
        int height;
    } cases[] = {
        {0.16, 0.75, 0.75, layered::Shrink::Triangular, 176, 99, 128, 72},
        {0.36, 0.5, 0.5, layered::Shrink::Linear, 64, 36, 192, 108},
        {0.16, 0.25, 0.3, layered::Shrink::Triangular, 16, 18, 128, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Place(*top, c.scale, c.x, c.y);
        FrameNode* tree = TwoLayers(LayeredFrameMediaNode(makeFrame(AV_PIX_FMT_YUV420P, kLayeredFrameW, kLayeredFrameH), bottom.get()),
                                    LayeredFrameMediaNode(makeFrame(AV_PIX_FMT_NV12, kLayeredFrameW, kLayeredFrameH), top.get()));
        const std::optional<layered::Layers> layers = encoder::directLayers(tree, kLayeredFrameW, kLayeredFrameH);
        ASSERT_TRUE(layers.has_value());
        ASSERT_TRUE(layers->inset.has_value());
        EXPECT_EQ(layers->inset->shrink, c.shrink);
        EXPECT_EQ(layers->inset->left, c.left);
        EXPECT_EQ(layers->inset->bottom, c.bottom);
        EXPECT_EQ(layers->inset->width, c.width);
        EXPECT_EQ(layers->inset->height, c.height);
        ASSERT_TRUE(layers->sharpen.has_value());
        EXPECT_EQ(layers->sharpen->taps, 3);
        EXPECT_FLOAT_EQ(layers->sharpen->amount, 120.0f);
        EXPECT_FLOAT_EQ(layers->sharpen->threshold, 40.0f);
        const auto weights = CSharpen::kernelWeights(3);
        for (int i = 0; i <= 3; ++i) {
            EXPECT_FLOAT_EQ(layers->sharpen->weights[static_cast<size_t>(i)], static_cast<float>(weights[static_cast<size_t>(i)]));
        }
        FrameNode::deleteNode(&tree);
    }
}

// How two 8-bit 4:2:0 frames of one size differ, over their three planes: the largest difference where
// the reference plane is of one value around the sample (5 x 5), the mean, and how many samples
// differ by more than a level.
struct PlanesDifference {
    int flatLargest = 0;
    double mean = 0.0;
    int off = 0;
    int samples = 0;
};

PlanesDifference comparePlanes(const AVFrame* reference, const AVFrame* other) {
    PlanesDifference d;
    double total = 0.0;
    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane == 0 ? reference->width : reference->width / 2;
        const int height = plane == 0 ? reference->height : reference->height / 2;
        auto at = [&](const AVFrame* f, int x, int y) {
            return static_cast<int>(f->data[plane][static_cast<ptrdiff_t>(y) * f->linesize[plane] + x]);
        };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int difference = std::abs(at(reference, x, y) - at(other, x, y));
                total += difference;
                d.off += difference > 1 ? 1 : 0;
                ++d.samples;
                bool flat = x >= 2 && y >= 2 && x + 2 < width && y + 2 < height;
                for (int dy = -2; flat && dy <= 2; ++dy) {
                    for (int dx = -2; flat && dx <= 2; ++dx) {
                        flat = at(reference, x + dx, y + dy) == at(reference, x, y);
                    }
                }
                if (flat) {
                    d.flatLargest = std::max(d.flatLargest, difference);
                }
            }
        }
    }
    d.mean = total / std::max(1, d.samples);
    return d;
}

// The painter draws each frame in row slices on several threads, each slice converting and blurring
// the taps' rows beyond its own, and skips the bottom picture where the inset covers it; its loops
// have AVX2 and plain versions. However the rows are sliced and whichever loops run, the bytes are the
// same: a noisy picture puts detail on every slice's edge and the inset across one.
TEST(LayerPainter, SlicesAndPlainLoopsDrawTheSameBytes) {
    constexpr int kTall = 2 * kLayeredFrameH;  // four slices of 90 rows
    std::unique_ptr<CVideoAttribute> bottom = ClipAttribute(false);
    std::unique_ptr<CVideoAttribute> top = ClipAttribute(true);
    bottom->setSharpenEnable(true);
    Place(*top, 0.16, 0.75, 0.75);
    FrameNode* tree = TwoLayers(LayeredFrameMediaNode(makeFrame(AV_PIX_FMT_YUV420P, kLayeredFrameW, kLayeredFrameH), bottom.get()),
                                LayeredFrameMediaNode(makeFrame(AV_PIX_FMT_NV12, kLayeredFrameW, kLayeredFrameH), top.get()));
    const std::optional<layered::Layers> found = encoder::directLayers(tree, kLayeredFrameW, kLayeredFrameH);
    ASSERT_TRUE(found && found->sharpen && found->inset);
    AVFrame* picture = noiseFrame(AV_PIX_FMT_YUV420P, kLayeredFrameW, kTall, 3);
    AVFrame* insetPicture = noiseFrame(AV_PIX_FMT_NV12, kLayeredFrameW, kLayeredFrameH, 5);
    struct Case {
        const char* name;
        int taps;  // 0: not sharpened
        bool inset;
        bool keyed = false;     // the inset chroma keyed (blended over the picture)
        bool coloured = false;  // the picture brightened as it is converted
        bool overClear = false;  // no bottom picture: the inset over the clear colour
    } cases[] = {
        {"sharpened by one tap", 1, false},
        {"sharpened by three taps under an inset across a slice's edge", 3, true},
        {"sharpened by ten taps under an inset across a slice's edge", 10, true},
        {"an inset over an untouched picture", 0, true},
        {"a keyed inset across a slice's edge over a brightened picture", 0, true, true, true},
        {"a keyed inset over the clear colour", 0, true, true, false, true},
    };
    const size_t stride = static_cast<size_t>(kLayeredFrameW) * 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layered::Layers layers = *found;
        layers.picture = c.overClear ? nullptr : picture;
        if (c.overClear) {
            layers.canvasWidth = kLayeredFrameW;
            layers.canvasHeight = kTall;
            layers.clear = {40, 50, 60, 255};
        }
        if (c.taps > 0) {
            const auto weights = CSharpen::kernelWeights(c.taps);
            for (int i = 0; i <= c.taps; ++i) {
                layers.sharpen->weights[static_cast<size_t>(i)] = static_cast<float>(weights[static_cast<size_t>(i)]);
            }
            layers.sharpen->taps = c.taps;
            layers.sharpen->amount = 300.0f;
            layers.sharpen->threshold = 20.0f;
        } else {
            layers.sharpen.reset();
        }
        if (c.coloured) {
            PlainColourSettings brighter;
            brighter.brightness = 20;
            layers.colour = [brighter](uint8_t* pixels, int count) { applyPlainColour(brighter, pixels, count); };
        }
        if (c.inset) {
            layers.inset->picture = insetPicture;
            layers.inset->bottom = 150;  // rows 150..221, across the edge at 180
            if (c.keyed) {
                // Wide enough that the noise's colours take every mask between 0 and 1.
                layers.inset->key = layered::ChromaKeying{{0.0f, 1.0f, 0.0f}, 0.1f, 0.5f};
            }
        } else {
            layers.inset.reset();
        }
        const int height = layers.height();
        std::vector<std::vector<uint8_t>> drawn;
        for (const bool avx2 : {true, false}) {
            for (const int threads : {1, 4}) {
                yuvrgba::setAvx2Allowed(avx2);
                layered::LayerPainter painter;
                painter.setThreads(threads);
                std::vector<uint8_t> out(stride * static_cast<size_t>(height), 0);
                EXPECT_TRUE(painter.draw(layers, out.data(), static_cast<int>(stride)));
                drawn.push_back(std::move(out));
            }
        }
        yuvrgba::setAvx2Allowed(true);
        // A band of rows at a time, in bands of any height, one painter's bands on different threads.
        for (const int bandRows : {1, 7, 64}) {
            layered::LayerPainter painter;
            std::vector<uint8_t> out(stride * static_cast<size_t>(height), 0);
            for (int first = 0; first < height; first += bandRows) {
                EXPECT_TRUE(painter.drawRows(layers, first, std::min(bandRows, height - first),
                                             out.data() + stride * static_cast<size_t>(first), static_cast<int>(stride),
                                             first % 2 == 0 ? 1 : 3));
            }
            drawn.push_back(std::move(out));
        }
        for (size_t i = 1; i < drawn.size(); ++i) {
            SCOPED_TRACE(i);
            const auto [at, other] = std::mismatch(drawn[0].begin(), drawn[0].end(), drawn[i].begin());
            EXPECT_TRUE(at == drawn[0].end()) << "first difference at row " << (at - drawn[0].begin()) / stride
                                               << ", pixel " << (at - drawn[0].begin()) % stride / 4;
        }
        layered::LayerPainter painter;
        std::vector<uint8_t> band(stride);
        EXPECT_FALSE(painter.drawRows(layers, height - 1, 2, band.data(), static_cast<int>(stride))) << "rows beyond the top";
        EXPECT_FALSE(painter.drawRows(layers, -1, 1, band.data(), static_cast<int>(stride))) << "rows below the bottom";
        // The YUV420P frame made of the picture: the same bytes from the plain loops, and made in bands of
        // any height on one thread or several as made of the whole picture drawn at once.
        {
            std::string error;
            encoder::LayeredFrameConverter converter;
            AVFrame* vectorised = converter.convert(layers, AV_PIX_FMT_YUV420P, &error);
            yuvrgba::setAvx2Allowed(false);
            AVFrame* plain = converter.convert(layers, AV_PIX_FMT_YUV420P, &error);
            yuvrgba::setAvx2Allowed(true);
            ASSERT_TRUE(vectorised != nullptr && plain != nullptr) << error;
            const PlanesDifference planes = comparePlanes(vectorised, plain);
            EXPECT_EQ(planes.mean, 0.0);
            AVFrame* whole = nullptr;
            {
                const RowSliceScope oneThread(1);
                converter.setChromaRowsPerBand(height / 2);
                whole = converter.convert(layers, AV_PIX_FMT_YUV420P, &error);
            }
            ASSERT_TRUE(whole != nullptr) << error;
            for (const int bandRows : {1, 3, 64}) {
                for (const int threads : {1, 4}) {
                    SCOPED_TRACE(testing::Message() << bandRows << " chroma rows a band on " << threads << " threads");
                    const RowSliceScope parts(threads);
                    converter.setChromaRowsPerBand(bandRows);
                    AVFrame* banded = converter.convert(layers, AV_PIX_FMT_YUV420P, &error);
                    ASSERT_TRUE(banded != nullptr) << error;
                    for (int plane = 0; plane < 3; ++plane) {
                        const int rows = plane == 0 ? height : height / 2;
                        const int bytes = plane == 0 ? kLayeredFrameW : kLayeredFrameW / 2;
                        for (int row = 0; row < rows; ++row) {
                            const uint8_t* ours = banded->data[plane] + static_cast<ptrdiff_t>(row) * banded->linesize[plane];
                            const uint8_t* theirs = whole->data[plane] + static_cast<ptrdiff_t>(row) * whole->linesize[plane];
                            ASSERT_TRUE(std::equal(ours, ours + bytes, theirs)) << "plane " << plane << ", row " << row;
                        }
                    }
                    av_frame_free(&banded);
                }
            }
            av_frame_free(&whole);
            av_frame_free(&vectorised);
            av_frame_free(&plain);
        }
        if (c.taps > 0) {
            // The mask really changed the picture: it is not the plain conversion.
            std::vector<uint8_t> plain(stride * kTall);
            ASSERT_TRUE(yuvrgba::convert(picture, layers.matrix, plain.data(), static_cast<int>(stride), 0, kTall));
            EXPECT_GT(comparePictures(plain, drawn[0]).mean, 1.0);
        }
    }
    av_frame_free(&picture);
    av_frame_free(&insetPicture);
    FrameNode::deleteNode(&tree);
}

// The clips' real chain, counting the clips it renders through its passes.
int layeredFrameGChainRenders = 0;
// The user's LUT library in a scratch folder with a warm look (fwtest::warmLook on a 17-point
// lattice) imported; the LUT manager stopped when it goes.
struct WarmLookLibrary {
    WarmLookLibrary() {
        LutMgr::instance().loadConfig();
        fwtest::writeText(dir / "warm.cube", fwtest::cubeText(17, fwtest::warmLook));
        warm = ClipAttribute(false)->importLutFile(dir / "warm.cube", "");
    }
    ~WarmLookLibrary() { LutMgr::instance().stop(); }
    WarmLookLibrary(const WarmLookLibrary&) = delete;
    WarmLookLibrary& operator=(const WarmLookLibrary&) = delete;

    ScratchDir dir;
    fwtest::LutEnvironment env{dir.path(), FW_TEST_STAGE_DIR};
    std::string warm;  // its name in the library; empty when the import failed
};

class LayeredFrameCountingChain : public AttributeRenderChain {
public:
    VideoTexture* render(FrameNode* node, const ClipRenderTargets& targets, int& w, int& h) override {
        ++layeredFrameGChainRenders;
        return AttributeRenderChain::render(node, targets, w, h);
    }
    static std::unique_ptr<IClipRenderChain> make() { return std::make_unique<LayeredFrameCountingChain>(); }
};

// The same without the frames drawn whole on the processor: the preview's full chain for them.
class LayeredFrameChainOnly : public LayeredFrameCountingChain {
public:
    ProcessorFrame processorFrame(const FrameNode* /*tree*/, int /*canvasWidth*/, int /*canvasHeight*/,
                                  const std::array<uint8_t, 4>& /*clear*/) const override {
        return {};
    }
};

class LayeredFrame : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!current_) {
            return;
        }
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        CVideoAttribute::createBuiltinPrograms();
    }
    void TearDown() override {
        if (current_) {
            renderer_.reset();
            pool_.reset();
        }
        GlFixture::TearDown();
    }

    // What the full compositor draws of the tree (the export's renderer, read back) over `clear`.
    std::vector<uint8_t> composited(FrameNode* tree,
                                    const std::array<float, 4>& clear = {0.0f, 0.0f, 0.0f, 1.0f}) {
        if (!pool_) {
            pool_ = std::make_unique<TexturePool>();
        }
        if (!renderer_) {
            renderer_ = std::make_unique<CFrameRenderer>(true);
            renderer_->setCanvasSize(kLayeredFrameW, kLayeredFrameH);
        }
        renderer_->setClearColor(clear[0], clear[1], clear[2], clear[3]);
        pool_->prepareFrame(tree);
        std::vector<uint8_t> pixels;
        if (renderer_->render(tree, kLayeredFrameW, kLayeredFrameH, {}, 1.0)) {
            renderer_->swapOutput();  // the rendered output, which the read-back swapped away
            pixels = readTexture(renderer_->getOutputTexture());
        }
        releaseTextures(tree);
        return pixels;
    }

    // What the preview shows of the tree in a canvas-sized view over `clear` (`chainRenders`: how many
    // clips went through the chain's passes); `chain` the clips' chain, else a counting one.
    std::vector<uint8_t> previewed(FrameNode* tree, int* chainRenders,
                                   const std::array<float, 4>& clear = {0.0f, 0.0f, 0.0f, 1.0f},
                                   std::unique_ptr<IClipRenderChain> chain = nullptr) {
        CFrameRenderer preview(false, chain ? std::move(chain) : LayeredFrameCountingChain::make());
        preview.setCanvasSize(kLayeredFrameW, kLayeredFrameH);
        preview.setClearColor(clear[0], clear[1], clear[2], clear[3]);
        if (!pool_) {
            pool_ = std::make_unique<TexturePool>();
        }
        pool_->prepareFrame(tree);
        layeredFrameGChainRenders = 0;
        std::vector<uint8_t> pixels;
        if (preview.render(tree, kLayeredFrameW, kLayeredFrameH, {}, 1.0)) {
            pixels = readTexture(preview.getOutputTexture());
        }
        *chainRenders = layeredFrameGChainRenders;
        releaseTextures(tree);
        return pixels;
    }

    // How many clips of the tree went through the chain's passes in a preview of half the canvas's
    // size (-1 when it drew nothing).
    int chainRendersInAHalfView(FrameNode* tree) {
        CFrameRenderer small(false, LayeredFrameCountingChain::make());
        small.setCanvasSize(kLayeredFrameW, kLayeredFrameH);
        pool_->prepareFrame(tree);
        layeredFrameGChainRenders = 0;
        const bool drawn = small.render(tree, kLayeredFrameW / 2, kLayeredFrameH / 2, {}, 1.0);
        releaseTextures(tree);
        return drawn ? layeredFrameGChainRenders : -1;
    }

    void releaseTextures(FrameNode* tree) {
        std::vector<VideoTexture*> textures;
        tree->collectTextures(textures);
        for (VideoTexture* texture : textures) {
            pool_->release(texture);
        }
    }

    // Holds the processor's picture of `layers` (in `processor`) to the compositor's of `tree` (in
    // `gl`): inside areas of one colour within a level, over the whole picture a mean difference
    // under a tenth of a level and few samples more than a level apart; the same of the encoder's
    // frames (the compositor's read-back through the read-back's converter, the processor's own).
    void expectTheCompositorsPicture(FrameNode* tree, const layered::Layers& layers, std::vector<uint8_t>* processor,
                                     std::vector<uint8_t>* gl) {
        encoder::LayeredFrameConverter converter;
        const uint8_t* drawn = converter.draw(layers);
        ASSERT_NE(drawn, nullptr);
        *processor = std::vector<uint8_t>(drawn, drawn + static_cast<size_t>(kLayeredFrameW) * kLayeredFrameH * 4);
        *gl = composited(tree);
        ASSERT_EQ(gl->size(), processor->size());
        const PictureDifference all = comparePictures(*gl, *processor);
        const FlatDifference flat = compareFlatAreas(*gl, *processor, kLayeredFrameW, kLayeredFrameH, 2);
        EXPECT_LE(flat.largest, 1);
        EXPECT_GT(flat.count, kLayeredFrameW * kLayeredFrameH / 10) << "the picture has areas of one colour";
        EXPECT_LT(all.mean, 0.1);
        // How many samples differ by more than a level, and by how much at most.
        int off = 0;
        for (size_t i = 0; i < gl->size(); ++i) {
            off += std::abs(static_cast<int>((*gl)[i]) - static_cast<int>((*processor)[i])) > 1 ? 1 : 0;
        }
        EXPECT_LT(off, static_cast<int>(gl->size() / 1000)) << "largest " << all.largest;
        // The frame the encoder gets: the compositor's read-back through the read-back's converter
        // against the processor's own conversion of its picture, within the same tolerances.
        AVFrame* readBack = av_frame_alloc();
        ASSERT_NE(readBack, nullptr);
        readBack->format = AV_PIX_FMT_RGBA;
        readBack->width = kLayeredFrameW;
        readBack->height = kLayeredFrameH;
        readBack->data[0] = gl->data();
        readBack->linesize[0] = kLayeredFrameW * 4;
        std::string error;
        encoder::CompositeFrameConverter composite;
        AVFrame* expected = composite.convert(readBack, AV_PIX_FMT_YUV420P, &error);
        av_frame_free(&readBack);
        ASSERT_NE(expected, nullptr) << error;
        AVFrame* ours = converter.convert(layers, AV_PIX_FMT_YUV420P, &error);
        ASSERT_NE(ours, nullptr) << error;
        ASSERT_EQ(ours->format, AV_PIX_FMT_YUV420P);
        EXPECT_EQ(ours->color_range, expected->color_range);
        EXPECT_EQ(ours->colorspace, expected->colorspace);
        const PlanesDifference planes = comparePlanes(expected, ours);
        EXPECT_LE(planes.flatLargest, 1);
        EXPECT_LT(planes.mean, 0.1);
        EXPECT_LT(planes.off, planes.samples / 1000) << "mean " << planes.mean;
        av_frame_free(&expected);
        av_frame_free(&ours);
    }

    std::unique_ptr<TexturePool> pool_;
    std::unique_ptr<CFrameRenderer> renderer_;
    fwtest::TempFolder folder_;
};

// The processor's picture of each tree against the compositor's (uploaded, converted, sharpened in
// two passes, the inset shrunk, placed and its edges smoothed, blended over the bottom clip): inside
// areas of one colour they agree within a level, and over the whole picture the mean difference stays
// under a tenth of a level, the largest where the mask multiplies a rounding of the blur. A
// sharpened picture really differs from the unsharpened one, and the inset really lies where said.
TEST_F(LayeredFrame, TheProcessorDrawsTheCompositorsPicture) {
    FW_GL_UNAVAILABLE_IF(!current_, "no GL context");
    struct Case {
        const char* name;
        bool sharpen;
        int amount;
        int threshold;
        double scale;  // of the inset; 0 without one
        double x;
        double y;
        bool noisyInset;
    } cases[] = {
        {"sharpened alone", true, 500, 0, 0.0, 0.0, 0.0, false},
        {"sharpened gently above a threshold", true, 80, 100, 0.0, 0.0, 0.0, false},
        {"an inset (0.4, triangular) over an untouched clip", false, 0, 0, 0.16, 0.75, 0.75, false},
        {"an inset (0.4) over a sharpened clip", true, 500, 0, 0.16, 0.75, 0.75, false},
        {"a noisy inset (0.6, linear) over a sharpened clip", true, 500, 0, 0.36, 0.5, 0.5, true},
        {"an inset in the lower left corner", false, 0, 0, 0.16, 0.2, 0.2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CVideoAttribute> bottom = ClipAttribute(false);
        std::unique_ptr<CVideoAttribute> top = ClipAttribute(true);
        if (c.sharpen) {
            bottom->setSharpenEnable(true);
            bottom->setSharpenValue(CSharpen::kAmount, c.amount, nullptr);
            bottom->setSharpenValue(CSharpen::kThreshold, c.threshold, nullptr);
        }
        FrameNode* tree = LayeredFrameMediaNode(testsrc2Frame(AV_PIX_FMT_YUV420P, kLayeredFrameW, kLayeredFrameH, folder_.Path()), bottom.get());
        ASSERT_NE(tree->frame, nullptr);
        if (c.scale > 0.0) {
            Place(*top, c.scale, c.x, c.y);
            AVFrame* picture = c.noisyInset ? noiseFrame(AV_PIX_FMT_NV12, kLayeredFrameW, kLayeredFrameH, 7) : gradientFrame(AV_PIX_FMT_YUV420P, kLayeredFrameW, kLayeredFrameH);
            tree = TwoLayers(tree, LayeredFrameMediaNode(picture, top.get()));
        }
        const std::optional<layered::Layers> layers = encoder::directLayers(tree, kLayeredFrameW, kLayeredFrameH);
        ASSERT_TRUE(layers.has_value());
        encoder::LayeredFrameConverter converter;
        std::vector<uint8_t> processor;
        std::vector<uint8_t> gl;
        expectTheCompositorsPicture(tree, *layers, &processor, &gl);
        if (HasFatalFailure()) {
            FrameNode::deleteNode(&tree);
            return;
        }
        if (c.sharpen) {
            bottom->setSharpenEnable(false);
            const std::optional<layered::Layers> plain = encoder::directLayers(tree, kLayeredFrameW, kLayeredFrameH);
            ASSERT_EQ(plain.has_value(), c.scale > 0.0);
            if (plain) {
                const uint8_t* unsharpened = converter.draw(*plain);
                ASSERT_NE(unsharpened, nullptr);
                EXPECT_GT(comparePictures(processor, std::vector<uint8_t>(unsharpened, unsharpened + processor.size())).mean,
                          0.5);
            }
        }
        if (c.scale > 0.0) {
            // The inset's centre pixel is the inset's picture, not the bottom clip's.
            const layered::Inset& inset = *layers->inset;
            const int x = inset.left + inset.width / 2;
            const int y = inset.bottom + inset.height / 2;
            const size_t at = (static_cast<size_t>(y) * kLayeredFrameW + static_cast<size_t>(x)) * 4;
            EXPECT_EQ(processor[at + 3], 255);
            EXPECT_LE(std::abs(static_cast<int>(processor[at]) - static_cast<int>(gl[at])), 1);
        }
        FrameNode::deleteNode(&tree);
    }
}

// A canvas-sized clip changed only by colour filters that have a processor form (the colour editor's
// plain settings, a LUT's lattice at full strength or mixed), alone or under an opaque inset: the
// processor runs the filters on the rows it converts and draws the compositor's picture (converted,
// through each filter's pass, placed, the inset blended over it) within the same tolerances; the
// filters really change it. A LUT whose program does more keeps GL.
TEST_F(LayeredFrame, ColourFiltersOfTheBottomClipAreMadeAsTheCompositorMakesThem) {
    FW_GL_UNAVAILABLE_IF(!current_, "no GL context");
    WarmLookLibrary library;
    const std::string& warm = library.warm;
    ASSERT_FALSE(warm.empty());
    std::string shaper = "LUT_1D_SIZE 3\nLUT_3D_SIZE 2\n0 0 0\n0.7 0.7 0.7\n1 1 1\n";
    shaper += fwtest::cubeText(2, fwtest::swapRedBlue).substr(std::string("LUT_3D_SIZE 2\n").size());
    fwtest::writeText(library.dir / "shaper.cube", shaper);
    const std::string shaped = ClipAttribute(false)->importLutFile(library.dir / "shaper.cube", "");
    ASSERT_FALSE(shaped.empty());
    using Change = std::function<void(CVideoAttribute&)>;
    const Change brightness = [](CVideoAttribute& a) { a.setColorValue(CColorEditor::kBrightness, nullptr, 20.0); };
    const Change lutAndBrightness = [&](CVideoAttribute& a) {
        a.setLut(warm, nullptr);
        brightness(a);
    };
    const Change mixedLut = [&](CVideoAttribute& a) {
        a.setLut(warm, nullptr);
        a.setLutStrength(nullptr, 0.6f);
        a.setColorValue(CColorEditor::kContrast, nullptr, 30.0);
    };
    // The general program's white balance, a tone control and an HSL range, after a LUT.
    const Change lutAndGeneral = [&](CVideoAttribute& a) {
        a.setLut(warm, nullptr);
        a.setColorValue(CColorEditor::kTemperature, nullptr, -25.0);
        a.setColorValue(CColorEditor::kShadows, nullptr, 40.0);
        a.setHSL(CColorEditor::kBlue, CColorEditor::kLum, 30, nullptr);
    };
    struct Case {
        const char* name;
        Change change;
        bool inset;
    };
    const Case cases[] = {
        {"brightened alone", brightness, false},
        {"a LUT and the colour editor's general settings under an inset", lutAndGeneral, true},
        {"a LUT and brightness alone", lutAndBrightness, false},
        {"a LUT and brightness under an inset", lutAndBrightness, true},
        {"a LUT at 60 % and contrast under an inset", mixedLut, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CVideoAttribute> bottom = ClipAttribute(false);
        std::unique_ptr<CVideoAttribute> top = ClipAttribute(true);
        c.change(*bottom);
        FrameNode* tree = LayeredFrameMediaNode(testsrc2Frame(AV_PIX_FMT_YUV420P, kLayeredFrameW, kLayeredFrameH, folder_.Path()), bottom.get());
        ASSERT_NE(tree->frame, nullptr);
        if (c.inset) {
            Place(*top, 0.16, 0.75, 0.75);
            tree = TwoLayers(tree, LayeredFrameMediaNode(gradientFrame(AV_PIX_FMT_NV12, kLayeredFrameW, kLayeredFrameH), top.get()));
        }
        const std::optional<layered::Layers> layers = encoder::directLayers(tree, kLayeredFrameW, kLayeredFrameH);
        if (!layers) {
            ADD_FAILURE() << "not drawn in layers";
            FrameNode::deleteNode(&tree);
            continue;
        }
        EXPECT_TRUE(layers->colour);
        EXPECT_EQ(layers->inset.has_value(), c.inset);
        std::vector<uint8_t> processor;
        std::vector<uint8_t> gl;
        expectTheCompositorsPicture(tree, *layers, &processor, &gl);
        if (HasFatalFailure()) {
            FrameNode::deleteNode(&tree);
            break;
        }
        layered::Layers plain = *layers;
        plain.colour = nullptr;
        encoder::LayeredFrameConverter converter;
        const uint8_t* unchanged = converter.draw(plain);
        ASSERT_NE(unchanged, nullptr);
        EXPECT_GT(comparePictures(processor, std::vector<uint8_t>(unchanged, unchanged + processor.size())).mean, 2.0);
        FrameNode::deleteNode(&tree);
    }
    // Trees with a LUT that keep GL: its program does more than the lattice, or the clip has a filter
    // that is not pixel by pixel, is moved or scaled, or is of ten bits.
    const std::pair<const char*, Change> kept[] = {
        {"a LUT with a shaper curve", [&](CVideoAttribute& a) { a.setLut(shaped, nullptr); }},
        {"a LUT and a vignette",
         [&](CVideoAttribute& a) {
             a.setLut(warm, nullptr);
             a.setVignetteParam(CVignetteEditor::kAmount, -40, nullptr);
         }},
        {"a LUT and the unsharp mask",
         [&](CVideoAttribute& a) {
             a.setLut(warm, nullptr);
             a.setSharpenEnable(true);
         }},
        {"a LUT, moved",
         [&](CVideoAttribute& a) {
             a.setLut(warm, nullptr);
             a.setPos(nullptr, 0.3, 0.5);
         }},
        {"a LUT, scaled",
         [&](CVideoAttribute& a) {
             a.setLut(warm, nullptr);
             a.setScale(nullptr, 0.5);
         }},
    };
    for (const auto& [name, change] : kept) {
        SCOPED_TRACE(name);
        std::unique_ptr<CVideoAttribute> bottom = ClipAttribute(false);
        change(*bottom);
        FrameNode* tree = LayeredFrameMediaNode(makeFrame(AV_PIX_FMT_YUV420P, kLayeredFrameW, kLayeredFrameH), bottom.get());
        EXPECT_FALSE(encoder::directLayers(tree, kLayeredFrameW, kLayeredFrameH).has_value()) << "went to the processor";
        FrameNode::deleteNode(&tree);
    }
    {
        SCOPED_TRACE("a LUT on a 10-bit picture");
        std::unique_ptr<CVideoAttribute> bottom = ClipAttribute(false);
        bottom->setLut(warm, nullptr);
        FrameNode* tree = LayeredFrameMediaNode(makeFrame(AV_PIX_FMT_YUV420P10LE, kLayeredFrameW, kLayeredFrameH), bottom.get());
        EXPECT_FALSE(encoder::directLayers(tree, kLayeredFrameW, kLayeredFrameH).has_value()) << "went to the processor";
        FrameNode::deleteNode(&tree);
    }
}

// A still picture fitted inside the canvas with its colour changed (the colour editor's plain and
// general settings, a LUT at full and part strength): drawn on the processor as the compositor draws
// it, bars and all, and unlike the unchanged picture; its frames changed alike are the kept frame
// again, and one with a setting changed is drawn afresh.
TEST_F(LayeredFrame, AStillsColourFiltersAreMadeAsTheCompositorMakesThemAndKeptWhileTheyStay) {
    FW_GL_UNAVAILABLE_IF(!current_, "no GL context");
    WarmLookLibrary library;
    const std::string& warm = library.warm;
    ASSERT_FALSE(warm.empty());
    using Change = std::function<void(CVideoAttribute&)>;
    struct Case {
        const char* name;
        int format;
        int width;
        int height;
        Change change;
    };
    const Case cases[] = {
        {"an RGB still of 4:3 larger than the canvas, brightened (linear shrink)", AV_PIX_FMT_RGB24, 400, 300,
         [](CVideoAttribute& a) { a.setColorValue(CColorEditor::kBrightness, nullptr, 20.0); }},
        {"an RGB still shrunk below half, the general settings after a LUT (triangular shrink)", AV_PIX_FMT_RGB24,
         640, 480,
         [&](CVideoAttribute& a) {
             a.setLut(warm, nullptr);
             a.setColorValue(CColorEditor::kTemperature, nullptr, -25.0);
             a.setColorValue(CColorEditor::kShadows, nullptr, 40.0);
             a.setHSL(CColorEditor::kBlue, CColorEditor::kLum, 30, nullptr);
         }},
        {"a YUV still at its own size, a LUT at 60 % and contrast", AV_PIX_FMT_YUV420P, 240, 180,
         [&](CVideoAttribute& a) {
             a.setLut(warm, nullptr);
             a.setLutStrength(nullptr, 0.6f);
             a.setColorValue(CColorEditor::kContrast, nullptr, 30.0);
         }},
    };
    std::array<uint8_t, 4> black{0, 0, 0, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CVideoAttribute> attribute = ClipAttribute(false, c.width, c.height);
        c.change(*attribute);
        AVFrame* picture = c.format == AV_PIX_FMT_RGB24 ? LayeredFrameRgbStill(c.width, c.height, folder_.Path())
                                                        : testsrc2Frame(c.format, c.width, c.height, folder_.Path());
        ASSERT_NE(picture, nullptr);
        // Each frame's tree, as the timeline makes it of the still's source.
        const auto stillTree = [&] {
            FrameNode* tree = LayeredFrameMediaNode(av_frame_clone(picture), attribute.get());
            tree->still = true;
            return tree;
        };
        FrameNode* tree = stillTree();
        const std::optional<layered::Layers> layers = encoder::directLayers(tree, kLayeredFrameW, kLayeredFrameH, &black);
        if (!layers || !layers->inset) {
            ADD_FAILURE() << "not drawn in layers";
            FrameNode::deleteNode(&tree);
            av_frame_free(&picture);
            continue;
        }
        EXPECT_TRUE(layers->inset->colour);
        EXPECT_FALSE(layers->inset->colourIdentity.empty());
        std::vector<uint8_t> processor;
        std::vector<uint8_t> gl;
        expectTheCompositorsPicture(tree, *layers, &processor, &gl);
        if (HasFatalFailure()) {
            FrameNode::deleteNode(&tree);
            av_frame_free(&picture);
            break;
        }
        const layered::Inset& inset = *layers->inset;
        int barsOff = 0;
        for (int y = 0; y < kLayeredFrameH; ++y) {
            for (int x = 0; x < kLayeredFrameW; ++x) {
                const bool inside = x >= inset.left && x < inset.left + inset.width && y >= inset.bottom &&
                                    y < inset.bottom + inset.height;
                const size_t at = (static_cast<size_t>(y) * kLayeredFrameW + static_cast<size_t>(x)) * 4;
                for (size_t k = 0; !inside && k < 4; ++k) {
                    barsOff += processor[at + k] != black[k] || gl[at + k] != black[k] ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(barsOff, 0) << "bar samples not the clear colour";
        layered::Layers plain = *layers;
        plain.inset->colour = nullptr;
        plain.inset->colourIdentity.clear();
        encoder::LayeredFrameConverter unchanged;
        const uint8_t* drawn = unchanged.draw(plain);
        EXPECT_NE(drawn, nullptr);
        if (drawn != nullptr) {
            EXPECT_GT(comparePictures(processor, std::vector<uint8_t>(drawn, drawn + processor.size())).mean, 2.0);
        }
        FrameNode::deleteNode(&tree);

        // The export's frames: judged and converted one after another.
        encoder::LayeredFrameConverter converter;
        const auto convert = [&](bool* kept) -> AVFrame* {
            FrameNode* frameTree = stillTree();
            const std::optional<layered::Layers> judged =
                encoder::directLayers(frameTree, kLayeredFrameW, kLayeredFrameH, &black);
            std::string error;
            AVFrame* made = judged ? converter.convert(*judged, AV_PIX_FMT_YUV420P, &error) : nullptr;
            *kept = converter.lastWasKeptStill();
            FrameNode::deleteNode(&frameTree);
            EXPECT_NE(made, nullptr) << error;
            return made;
        };
        bool kept = true;
        AVFrame* first = convert(&kept);
        EXPECT_FALSE(kept);
        AVFrame* again = convert(&kept);
        EXPECT_TRUE(kept) << "changed alike, the still is drawn again";
        attribute->setColorValue(CColorEditor::kBrightness, nullptr, 35.0);
        AVFrame* brighter = convert(&kept);
        EXPECT_FALSE(kept) << "another brightness served by the kept frame";
        if (first != nullptr && again != nullptr && brighter != nullptr) {
            EXPECT_EQ(again->data[0], first->data[0]);
            EXPECT_NE(brighter->data[0], first->data[0]);
            EXPECT_NE(std::memcmp(brighter->data[0] + static_cast<ptrdiff_t>(kLayeredFrameH / 2) * brighter->linesize[0],
                                  first->data[0] + static_cast<ptrdiff_t>(kLayeredFrameH / 2) * first->linesize[0],
                                  static_cast<size_t>(kLayeredFrameW)),
                      0);
        }
        av_frame_free(&first);
        av_frame_free(&again);
        av_frame_free(&brighter);
        av_frame_free(&picture);
    }
}

// A lone clip fitted inside the canvas over its clear colour, drawn on the processor (an RGB still
// flipped upright and shrunk by the base transform's linear or triangular kernel, a YUV clip converted
// and shrunk, each at most placed on whole pixels) against the compositor's picture of the same tree:
// inside areas of one colour within a level, mean under a tenth of a level, the bars the clear colour
// exactly, and the picture upright (its top rows are the still's top rows).
TEST_F(LayeredFrame, ALonePlacedClipOverTheClearColourIsTheCompositorsPicture) {
    FW_GL_UNAVAILABLE_IF(!current_, "no GL context");
    struct Case {
        const char* name;
        int format;
        int width;
        int height;
        std::array<float, 4> clear;
    } cases[] = {
        {"an RGB still of 4:3 larger than the canvas (0.6, linear)",
         AV_PIX_FMT_RGB24,
         400,
         300,
         {0.0f, 0.0f, 0.0f, 1.0f}},
        {"an RGB still of 4:3 shrunk below half (triangular)",
         AV_PIX_FMT_RGB24,
         640,
         480,
         {0.0f, 0.0f, 0.0f, 1.0f}},
        {"an RGB still over a slate clear colour", AV_PIX_FMT_RGB24, 400, 300, {0.2f, 0.4f, 0.6f, 1.0f}},
        {"an RGB still of 4:3 at its own size", AV_PIX_FMT_RGB24, 240, 180, {0.0f, 0.0f, 0.0f, 1.0f}},
        {"an RGB still twice the canvas", AV_PIX_FMT_RGB24, 640, 360, {0.0f, 0.0f, 0.0f, 1.0f}},
        {"a YUV clip twice the canvas", AV_PIX_FMT_YUV420P, 640, 360, {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CVideoAttribute> attribute = ClipAttribute(false, c.width, c.height);
        AVFrame* picture = c.format == AV_PIX_FMT_RGB24
                               ? LayeredFrameRgbStill(c.width, c.height, folder_.Path())
                               : testsrc2Frame(c.format, c.width, c.height, folder_.Path());
        ASSERT_NE(picture, nullptr);
        FrameNode* tree = LayeredFrameMediaNode(picture, attribute.get());
        std::array<uint8_t, 4> clear{};
        for (size_t i = 0; i < 4; ++i) {
            clear[i] = static_cast<uint8_t>(std::lround(c.clear[i] * 255.0f));
        }
        const std::optional<layered::Layers> layers =
            encoder::directLayers(tree, kLayeredFrameW, kLayeredFrameH, &clear);
        ASSERT_TRUE(layers.has_value());
        encoder::LayeredFrameConverter converter;
        const uint8_t* drawn = converter.draw(*layers);
        ASSERT_NE(drawn, nullptr);
        const std::vector<uint8_t> processor(
            drawn, drawn + static_cast<size_t>(kLayeredFrameW) * kLayeredFrameH * 4);
        const std::vector<uint8_t> gl = composited(tree, c.clear);
        ASSERT_EQ(gl.size(), processor.size());
        const FlatDifference flat = compareFlatAreas(gl, processor, kLayeredFrameW, kLayeredFrameH, 2);
        EXPECT_LE(flat.largest, 1);
        EXPECT_GT(flat.count, kLayeredFrameW * kLayeredFrameH / 10) << "the picture has areas of one colour";
        EXPECT_LT(comparePictures(gl, processor).mean, 0.1);
        const layered::Inset& inset = *layers->inset;
        int barsOff = 0;
        for (int y = 0; y < kLayeredFrameH; ++y) {
            for (int x = 0; x < kLayeredFrameW; ++x) {
                if (x >= inset.left && x < inset.left + inset.width && y >= inset.bottom &&
                    y < inset.bottom + inset.height) {
                    continue;
                }
                const size_t at = (static_cast<size_t>(y) * kLayeredFrameW + static_cast<size_t>(x)) * 4;
                for (size_t k = 0; k < 4; ++k) {
                    barsOff += processor[at + k] != clear[k] || gl[at + k] != clear[k] ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(barsOff, 0) << "bar samples not the clear colour";
        if (c.format == AV_PIX_FMT_RGB24 && inset.shrink == layered::Shrink::None) {
            // Upright: the canvas's top row inside the inset is the still's first row.
            const size_t top =
                (static_cast<size_t>(kLayeredFrameH - 1) * kLayeredFrameW + static_cast<size_t>(inset.left)) *
                4;
            for (int x = 0; x < inset.width; ++x) {
                for (size_t k = 0; k < 3; ++k) {
                    ASSERT_EQ(processor[top + static_cast<size_t>(x) * 4 + k],
                              picture->data[0][x * 3 + static_cast<int>(k)])
                        << "column " << x;
                }
            }
        }
        FrameNode::deleteNode(&tree);
    }
}

// A still picture alone over the clear colour is drawn once: while its frames show the same buffer
// in the same place, in the same format, the converter hands on the frame it made (the same bytes,
// no drawing); another buffer, placement, clear colour or format draws again, and so does anything
// after a release. RGB and YUV stills alike; a clip's pictures are never held (its decoder's
// buffers stay its own).
TEST(LayeredFrameStill, AStillAloneIsDrawnOnceWhileItsFramesShowTheSame) {
    fwtest::TempFolder folder;
    std::unique_ptr<CVideoAttribute> attribute = ClipAttribute(false, 640, 480);
    AVFrame* still = LayeredFrameRgbStill(640, 480, folder.Path());
    ASSERT_NE(still, nullptr);
    std::array<uint8_t, 4> black{0, 0, 0, 255};
    std::array<uint8_t, 4> slate{51, 102, 153, 255};
    // What the export's step does with each frame's tree: judge it, convert it, free the tree.
    encoder::LayeredFrameConverter converter;
    bool ofStill = true;  // whether the trees' pictures come from a still picture's source
    auto convert = [&](AVFrame* picture, std::array<uint8_t, 4>* clear, int format, bool* kept) -> AVFrame* {
        FrameNode* tree = LayeredFrameMediaNode(picture, attribute.get());
        tree->still = ofStill;
        const std::optional<layered::Layers> layers = encoder::directLayers(tree, kLayeredFrameW, kLayeredFrameH, clear);
        std::string error;
        AVFrame* made = layers ? converter.convert(*layers, format, &error) : nullptr;
        *kept = converter.lastWasKeptStill();
        FrameNode::deleteNode(&tree);
        EXPECT_NE(made, nullptr) << error;
        return made;
    };
    auto samePictures = [](const AVFrame* a, const AVFrame* b) {
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane == 0 ? a->height : AV_CEIL_RSHIFT(a->height, 1);
            const int bytes = plane == 0 ? a->width : AV_CEIL_RSHIFT(a->width, 1);
            for (int row = 0; row < rows; ++row) {
                if (std::memcmp(a->data[plane] + static_cast<ptrdiff_t>(row) * a->linesize[plane],
                                b->data[plane] + static_cast<ptrdiff_t>(row) * b->linesize[plane],
                                static_cast<size_t>(bytes)) != 0) {
                    return false;
                }
            }
        }
        return true;
    };
    bool kept = true;
    AVFrame* first = convert(av_frame_clone(still), &black, AV_PIX_FMT_YUV420P, &kept);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(kept) << "the first frame is drawn";
    // Each frame's tree holds its own reference to the picture, freed with the tree.
    for (int frame = 0; frame < 3; ++frame) {
        AVFrame* again = convert(av_frame_clone(still), &black, AV_PIX_FMT_YUV420P, &kept);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(kept) << "frame " << frame;
        EXPECT_EQ(again->data[0], first->data[0]) << "the kept frame's own buffer";
        av_frame_free(&again);
    }
    // The same samples in another buffer: drawn again, to the same bytes.
    AVFrame* copy = av_frame_alloc();
    ASSERT_NE(copy, nullptr);
    copy->format = still->format;
    copy->width = still->width;
    copy->height = still->height;
    ASSERT_GE(av_frame_get_buffer(copy, 0), 0);
    ASSERT_GE(av_frame_copy(copy, still), 0);
    AVFrame* fromCopy = convert(copy, &black, AV_PIX_FMT_YUV420P, &kept);
    ASSERT_NE(fromCopy, nullptr);
    EXPECT_FALSE(kept);
    EXPECT_NE(fromCopy->data[0], first->data[0]);
    EXPECT_TRUE(samePictures(fromCopy, first));
    av_frame_free(&fromCopy);
    // Back to the still's own buffer (the copy's frame is the one kept), then another clear colour,
    // then another format: drawn again each time.
    AVFrame* back = convert(av_frame_clone(still), &black, AV_PIX_FMT_YUV420P, &kept);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(kept) << "the copy's frame was kept";
    av_frame_free(&back);
    AVFrame* slateFrame = convert(av_frame_clone(still), &slate, AV_PIX_FMT_YUV420P, &kept);
    ASSERT_NE(slateFrame, nullptr);
    EXPECT_FALSE(kept) << "another clear colour";
    EXPECT_FALSE(samePictures(slateFrame, first));
    av_frame_free(&slateFrame);
    AVFrame* other = convert(av_frame_clone(still), &slate, AV_PIX_FMT_YUV422P, &kept);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->format, AV_PIX_FMT_YUV422P);
    EXPECT_FALSE(kept) << "another format";
    av_frame_free(&other);
    // Another placement of the same buffer.
    attribute->setPos(nullptr, 0.45, 0.5);
    AVFrame* moved = convert(av_frame_clone(still), &slate, AV_PIX_FMT_YUV422P, &kept);
    ASSERT_NE(moved, nullptr);
    EXPECT_FALSE(kept) << "another placement";
    av_frame_free(&moved);
    attribute->setPos(nullptr, 0.5, 0.5);
    // A release lets the kept frame and its picture go.
    EXPECT_TRUE(converter.holdsMemory());
    converter.release();
    EXPECT_FALSE(converter.holdsMemory());
    EXPECT_EQ(av_buffer_get_ref_count(still->buf[0]), 1) << "the picture is no longer held";
    AVFrame* afterRelease = convert(av_frame_clone(still), &black, AV_PIX_FMT_YUV420P, &kept);
    ASSERT_NE(afterRelease, nullptr);
    EXPECT_FALSE(kept);
    EXPECT_TRUE(samePictures(afterRelease, first));
    av_frame_free(&afterRelease);
    converter.release();
    av_frame_free(&first);
    av_frame_free(&still);

    // A YUV still (a WebP's, a HEIC's) is kept as well; a clip's picture shown the same way is drawn
    // each time and never held.
    AVFrame* yuv = testsrc2Frame(AV_PIX_FMT_YUV420P, 640, 480, folder.Path());
    ASSERT_NE(yuv, nullptr);
    for (const bool still : {true, false}) {
        SCOPED_TRACE(still ? "a YUV still" : "a clip");
        ofStill = still;
        AVFrame* firstOfIt = nullptr;
        for (int frame = 0; frame < 3; ++frame) {
            AVFrame* made = convert(av_frame_clone(yuv), &black, AV_PIX_FMT_YUV420P, &kept);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(kept, still && frame > 0) << "frame " << frame;
            if (firstOfIt == nullptr) {
                firstOfIt = made;
                continue;
            }
            EXPECT_TRUE(samePictures(made, firstOfIt));
            av_frame_free(&made);
        }
        EXPECT_EQ(av_buffer_get_ref_count(yuv->buf[0]), still ? 2 : 1) << "held only for a still";
        av_frame_free(&firstOfIt);
        converter.release();
    }
    av_frame_free(&yuv);
}

// A green screen on the overlay track, keyed by its chroma key and laid over the main track's clip:
// keyed at its own size and placed as it is, enlarged by the transformer's linear sampling after the
// key, or shrunk by the base transform before it, then blended over the clip below. The processor
// draws the compositor's picture within the same tolerances; where the screen is green the clip
// below shows, elsewhere the inset's own picture.
TEST_F(LayeredFrame, AChromaKeyedInsetIsBlendedAsTheCompositorBlendsIt) {
    FW_GL_UNAVAILABLE_IF(!current_, "no GL context");
    // Green on the left, a ramp from green to grey across the middle (the mask's soft range), the
    // smooth picture on the right; BT.709 limited range, as undescribed streams read.
    auto screen = [](int width, int height) {
        AVFrame* frame = gradientFrame(AV_PIX_FMT_YUV420P, width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width * 2 / 3; ++x) {
                const double t = x < width / 3 ? 0.0 : (x - width / 3) / double(width / 3);
                frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(std::lround(173 + t * (126 - 173)));
                if (y % 2 == 0 && x % 2 == 0) {
                    frame->data[1][(y / 2) * frame->linesize[1] + x / 2] = static_cast<uint8_t>(std::lround(42 + t * 86));
                    frame->data[2][(y / 2) * frame->linesize[2] + x / 2] = static_cast<uint8_t>(std::lround(26 + t * 102));
                }
            }
        }
        return frame;
    };
    struct Case {
        const char* name;
        int insetWidth;  // the inset's picture
        int insetHeight;
        double scale;  // of the canvas's area
        double x;
        double y;
        int smoothness;  // the key's, 0 for a hard step
        bool brightened;  // the clip below
        layered::Shrink shrink;
    };
    const Case cases[] = {
        {"keyed at its own size", 160, 90, 0.25, 0.25, 0.75, 23, false, layered::Shrink::None},
        {"keyed and enlarged 1.2 times over a brightened clip", 160, 90, 0.36, 0.5, 0.5, 23, true,
         layered::Shrink::Linear},
        {"shrunk to 0.4 (triangular), then keyed", 320, 180, 0.16, 0.75, 0.75, 23, false,
         layered::Shrink::Triangular},
        {"shrunk to 0.6 (linear), then keyed, over a brightened clip", 320, 180, 0.36, 0.5, 0.5, 10, true,
         layered::Shrink::Linear},
        {"a hard key at its own size", 160, 90, 0.25, 0.75, 0.25, 0, false, layered::Shrink::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CVideoAttribute> bottom = ClipAttribute(false);
        std::unique_ptr<CVideoAttribute> top = ClipAttribute(true, c.insetWidth, c.insetHeight);
        if (c.brightened) {
            bottom->setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
        }
        top->setChromaKeyEnable(true);
        top->setChromaKeyColor(0, 255, 0, nullptr);
        top->setChromaKeyParam(CChromaKey::kSmoothness, c.smoothness, nullptr);
        Place(*top, c.scale, c.x, c.y);
        FrameNode* tree = TwoLayers(
            LayeredFrameMediaNode(testsrc2Frame(AV_PIX_FMT_YUV420P, kLayeredFrameW, kLayeredFrameH, folder_.Path()), bottom.get()),
            LayeredFrameMediaNode(screen(c.insetWidth, c.insetHeight), top.get()));
        ASSERT_NE(tree->children[0]->frame, nullptr);
        const std::optional<layered::Layers> layers = encoder::directLayers(tree, kLayeredFrameW, kLayeredFrameH);
        if (!layers || !layers->inset) {
            ADD_FAILURE() << "not drawn in layers";
            FrameNode::deleteNode(&tree);
            continue;
        }
        const layered::Inset& inset = *layers->inset;
        EXPECT_TRUE(inset.key.has_value());
        EXPECT_EQ(inset.shrink, c.shrink);
        std::vector<uint8_t> processor;
        std::vector<uint8_t> gl;
        expectTheCompositorsPicture(tree, *layers, &processor, &gl);
        if (HasFatalFailure()) {
            FrameNode::deleteNode(&tree);
            break;
        }
        // The bottom clip alone, as the processor draws it.
        layered::Layers alone = *layers;
        alone.inset.reset();
        encoder::LayeredFrameConverter converter;
        const uint8_t* below = converter.draw(alone);
        ASSERT_NE(below, nullptr);
        auto at = [&](double fx, double fy) {
            const int x = inset.left + static_cast<int>(fx * inset.width);
            const int y = inset.bottom + static_cast<int>(fy * inset.height);
            return (static_cast<size_t>(y) * kLayeredFrameW + static_cast<size_t>(x)) * 4;
        };
        // Green: the clip below shows.
        const size_t green = at(0.15, 0.5);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_LE(std::abs(int(processor[green + k]) - int(below[green + k])), 1) << "channel " << k;
        }
        // The inset's own picture: not the clip below.
        const size_t own = at(0.85, 0.5);
        int apart = 0;
        for (size_t k = 0; k < 3; ++k) {
            apart = std::max(apart, std::abs(int(processor[own + k]) - int(below[own + k])));
        }
        EXPECT_GT(apart, 8);
        FrameNode::deleteNode(&tree);
    }
}

// The preview of such a tree in a view of the canvas's size is drawn on the processor (no clip through
// the chain's passes) and shows the compositor's picture within the same tolerances; in a smaller
// view the chain draws it.
TEST_F(LayeredFrame, ThePreviewDrawsLayersOnTheProcessorAtTheCanvasSize) {
    FW_GL_UNAVAILABLE_IF(!current_, "no GL context");
    std::unique_ptr<CVideoAttribute> bottom = ClipAttribute(false);
    std::unique_ptr<CVideoAttribute> top = ClipAttribute(true);
    bottom->setSharpenEnable(true);
    Place(*top, 0.16, 0.75, 0.75);
    FrameNode* tree = TwoLayers(LayeredFrameMediaNode(testsrc2Frame(AV_PIX_FMT_YUV420P, kLayeredFrameW, kLayeredFrameH, folder_.Path()), bottom.get()),
                                LayeredFrameMediaNode(gradientFrame(AV_PIX_FMT_NV12, kLayeredFrameW, kLayeredFrameH), top.get()));
    ASSERT_NE(tree->children[0]->frame, nullptr);
    const std::vector<uint8_t> gl = composited(tree);
    int chainRenders = -1;
    const std::vector<uint8_t> preview = previewed(tree, &chainRenders);
    EXPECT_EQ(chainRenders, 0) << "a clip went through the chain";
    ASSERT_EQ(preview.size(), gl.size());
    EXPECT_LE(compareFlatAreas(gl, preview, kLayeredFrameW, kLayeredFrameH, 2).largest, 1);
    EXPECT_LT(comparePictures(gl, preview).mean, 0.1);
    // A view of half the canvas: the chain draws both clips.
    EXPECT_EQ(chainRendersInAHalfView(tree), 2);
    FrameNode::deleteNode(&tree);
}

// The preview shows a still alone from the pixels it drew for the frame before while its frames show
// the same picture in the same place, changed alike: the same pixels as a renderer drawing it afresh;
// a moved or brightened still, or a clip's picture shown the same way, is drawn again.
TEST_F(LayeredFrame, ThePreviewShowsAStillAgainWithoutDrawingIt) {
    FW_GL_UNAVAILABLE_IF(!current_, "no GL context");
    std::unique_ptr<CVideoAttribute> attribute = ClipAttribute(false, 640, 480);
    AVFrame* still = LayeredFrameRgbStill(640, 480, folder_.Path());
    ASSERT_NE(still, nullptr);
    pool_ = std::make_unique<TexturePool>();
    CFrameRenderer preview(false, LayeredFrameCountingChain::make());
    preview.setCanvasSize(kLayeredFrameW, kLayeredFrameH);
    preview.setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // One frame's tree of the picture, shown and let go as the preview's player does.
    auto show = [&](AVFrame* picture, bool ofStill) {
        FrameNode* tree = LayeredFrameMediaNode(picture, attribute.get());
        tree->still = ofStill;
        pool_->prepareFrame(tree);
        layeredFrameGChainRenders = 0;
        std::vector<uint8_t> pixels;
        if (preview.render(tree, kLayeredFrameW, kLayeredFrameH, {}, 1.0)) {
            pixels = readTexture(preview.getOutputTexture());
        }
        EXPECT_EQ(layeredFrameGChainRenders, 0) << "drawn on the processor";
        releaseTextures(tree);
        FrameNode::deleteNode(&tree);
        return pixels;
    };
    auto afresh = [&](AVFrame* picture) {
        FrameNode* tree = LayeredFrameMediaNode(picture, attribute.get());
        tree->still = true;
        int chainRenders = -1;
        std::vector<uint8_t> pixels = previewed(tree, &chainRenders, {0.0f, 0.0f, 0.0f, 0.0f});
        FrameNode::deleteNode(&tree);
        return pixels;
    };
    const std::vector<uint8_t> first = show(av_frame_clone(still), true);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(preview.stillsShownAgain(), 0);
    for (int frame = 1; frame <= 2; ++frame) {
        EXPECT_EQ(show(av_frame_clone(still), true), first) << "frame " << frame;
        EXPECT_EQ(preview.stillsShownAgain(), frame);
    }
    EXPECT_EQ(first, afresh(av_frame_clone(still)));
    attribute->setPos(nullptr, 0.45, 0.5);
    const std::vector<uint8_t> moved = show(av_frame_clone(still), true);
    EXPECT_EQ(preview.stillsShownAgain(), 2) << "a moved still is drawn";
    EXPECT_NE(moved, first);
    EXPECT_EQ(moved, afresh(av_frame_clone(still)));
    attribute->setPos(nullptr, 0.5, 0.5);
    // Brightened, it is drawn afresh once, then shown again while its frames are brightened alike.
    attribute->setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
    const std::vector<uint8_t> brighter = show(av_frame_clone(still), true);
    EXPECT_EQ(preview.stillsShownAgain(), 2) << "a brightened still is drawn";
    EXPECT_NE(brighter, first);
    EXPECT_EQ(brighter, afresh(av_frame_clone(still)));
    EXPECT_EQ(show(av_frame_clone(still), true), brighter);
    EXPECT_EQ(preview.stillsShownAgain(), 3);
    attribute->setColorValue(CColorEditor::kBrightness, nullptr, 0.0);
    EXPECT_EQ(show(av_frame_clone(still), true), first);
    EXPECT_EQ(preview.stillsShownAgain(), 3) << "the still is drawn again without its change";
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(show(av_frame_clone(still), false), first);
    }
    EXPECT_EQ(preview.stillsShownAgain(), 3) << "a clip's picture is drawn each time";
    av_frame_free(&still);
}

// Frames the export draws without GL, previewed in a view of the canvas's size over a transparent or
// an opaque black clear colour (the preview's and the export's): a clip pillarboxed, a still placed
// between bars, a pillarboxed clip under the effect library's grey filter, and the library's
// dissolve between two pillarboxed clips, between sides placed apart (the whole canvas and a
// pillarboxed clip, a brightened clip and a pillarboxed one) and such a mix under the grey filter.
// The preview draws each on the processor (no clip through the chain's passes) and shows what its
// full chain shows: in areas of one colour within 2 levels, and a mean below a level in each channel,
// alpha too (a mix placed apart is blended over the clear colour's). Over a slate clear colour the
// grey filter's bars and the mix placed apart would differ: those trees keep the chain.
TEST_F(LayeredFrame, ThePreviewDrawsTheExportsProcessorFramesAsItsFullChainDoes) {
    FW_GL_UNAVAILABLE_IF(!current_, "no GL context");
    ScratchDir dir;
    ASSERT_NE(fwtest::VideoEffectLibraryEntry(dir / "plugins", "basic_Fade"), nullptr)
        << "libvidfx offers no dissolve";
    ASSERT_NE(fwtest::VideoEffectLibraryEntry(dir / "plugins", "basic_color_gray"), nullptr)
        << "libvidfx offers no grey filter";
    const std::array<float, 4> transparent{0.0f, 0.0f, 0.0f, 0.0f};
    const std::array<float, 4> black{0.0f, 0.0f, 0.0f, 1.0f};
    const std::array<float, 4> slate{0.2f, 0.4f, 0.6f, 1.0f};
    // What a tree's nodes point at, kept until the tree is gone.
    struct Held {
        std::vector<std::unique_ptr<CVideoAttribute>> attributes;
        std::vector<std::unique_ptr<IItemVideoEffect>> effects;
    };
    enum class Picture { Whole, Pillarboxed, Still, Brightened };
    auto clip = [&](Held& held, Picture picture) {
        const bool narrow = picture == Picture::Pillarboxed || picture == Picture::Still;
        const int width = narrow ? 240 : kLayeredFrameW;  // 4:3 at the canvas's height
        held.attributes.push_back(ClipAttribute(false, width, kLayeredFrameH));
        if (picture == Picture::Brightened) {
            held.attributes.back()->setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
        }
        AVFrame* frame = picture == Picture::Still ? LayeredFrameRgbStill(width, kLayeredFrameH, folder_.Path())
                                                   : testsrc2Frame(AV_PIX_FMT_YUV420P, width, kLayeredFrameH,
                                                                   folder_.Path());
        return LayeredFrameMediaNode(frame, held.attributes.back().get());
    };
    auto effect = [&](Held& held, FrameNode* node, const char* name, double progress) {
        held.effects.emplace_back(CVideoFilterMgr::instance().createItemVideoEffect(name));
        EffectLayer layer;
        layer.effect = held.effects.back().get();
        layer.progress = progress;
        layer.duration = 1.0;
        node->groupEffects.push_back(layer);
        return &node->groupEffects.back();
    };
    auto dissolve = [&](Held& held, Picture from, Picture to, double progress) {
        FrameNode* outgoing = clip(held, from);
        FrameNode* incoming = FrameNode::create(0.0);
        incoming->isGroup = true;
        incoming->children.push_back(clip(held, to));
        effect(held, outgoing, "basic_Fade", progress)->nodes.push_back(incoming);
        return outgoing;
    };
    auto greyPillarboxed = [&](Held& held) {
        FrameNode* tree = clip(held, Picture::Pillarboxed);
        effect(held, tree, "basic_color_gray", 0.5);
        return tree;
    };
    using Build = std::function<FrameNode*(Held&)>;
    const struct Case {
        const char* name;
        Build build;
        const std::array<float, 4>* clear;
        bool onProcessor;
    } cases[] = {
        {"a clip pillarboxed", [&](Held& h) { return clip(h, Picture::Pillarboxed); }, &transparent, true},
        {"a still pillarboxed", [&](Held& h) { return clip(h, Picture::Still); }, &transparent, true},
        {"a still pillarboxed over opaque black", [&](Held& h) { return clip(h, Picture::Still); }, &black, true},
        {"a pillarboxed clip under the grey filter", greyPillarboxed, &transparent, true},
        {"a pillarboxed clip under the grey filter over opaque black", greyPillarboxed, &black, true},
        {"a dissolve of two pillarboxed clips",
         [&](Held& h) { return dissolve(h, Picture::Pillarboxed, Picture::Pillarboxed, 0.3); }, &transparent, true},
        {"a dissolve from the whole canvas to a pillarboxed clip",
         [&](Held& h) { return dissolve(h, Picture::Whole, Picture::Pillarboxed, 0.3); }, &transparent, true},
        {"a dissolve from a brightened clip to a pillarboxed one over opaque black",
         [&](Held& h) { return dissolve(h, Picture::Brightened, Picture::Pillarboxed, 0.6); }, &black, true},
        {"a dissolve from a pillarboxed clip to the whole canvas under the grey filter",
         [&](Held& h) {
             FrameNode* tree = dissolve(h, Picture::Pillarboxed, Picture::Whole, 0.7);
             effect(h, tree, "basic_color_gray", 0.5);
             return tree;
         },
         &transparent, true},
        {"a pillarboxed clip under the grey filter over a slate clear colour", greyPillarboxed, &slate, false},
        {"a dissolve from the whole canvas to a pillarboxed clip over a slate clear colour",
         [&](Held& h) { return dissolve(h, Picture::Whole, Picture::Pillarboxed, 0.3); }, &slate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A tree for each drawing: a node's picture is uploaded once.
        Held held;
        FrameNode* tree = c.build(held);
        int chainRenders = -1;
        const std::vector<uint8_t> preview = previewed(tree, &chainRenders, *c.clear);
        FrameNode::deleteNode(&tree);
        tree = c.build(held);
        int fullChainRenders = -1;
        const std::vector<uint8_t> full =
            previewed(tree, &fullChainRenders, *c.clear, std::make_unique<LayeredFrameChainOnly>());
        FrameNode::deleteNode(&tree);
        EXPECT_GT(fullChainRenders, 0);
        if (!c.onProcessor) {
            EXPECT_EQ(chainRenders, fullChainRenders) << "drawn on the processor";
            continue;
        }
        EXPECT_EQ(chainRenders, 0) << "a clip went through the chain";
        ASSERT_EQ(preview.size(), full.size());
        ASSERT_EQ(preview.size(), static_cast<size_t>(kLayeredFrameW) * kLayeredFrameH * 4);
        const FlatDifference flat = compareFlatAreas(full, preview, kLayeredFrameW, kLayeredFrameH, 2);
        EXPECT_LE(flat.largest, 2);
        EXPECT_GT(flat.count, kLayeredFrameW * kLayeredFrameH / 10) << "the picture has areas of one colour";
        // Every channel, alpha too (where the bars show through a mix, it is the blend's).
        double total[4] = {};
        int largest[4] = {};
        for (size_t i = 0; i < full.size(); ++i) {
            const int d = std::abs(static_cast<int>(full[i]) - static_cast<int>(preview[i]));
            total[i % 4] += d;
            largest[i % 4] = std::max(largest[i % 4], d);
        }
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_LT(total[k] / static_cast<double>(full.size() / 4), 1.0)
                << "channel " << k << ", largest " << largest[k];
        }
    }
    // In a view of half the canvas the chain draws them: here both sides of a mix placed apart.
    Held held;
    FrameNode* tree = dissolve(held, Picture::Whole, Picture::Pillarboxed, 0.3);
    EXPECT_EQ(chainRendersInAHalfView(tree), 2);
    FrameNode::deleteNode(&tree);
}

// A picture that cannot be drawn so is refused, never drawn half: an inset outside the canvas, a
// picture the conversion does not take, a kernel wider than the picture.
TEST_F(LayeredFrame, LayersThatCannotBeDrawnAreRefused) {
    FW_GL_UNAVAILABLE_IF(!current_, "no GL context");
    AVFrame* picture = makeFrame(AV_PIX_FMT_YUV420P, kLayeredFrameW, kLayeredFrameH);
    fillYuv8(picture, 120, 128, 128);
    AVFrame* inset = makeFrame(AV_PIX_FMT_YUV420P, 64, 36);
    fillYuv8(inset, 200, 90, 90);
    AVFrame* deep = makeFrame(AV_PIX_FMT_YUV420P10LE, kLayeredFrameW, kLayeredFrameH);
    layered::Layers layers;
    layers.picture = picture;
    layers.inset = layered::Inset{};
    layers.inset->picture = inset;
    layers.inset->width = 64;
    layers.inset->height = 36;
    layers.inset->left = kLayeredFrameW - 60;  // reaches 4 pixels out
    encoder::LayeredFrameConverter converter;
    EXPECT_EQ(converter.draw(layers), nullptr);
    layers.inset->left = kLayeredFrameW - 64;
    EXPECT_NE(converter.draw(layers), nullptr);
    layers.inset->width = 32;  // not the picture's size, and no shrink
    EXPECT_EQ(converter.draw(layers), nullptr);
    layers.inset.reset();
    layers.picture = deep;
    std::string error;
    EXPECT_EQ(converter.convert(layers, AV_PIX_FMT_YUV420P, &error), nullptr);
    EXPECT_FALSE(error.empty());
    layers.picture = picture;
    layers.sharpen = layered::Sharpening{};
    layers.sharpen->taps = 0;
    EXPECT_EQ(converter.draw(layers), nullptr);
    layers.sharpen->taps = 2;
    layers.sharpen->weights[0] = 1.0f;
    AVFrame* frame = converter.convert(layers, AV_PIX_FMT_YUV420P, &error);
    ASSERT_NE(frame, nullptr) << error;
    EXPECT_EQ(frame->width, kLayeredFrameW);
    EXPECT_EQ(frame->height, kLayeredFrameH);
    EXPECT_EQ(frame->format, AV_PIX_FMT_YUV420P);
    EXPECT_TRUE(converter.holdsMemory());
    converter.release();
    EXPECT_FALSE(converter.holdsMemory());
    av_frame_free(&frame);
    av_frame_free(&picture);
    av_frame_free(&inset);
    av_frame_free(&deep);
}

}  // namespace
