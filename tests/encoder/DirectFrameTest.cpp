// Frames that skip compositing: which trees show a decoded picture unchanged (over the real clip
// attribute and speed attribute), and that such a picture handed on directly is the picture the
// compositor makes of it (real GL, the real output file with the export's RGBA-to-YUV filter, test
// pictures from FFmpeg's test source).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "ExportSupport.h"
#include "GlTestSupport.h"
#include "RawCanvasExport.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CSpeedAttribute.h"
#include "attr/CVideoAttribute.h"
#include "base/FileUtil.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/VideoEffectTypes.h"
#include "encoder/CGLEncoder.h"
#include "encoder/DirectFrame.h"
#include "encoder/OutputMediaFile.h"
#include "frame/EffectLayer.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/ShaderCompiler.h"
#include "player/PlayerSource.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"
#include "support/VideoEffectLibrary.h"
#include "vfilter/CColorEditor.h"
#include "vfilter/CVideoTransformer.h"

namespace {

constexpr int kDirectFrameW = 64;
constexpr int kDirectFrameH = 36;
constexpr size_t kLuma = static_cast<size_t>(kDirectFrameW) * kDirectFrameH;
constexpr size_t kFrameBytes = kLuma * 3 / 2;

// `count` frames of FFmpeg's colourful test source as raw BT.709 limited-range yuv420p.
std::string TestPictures(int count) {
    auto out = fwtest::RunCapture({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                   "testsrc2=size=" + std::to_string(kDirectFrameW) + "x" + std::to_string(kDirectFrameH) + ":rate=25",
                                   "-frames:v", std::to_string(count), "-vf",
                                   "scale=out_color_matrix=bt709:out_range=tv", "-f", "rawvideo", "-pix_fmt",
                                   "yuv420p", "-"});
    return out ? *out : std::string();
}

AVFrame* FrameFromBytes(const std::string& bytes, size_t index) {
    AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P, kDirectFrameW, kDirectFrameH);
    const char* at = bytes.data() + index * kFrameBytes;
    const int widths[3] = {kDirectFrameW, kDirectFrameW / 2, kDirectFrameW / 2};
    const int heights[3] = {kDirectFrameH, kDirectFrameH / 2, kDirectFrameH / 2};
    for (int plane = 0; plane < 3; ++plane) {
        for (int row = 0; row < heights[plane]; ++row) {
            std::memcpy(frame->data[plane] + static_cast<ptrdiff_t>(row) * frame->linesize[plane], at, widths[plane]);
            at += widths[plane];
        }
    }
    return frame;
}

FrameNode* MediaNode(AVFrame* frame, double time = 0.0) {
    FrameNode* node = FrameNode::create(time);
    node->frame = frame;
    return node;
}

// An output file as the export sets it up for RGBA composites (flipped and converted to BT.709
// yuv420p by the video filter), writing raw frames; without RGBA input it has no filter graph and
// takes yuv420p frames only.
// Pushes the trees through a GL encoder (direct pictures allowed or not) into a fresh output of the
// canvas's size.
std::string Export(const ScratchDir& dir, const char* name, const std::vector<FrameNode*>& trees, bool direct,
                   CGLEncoder::FrameCounts* counts, bool rgbaInput = true, int canvasWidth = kDirectFrameW,
                   int canvasHeight = kDirectFrameH, const std::array<float, 4>* clear = nullptr) {
    fwtest::RawCanvasExport how;
    how.width = canvasWidth;
    how.height = canvasHeight;
    how.direct = direct;
    how.rgbaInput = rgbaInput;
    how.clear = clear;
    return fwtest::ExportTrees(dir, name, trees, how, counts);
}

class DirectFrame : public ::testing::Test {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
        // The clips' programs: the transformer places a picture of another shape.
        exporttest::BuildClipPrograms();
    }
};

}  // namespace

namespace {

// Crops the clip to its middle width x height pixels as the crop editor does (`more` edits the
// window further before the crop is committed).
void DirectFrameCrop(CVideoAttribute& attribute, double width, double height,
                     const std::function<void()>& more = {}) {
    attribute.startCrop(nullptr, nullptr, nullptr, nullptr, true);
    attribute.setCropWidth(-1.0, width);
    attribute.setCropHeight(-1.0, height);
    if (more) {
        more();
    }
    attribute.stopCrop();
}

}  // namespace

