// The preview's one-pass dissolve, over real GL (EGL surfaceless on llvmpipe), the clips' real
// attribute chain and the effect library's real transitions: a tree that mixes two untouched clips
// point by point is drawn from both YUV pictures in one pass and comes out as the full composite
// (each clip through the chain, the transition's own program over both) does; every other tree still
// goes through the chain. Also the reading of the effects' mix descriptions, damaged ones included.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CountingChain.h"
#include "GlTestSupport.h"
#include "attr/AttributeRenderChain.h"
#include "attr/CVideoAttribute.h"
#include "catalogue/Transitions.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "gl/TransitionMix.h"
#include "gl/VideoTexture.h"
#include "support/MediaFixtures.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

constexpr int kMixedClipsRenderW = 64;
constexpr int kMixedClipsRenderH = 36;

// ---- the descriptions ----

TEST(TransitionMixDescription, TheTwoFormsAreReadAndTheirWeightsFollowTheProgress) {
    const std::optional<TransitionMix> crossfade = ReadTransitionMix(R"({"mix": "crossfade"})");
    ASSERT_TRUE(crossfade.has_value());
    const std::optional<TransitionMix> dip =
        ReadTransitionMix(R"({"mix": "dip", "colour": [1, 0.5, 0], "phase": 0.4, "note": "ignored"})");
    ASSERT_TRUE(dip.has_value());
    EXPECT_EQ(dip->kind, TransitionMix::Kind::Dip);
    EXPECT_FLOAT_EQ(dip->colour[1], 0.5f);
    EXPECT_FLOAT_EQ(dip->phase, 0.4f);
    struct Case {
        const TransitionMix* mix;
        double progress;
        MixWeights expected;
    };
    const Case cases[] = {
        {&*crossfade, 0.0, {1.0f, 0.0f, 0.0f}},
        {&*crossfade, 0.25, {0.75f, 0.25f, 0.0f}},
        {&*crossfade, 1.0, {0.0f, 1.0f, 0.0f}},
        {&*crossfade, -3.0, {1.0f, 0.0f, 0.0f}},  // clamped
        {&*crossfade, 7.0, {0.0f, 1.0f, 0.0f}},
        {&*dip, 0.0, {1.0f, 0.0f, 0.0f}},
        {&*dip, 0.5, {0.037037f, 0.037037f, 0.925926f}},  // s = t = 2/27 at the middle
        {&*dip, 1.0, {0.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        const MixWeights w = c.mix->weightsAt(c.progress);
        EXPECT_NEAR(w.from, c.expected.from, 1e-5);
        EXPECT_NEAR(w.to, c.expected.to, 1e-5);
        EXPECT_NEAR(w.colour, c.expected.colour, 1e-5);
        EXPECT_NEAR(w.from + w.to + w.colour, 1.0, 1e-5) << "a mix keeps the brightness of equal inputs";
    }
}

TEST(TransitionMixDescription, DamagedDescriptionsStateNoMix) {
    const std::string deep = std::string(50, '[') + std::string(50, ']');
    const char* const damaged[] = {
        "",
        "{",
        "{\"mix\": \"crossfade\"} trailing",
        "[\"crossfade\"]",
        "\"crossfade\"",
        "{}",
        "{\"mix\": 1}",
        "{\"mix\": \"Crossfade\"}",
        "{\"mix\": \"wipe\"}",
        "{\"mix\": \"dip\"}",
        "{\"mix\": \"dip\", \"colour\": [0, 0], \"phase\": 0.4}",
        "{\"mix\": \"dip\", \"colour\": [0, 0, \"0\"], \"phase\": 0.4}",
        "{\"mix\": \"dip\", \"colour\": [0, 0, 2], \"phase\": 0.4}",
        "{\"mix\": \"dip\", \"colour\": {\"r\": 0}, \"phase\": 0.4}",
        "{\"mix\": \"dip\", \"colour\": [0, 0, 0]}",
        "{\"mix\": \"dip\", \"colour\": [0, 0, 0], \"phase\": 1}",
        "{\"mix\": \"dip\", \"colour\": [0, 0, 0], \"phase\": -0.1}",
        "{\"mix\": \"dip\", \"colour\": [0, 0, 0], \"phase\": \"0.4\"}",
        "{\"mix\": \"dip\", \"colour\": [0, 0, 0], \"phase\": 1e999}",
        deep.c_str(),
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        std::string why;
        EXPECT_FALSE(ReadTransitionMix(text, &why).has_value());
        EXPECT_FALSE(why.empty());
    }
}

// ---- the pass ----

// The library's transitions, made and prepared once for the process as the library makes them.
template <typename Effect>
Effect& transition() {
    static Effect* effect = [] {
        auto* made = new Effect();
        made->init("basic", "");
        return made;
    }();
    return *effect;
}

class MixedClipsRender : public GlFixture {
protected:
    void TearDown() override {
        if (current_) {
            for (auto& texture : textures_) {
                texture->releaseGL();
            }
            renderers_.clear();
        }
        for (FrameNode* node : roots_) {
            FrameNode::deleteNode(&node);
        }
        for (auto& [filter, item] : items_) {
            filter->deleteItemVideoEffect(item);
        }
        GlFixture::TearDown();
    }

    CFrameRenderer& renderer(bool shortWay, CountingChain** chainOut, bool readBack = false) {
        auto chain = std::make_unique<CountingChain>(ShortWays{shortWay, shortWay, false});
        *chainOut = chain.get();
        renderers_.push_back(std::make_unique<CFrameRenderer>(readBack, std::move(chain)));
        renderers_.back()->setCanvasSize(kMixedClipsRenderW, kMixedClipsRenderH);
        return *renderers_.back();
    }
    VideoTexture* newTexture() {
        textures_.push_back(std::make_unique<VideoTexture>(false));
        return textures_.back().get();
    }
    FrameNode* media(AVFrame* frame) {
        EXPECT_NE(frame, nullptr);
        auto* node = new FrameNode();
        node->frame = frame;
        node->setTexture(newTexture());
        node->getTexture()->upload(node);
        return node;
    }
    // A group of one node, as a transition holds its incoming clip.
    FrameNode* group(FrameNode* child) {
        auto* node = new FrameNode();
        node->isGroup = true;
        node->children.push_back(child);
        node->setTexture(newTexture());
        return node;
    }
    IItemVideoEffect* item(CVideoEffectFilter& filter) {
        IItemVideoEffect* made = filter.createItemVideoEffect();
        items_.emplace_back(&filter, made);
        return made;
    }
    // `from` with the transition layer over `inputs` at `progress`.
    FrameNode* joined(FrameNode* from, CVideoEffectFilter& effect, std::vector<FrameNode*> inputs, double progress) {
        EffectLayer layer;
        layer.effect = item(effect);
        layer.progress = progress;
        layer.duration = 1.0;
        for (FrameNode* input : inputs) {
            layer.nodes.push_back(group(input));
        }
        from->groupEffects.push_back(std::move(layer));
        return from;
    }
    FrameNode* root(FrameNode* node) {
        roots_.push_back(node);
        return node;
    }
    AVFrame* testsrc2(int width, int height) { return testsrc2Frame(AV_PIX_FMT_YUV420P, width, height, folder_.Path()); }

    struct Both {
        std::vector<uint8_t> shortWay;
        std::vector<uint8_t> chain;
        int shortWayRenders = -1;
        int chainRenders = -1;
    };
    // The output of `tree` drawn at (width, height) by the pass and by the full chain; with
    // `readBack`, as the export draws it (the drawn output is the one swapped away, as the export
    // swaps it back to convert it).
    Both drawBoth(FrameNode* tree, int width, int height, bool readBack = false) {
        Both both;
        auto draw = [&](bool shortWay, std::vector<uint8_t>& pixels, int& renders) {
            CountingChain* chain = nullptr;
            CFrameRenderer& r = renderer(shortWay, &chain, readBack);
            EXPECT_TRUE(r.render(tree, width, height, {}, 1.0));
            if (readBack) {
                r.swapOutput();
            }
            pixels = readTexture(r.getOutputTexture());
            renders = chain->renders;
            EXPECT_EQ(r.getOutputTexture()->getWidth(), width);
            EXPECT_EQ(r.getOutputTexture()->getHeight(), height);
        };
        draw(true, both.shortWay, both.shortWayRenders);
        draw(false, both.chain, both.chainRenders);
        return both;
    }

    fwtest::TempFolder folder_;
    std::vector<std::unique_ptr<CFrameRenderer>> renderers_;
    std::vector<std::unique_ptr<VideoTexture>> textures_;
    std::vector<FrameNode*> roots_;
    std::vector<std::pair<CVideoEffectFilter*, IItemVideoEffect*>> items_;
};

// The pass draws what the chain and the transition's program draw: within a level or two where both
// sample texel for pixel (the chain rounds each clip to 8 bits before it mixes them), and within a few
// levels of one linear resampling on smooth pictures where the view is smaller or larger than them
// (the chain resamples the incoming clip three times: into its group at the view's size, up to the
// outgoing picture's size for the transition, and back to the view).
TEST_F(MixedClipsRender, TwoUntouchedClipsAreMixedInOnePassAsTheChainMixesThem) {
    FW_GL_CONTEXT_OR_SKIP();
    struct Case {
        const char* name;
        CVideoEffectFilter* effect;
        std::function<AVFrame*()> from;
        std::function<AVFrame*()> to;
        int viewWidth;
        int viewHeight;
        int largest;
        double mean;
        bool readBack = false;
    };
    auto smooth = [](int format, int width, int height, bool vertical) {
        return [=] { return gradientFrame(format, width, height, vertical); };
    };
    const Case cases[] = {
        {"a dissolve of a real testsrc2 picture into a smooth one, view of the canvas size",
         &transition<Fade>(), [&] { return testsrc2(kMixedClipsRenderW, kMixedClipsRenderH); }, smooth(AV_PIX_FMT_YUV420P, kMixedClipsRenderW, kMixedClipsRenderH, true), kMixedClipsRenderW, kMixedClipsRenderH, 2,
         0.5},
        {"a dip through black, view of the canvas size", &transition<FadeColor>(), [&] { return testsrc2(kMixedClipsRenderW, kMixedClipsRenderH); },
         smooth(AV_PIX_FMT_NV12, kMixedClipsRenderW, kMixedClipsRenderH, true), kMixedClipsRenderW, kMixedClipsRenderH, 2, 0.5},
        {"a dip through white into an NV12 picture, view of the canvas size", &transition<FadeColorWhite>(),
         smooth(AV_PIX_FMT_YUV420P, kMixedClipsRenderW, kMixedClipsRenderH, false), smooth(AV_PIX_FMT_NV12, kMixedClipsRenderW, kMixedClipsRenderH, true), kMixedClipsRenderW, kMixedClipsRenderH, 2, 0.5},
        {"a dissolve in a view of half the canvas", &transition<Fade>(), smooth(AV_PIX_FMT_YUV420P, kMixedClipsRenderW, kMixedClipsRenderH, false),
         smooth(AV_PIX_FMT_YUV420P, kMixedClipsRenderW, kMixedClipsRenderH, true), kMixedClipsRenderW / 2, kMixedClipsRenderH / 2, 6, 1.0},
        {"a dip through black, pictures decoded at the view's size on a larger canvas", &transition<FadeColor>(),
         smooth(AV_PIX_FMT_YUV420P, kMixedClipsRenderW / 2, kMixedClipsRenderH / 2, false), smooth(AV_PIX_FMT_NV12, kMixedClipsRenderW / 2, kMixedClipsRenderH / 2, true), kMixedClipsRenderW / 2,
         kMixedClipsRenderH / 2, 6, 1.0},
        {"a dissolve of pictures of two sizes magnified to a larger view", &transition<Fade>(),
         smooth(AV_PIX_FMT_YUV420P, kMixedClipsRenderW / 2, kMixedClipsRenderH / 2, false), smooth(AV_PIX_FMT_YUV420P, kMixedClipsRenderW, kMixedClipsRenderH, true), kMixedClipsRenderW, kMixedClipsRenderH, 6,
         1.0},
        {"an export's dissolve of a real testsrc2 picture", &transition<Fade>(), [&] { return testsrc2(kMixedClipsRenderW, kMixedClipsRenderH); },
         smooth(AV_PIX_FMT_NV12, kMixedClipsRenderW, kMixedClipsRenderH, false), kMixedClipsRenderW, kMixedClipsRenderH, 2, 0.5, true},
        {"an export's dip through white", &transition<FadeColorWhite>(), smooth(AV_PIX_FMT_YUV420P, kMixedClipsRenderW, kMixedClipsRenderH, true),
         [&] { return testsrc2(kMixedClipsRenderW, kMixedClipsRenderH); }, kMixedClipsRenderW, kMixedClipsRenderH, 2, 0.5, true},
    };
    for (const Case& c : cases) {
        for (double progress : {0.0, 0.3, 0.5, 0.8, 1.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(progress));
            FrameNode* tree = root(joined(media(c.from()), *c.effect, {media(c.to())}, progress));
            const Both both = drawBoth(tree, c.viewWidth, c.viewHeight, c.readBack);
            EXPECT_EQ(both.shortWayRenders, 0) << "the pass ran the chain";
            EXPECT_GE(both.chainRenders, 2);
            const PictureDifference d = comparePictures(both.shortWay, both.chain);
            EXPECT_LE(d.largest, c.largest);
            EXPECT_LE(d.mean, c.mean);
            for (size_t i = 3; i < both.shortWay.size(); i += 4) {
                ASSERT_EQ(both.shortWay[i], 255) << "pixel " << i / 4;
            }
        }
    }
}

// Trees the pass must leave to the chain: a side that is changed, a transition that is no point mix
// or whose description is damaged, a third input, a second layer, a picture the pass does not read
// (in the preview and in the export).
TEST_F(MixedClipsRender, EveryOtherTreeGoesThroughTheChain) {
    FW_GL_CONTEXT_OR_SKIP();
    CVideoAttribute moved(nullptr, 0);
    moved.initBaseInfo(false, kMixedClipsRenderW, kMixedClipsRenderH, {kMixedClipsRenderW, kMixedClipsRenderH}, 0);
    moved.setPos(nullptr, 0.3, 0.5);
    CVideoAttribute halfOpaque(nullptr, 0);
    halfOpaque.initBaseInfo(false, kMixedClipsRenderW, kMixedClipsRenderH, {kMixedClipsRenderW, kMixedClipsRenderH}, 0);
    halfOpaque.setBlendOpacity(nullptr, 0.5);
    static Fade damaged;
    damaged.init("basic", "");
    damaged.setMixDescription("{\"mix\": \"crossfade\"");
    auto plain = [&] { return media(gradientFrame(AV_PIX_FMT_YUV420P, kMixedClipsRenderW, kMixedClipsRenderH, false)); };
    auto dissolve = [&](FrameNode* from, FrameNode* to) { return joined(from, transition<Fade>(), {to}, 0.5); };
    struct Case {
        const char* name;
        std::function<FrameNode*()> tree;
        bool readBack;
    };
    const Case cases[] = {
        {"the outgoing clip moved by its transform",
         [&] {
             FrameNode* from = plain();
             from->videoAttribute = &moved;
             return dissolve(from, plain());
         },
         false},
        {"the incoming clip half opaque",
         [&] {
             FrameNode* to = plain();
             to->videoAttribute = &halfOpaque;
             return dissolve(plain(), to);
         },
         false},
        {"the incoming clip rotated by its stream",
         [&] {
             FrameNode* to = plain();
             to->rotation = 90;
             return dissolve(plain(), to);
         },
         false},
        {"a wipe", [&] { return joined(plain(), transition<WipeLeft>(), {plain()}, 0.5); }, false},
        {"a dissolve whose description is damaged", [&] { return joined(plain(), damaged, {plain()}, 0.5); }, false},
        {"a transition over three pictures",
         [&] { return joined(plain(), transition<Fade>(), {plain(), plain()}, 0.5); }, false},
        {"a second transition on the outgoing clip",
         [&] { return joined(dissolve(plain(), plain()), transition<Fade>(), {plain()}, 0.5); }, false},
        {"a 10-bit incoming clip",
         [&] {
             AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P10LE, kMixedClipsRenderW, kMixedClipsRenderH);
             fillYuv10(frame, 500, 300, 700);
             return dissolve(plain(), media(frame));
         },
         false},
        {"an outgoing clip larger than the canvas",
         [&] { return dissolve(media(gradientFrame(AV_PIX_FMT_YUV420P, kMixedClipsRenderW * 2, kMixedClipsRenderH * 2, false)), plain()); }, false},
        {"for an export whose clips are moved",
         [&] {
             FrameNode* from = plain();
             from->videoAttribute = &moved;
             return dissolve(from, plain());
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameNode* tree = root(c.tree());
        CountingChain* chain = nullptr;
        CFrameRenderer& r = renderer(true, &chain, c.readBack);
        EXPECT_TRUE(r.render(tree, kMixedClipsRenderW, kMixedClipsRenderH, {}, 1.0));
        EXPECT_GE(chain->renders, 1);
    }
}

}  // namespace
