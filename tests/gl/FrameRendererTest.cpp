// The frame renderer over real GL (EGL surfaceless on llvmpipe, small frames) and the clips' real
// attribute chain: how trees of media, group and effect nodes are composited, the read-back
// pipeline of the export and the sizes the clip chain processes.

#include "gl/CFrameRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "attr/AttributeRenderChain.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/VideoEffectTypes.h"
#include "frame/FrameNode.h"
#include "gl/VideoTexture.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// The usual size of both the pictures and the output, so a media node fills the frame without
// being scaled unless a test picks another size.
constexpr int kFrameRendererW = 64;
constexpr int kFrameRendererH = 36;

struct Yuv {
    int y, u, v;
};
// Limited-range 8-bit samples that convert to nearly pure red and blue.
constexpr Yuv kRed{81, 90, 240};
constexpr Yuv kBlue{41, 240, 110};

// An effect that records the textures it was handed and paints its target one colour.
class PaintingEffect : public IItemVideoEffect {
public:
    explicit PaintingEffect(int32_t type) : type_(type) {}
    // The interface's other members get fixed answers; the tests look only at getType and at what
    // handleEffect records.
    bool Init() override { return true; }
    double GetDuration() override { return 1.0; }
    bool Cut(double, double) override { return true; }
    void StartCutLimit(double&, double&) override {}
    void EndCutLimit(double&, double&) override {}
    ObjectAttribute* Clone() override { return nullptr; }
    void CopyFrom(const ObjectAttribute*) override {}
    void* GetUI() override { return nullptr; }
    bool CanAdjustSpeed() override { return false; }
    void registerTimelineRefreshEvent(void*, RefreshFunc) override {}
    std::string getEffectId() override { return "painting"; }
    int32_t getType() override { return type_; }
    std::string getEffectName() override { return "painting"; }
    std::string getEffectDescribe() override { return ""; }
    int getAttachedFrameCount() override { return 0; }
    void setDuration(double) override {}
    std::vector<IVEProperty*> getUniversalProperties() const override { return {}; }
    // Binds no framebuffer itself: the clear lands in whatever target the caller has bound. Green
    // is used because no media node in these tests has that colour, so a green output can only
    // come from the effect.
    void handleEffect(uint32_t, uint32_t, std::vector<uint32_t> texs, double progress, double, int, int) override {
        inputs = std::move(texs);
        seenProgress = progress;
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ++calls;
    }
    void copy(const IItemVideoEffect*) override {}
    void RefreshTiemLine() override {}

    // Holds the textures of the latest call only, while calls keeps counting, so the test checks
    // that there was exactly one call before it reads them.
    std::vector<uint32_t> inputs;
    double seenProgress = -1.0;
    int calls = 0;

private:
    int32_t type_;
};

// The real chain, recording the size every media node is rendered at.
class SizeRecordingChain : public IClipRenderChain {
public:
    void prepare(FrameNode* node, int cw, int ch, int& w, int& h) override { real_.prepare(node, cw, ch, w, h); }
    VideoTexture* render(FrameNode* node, const ClipRenderTargets& targets, int& w, int& h) override {
        // Recorded before the real chain runs, because it receives w and h by reference and may
        // change them.
        sizes.emplace_back(w, h);
        return real_.render(node, targets, w, h);
    }
    std::vector<std::pair<int, int>> sizes;

private:
    AttributeRenderChain real_;
};

// Builds node trees and renderers for the tests and keeps hold of what they need. Textures stay in
// textures_, while nodes are owned by their tree, of which only the root is registered, through
// root().
class FrameRenderer : public GlFixture {
protected:
    void TearDown() override {
        // Textures and the renderer hold GL objects, so they are released here while the context
        // is still there, before the base class tears down.
        if (current_) {
            for (auto& texture : textures_) {
                texture->releaseGL();
            }
            renderer_.reset();
        }
        // Only nodes passed to root() are handed over here; children and layer nodes are not
        // registered themselves. The VideoTexture objects the nodes point to still exist, since
        // textures_ is destroyed after TearDown.
        for (FrameNode* node : roots_) {
            FrameNode::deleteNode(&node);
        }
        GlFixture::TearDown();
    }