// Which trees go on without GL: a lone opaque picture at the canvas size (alone, in a group of one,
// under a clip attribute left as it is), or such a picture of the canvas's shape between half the
// canvas and the canvas, or of another shape fitted inside the canvas by its attribute at its own
// size or enlarged at most twice on even pixels (scaled on the processor: at once when it reads as
// BT.709 limited range, through RGB otherwise); anything that changes or adds to it, or another
// size or placing, keeps GL.
TEST(DirectPicture, OnlyAnUntouchedCanvasSizedPictureGoesOnDirectly) {
    enum Scaled { kNo, kAsItIs, kThroughRgb };
    struct Case {
        const char* name;
        bool direct;
        Scaled scaled;
        std::function<void(FrameNode*& tree, CVideoAttribute& attribute, CSpeedAttribute& speed)> change;
    };
    auto frameOf = [](int format, int width, int height) { return makeFrame(format, width, height); };
    // A stream of another size whose clip attribute fits it inside the canvas, as the player sets
    // it up for such a stream.
    auto fitted = [&](FrameNode* tree, CVideoAttribute& attribute, int format, int width, int height) {
        av_frame_free(&tree->frame);
        tree->frame = frameOf(format, width, height);
        attribute.getTransformer()->setBaseInfo(false, width, height, {kDirectFrameW, kDirectFrameH}, true);
    };
    const Case cases[] = {
        {"a plain picture", true, kNo, [](FrameNode*&, CVideoAttribute&, CSpeedAttribute&) {}},
        {"nv12", true, kNo,
         [&](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_NV12, kDirectFrameW, kDirectFrameH);
         }},
        {"in a group of one", true, kNo,
         [](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             FrameNode* group = FrameNode::create(0.0);
             group->isGroup = true;
             group->children.push_back(tree);
             tree = group;
         }},
        {"the display aspect of the canvas", true, kNo,
         [](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) { tree->displayAspect = 16.0 / 9.0; }},
        {"half the size", false, kAsItIs,
         [&](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_YUV420P, kDirectFrameW / 2, kDirectFrameH / 2);
         }},
        {"half the size in NV12", false, kAsItIs,
         [&](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_NV12, kDirectFrameW / 2, kDirectFrameH / 2);
         }},
        {"half the size, read as BT.601", false, kThroughRgb,
         [&](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_YUV420P, kDirectFrameW / 2, kDirectFrameH / 2);
             tree->colour = described(AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
         }},
        {"half the size in full range", false, kThroughRgb,
         [&](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_YUVJ420P, kDirectFrameW / 2, kDirectFrameH / 2);
         }},
        {"pillarboxed at its own size", false, kAsItIs,
         [&](FrameNode*& tree, CVideoAttribute& a, CSpeedAttribute&) { fitted(tree, a, AV_PIX_FMT_YUV420P, 48, 36); }},
        {"pillarboxed, enlarged 1.5 times", false, kAsItIs,
         [&](FrameNode*& tree, CVideoAttribute& a, CSpeedAttribute&) { fitted(tree, a, AV_PIX_FMT_YUV420P, 32, 24); }},
        {"letterboxed at its own size in NV12", false, kAsItIs,
         [&](FrameNode*& tree, CVideoAttribute& a, CSpeedAttribute&) { fitted(tree, a, AV_PIX_FMT_NV12, 64, 24); }},
        {"pillarboxed, read as BT.601", false, kThroughRgb,
         [&](FrameNode*& tree, CVideoAttribute& a, CSpeedAttribute&) {
             fitted(tree, a, AV_PIX_FMT_YUV420P, 32, 24);
             tree->colour = described(AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
         }},
        {"pillarboxed off the even pixels", false, kNo,  // a bar of 1 pixel each side
         [&](FrameNode*& tree, CVideoAttribute& a, CSpeedAttribute&) { fitted(tree, a, AV_PIX_FMT_YUV420P, 62, 36); }},
        {"letterboxed off whole pixels", false, kNo,  // fitted at 64 x 34.29
         [&](FrameNode*& tree, CVideoAttribute& a, CSpeedAttribute&) { fitted(tree, a, AV_PIX_FMT_YUV420P, 56, 30); }},
        {"pillarboxed, enlarged three times", false, kNo,
         [&](FrameNode*& tree, CVideoAttribute& a, CSpeedAttribute&) { fitted(tree, a, AV_PIX_FMT_YUV420P, 16, 12); }},
        {"of another shape, stretched over the canvas", false, kNo,  // its attribute fits the canvas's shape
         [&](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_YUV420P, 48, 36);
         }},
        {"cropped to its middle, letterboxed", false, kAsItIs,
         [&](FrameNode*&, CVideoAttribute& a, CSpeedAttribute&) { DirectFrameCrop(a, 48, 24); }},
        {"cropped to its middle, read as BT.601", false, kThroughRgb,
         [&](FrameNode*& tree, CVideoAttribute& a, CSpeedAttribute&) {
             DirectFrameCrop(a, 32, 16);
             tree->colour = described(AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
         }},
        {"cropped off even pixels", false, kNo,
         [&](FrameNode*&, CVideoAttribute& a, CSpeedAttribute&) { DirectFrameCrop(a, 50, 24); }},
        {"cropped off its middle", false, kNo,
         [&](FrameNode*&, CVideoAttribute& a, CSpeedAttribute&) {
             DirectFrameCrop(a, 48, 24, [&a] {
                 double x = 0.0, y = 0.0, xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
                 a.getCropPos(&x, &y, &xMin, &xMax, &yMin, &yMax, -1.0);
                 a.setCropPos(-1.0, xMin, yMin);
             });
         }},
        {"cropped and turned", false, kNo,
         [&](FrameNode*&, CVideoAttribute& a, CSpeedAttribute&) {
             DirectFrameCrop(a, 48, 24, [&a] { a.setCropDegree(-1.0, 10.0); });
         }},
        {"cropped and sharpened", false, kNo,
         [&](FrameNode*&, CVideoAttribute& a, CSpeedAttribute&) {
             DirectFrameCrop(a, 48, 24);
             a.setSharpenEnable(true);
         }},
        {"pillarboxed and sharpened", false, kNo,
         [&](FrameNode*& tree, CVideoAttribute& a, CSpeedAttribute&) {
             fitted(tree, a, AV_PIX_FMT_YUV420P, 32, 24);
             a.setSharpenEnable(true);
         }},
        {"pillarboxed and moved by the user", false, kNo,
         [&](FrameNode*& tree, CVideoAttribute& a, CSpeedAttribute&) {
             fitted(tree, a, AV_PIX_FMT_YUV420P, 32, 24);
             a.setPos(nullptr, 0.4, 0.5);
         }},
        {"pillarboxed and scaled by the user", false, kNo,
         [&](FrameNode*& tree, CVideoAttribute& a, CSpeedAttribute&) {
             fitted(tree, a, AV_PIX_FMT_YUV420P, 32, 24);
             a.setScale(nullptr, 0.5);
         }},
        {"a quarter of the size", false, kNo,
         [&](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_YUV420P, kDirectFrameW / 4, kDirectFrameH / 4);
         }},
        {"larger than the canvas", false, kNo,
         [&](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_YUV420P, kDirectFrameW * 2, kDirectFrameH * 2);
         }},
        {"smaller, of another shape", false, kNo,
         [&](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_YUV420P, kDirectFrameW / 2, kDirectFrameH / 2 + 4);
         }},
        {"half the size, another display aspect", false, kNo,
         [&](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_YUV420P, kDirectFrameW / 2, kDirectFrameH / 2);
             tree->displayAspect = 4.0 / 3.0;
         }},
        {"half the size, ten bits", false, kNo,
         [&](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_YUV420P10LE, kDirectFrameW / 2, kDirectFrameH / 2);
         }},
        {"half the size and sharpened", false, kNo,
         [&](FrameNode*& tree, CVideoAttribute& a, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_YUV420P, kDirectFrameW / 2, kDirectFrameH / 2);
             a.setSharpenEnable(true);
         }},
        {"half the size and scaled by the user", false, kNo,
         [&](FrameNode*& tree, CVideoAttribute& a, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_YUV420P, kDirectFrameW / 2, kDirectFrameH / 2);
             a.setScale(nullptr, 0.5);
         }},
        {"half the size and twice as fast", false, kAsItIs,
         [&](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute& s) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_YUV420P, kDirectFrameW / 2, kDirectFrameH / 2);
             ASSERT_TRUE(s.setConstantSpeed(2.0));
         }},
        {"half the size in a group of two", false, kNo,
         [&](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_YUV420P, kDirectFrameW / 2, kDirectFrameH / 2);
             FrameNode* group = FrameNode::create(0.0);
             group->isGroup = true;
             group->children = {tree, MediaNode(makeFrame(AV_PIX_FMT_YUV420P, kDirectFrameW / 2, kDirectFrameH / 2))};
             tree = group;
         }},
        {"RGBA", false, kNo,
         [&](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_RGBA, kDirectFrameW, kDirectFrameH);
         }},
        {"full range", false, kNo,
         [](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) { tree->frame->color_range = AVCOL_RANGE_JPEG; }},
        {"another display aspect", false, kNo,
         [](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) { tree->displayAspect = 4.0 / 3.0; }},
        {"rotated by its stream", false, kNo,
         [](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) { tree->rotation = 90; }},
        {"dropped", false, kNo, [](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) { tree->skip = true; }},
        {"a group of two", false, kNo,
         [](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             FrameNode* group = FrameNode::create(0.0);
             group->isGroup = true;
             group->children = {tree, MediaNode(makeFrame(AV_PIX_FMT_YUV420P, kDirectFrameW, kDirectFrameH))};
             tree = group;
         }},
        {"a clip effect", false, kNo,
         [](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) { tree->clipEffects.emplace_back(); }},
        {"a group effect", false, kNo,
         [](FrameNode*& tree, CVideoAttribute&, CSpeedAttribute&) {
             FrameNode* group = FrameNode::create(0.0);
             group->isGroup = true;
             group->children.push_back(tree);
             group->groupEffects.emplace_back();
             tree = group;
         }},
        {"half opacity", false, kNo,
         [](FrameNode*&, CVideoAttribute& a, CSpeedAttribute&) { a.setBlendOpacity(nullptr, 0.5); }},
        {"scaled", false, kNo, [](FrameNode*&, CVideoAttribute& a, CSpeedAttribute&) { a.setScale(nullptr, 0.5); }},
        {"moved", false, kNo, [](FrameNode*&, CVideoAttribute& a, CSpeedAttribute&) { a.setPos(nullptr, 0.4, 0.5); }},
        {"turned", false, kNo, [](FrameNode*&, CVideoAttribute& a, CSpeedAttribute&) { a.setAngle(nullptr, 10.0); }},
        {"mirrored", false, kNo, [](FrameNode*&, CVideoAttribute& a, CSpeedAttribute&) { a.setHFlip(true, nullptr); }},
        {"brightened", false, kNo,
         [](FrameNode*&, CVideoAttribute& a, CSpeedAttribute&) { a.setColorValue(3, nullptr, 20.0); }},
        {"sharpened", false, kNo, [](FrameNode*&, CVideoAttribute& a, CSpeedAttribute&) { a.setSharpenEnable(true); }},
        {"chroma keyed", false, kNo,
         [](FrameNode*&, CVideoAttribute& a, CSpeedAttribute&) { a.setChromaKeyEnable(true); }},
        // A speed change picks the picture a frame shows; the compositor draws it as at normal speed.
        {"twice as fast", true, kNo,
         [](FrameNode*&, CVideoAttribute&, CSpeedAttribute& s) { ASSERT_TRUE(s.setConstantSpeed(2.0)); }},
        {"half as fast", true, kNo,
         [](FrameNode*&, CVideoAttribute&, CSpeedAttribute& s) { ASSERT_TRUE(s.setConstantSpeed(0.5)); }},
        {"played backwards", true, kNo,
         [](FrameNode*&, CVideoAttribute&, CSpeedAttribute& s) { ASSERT_TRUE(s.setReversePlay(true, true)); }},
        {"half as fast and brightened", false, kNo,
         [](FrameNode*&, CVideoAttribute& a, CSpeedAttribute& s) {
             ASSERT_TRUE(s.setConstantSpeed(0.5));
             a.setColorValue(3, nullptr, 20.0);
         }},
        {"played backwards and moved", false, kNo,
         [](FrameNode*&, CVideoAttribute& a, CSpeedAttribute& s) {
             ASSERT_TRUE(s.setReversePlay(true, true));
             a.setPos(nullptr, 0.4, 0.5);
         }},
        {"half the size, twice as fast and scaled by the user", false, kNo,
         [&](FrameNode*& tree, CVideoAttribute& a, CSpeedAttribute& s) {
             av_frame_free(&tree->frame);
             tree->frame = frameOf(AV_PIX_FMT_YUV420P, kDirectFrameW / 2, kDirectFrameH / 2);
             ASSERT_TRUE(s.setConstantSpeed(2.0));
             a.setScale(nullptr, 0.5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clip's attribute as the player sets it up for a canvas-sized stream on the main track.
        CVideoAttribute attribute(nullptr, 0);
        attribute.initBaseInfo(false, kDirectFrameW, kDirectFrameH, {kDirectFrameW, kDirectFrameH}, 0);
        attribute.setBaseInfo(0.0, 3.0, 3.0, 0.0, 0.0, 3.0);
        auto* speed = new CSpeedAttribute(nullptr, false, 3.0, 25.0);
        VideoSource source(nullptr, nullptr, nullptr, speed, &attribute);
        FrameNode* picture = MediaNode(makeFrame(AV_PIX_FMT_YUV420P, kDirectFrameW, kDirectFrameH));
        picture->videoAttribute = &attribute;
        picture->mediaSource = &source;
        FrameNode* tree = picture;
        c.change(tree, attribute, *speed);
        const AVFrame* direct = encoder::directPicture(tree, kDirectFrameW, kDirectFrameH);
        EXPECT_EQ(direct != nullptr, c.direct);
        if (direct != nullptr) {
            EXPECT_EQ(direct, picture->frame);
        }
        const std::optional<encoder::ScaledPicture> scaled = encoder::scaledPicture(tree, kDirectFrameW, kDirectFrameH);
        EXPECT_EQ(scaled.has_value(), c.scaled != kNo);
        if (scaled) {
            // A cropped picture is a view of the decoded one's middle.
            if (scaled->cropped != nullptr) {
                EXPECT_EQ(scaled->picture, scaled->cropped.get());
                EXPECT_EQ(scaled->picture->data[0], picture->frame->data[0] +
                                                        (picture->frame->height - scaled->picture->height) / 2 *
                                                            picture->frame->linesize[0] +
                                                        (picture->frame->width - scaled->picture->width) / 2);
            } else {
                EXPECT_EQ(scaled->picture, picture->frame);
            }
            EXPECT_EQ(scaled->asItIs, c.scaled == kAsItIs);
        }
        FrameNode::deleteNode(&tree);
    }
}

// A transition's effect item that states its mix.
class DirectFrameMixEffect : public IItemVideoEffect {
public:
    explicit DirectFrameMixEffect(std::string description, int32_t type = VE_TYPE_TRANSITION)
        : description_(std::move(description)), type_(type) {}
    bool Init() override { return true; }
    double GetDuration() override { return 1.0; }
    bool Cut(double, double) override { return false; }
    void StartCutLimit(double&, double&) override {}
    void EndCutLimit(double&, double&) override {}
    ObjectAttribute* Clone() override { return new DirectFrameMixEffect(description_, type_); }
    void CopyFrom(const ObjectAttribute*) override {}
    void* GetUI() override { return nullptr; }
    bool CanAdjustSpeed() override { return false; }
    void registerTimelineRefreshEvent(void*, RefreshFunc) override {}
    std::string getEffectId() override { return "mix"; }
    int32_t getType() override { return type_; }
    std::string getEffectName() override { return "mix"; }
    std::string getEffectDescribe() override { return {}; }
    int getAttachedFrameCount() override { return 1; }
    void setDuration(double) override {}
    std::vector<IVEProperty*> getUniversalProperties() const override { return {}; }
    void handleEffect(uint32_t, uint32_t, std::vector<uint32_t>, double, double, int, int) override {}
    void copy(const IItemVideoEffect*) override {}
    void RefreshTiemLine() override {}
    std::string getMixDescription() override { return description_; }

private:
    std::string description_;
    int32_t type_;
};

// Which dissolves of clips fitted between bars the processor mixes: a crossfade of two clips of one
// shape that their attributes fit alike inside the canvas (pillarboxed 1.5 times here), over a black
// clear colour, whatever their pixel layout, reading or speed, and a crossfade of sides fitted into
// different parts of the canvas (mixed apart). The compositor leaves each side's bars transparent,
// mixes and blends over the clear colour: any other clear colour, a mix that adds a colour, or a side
// otherwise changed keep GL.
TEST(DirectPicture, OnlyCrossfadesOfClipsFittedAlikeBetweenBlackBarsAreMixedThere) {
    constexpr const char* kCrossfade = R"({"mix": "crossfade"})";
    constexpr const char* kDip = R"({"mix": "dip", "colour": [0.2, 0.5, 0.9], "phase": 0.3})";
    using A = CVideoAttribute;
    struct Case {
        const char* name;
        bool mixed;
        std::array<uint8_t, 4> clear;
        const char* mix;
        std::function<void(FrameNode* from, FrameNode* to, A& fromAttribute, A& toAttribute, CSpeedAttribute& speed)>
            change;
    };
    constexpr std::array<uint8_t, 4> kBlack{0, 0, 0, 255};
    const auto fitted = [](FrameNode* node, A& attribute, int format, int width, int height) {
        av_frame_free(&node->frame);
        node->frame = makeFrame(format, width, height);
        attribute.getTransformer()->setBaseInfo(false, width, height, {kDirectFrameW, kDirectFrameH}, true);
    };
    DirectFrameMixEffect grey(R"({"change": "grey-of-largest"})", VE_TYPE_FILTER);
    DirectFrameMixEffect silent("", VE_TYPE_FILTER);
    const auto filterLayer = [](DirectFrameMixEffect& effect) {
        EffectLayer layer;
        layer.effect = &effect;
        layer.progress = 0.5;
        layer.duration = 2.0;
        return layer;
    };
    const Case cases[] = {
        {"a crossfade of two pillarboxed clips", true, kBlack, kCrossfade,
         [](FrameNode*, FrameNode*, A&, A&, CSpeedAttribute&) {}},
        {"the incoming clip in NV12, read as BT.601", true, kBlack, kCrossfade,
         [&](FrameNode*, FrameNode* to, A&, A& t, CSpeedAttribute&) {
             fitted(to, t, AV_PIX_FMT_NV12, 32, 24);
             to->colour = described(AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
         }},
        {"the outgoing clip twice as fast", true, kBlack, kCrossfade,
         [](FrameNode*, FrameNode*, A&, A&, CSpeedAttribute& s) { ASSERT_TRUE(s.setConstantSpeed(2.0)); }},
        {"over a clear colour other than black",
         false,
         {51, 102, 153, 255},
         kCrossfade,
         [](FrameNode*, FrameNode*, A&, A&, CSpeedAttribute&) {}},
        {"a dip to a colour", false, kBlack, kDip, [](FrameNode*, FrameNode*, A&, A&, CSpeedAttribute&) {}},
        // Sides placed apart are mixed as such (see the dissolves placed apart below).
        {"the incoming clip of another shape", true, kBlack, kCrossfade,
         [&](FrameNode*, FrameNode* to, A&, A& t, CSpeedAttribute&) {
             fitted(to, t, AV_PIX_FMT_YUV420P, 48, 24);
         }},
        {"the incoming clip of another shape over a clear colour other than black",
         false,
         {51, 102, 153, 255},
         kCrossfade,
         [&](FrameNode*, FrameNode* to, A&, A& t, CSpeedAttribute&) {
             fitted(to, t, AV_PIX_FMT_YUV420P, 48, 24);
         }},
        {"the incoming clip of another shape in a dip", false, kBlack, kDip,
         [&](FrameNode*, FrameNode* to, A&, A& t, CSpeedAttribute&) {
             fitted(to, t, AV_PIX_FMT_YUV420P, 48, 24);
         }},
        {"the incoming clip at its own size in the same place", true, kBlack, kCrossfade,
         [&](FrameNode*, FrameNode* to, A&, A& t, CSpeedAttribute&) {
             fitted(to, t, AV_PIX_FMT_YUV420P, 48, 36);
         }},
        {"the outgoing clip moved by the user", false, kBlack, kCrossfade,
         [](FrameNode*, FrameNode*, A& f, A&, CSpeedAttribute&) { f.setPos(nullptr, 0.4, 0.5); }},
        {"the incoming clip scaled by the user", false, kBlack, kCrossfade,
         [](FrameNode*, FrameNode*, A&, A& t, CSpeedAttribute&) { t.setScale(nullptr, 0.5); }},
        {"the incoming clip brightened", false, kBlack, kCrossfade,
         [](FrameNode*, FrameNode*, A&, A& t, CSpeedAttribute&) { t.setColorValue(3, nullptr, 20.0); }},
        {"the outgoing clip sharpened", false, kBlack, kCrossfade,
         [](FrameNode*, FrameNode*, A& f, A&, CSpeedAttribute&) { f.setSharpenEnable(true); }},
        {"the incoming clip ten bits", false, kBlack, kCrossfade,
         [&](FrameNode*, FrameNode* to, A&, A& t, CSpeedAttribute&) {
             fitted(to, t, AV_PIX_FMT_YUV420P10LE, 32, 24);
         }},
        {"the incoming clip pillarboxed off even pixels", false, kBlack, kCrossfade,
         [&](FrameNode*, FrameNode* to, A&, A& t, CSpeedAttribute&) {
             fitted(to, t, AV_PIX_FMT_YUV420P, 62, 36);
         }},
        // Filters over the mix of sides placed apart: only those that state their pixel change, after it.
        {"the incoming clip of another shape, the mix grey", true, kBlack, kCrossfade,
         [&](FrameNode* from, FrameNode* to, A&, A& t, CSpeedAttribute&) {
             fitted(to, t, AV_PIX_FMT_YUV420P, 48, 24);
             from->groupEffects.push_back(filterLayer(grey));
         }},
        {"the incoming clip of another shape, the mix under a filter stating nothing", false, kBlack, kCrossfade,
         [&](FrameNode* from, FrameNode* to, A&, A& t, CSpeedAttribute&) {
             fitted(to, t, AV_PIX_FMT_YUV420P, 48, 24);
             from->groupEffects.push_back(filterLayer(silent));
         }},
        {"the incoming clip of another shape, the grey before the mix", false, kBlack, kCrossfade,
         [&](FrameNode* from, FrameNode* to, A&, A& t, CSpeedAttribute&) {
             fitted(to, t, AV_PIX_FMT_YUV420P, 48, 24);
             from->groupEffects.insert(from->groupEffects.begin(), filterLayer(grey));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectFrameMixEffect effect(c.mix);
        A fromAttribute(nullptr, 0);
        A toAttribute(nullptr, 0);
        for (A* attribute : {&fromAttribute, &toAttribute}) {
            attribute->initBaseInfo(false, 32, 24, {kDirectFrameW, kDirectFrameH}, 0);
            attribute->setBaseInfo(0.0, 3.0, 3.0, 0.0, 0.0, 3.0);
        }
        auto* speed = new CSpeedAttribute(nullptr, false, 3.0, 25.0);
        VideoSource source(nullptr, nullptr, nullptr, speed, &fromAttribute);
        FrameNode* from = MediaNode(makeFrame(AV_PIX_FMT_YUV420P, 32, 24));
        FrameNode* to = MediaNode(makeFrame(AV_PIX_FMT_YUV420P, 32, 24));
        from->videoAttribute = &fromAttribute;
        from->mediaSource = &source;
        to->videoAttribute = &toAttribute;
        EffectLayer layer;
        layer.effect = &effect;
        layer.progress = 0.5;
        layer.duration = 1.0;
        layer.nodes.push_back(to);  // owned by the outgoing node from here on
        from->groupEffects.push_back(layer);
        c.change(from, to, fromAttribute, toAttribute, *speed);
        const std::optional<encoder::MixedPictures> mix = encoder::directMix(from, kDirectFrameW, kDirectFrameH, &c.clear);
        EXPECT_EQ(mix.has_value(), c.mixed);
        if (mix && mix->apart) {
            EXPECT_EQ(mix->fromPlaced, (yuvrgba::PlacedRect{8, 0, 48, 36}));
            EXPECT_EQ(mix->toPlaced, (yuvrgba::PlacedRect{0, 2, 64, 32}));
            EXPECT_EQ(mix->changes.size(), from->groupEffects.size() - 1) << "the grey after the mix";
        } else if (mix) {
            ASSERT_TRUE(mix->placed.has_value());
            EXPECT_EQ(*mix->placed, (yuvrgba::PlacedRect{8, 0, 48, 36}));
            EXPECT_EQ(mix->from, from->frame);
            EXPECT_EQ(mix->to, to->frame);
            EXPECT_FLOAT_EQ(mix->weights.to, 0.5f);
        }
        // Without the clear colour only mixes over the whole canvas are taken.
        EXPECT_FALSE(encoder::directMix(from, kDirectFrameW, kDirectFrameH).has_value());
        FrameNode::deleteNode(&from);
    }
}

// Which clips changed by filters the processor draws: a clip shown as the processor scales it (or at
// the canvas size over the whole canvas) whose own group effects are filters that each state their
// change of every pixel from that pixel alone (the largest channel's grey), in the order they come; a
// picture between bars only over an opaque black clear colour (the compositor changes it with its bars
// transparent). A filter stating nothing, something damaged or unknown, a transition, an effect that
// reads the background or more inputs, a filter over a group of the clip, or a clip otherwise changed
// keeps GL.
TEST(DirectPicture, OnlyClipsChangedByFiltersStatingTheirPixelChangeAreChangedThere) {
    constexpr const char* kGrey = R"({"change": "grey-of-largest"})";
    using A = CVideoAttribute;
    struct Case {
        const char* name;
        size_t changes;  // 0: kept on GL
        bool barred;
        std::array<uint8_t, 4> clear;
        std::function<void(FrameNode*& tree, A& attribute,
                           std::vector<std::unique_ptr<DirectFrameMixEffect>>& effects)>
            change;
    };
    constexpr std::array<uint8_t, 4> kBlack{0, 0, 0, 255};
    using Effects = std::vector<std::unique_ptr<DirectFrameMixEffect>>;
    // A layer of a new effect item stating `description`, appended to the node's group effects.
    const auto layerOf = [](FrameNode* node, Effects& effects, const char* description,
                            int32_t type = VE_TYPE_FILTER) -> EffectLayer& {
        effects.push_back(std::make_unique<DirectFrameMixEffect>(description, type));
        EffectLayer layer;
        layer.effect = effects.back().get();
        layer.progress = 0.3;
        layer.duration = 2.0;
        node->groupEffects.push_back(layer);
        return node->groupEffects.back();
    };
    const auto fitted = [](FrameNode* node, A& attribute, int format, int width, int height) {
        av_frame_free(&node->frame);
        node->frame = makeFrame(format, width, height);
        attribute.getTransformer()->setBaseInfo(false, width, height, {kDirectFrameW, kDirectFrameH}, true);
    };
    const Case cases[] = {
        {"grey over a canvas-sized clip", 1, false, kBlack,
         [&](FrameNode*& t, A&, Effects& e) { layerOf(t, e, kGrey); }},
        {"grey over a clip of half the size", 1, false, kBlack,
         [&](FrameNode*& t, A& a, Effects& e) {
             fitted(t, a, AV_PIX_FMT_YUV420P, kDirectFrameW / 2, kDirectFrameH / 2);
             layerOf(t, e, kGrey);
         }},
        {"grey over a pillarboxed clip", 1, true, kBlack,
         [&](FrameNode*& t, A& a, Effects& e) {
             fitted(t, a, AV_PIX_FMT_YUV420P, 32, 24);
             layerOf(t, e, kGrey);
         }},
        {"grey over a pillarboxed clip in NV12, read as BT.601", 1, true, kBlack,
         [&](FrameNode*& t, A& a, Effects& e) {
             fitted(t, a, AV_PIX_FMT_NV12, 32, 24);
             t->colour = described(AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
             layerOf(t, e, kGrey);
         }},
        {"grey over a clip cropped to its middle", 1, true, kBlack,
         [&](FrameNode*& t, A& a, Effects& e) {
             DirectFrameCrop(a, 48, 24);
             layerOf(t, e, kGrey);
         }},
        {"grey twice", 2, false, kBlack,
         [&](FrameNode*& t, A&, Effects& e) {
             layerOf(t, e, kGrey);
             layerOf(t, e, kGrey);
         }},
        {"grey over a canvas-sized clip over another clear colour",
         1,
         false,
         {51, 102, 153, 255},
         [&](FrameNode*& t, A&, Effects& e) { layerOf(t, e, kGrey); }},
        {"grey over a pillarboxed clip over another clear colour",
         0,
         true,
         {51, 102, 153, 255},
         [&](FrameNode*& t, A& a, Effects& e) {
             fitted(t, a, AV_PIX_FMT_YUV420P, 32, 24);
             layerOf(t, e, kGrey);
         }},
        {"no filter", 0, false, kBlack, [](FrameNode*&, A&, Effects&) {}},
        {"a filter stating nothing", 0, false, kBlack,
         [&](FrameNode*& t, A&, Effects& e) { layerOf(t, e, ""); }},
        {"a damaged statement", 0, false, kBlack,
         [&](FrameNode*& t, A&, Effects& e) { layerOf(t, e, R"({"change": )"); }},
        {"an unknown change", 0, false, kBlack,
         [&](FrameNode*& t, A&, Effects& e) { layerOf(t, e, R"({"change": "sepia"})"); }},
        {"grey and a filter stating nothing", 0, false, kBlack,
         [&](FrameNode*& t, A&, Effects& e) {
             layerOf(t, e, kGrey);
             layerOf(t, e, "");
         }},
        {"a transition stating the change", 0, false, kBlack,
         [&](FrameNode*& t, A&, Effects& e) { layerOf(t, e, kGrey, VE_TYPE_TRANSITION); }},
        {"an effect reading the background stating it", 0, false, kBlack,
         [&](FrameNode*& t, A&, Effects& e) { layerOf(t, e, kGrey, VE_TYPE_BLEND); }},
        {"a filter with an input of its own", 0, false, kBlack,
         [&](FrameNode*& t, A&, Effects& e) {
             layerOf(t, e, kGrey)
                 .nodes.push_back(MediaNode(makeFrame(AV_PIX_FMT_YUV420P, kDirectFrameW, kDirectFrameH)));
         }},
        {"grey over a group of the clip", 0, false, kBlack,
         [&](FrameNode*& t, A&, Effects& e) {
             FrameNode* group = FrameNode::create(0.0);
             group->isGroup = true;
             group->children.push_back(t);
             t = group;
             layerOf(t, e, kGrey);
         }},
        {"grey over a sharpened clip", 0, false, kBlack,
         [&](FrameNode*& t, A& a, Effects& e) {
             a.setSharpenEnable(true);
             layerOf(t, e, kGrey);
         }},
        {"grey over a brightened clip", 0, false, kBlack,
         [&](FrameNode*& t, A& a, Effects& e) {
             a.setColorValue(3, nullptr, 20.0);
             layerOf(t, e, kGrey);
         }},
        {"grey over a clip scaled by the user", 0, false, kBlack,
         [&](FrameNode*& t, A& a, Effects& e) {
             a.setScale(nullptr, 0.5);
             layerOf(t, e, kGrey);
         }},
        {"grey over a ten-bit clip", 0, false, kBlack,
         [&](FrameNode*& t, A& a, Effects& e) {
             fitted(t, a, AV_PIX_FMT_YUV420P10LE, 32, 24);
             layerOf(t, e, kGrey);
         }},
        {"grey over a clip larger than the canvas", 0, false, kBlack,
         [&](FrameNode*& t, A&, Effects& e) {
             av_frame_free(&t->frame);
             t->frame = makeFrame(AV_PIX_FMT_YUV420P, kDirectFrameW * 2, kDirectFrameH * 2);
             layerOf(t, e, kGrey);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        A attribute(nullptr, 0);
        attribute.initBaseInfo(false, kDirectFrameW, kDirectFrameH, {kDirectFrameW, kDirectFrameH}, 0);
        attribute.setBaseInfo(0.0, 3.0, 3.0, 0.0, 0.0, 3.0);
        Effects effects;
        FrameNode* picture = MediaNode(makeFrame(AV_PIX_FMT_YUV420P, kDirectFrameW, kDirectFrameH));
        picture->videoAttribute = &attribute;
        FrameNode* tree = picture;
        c.change(tree, attribute, effects);
        const std::optional<encoder::ChangedPicture> changed =
            encoder::changedPicture(tree, kDirectFrameW, kDirectFrameH, c.clear);
        EXPECT_EQ(changed.has_value(), c.changes > 0);
        if (changed) {
            EXPECT_EQ(changed->mix.changes.size(), c.changes);
            EXPECT_EQ(changed->mix.to, nullptr);
            EXPECT_EQ(changed->mix.placed.has_value(), c.barred);
            EXPECT_EQ(changed->mix.from,
                      changed->cropped != nullptr ? changed->cropped.get() : picture->frame);
        }
        if (c.changes > 0) {
            EXPECT_FALSE(encoder::scaledPicture(tree, kDirectFrameW, kDirectFrameH).has_value())
                << "a changed picture is no plain scaled one";
        }
        FrameNode::deleteNode(&tree);
    }
}

// The converter hands a picture of the wanted format on as a reference and converts another one.
TEST(DirectPicture, ConverterReferencesOrConverts) {
    AVFrame* yuv = makeFrame(AV_PIX_FMT_YUV420P, kDirectFrameW, kDirectFrameH);
    fillYuv8(yuv, 81, 90, 240);
    encoder::DirectFrameConverter converter;
    std::string error;
    AVFrame* same = converter.convert(yuv, AV_PIX_FMT_YUV420P, &error);
    ASSERT_NE(same, nullptr) << error;
    EXPECT_EQ(same->data[0], yuv->data[0]) << "no copy of a picture already in the format";
    AVFrame* nv12 = converter.convert(yuv, AV_PIX_FMT_NV12, &error);
    ASSERT_NE(nv12, nullptr) << error;
    EXPECT_EQ(nv12->format, AV_PIX_FMT_NV12);
    EXPECT_EQ(nv12->data[0][kDirectFrameW + 1], 81);
    EXPECT_EQ(nv12->data[1][2], 90);
    EXPECT_EQ(nv12->data[1][3], 240);
    av_frame_free(&same);
    av_frame_free(&nv12);
    av_frame_free(&yuv);
}

// Pictures of the colourful test source, once composited on GL (uploaded, converted to RGBA, read
// back, flipped and converted to BT.709 YUV by the export's filter) and once handed on directly: the
// direct frames are the source bytes, and the composites are the same picture within the rounding
// of the round trip: inside areas of one colour no sample differs by more than 2 levels (a matrix
// other than BT.709 on either side shifts saturated colours by far more); over the whole picture
// the mean difference stays below 1 level for luma and 6.5 for chroma, which the compositor's
// resampling of chroma at the pattern's hard edges accounts for.
TEST_F(DirectFrame, DirectPicturesAreTheCompositesWithinRounding) {
    constexpr int kCount = 4;
    const std::string source = TestPictures(kCount);
    ASSERT_EQ(source.size(), kFrameBytes * kCount);
    ScratchDir dir;
    auto run = [&](const char* name, bool direct, CGLEncoder::FrameCounts* counts) {
        std::vector<FrameNode*> trees;
        for (int i = 0; i < kCount; ++i) {
            trees.push_back(MediaNode(FrameFromBytes(source, static_cast<size_t>(i)), 0.04 * i));
        }
        std::string bytes = Export(dir, name, trees, direct, counts);
        for (FrameNode*& tree : trees) {
            FrameNode::deleteNode(&tree);
        }
        return bytes;
    };
    CGLEncoder::FrameCounts directCounts;
    CGLEncoder::FrameCounts compositedCounts;
    const std::string direct = run("direct.yuv", true, &directCounts);
    const std::string composited = run("composited.yuv", false, &compositedCounts);
    EXPECT_EQ(directCounts.direct, kCount);
    EXPECT_EQ(directCounts.composited, 0);
    EXPECT_EQ(compositedCounts.direct, 0);
    EXPECT_EQ(compositedCounts.composited, kCount);
    ASSERT_EQ(direct.size(), source.size());
    ASSERT_EQ(composited.size(), source.size());
    EXPECT_TRUE(direct == source) << "direct pictures reach the encoder unchanged";
    for (int i = 0; i < kCount; ++i) {
        const size_t at = kFrameBytes * static_cast<size_t>(i);
        const auto planes = fwtest::CompareFrame(direct, composited, at, kDirectFrameW, kDirectFrameH);
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE("frame " + std::to_string(i) + " plane " + std::to_string(p));
            EXPECT_LE(planes[p].flatMax, 2);
            EXPECT_GT(planes[p].flatCount, p == 0 ? 200 : 50) << "the picture has areas of one colour";
            EXPECT_LT(planes[p].mean, p == 0 ? 1.0 : 6.5);
        }
    }
}

// Pictures of the test source smaller than the canvas (its shape, enlarged 1.5 and 2 times; of
// another shape, fitted between bars: pillarboxed 1.5 times, letterboxed at its own size and twice),
// once composited on GL (uploaded, converted, resampled linearly onto the canvas over its clear
// colour, read back and converted to BT.709 YUV) and once scaled on the processor (bilinearly in
// YUV: at once for a BT.709 reading, through RGB for a BT.601 one): the same picture within the
// tolerances of the untouched pictures above (inside areas of one colour 2 levels at most, mean
// below 1 level for luma and 6.5 for chroma), and none of them composited. The bars lie where the
// compositor leaves them, in the colour its clear colour becomes: every sample of them on the
// processor, and on GL all but the chroma next to the picture, which its conversion's filter blends.
// (The pictures carry their clip's attribute as the player sets it up, which fits them.)
TEST_F(DirectFrame, ScaledPicturesAreTheCompositesWithinTolerance) {
    constexpr int kCount = 3;
    const std::string source = TestPictures(kCount);
    ASSERT_EQ(source.size(), kFrameBytes * kCount);
    const std::array<float, 4> black{0.0f, 0.0f, 0.0f, 1.0f};
    const std::array<float, 4> slate{0.2f, 0.4f, 0.6f, 1.0f};
    const struct Case {
        const char* name;
        int canvasWidth;
        int canvasHeight;
        bool bt601;
        yuvrgba::PlacedRect placed;  // where the picture lies
        const std::array<float, 4>* clear;
        int cropWidth = 0;  // the middle of the picture its attribute crops it to (0: none)
        int cropHeight = 0;
    } cases[] = {
        {"1.5 times, BT.709", kDirectFrameW * 3 / 2, kDirectFrameH * 3 / 2, false, {0, 0, kDirectFrameW * 3 / 2, kDirectFrameH * 3 / 2}, nullptr},
        {"twice, BT.709", kDirectFrameW * 2, kDirectFrameH * 2, false, {0, 0, kDirectFrameW * 2, kDirectFrameH * 2}, nullptr},
        {"1.5 times, read as BT.601", kDirectFrameW * 3 / 2, kDirectFrameH * 3 / 2, true, {0, 0, kDirectFrameW * 3 / 2, kDirectFrameH * 3 / 2}, nullptr},
        {"pillarboxed 1.5 times", 128, 54, false, {16, 0, 96, 54}, nullptr},
        {"pillarboxed 1.5 times over a clear colour", 128, 54, false, {16, 0, 96, 54}, &slate},
        {"pillarboxed 1.5 times, read as BT.601", 128, 54, true, {16, 0, 96, 54}, &slate},
        {"letterboxed at its own size", 64, 48, false, {0, 6, 64, 36}, &black},
        {"letterboxed twice", 128, 96, false, {0, 12, 128, 72}, nullptr},
        // Cropped to the middle 48x24 (2:1), then fitted 4/3 times; to the middle 32x16, twice.
        {"cropped, letterboxed", 64, 36, false, {0, 2, 64, 32}, nullptr, 48, 24},
        {"cropped, enlarged twice over a clear colour", 64, 36, false, {0, 2, 64, 32}, &slate, 32, 16},
        {"cropped to 4:3, pillarboxed 1.5 times, read as BT.601", 64, 36, true, {8, 0, 48, 36}, &slate, 32, 24},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each picture with its clip's attribute as the player sets it up for the stream on the
        // canvas (which fits it there).
        auto run = [&](const std::string& name, bool direct, CGLEncoder::FrameCounts* counts) {
            std::vector<FrameNode*> trees;
            std::vector<std::unique_ptr<CVideoAttribute>> attributes;
            for (int i = 0; i < kCount; ++i) {
                trees.push_back(MediaNode(FrameFromBytes(source, static_cast<size_t>(i)), 0.04 * i));
                if (c.bt601) {
                    trees.back()->colour = described(AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
                }
                attributes.push_back(std::make_unique<CVideoAttribute>(nullptr, 0));
                attributes.back()->initBaseInfo(false, kDirectFrameW, kDirectFrameH, {c.canvasWidth, c.canvasHeight}, 0);
                attributes.back()->setBaseInfo(0.0, 3.0, 3.0, 0.0, 0.0, 3.0);
                if (c.cropWidth > 0) {
                    DirectFrameCrop(*attributes.back(), c.cropWidth, c.cropHeight);
                }
                trees.back()->videoAttribute = attributes.back().get();
            }
            std::string bytes =
                Export(dir, name.c_str(), trees, direct, counts, true, c.canvasWidth, c.canvasHeight, c.clear);
            for (FrameNode*& tree : trees) {
                FrameNode::deleteNode(&tree);
            }
            return bytes;
        };
        std::optional<encoder::ScaledPicture> judged;
        {
            CVideoAttribute attribute(nullptr, 0);
            attribute.initBaseInfo(false, kDirectFrameW, kDirectFrameH, {c.canvasWidth, c.canvasHeight}, 0);
            attribute.setBaseInfo(0.0, 3.0, 3.0, 0.0, 0.0, 3.0);
            if (c.cropWidth > 0) {
                DirectFrameCrop(attribute, c.cropWidth, c.cropHeight);
            }
            FrameNode* tree = MediaNode(FrameFromBytes(source, 0));
            tree->videoAttribute = &attribute;
            judged = encoder::scaledPicture(tree, c.canvasWidth, c.canvasHeight);
            ASSERT_TRUE(judged.has_value());
            EXPECT_EQ(judged->placed, c.placed);
            FrameNode::deleteNode(&tree);
        }
        CGLEncoder::FrameCounts scaledCounts;
        CGLEncoder::FrameCounts compositedCounts;
        const std::string scaled = run(std::string(c.name) + "-scaled.yuv", true, &scaledCounts);
        const std::string composited = run(std::string(c.name) + "-composited.yuv", false, &compositedCounts);
        EXPECT_EQ(scaledCounts.scaled, kCount);
        EXPECT_EQ(scaledCounts.composited, 0);
        EXPECT_EQ(scaledCounts.mixed, 0);
        EXPECT_EQ(compositedCounts.composited, kCount);
        const size_t luma = static_cast<size_t>(c.canvasWidth) * c.canvasHeight;
        const size_t frameBytes = luma * 3 / 2;
        ASSERT_EQ(scaled.size(), frameBytes * kCount);
        ASSERT_EQ(composited.size(), frameBytes * kCount);
        // The clear colour's Y, Cb and Cr in BT.709 limited range, as the compositor's read-back of
        // it (bytes) becomes.
        const std::array<float, 4> clear = c.clear != nullptr ? *c.clear : std::array<float, 4>{};
        const double r = std::round(clear[0] * 255.0), g = std::round(clear[1] * 255.0),
                     b = std::round(clear[2] * 255.0);
        const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        const double bars[3] = {16.0 + y * 219.0 / 255.0, 128.0 + (b - y) / 1.8556 * 224.0 / 255.0,
                                128.0 + (r - y) / 1.5748 * 224.0 / 255.0};
        for (int i = 0; i < kCount; ++i) {
            const size_t at = frameBytes * static_cast<size_t>(i);
            const int w = c.canvasWidth;
            const int h = c.canvasHeight;
            const auto planes = fwtest::CompareFrame(composited, scaled, at, w, h);
            for (int p = 0; p < 3; ++p) {
                SCOPED_TRACE("frame " + std::to_string(i) + " plane " + std::to_string(p));
                EXPECT_LE(planes[p].flatMax, 2);
                // (A cropped picture shows less of the test source's areas of one colour.)
                EXPECT_GT(planes[p].flatCount, p == 0 ? 200 : c.cropWidth > 0 ? 30 : 50)
                    << "the picture has areas of one colour";
                EXPECT_LT(planes[p].mean, p == 0 ? 1.0 : 6.5);
                // The bars: every sample outside the picture's rectangle (in the plane's own samples).
                const int shift = p == 0 ? 0 : 1;
                const int pw = w >> shift;
                const int ph = h >> shift;
                const size_t plane = at + (p == 0 ? 0 : p == 1 ? luma : luma * 5 / 4);
                const int left = c.placed.x >> shift;
                const int top = c.placed.y >> shift;
                const int right = (c.placed.x + c.placed.width) >> shift;
                const int bottom = (c.placed.y + c.placed.height) >> shift;
                int barSamples = 0;
                int offOnProcessor = 0;
                int offOnGl = 0;
                int pictureSamplesOfBarColour = 0;
                for (int row = 0; row < ph; ++row) {
                    for (int column = 0; column < pw; ++column) {
                        const size_t index = plane + static_cast<size_t>(row) * pw + column;
                        const int processor = static_cast<uint8_t>(scaled[index]);
                        const int gl = static_cast<uint8_t>(composited[index]);
                        const bool inside = column >= left && column < right && row >= top && row < bottom;
                        if (inside) {
                            // The picture's own edge samples: the test source is not of the bars' colour.
                            const bool edge = column == left || column == right - 1 || row == top || row == bottom - 1;
                            pictureSamplesOfBarColour += edge && std::abs(processor - bars[p]) < 0.6 ? 1 : 0;
                            continue;
                        }
                        ++barSamples;
                        offOnProcessor += std::abs(processor - bars[p]) < 0.6 ? 0 : 1;
                        // GL's conversion filters chroma across the picture's edge (two samples
                        // down, one across).
                        const bool nextToPicture = p > 0 && (column == left - 1 || column == right ||
                                                             (row >= top - 2 && row < top) ||
                                                             (row >= bottom && row < bottom + 2));
                        offOnGl += nextToPicture || std::abs(gl - bars[p]) < 0.6 ? 0 : 1;
                    }
                }
                const int expectedBars = pw * ph - (right - left) * (bottom - top);
                EXPECT_EQ(barSamples, expectedBars);
                EXPECT_EQ(offOnProcessor, 0) << "bar samples not " << bars[p] << " on the processor";
                EXPECT_EQ(offOnGl, 0) << "bar samples not " << bars[p] << " on GL";
                const int edgeSamples = 2 * ((right - left) + (bottom - top)) - 4;
                EXPECT_LT(pictureSamplesOfBarColour * 4, edgeSamples) << "the picture's edge is where the bars say";
            }
        }
    }
}

// Pictures of the test source under the effect library's grey filter (the largest channel in all
// three), at the canvas size, enlarged onto it, pillarboxed, cropped and letterboxed, read as BT.709 or
// BT.601: once composited on GL (the clip's chain, the filter's program over its picture, read back
// and converted) and once drawn and changed on the processor (converted as a mix of one side is,
// every pixel changed, converted as a read-back is). The same picture within the tolerances of the
// scaled pictures above (inside areas of one colour 2 levels at most, mean below 6.5 levels for
// chroma), grey on both (chroma at 128 within a level, bars included), and none of them composited.
// The grey's luma is a pixel's largest channel, unweighted: the differences of the scaled pictures'
// conversions at the test source's hard colour edges pass on to it whole, and where such edges are
// most of the picture (the cropped one) its mean stays below 1.5 levels instead of 1.
TEST_F(DirectFrame, PixelChangedPicturesAreTheCompositesWithinTolerance) {
    constexpr int kCount = 3;
    const std::string source = TestPictures(kCount);
    ASSERT_EQ(source.size(), kFrameBytes * kCount);
    ScratchDir dir;
    ASSERT_NE(fwtest::VideoEffectLibraryEntry(dir / "plugins", "basic_color_gray"), nullptr)
        << "libvidfx offers no grey filter";
    const std::array<float, 4> black{0.0f, 0.0f, 0.0f, 1.0f};
    const struct Case {
        const char* name;
        int canvasWidth;
        int canvasHeight;
        bool bt601;
        int cropWidth = 0;  // the middle of the picture its attribute crops it to (0: none)
        int cropHeight = 0;
    } cases[] = {
        {"at the canvas size", kDirectFrameW, kDirectFrameH, false},
        {"enlarged 1.5 times, read as BT.601", kDirectFrameW * 3 / 2, kDirectFrameH * 3 / 2, true},
        {"pillarboxed 1.5 times", 128, 54, false},
        {"cropped, letterboxed", 64, 36, false, 48, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&](const std::string& name, bool direct, CGLEncoder::FrameCounts* counts) {
            std::vector<FrameNode*> trees;
            std::vector<std::unique_ptr<CVideoAttribute>> attributes;
            std::vector<std::unique_ptr<IItemVideoEffect>> effects;
            for (int i = 0; i < kCount; ++i) {
                trees.push_back(MediaNode(FrameFromBytes(source, static_cast<size_t>(i)), 0.04 * i));
                if (c.bt601) {
                    trees.back()->colour = described(AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG);
                }
                attributes.push_back(std::make_unique<CVideoAttribute>(nullptr, 0));
                attributes.back()->initBaseInfo(false, kDirectFrameW, kDirectFrameH,
                                                {c.canvasWidth, c.canvasHeight}, 0);
                attributes.back()->setBaseInfo(0.0, 3.0, 3.0, 0.0, 0.0, 3.0);
                if (c.cropWidth > 0) {
                    DirectFrameCrop(*attributes.back(), c.cropWidth, c.cropHeight);
                }
                trees.back()->videoAttribute = attributes.back().get();
                effects.emplace_back(CVideoFilterMgr::instance().createItemVideoEffect("basic_color_gray"));
                EffectLayer layer;
                layer.effect = effects.back().get();
                layer.progress = 0.25 * i;
                layer.duration = 2.0;
                trees.back()->groupEffects.push_back(layer);
            }
            std::string bytes =
                Export(dir, name.c_str(), trees, direct, counts, true, c.canvasWidth, c.canvasHeight, &black);
            for (FrameNode*& tree : trees) {
                FrameNode::deleteNode(&tree);
            }
            return bytes;
        };
        CGLEncoder::FrameCounts changedCounts;
        CGLEncoder::FrameCounts compositedCounts;
        const std::string changed = run(std::string(c.name) + "-changed.yuv", true, &changedCounts);
        const std::string composited = run(std::string(c.name) + "-composited.yuv", false, &compositedCounts);
        EXPECT_EQ(changedCounts.changed, kCount);
        EXPECT_EQ(changedCounts.composited, 0);
        EXPECT_EQ(compositedCounts.composited, kCount);
        const size_t luma = static_cast<size_t>(c.canvasWidth) * c.canvasHeight;
        const size_t frameBytes = luma * 3 / 2;
        ASSERT_EQ(changed.size(), frameBytes * kCount);
        ASSERT_EQ(composited.size(), frameBytes * kCount);
        for (int i = 0; i < kCount; ++i) {
            const size_t at = frameBytes * static_cast<size_t>(i);
            const auto planes = fwtest::CompareFrame(composited, changed, at, c.canvasWidth, c.canvasHeight);
            for (int p = 0; p < 3; ++p) {
                SCOPED_TRACE("frame " + std::to_string(i) + " plane " + std::to_string(p));
                EXPECT_LE(planes[p].flatMax, 2);
                EXPECT_GT(planes[p].flatCount, p == 0 ? 200 : 50) << "the picture has areas of one colour";
                EXPECT_LT(planes[p].mean, p == 0 ? (c.cropWidth > 0 ? 1.5 : 1.0) : 6.5);
            }
            int chromaOff[2] = {0, 0};
            for (size_t k = at + luma; k < at + frameBytes; ++k) {
                chromaOff[0] += std::abs(static_cast<uint8_t>(changed[k]) - 128) > 1 ? 1 : 0;
                chromaOff[1] += std::abs(static_cast<uint8_t>(composited[k]) - 128) > 1 ? 1 : 0;
            }
            EXPECT_EQ(chromaOff[0], 0) << "chroma off grey on the processor";
            EXPECT_EQ(chromaOff[1], 0) << "chroma off grey on GL";
        }
    }
}

// `count` frames of FFmpeg's colourful test source at width x height, each in a frame of its own.
std::vector<AVFrame*> DirectFrameSources(int count, int width, int height) {
    auto out = fwtest::RunCapture(
        {"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
         "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=25", "-frames:v",
         std::to_string(count), "-vf", "scale=out_color_matrix=bt709:out_range=tv", "-f", "rawvideo",
         "-pix_fmt", "yuv420p", "-"});
    std::vector<AVFrame*> frames;
    const size_t bytes = static_cast<size_t>(width) * height * 3 / 2;
    if (!out || out->size() != bytes * static_cast<size_t>(count)) {
        return frames;
    }
    for (int i = 0; i < count; ++i) {
        AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P, width, height);
        const char* at = out->data() + bytes * static_cast<size_t>(i);
        for (int plane = 0; plane < 3; ++plane) {
            const int w = plane == 0 ? width : width / 2;
            const int h = plane == 0 ? height : height / 2;
            for (int row = 0; row < h; ++row) {
                std::memcpy(frame->data[plane] + static_cast<ptrdiff_t>(row) * frame->linesize[plane], at, w);
                at += w;
            }
        }
        frames.push_back(frame);
    }
    return frames;
}

// Dissolves (the effect library's) between clips placed apart on a canvas: one over the whole canvas
// and one pillarboxed 1.5 times, each way round, one letterboxed after a crop to its middle, one side
// brightened by the colour editor (a filter with a processor form), and the mix under the library's
// grey filter. Composited on GL (each side drawn into the canvas with transparent bars, the mix, the
// grey, blended over the black clear colour) and mixed on the processor: the same picture within the
// tolerances of the scaled pictures (inside areas of one colour 2 levels at most, mean below 1 level for
// luma, 1.5 under the grey, which passes the largest channel on unweighted, and 6.5 for chroma), and
// none of them composited. Where one side's bars lie the other side shows twice weighed (its mix
// weight, then the blend by the mix's alpha): the incoming side early in the dissolve is darker there
// than its mix weight alone makes it.
TEST_F(DirectFrame, DissolvesOfClipsPlacedApartAreTheCompositesWithinTolerance) {
    constexpr int kCount = 3;
    ScratchDir dir;
    ASSERT_NE(fwtest::VideoEffectLibraryEntry(dir / "plugins", "basic_Fade"), nullptr)
        << "libvidfx offers no dissolve";
    const std::array<float, 4> black{0.0f, 0.0f, 0.0f, 1.0f};
    struct Side {
        int width;
        int height;
        int cropWidth = 0;  // the middle its attribute crops it to (0: none)
        int cropHeight = 0;
        bool brightened = false;
    };
    const Side whole{kDirectFrameW, kDirectFrameH};
    const Side pillarboxed{32, 24};
    const struct Case {
        const char* name;
        Side from;
        Side to;
        bool grey;
    } cases[] = {
        {"from the whole canvas to a pillarboxed clip", whole, pillarboxed, false},
        {"from a pillarboxed clip to the whole canvas", pillarboxed, whole, false},
        {"from a clip cropped and letterboxed to a pillarboxed one",
         {kDirectFrameW, kDirectFrameH, 48, 24},
         pillarboxed,
         false},
        {"from a brightened clip to a pillarboxed one",
         {kDirectFrameW, kDirectFrameH, 0, 0, true},
         pillarboxed,
         false},
        {"from a pillarboxed clip to the whole canvas, under the grey filter", pillarboxed, whole, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<AVFrame*> fromSources = DirectFrameSources(kCount, c.from.width, c.from.height);
        const std::vector<AVFrame*> toSources = DirectFrameSources(kCount, c.to.width, c.to.height);
        ASSERT_EQ(fromSources.size(), static_cast<size_t>(kCount));
        ASSERT_EQ(toSources.size(), static_cast<size_t>(kCount));
        auto run = [&](const std::string& name, bool direct, CGLEncoder::FrameCounts* counts) {
            std::vector<FrameNode*> trees;
            std::vector<std::unique_ptr<CVideoAttribute>> attributes;
            std::vector<std::unique_ptr<IItemVideoEffect>> effects;
            auto clip = [&](const Side& side, const AVFrame* source, double time) {
                attributes.push_back(std::make_unique<CVideoAttribute>(nullptr, 0));
                CVideoAttribute& attribute = *attributes.back();
                attribute.initBaseInfo(false, side.width, side.height, {kDirectFrameW, kDirectFrameH}, 0);
                attribute.setBaseInfo(0.0, 3.0, 3.0, 0.0, 0.0, 3.0);
                if (side.cropWidth > 0) {
                    DirectFrameCrop(attribute, side.cropWidth, side.cropHeight);
                }
                if (side.brightened) {
                    attribute.setColorValue(CColorEditor::kBrightness, nullptr, 20.0);
                }
                FrameNode* node = MediaNode(av_frame_clone(source), time);
                node->videoAttribute = &attribute;
                return node;
            };
            for (int i = 0; i < kCount; ++i) {
                const double time = 0.04 * i;
                FrameNode* from = clip(c.from, fromSources[static_cast<size_t>(i)], time);
                FrameNode* incoming = FrameNode::create(time);
                incoming->isGroup = true;
                incoming->children.push_back(clip(c.to, toSources[static_cast<size_t>(i)], time));
                effects.emplace_back(CVideoFilterMgr::instance().createItemVideoEffect("basic_Fade"));
                EffectLayer mix;
                mix.effect = effects.back().get();
                mix.progress = 0.25 * (i + 1);
                mix.duration = 1.0;
                mix.nodes.push_back(incoming);
                from->groupEffects.push_back(mix);
                if (c.grey) {
                    effects.emplace_back(
                        CVideoFilterMgr::instance().createItemVideoEffect("basic_color_gray"));
                    EffectLayer grey;
                    grey.effect = effects.back().get();
                    grey.progress = 0.5;
                    grey.duration = 2.0;
                    from->groupEffects.push_back(grey);
                }
                trees.push_back(from);
            }
            std::string bytes =
                Export(dir, name.c_str(), trees, direct, counts, true, kDirectFrameW, kDirectFrameH, &black);
            for (FrameNode*& tree : trees) {
                FrameNode::deleteNode(&tree);
            }
            return bytes;
        };
        CGLEncoder::FrameCounts mixedCounts;
        CGLEncoder::FrameCounts compositedCounts;
        const std::string mixed = run(std::string(c.name) + "-mixed.yuv", true, &mixedCounts);
        const std::string composited = run(std::string(c.name) + "-composited.yuv", false, &compositedCounts);
        for (AVFrame* frame : fromSources) {
            av_frame_free(&frame);
        }
        for (AVFrame* frame : toSources) {
            av_frame_free(&frame);
        }
        EXPECT_EQ(mixedCounts.mixed, kCount);
        EXPECT_EQ(mixedCounts.composited, 0);
        EXPECT_EQ(compositedCounts.composited, kCount);
        ASSERT_EQ(mixed.size(), kFrameBytes * kCount);
        ASSERT_EQ(composited.size(), kFrameBytes * kCount);
        for (int i = 0; i < kCount; ++i) {
            const size_t at = kFrameBytes * static_cast<size_t>(i);
            const auto planes = fwtest::CompareFrame(composited, mixed, at, kDirectFrameW, kDirectFrameH);
            for (int p = 0; p < 3; ++p) {
                SCOPED_TRACE("frame " + std::to_string(i) + " plane " + std::to_string(p));
                EXPECT_LE(planes[p].flatMax, 2);
                if (p == 0) {  // (the two test pictures mixed leave few areas of one chroma)
                    EXPECT_GT(planes[p].flatCount, 100) << "the picture has areas of one colour";
                }
                EXPECT_LT(planes[p].mean, p == 0 ? (c.grey ? 1.5 : 1.0) : 6.5);
            }
        }
    }
}

// Composited pictures (here squeezed to a square display aspect, so never direct) of an export whose
// encoder takes YUV are converted right after their read-back instead of by the video filter: an
// output without a filter graph takes them, and they are the frames the filter's flip and BT.709
// limited-range conversion make.
// The read-back's conversion runs in slices on several threads: each slice's rows are the bytes one
// pass over the whole picture gives (the chroma rows at a slice's edge read the rows of the next).
TEST(CompositeConversion, SlicesGiveTheBytesOfOnePass) {
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    AVFrame* readBack = av_frame_alloc();
    ASSERT_NE(readBack, nullptr);
    readBack->format = AV_PIX_FMT_RGBA;
    readBack->width = kWidth;
    readBack->height = kHeight;
    ASSERT_GE(av_frame_get_buffer(readBack, 0), 0);
    // Edges in every direction and every channel: a slice edge that read its own rows only would
    // show in the chroma of the rows around it.
    uint32_t seed = 12345u;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = readBack->data[0] + static_cast<ptrdiff_t>(y) * readBack->linesize[0];
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const bool noise = ((x / 97) + (y / 61)) % 3 == 0;
            row[4 * x] = static_cast<uint8_t>(noise ? seed >> 24 : (x * 7 + y * 3) & 0xff);
            row[4 * x + 1] = static_cast<uint8_t>(noise ? seed >> 16 : (y % 2 == 0 ? 255 : 0));
            row[4 * x + 2] = static_cast<uint8_t>(noise ? seed >> 8 : ((x / 5) % 2 == 0 ? 200 : 30));
            row[4 * x + 3] = 255;
        }
    }
    // One pass as the export's filter converts: bicubic, BT.709 limited range, rows flipped.
    SwsContext* one = sws_getContext(kWidth, kHeight, AV_PIX_FMT_RGBA, kWidth, kHeight, AV_PIX_FMT_YUV420P,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
    ASSERT_NE(one, nullptr);
    ASSERT_GE(sws_setColorspaceDetails(one, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709),
                                       0, 0, 1 << 16, 1 << 16),
              0);
    AVFrame* expected = av_frame_alloc();
    expected->format = AV_PIX_FMT_YUV420P;
    expected->width = kWidth;
    expected->height = kHeight;
    ASSERT_GE(av_frame_get_buffer(expected, 0), 0);
    const uint8_t* rows[4] = {readBack->data[0] + static_cast<ptrdiff_t>(readBack->linesize[0]) * (kHeight - 1),
                              nullptr, nullptr, nullptr};
    const int strides[4] = {-readBack->linesize[0], 0, 0, 0};
    ASSERT_EQ(sws_scale(one, rows, strides, 0, kHeight, expected->data, expected->linesize), kHeight);
    sws_freeContext(one);
    for (const int threads : {1, 2, 3, 4}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        encoder::CompositeFrameConverter converter;
        converter.setThreads(threads);
        std::string error;
        for (int round = 0; round < 2; ++round) {  // the second with the kept scaler
            AVFrame* frame = converter.convert(readBack, AV_PIX_FMT_YUV420P, &error);
            ASSERT_NE(frame, nullptr) << error;
            for (int plane = 0; plane < 3; ++plane) {
                const int w = plane == 0 ? kWidth : kWidth / 2;
                const int h = plane == 0 ? kHeight : kHeight / 2;
                for (int y = 0; y < h; ++y) {
                    ASSERT_EQ(std::memcmp(frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane],
                                          expected->data[plane] + static_cast<ptrdiff_t>(y) * expected->linesize[plane],
                                          static_cast<size_t>(w)),
                              0)
                        << "plane " << plane << " row " << y;
                }
            }
            EXPECT_EQ(frame->colorspace, AVCOL_SPC_BT709);
            av_frame_free(&frame);
        }
    }
    av_frame_free(&expected);
    av_frame_free(&readBack);
}

TEST_F(DirectFrame, CompositesConvertedAtTheirReadBackEqualTheFiltersConversion) {
    constexpr int kCount = 3;
    const std::string source = TestPictures(kCount);
    ASSERT_EQ(source.size(), kFrameBytes * kCount);
    ScratchDir dir;
    auto run = [&](const char* name, bool direct, CGLEncoder::FrameCounts* counts) {
        std::vector<FrameNode*> trees;
        for (int i = 0; i < kCount; ++i) {
            trees.push_back(MediaNode(FrameFromBytes(source, static_cast<size_t>(i)), 0.04 * i));
            trees.back()->displayAspect = 1.0;
        }
        std::string bytes = Export(dir, name, trees, direct, counts, !direct);
        for (FrameNode*& tree : trees) {
            FrameNode::deleteNode(&tree);
        }
        return bytes;
    };
    CGLEncoder::FrameCounts atReadBack;
    CGLEncoder::FrameCounts inFilter;
    const std::string converted = run("read-back.yuv", true, &atReadBack);
    const std::string filtered = run("filtered.yuv", false, &inFilter);
    EXPECT_EQ(atReadBack.composited, kCount);
    EXPECT_EQ(inFilter.composited, kCount);
    ASSERT_EQ(converted.size(), source.size());
    ASSERT_EQ(filtered.size(), source.size());
    for (int i = 0; i < kCount; ++i) {
        const size_t at = kFrameBytes * static_cast<size_t>(i);
        const auto planes = fwtest::CompareFrame(filtered, converted, at, kDirectFrameW, kDirectFrameH);
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE("frame " + std::to_string(i) + " plane " + std::to_string(p));
            EXPECT_LE(planes[p].flatMax, 1);
            EXPECT_LT(planes[p].mean, 0.5);
        }
    }
    EXPECT_NE(converted.substr(0, kFrameBytes), source.substr(0, kFrameBytes)) << "the squeezed picture";
}

// A tree keeps the judgement it was prepared with (its textures were uploaded by it or not), even
// when what it shows changes before its render; a composited tree between two direct ones keeps the
// order of the frames.
TEST_F(DirectFrame, TreesKeepTheirJudgementAndTheirOrder) {
    ScratchDir dir;
    fwtest::RawCanvasOutput out(dir, "order.yuv", kDirectFrameW, kDirectFrameH);
    ASSERT_TRUE(out.ok);
    CGLEncoder gl(nullptr);
    gl.setCanvasSize(kDirectFrameW, kDirectFrameH);
    gl.setDirectFormat(AV_PIX_FMT_YUV420P);
    gl.setOutput(&out.file);
    const int lumas[] = {41, 81, 145};
    FrameNode* trees[3];
    for (int i = 0; i < 3; ++i) {
        AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P, kDirectFrameW, kDirectFrameH);
        fillYuv8(frame, lumas[i], 128, 128);
        trees[i] = MediaNode(frame, 0.04 * i);
    }
    trees[1]->displayAspect = 4.0 / 3.0;  // stretched: composited
    EXPECT_TRUE(gl.push(nullptr, trees[0]));
    trees[0]->displayAspect = 4.0 / 3.0;  // too late: judged direct when prepared
    EXPECT_TRUE(gl.push(trees[0], trees[1]));
    EXPECT_TRUE(gl.push(trees[1], trees[2]));
    EXPECT_TRUE(gl.push(trees[2], nullptr));
    EXPECT_FALSE(gl.holdsTree());
    const CGLEncoder::FrameCounts counts = gl.frameCounts();
    EXPECT_EQ(counts.direct, 2);
    EXPECT_EQ(counts.composited, 1);
    gl.stop();
    std::vector<VideoTexture*> textures;
    for (FrameNode*& tree : trees) {
        tree->collectTextures(textures);
    }
    gl.releaseTextures(textures);
    for (FrameNode*& tree : trees) {
        FrameNode::deleteNode(&tree);
    }
    const std::string bytes = out.finish();
    ASSERT_EQ(bytes.size(), 3 * kFrameBytes);
    for (int i = 0; i < 3; ++i) {
        // Grey survives the round trip within rounding; the middle of each frame tells them apart.
        const auto luma = static_cast<uint8_t>(bytes[kFrameBytes * static_cast<size_t>(i) + kLuma / 2 + kDirectFrameW / 2]);
        EXPECT_NEAR(luma, lumas[i], 2) << "frame " << i;
    }
}

// The textures, targets and read-back buffers of compositing are let go once a run of direct trees
// follows the composited ones, but never while a texture is still out with a tree the feed has not
// released; the next composited tree makes them again and every frame keeps its picture and order.
TEST_F(DirectFrame, CompositingMemoryIsLetGoAfterARunOfDirectTreesAndMadeAgain) {
    ScratchDir dir;
    fwtest::RawCanvasOutput out(dir, "release.yuv", kDirectFrameW, kDirectFrameH);
    ASSERT_TRUE(out.ok);
    CGLEncoder gl(nullptr);
    gl.setCanvasSize(kDirectFrameW, kDirectFrameH);
    gl.setDirectFormat(AV_PIX_FMT_YUV420P);
    gl.setOutput(&out.file);
    constexpr int kComposited = 81;
    constexpr int kDirect = 145;
    constexpr int kRun = CGLEncoder::kIdleStepsBeforeRelease + 2;
    std::vector<FrameNode*> trees;
    std::vector<int> lumas;
    auto add = [&](int luma) {
        AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P, kDirectFrameW, kDirectFrameH);
        fillYuv8(frame, luma, 128, 128);
        trees.push_back(MediaNode(frame, 0.04 * static_cast<double>(trees.size())));
        if (luma == kComposited) {
            trees.back()->displayAspect = 4.0 / 3.0;  // stretched: composited
        }
        lumas.push_back(luma);
    };
    size_t pushed = 0;  // trees handed to a step as the one to prepare
    auto pushUpTo = [&](size_t end) {
        for (; pushed < end; ++pushed) {
            ASSERT_TRUE(gl.push(pushed == 0 ? nullptr : trees[pushed - 1], trees[pushed]));
        }
    };
    auto releaseTree = [&](size_t index) {
        std::vector<VideoTexture*> textures;
        trees[index]->collectTextures(textures);
        gl.releaseTextures(textures);
    };
    add(kComposited);
    for (int i = 0; i < 2 * kRun; ++i) {
        add(kDirect);
    }
    add(kComposited);
    add(kDirect);

    EXPECT_FALSE(gl.holdsCompositingMemory()) << "nothing is made before a composited tree";
    pushUpTo(2 + kRun);
    EXPECT_TRUE(gl.holdsCompositingMemory()) << "the first tree's textures are still out";
    releaseTree(0);
    pushUpTo(1 + 2 * kRun);  // up to the last direct tree before the second composited one
    EXPECT_FALSE(gl.holdsCompositingMemory()) << "a run of direct trees lets the memory go";
    pushUpTo(trees.size());
    EXPECT_TRUE(gl.holdsCompositingMemory()) << "the second composited tree makes it again";
    ASSERT_TRUE(gl.push(trees.back(), nullptr));
    EXPECT_FALSE(gl.holdsTree());
    const CGLEncoder::FrameCounts counts = gl.frameCounts();
    EXPECT_EQ(counts.composited, 2);
    EXPECT_EQ(counts.direct, 2 * kRun + 1);
    gl.stop();
    for (size_t i = 0; i < trees.size(); ++i) {
        if (i != 0) {  // the first tree's textures went back before the pool was let go
            releaseTree(i);
        }
        FrameNode::deleteNode(&trees[i]);
    }
    const std::string bytes = out.finish();
    ASSERT_EQ(bytes.size(), trees.size() * kFrameBytes);
    for (size_t i = 0; i < trees.size(); ++i) {
        const auto luma = static_cast<uint8_t>(bytes[kFrameBytes * i + kLuma / 2 + kDirectFrameW / 2]);
        EXPECT_NEAR(luma, lumas[i], 2) << "frame " << i;
    }
}