    // Each call replaces the renderer, so a reference or an output texture from an earlier call
    // must not be used afterwards. Without a chain of its own the renderer gets the real one.
    CFrameRenderer& renderer(bool readBack = false, std::unique_ptr<IClipRenderChain> chain = nullptr) {
        renderer_ = std::make_unique<CFrameRenderer>(readBack,
                                                     chain ? std::move(chain) : AttributeRenderChain::make());
        return *renderer_;
    }
    VideoTexture* texture() {
        // The vector holds pointers, so a texture's address stays valid when later calls make the
        // vector grow.
        textures_.push_back(std::make_unique<VideoTexture>(false));
        return textures_.back().get();
    }
    // A media node with a uniform YUV 4:2:0 picture uploaded into its own texture.
    FrameNode* media(Yuv colour, int width = kFrameRendererW, int height = kFrameRendererH, bool upload = true) {
        auto* node = new FrameNode();
        node->frame = makeFrame(AV_PIX_FMT_YUV420P, width, height);
        fillYuv8(node->frame, colour.y, colour.u, colour.v);
        node->setTexture(texture());
        // The texture has to be set first, as the upload goes through the node. Without the upload
        // the node has a picture in memory but nothing in GL.
        if (upload) {
            node->getTexture()->upload(node);
        }
        return node;
    }
    // Children are listed from the lowest to the topmost. The group gets a texture of its own,
    // which stays cleared unless the renderer composites into it.
    FrameNode* group(std::vector<FrameNode*> children) {
        auto* node = new FrameNode();
        node->isGroup = true;
        node->children = std::move(children);
        node->setTexture(texture());
        return node;
    }
    FrameNode* root(FrameNode* node) {
        roots_.push_back(node);
        return node;
    }
    // Reads the whole output back for each call, from whichever texture is the output at that
    // moment, so it belongs after render.
    Rgba outputPixel(int x, int y) {
        VideoTexture* out = renderer_->getOutputTexture();
        return pixelAt(readTexture(out), out->getWidth(), x, y);
    }

    std::unique_ptr<CFrameRenderer> renderer_;
    std::vector<std::unique_ptr<VideoTexture>> textures_;
    std::vector<FrameNode*> roots_;
};

bool isRed(const Rgba& c) { return c.r > 200 && c.g < 60 && c.b < 60 && c.a == 255; }
bool isBlue(const Rgba& c) { return c.b > 200 && c.r < 60 && c.g < 60 && c.a == 255; }
bool isGreen(const Rgba& c) { return c.g > 200 && c.r < 60 && c.b < 60 && c.a == 255; }

TEST_F(FrameRenderer, OneOpaqueMediaNodeIsStretchedOverTheWholeOutput) {
    FW_GL_CONTEXT_OR_SKIP();
    CFrameRenderer& r = renderer();
    // Canvas and picture are 32 by 18 and the output 64 by 36, so the picture has to be doubled.
    // The clear colour is blue, which would show wherever the picture did not reach.
    r.setCanvasSize(kFrameRendererW / 2, kFrameRendererH / 2);
    r.setClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    FrameNode* node = root(media(kRed, kFrameRendererW / 2, kFrameRendererH / 2));
    ASSERT_TRUE(r.render(node, kFrameRendererW, kFrameRendererH, {}, 1.0));
    EXPECT_EQ(r.getOutputTexture()->getWidth(), kFrameRendererW);
    // Three corners and the centre: a picture left at its own size or placed off centre misses at
    // least one of them.
    const std::pair<int, int> corners[] = {{0, 0}, {kFrameRendererW - 1, kFrameRendererH - 1}, {kFrameRendererW / 2, kFrameRendererH / 2}, {0, kFrameRendererH - 1}};
    for (auto [x, y] : corners) {
        EXPECT_TRUE(isRed(outputPixel(x, y))) << x << "," << y;
    }
}

TEST_F(FrameRenderer, GroupWithoutLayersDrawsChildrenIntoTheParentFirstLowest) {
    FW_GL_CONTEXT_OR_SKIP();
    CFrameRenderer& r = renderer();
    r.setCanvasSize(kFrameRendererW, kFrameRendererH);
    // The red child comes last and covers the blue one.
    FrameNode* tree = root(group({media(kBlue), media(kRed)}));
    ASSERT_TRUE(r.render(tree, kFrameRendererW, kFrameRendererH, {}, 1.0));
    EXPECT_TRUE(isRed(outputPixel(kFrameRendererW / 2, kFrameRendererH / 2)));
    // Drawn straight into the output: the group's own texture stays cleared.
    EXPECT_EQ(pixelAt(readTexture(tree->getTexture()), kFrameRendererW, kFrameRendererW / 2, kFrameRendererH / 2).a, 0);
}

TEST_F(FrameRenderer, LayerGroupsGoThroughTheEffectWithTheBackgroundOnlyForBit8AndATarget) {
    FW_GL_CONTEXT_OR_SKIP();
    struct Case {
        int32_t type;
        size_t expectedInputs;  // the node's picture, the layer's input node, then the background
    };
    // Type 0 must give the effect two inputs; with the background bit set a third is added.
    for (const Case& c : {Case{0, 2}, Case{kVideoEffectBackgroundBit, 3}}) {
        SCOPED_TRACE(c.type);
        CFrameRenderer& r = renderer();
        r.setCanvasSize(kFrameRendererW, kFrameRendererH);
        PaintingEffect effect(c.type);
        FrameNode* tree = root(group({media(kRed)}));
        EffectLayer layer;
        layer.effect = &effect;
        layer.progress = 0.25;
        layer.nodes.push_back(media(kBlue));
        // The layer is copied into the tree, but both copies hold the same node pointer, which is
        // why layer.nodes[0] can still be asked for its texture below.
        tree->groupEffects.push_back(layer);
        ASSERT_TRUE(r.render(tree, kFrameRendererW, kFrameRendererH, {}, 1.0));
        ASSERT_EQ(effect.calls, 1);
        EXPECT_DOUBLE_EQ(effect.seenProgress, 0.25);
        // Has to stop the test on a mismatch, since the next check indexes the second input.
        ASSERT_EQ(effect.inputs.size(), c.expectedInputs);
        EXPECT_EQ(effect.inputs[1], layer.nodes[0]->getTexture()->getTexture());
        // The effect's picture is what the output shows; the children went into the group's texture.
        EXPECT_TRUE(isGreen(outputPixel(kFrameRendererW / 2, kFrameRendererH / 2)));
        EXPECT_TRUE(isRed(pixelAt(readTexture(tree->getTexture()), kFrameRendererW, kFrameRendererW / 2, kFrameRendererH / 2)));
    }
}

TEST_F(FrameRenderer, ReadBackDeliversEachFrameOneCallLate) {
    FW_GL_CONTEXT_OR_SKIP();
    CFrameRenderer& r = renderer(true);
    r.setCanvasSize(kFrameRendererW, kFrameRendererH);
    std::vector<uint8_t> pixels(static_cast<size_t>(kFrameRendererW) * kFrameRendererH * 4);
    ASSERT_TRUE(r.render(root(media(kRed)), kFrameRendererW, kFrameRendererH, {}, 1.0));
    // The first frame is still on its way, so there is nothing to deliver and the read must report
    // that.
    EXPECT_FALSE(r.getOutputTexture()->readPixels(pixels.data(), pixels.size()));
    ASSERT_TRUE(r.render(root(media(kBlue)), kFrameRendererW, kFrameRendererH, {}, 1.0));
    // The second render makes the first frame readable: red comes out although blue was drawn
    // last.
    ASSERT_TRUE(r.getOutputTexture()->readPixels(pixels.data(), pixels.size()));
    EXPECT_TRUE(isRed(pixelAt(pixels, kFrameRendererW, kFrameRendererW / 2, kFrameRendererH / 2)));
    // The last frame comes out after one more swap.
    r.swapOutput();
    ASSERT_TRUE(r.getOutputTexture()->readPixels(pixels.data(), pixels.size()));
    EXPECT_TRUE(isBlue(pixelAt(pixels, kFrameRendererW, kFrameRendererW / 2, kFrameRendererH / 2)));
}

TEST_F(FrameRenderer, ClipChainSizes) {
    FW_GL_CONTEXT_OR_SKIP();
    struct Case {
        const char* name;
        bool readBack;
        int width, height;
        double aspect;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        {"preview evens odd sizes", false, 1919, 1079, -1.0, {1920, 1080}},
        {"export keeps odd sizes", true, 1919, 1079, -1.0, {1919, 1079}},
        {"display aspect of the source", true, 1440, 1080, 16.0 / 9.0, {1440, 810}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The renderer takes ownership of the chain; the plain pointer kept beside it is valid
        // until the next pass replaces the renderer.
        auto chain = std::make_unique<SizeRecordingChain>();
        SizeRecordingChain* seen = chain.get();
        CFrameRenderer& r = renderer(c.readBack, std::move(chain));
        // The picture is not uploaded: only the sizes matter here, the output stays tiny.
        FrameNode* node = root(media(kRed, c.width, c.height, false));
        // The texture made by media() was never filled, so the node is left with only its frame
        // and the chain gets its size from there.
        node->setTexture(nullptr);
        // A negative aspect leaves the picture's own proportions. With 16:9 the width is kept and
        // the height derived: 1440 / (16 / 9) = 810.
        node->displayAspect = c.aspect;
        ASSERT_TRUE(r.render(node, 16, 16, {}, 1.0));
        ASSERT_EQ(seen->sizes.size(), 1u);
        EXPECT_EQ(seen->sizes[0], c.expected);
    }
}

TEST_F(FrameRenderer, NullNodeEmptiesTheOutputAndThePreviewCallbackDrawsOnThePreview) {
    FW_GL_CONTEXT_OR_SKIP();
    CFrameRenderer& r = renderer();
    int overlayCalls = 0;
    GLuint boundDuringOverlay = 0;
    auto overlay = [&] {
        ++overlayCalls;
        GLint attached = 0;
        // Asks which texture the bound framebuffer draws into, not for the framebuffer's own name,
        // so that it can be compared with the preview's texture.
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        boundDuringOverlay = static_cast<GLuint>(attached);
    };
    ASSERT_TRUE(r.render(root(media(kRed)), kFrameRendererW, kFrameRendererH, overlay, 1.0));
    EXPECT_EQ(overlayCalls, 1);
    VideoTexture* preview = r.getPreviewTexture();
    EXPECT_EQ(boundDuringOverlay, preview->mainTexture());
    // The preview is 200 wide and its height follows the output: 36 * 200 / 64 = 112.5, cut to
    // 112. The pixel checked below lies near its middle.
    EXPECT_EQ(preview->getWidth(), 200);
    EXPECT_EQ(preview->getHeight(), static_cast<int>(kFrameRendererH * 200.0 / kFrameRendererW));
    EXPECT_TRUE(isRed(pixelAt(readTexture(preview), 200, 100, 50)));

    // A null node counts as success. The overlay is passed again, but with no picture it must not
    // be called, so the count stays at 1.
    ASSERT_TRUE(r.render(nullptr, kFrameRendererW, kFrameRendererH, overlay, 1.0));
    EXPECT_EQ(overlayCalls, 1);
    // Name 0 means that there is no GL texture: the old picture is gone, not merely cleared.
    EXPECT_EQ(r.getOutputTexture()->getTexture(), 0u);
    EXPECT_EQ(r.getPreviewTexture()->getTexture(), 0u);
}

}  // namespace
