/*
 * Draws small image lists through the shared renderer into a 64 by 36 off-screen target and judges
 * them by the pixels read back; only the first test checks plain placement arithmetic, without GL.
 * The fixture owns the target and one renderer slot, which the draw helper passes by address, so a
 * slot filled by one draw serves the next in the same test. The renderer is a process-wide
 * instance, so the fixture releases its GL objects after each test. Images are placed from the top
 * while pixels read back bottom row first, so lookups flip y.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GlTestSupport.h"
#include "text/GlyphCache.h"
#include "text/SsaRenderer.h"
#include "text/TextGlTarget.h"
#include "text/TextPrograms.h"

using fwtest::TextGlTarget;

TEST(SsaPlacementTest, FitsTheRenderFrameIntoTheTarget) {
    struct Case {
        const char* name;
        SizeF canvas, target, render;
        SizeF scale, offset;
    };
    // The first row keeps the frame's shape: 1000/1920 is the smaller factor, 1080 * 1000/1920 =
    // 562.5 is the height, and half of the remaining 437.5 gives the 218.75 offset. The third row
    // has the same frame and target, but its render size equals the canvas, so it fills the target
    // without bars. The last row would divide by zero if empty sizes were not handled; the
    // target's own size is expected.
    const Case cases[] = {
        {"wide frame in a square target", {1280, 720}, {1000, 1000}, {1920, 1080}, {1000, 562.5f}, {0, 218.75f}},
        {"tall frame in a square target", {1280, 720}, {1000, 1000}, {1080, 1920}, {562.5f, 1000}, {218.75f, 0}},
        {"render size equal to the canvas stretches", {1920, 1080}, {1000, 1000}, {1920, 1080}, {1000, 1000}, {0, 0}},
        {"same aspect ratio", {1280, 720}, {640, 360}, {1920, 1080}, {640, 360}, {0, 0}},
        {"degenerate sizes stay finite", {1, 1}, {100, 0}, {0, 0}, {100, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SsaPlacement place = placeRenderFrame(c.canvas, c.target, c.render);
        EXPECT_FLOAT_EQ(place.scale.width, c.scale.width);
        EXPECT_FLOAT_EQ(place.scale.height, c.scale.height);
        EXPECT_FLOAT_EQ(place.offset.width, c.offset.width);
        EXPECT_FLOAT_EQ(place.offset.height, c.offset.height);
    }
}

namespace {

constexpr int kSsaRendererW = 64;
constexpr int kSsaRendererH = 36;

class SsaRendererTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // Without a current context no GL call may be made, so the target stays null and TearDown
        // skips its clean-up by the same flag.
        if (!current_) {
            return;
        }
        target_ = std::make_unique<TextGlTarget>(kSsaRendererW, kSsaRendererH);
        // A fatal failure here keeps the test body from running, but TearDown still runs.
        ASSERT_TRUE(target_->complete());
    }
    void TearDown() override {
        if (current_) {
            delete slot_;  // with its context current: the VAO goes at once
            slot_ = nullptr;
            target_.reset();
            // Released before the flush, so that names it queues are deleted too, and both before
            // the base TearDown, while the context is still there.
            SsaRenderer::instance().releaseGL();
            glte::GLDeleteQueue::instance().flush();
        }
        GlFixture::TearDown();
    }

    // Canvas and target are both the target's size, so with the default render size one image
    // pixel is one target pixel. It does not clear: a test that draws twice calls clear() in
    // between, or the first result stays underneath.
    void draw(const std::vector<SsaImage>& images, SizeF render = {kSsaRendererW, kSsaRendererH}) {
        target_->bind();
        SsaRenderer::instance().rendering(&slot_, images, {kSsaRendererW, kSsaRendererH}, {kSsaRendererW, kSsaRendererH}, render);
    }

    std::unique_ptr<TextGlTarget> target_;
    // Starts null and is passed by address for the renderer to fill; the fixture deletes it.
    RendererPriv* slot_ = nullptr;
};

// Pixels (x, y counted from the top) with alpha above `threshold`.
std::vector<std::pair<int, int>> covered(const std::vector<std::uint8_t>& pixels, int threshold = 0) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < kSsaRendererH; ++y) {
        for (int x = 0; x < kSsaRendererW; ++x) {
            // The top row, y = 0, is row 35 of the read-back. The comparison is strict, so the
            // default threshold counts every pixel with non-zero alpha.
            if (TextGlTarget::at(pixels, kSsaRendererW, x, kSsaRendererH - 1 - y, 3) > threshold) {
                out.emplace_back(x, y);
            }
        }
    }
    return out;
}

}  // namespace

TEST_F(SsaRendererTest, CoverageLandsInItsRectangleCountedFromTheTop) {
    // One coverage byte per pixel, all full. The colour's low byte is transparency, so 00 at its
    // end means opaque.
    std::vector<std::uint8_t> coverage(8 * 4, 255);
    draw({{8, 0, 8, 4, 1, 0xFFFFFF00u, coverage.data()}});
    const auto pixels = target_->read();
    const auto inked = covered(pixels);
    ASSERT_EQ(inked.size(), 32u);
    for (const auto& [x, y] : inked) {
        EXPECT_TRUE(x >= 8 && x < 16 && y >= 0 && y < 4) << x << "," << y;
    }
    EXPECT_EQ(TextGlTarget::at(pixels, kSsaRendererW, 10, kSsaRendererH - 1, 0), 255);

    // In a render frame twice as large the same image covers half the pixels, still at the top.
    target_->clear();
    // The frame is 128 by 72 here, so x = 16 lands at 8, the width 8 becomes 4 and the height 4
    // becomes 2.
    draw({{16, 0, 8, 4, 1, 0xFFFFFF00u, coverage.data()}}, {2 * kSsaRendererW, 2 * kSsaRendererH});
    for (const auto& [x, y] : covered(target_->read())) {
        EXPECT_TRUE(x >= 8 && x < 12 && y >= 0 && y < 2) << x << "," << y;
    }
    // The loop above would also pass with nothing drawn; 4 * 2 = 8 pixels rules that out.
    EXPECT_EQ(covered(target_->read()).size(), 8u);
}

TEST_F(SsaRendererTest, TransparencyByteOfTheColour) {
    std::vector<std::uint8_t> coverage(4 * 4, 255);
    struct Case {
        std::uint32_t color;
        int alpha;
        int red;
        int green;
    };
    // Alpha is 255 minus the low byte: FF gives 0, 00 gives 255, and 80 gives 255 - 128 = 127. The
    // half-transparent green then reads back as alpha 127 * 127 / 255 = 63 and green 127; the
    // tolerance of 2 allows for rounding.
    for (const Case c : {Case{0xFF0000FFu, 0, 0, 0}, Case{0xFF000000u, 255, 255, 0}, Case{0x00FF0080u, 127, 0, 127}}) {
        target_->clear();
        draw({{0, 0, 4, 4, 1, c.color, coverage.data()}});
        const auto pixels = target_->read();
        // Blended over transparent black: alpha = a * a, colour = colour * a.
        const int a = TextGlTarget::at(pixels, kSsaRendererW, 1, kSsaRendererH - 2, 3);
        EXPECT_NEAR(a, c.alpha * c.alpha / 255, 2) << std::hex << c.color;
        EXPECT_NEAR(TextGlTarget::at(pixels, kSsaRendererW, 1, kSsaRendererH - 2, 0), c.red, 2) << std::hex << c.color;
        EXPECT_NEAR(TextGlTarget::at(pixels, kSsaRendererW, 1, kSsaRendererH - 2, 1), c.green, 2) << std::hex << c.color;
    }
}

TEST_F(SsaRendererTest, ImagesDrawInListOrderWithTheirOwnPrograms) {
    std::vector<std::uint8_t> coverage(4 * 4, 255);
    std::vector<std::uint8_t> blue(4 * 4 * 4, 0);
    for (std::size_t i = 0; i < blue.size(); i += 4) {
        blue[i + 2] = 255;
        blue[i + 3] = 255;
    }
    // Red covers columns 0 to 3 and blue columns 2 to 5. Column 3 lies in both, so blue without
    // red there proves that the later image was drawn on top.
    draw({{0, 0, 4, 4, 1, 0xFF000000u, coverage.data()}, {2, 0, 4, 4, 4, 0, blue.data()}});
    const auto pixels = target_->read();
    const int top = kSsaRendererH - 1;
    EXPECT_EQ(TextGlTarget::at(pixels, kSsaRendererW, 0, top, 0), 255);  // red only
    EXPECT_EQ(TextGlTarget::at(pixels, kSsaRendererW, 3, top, 2), 255);  // blue over red
    EXPECT_EQ(TextGlTarget::at(pixels, kSsaRendererW, 3, top, 0), 0);
    EXPECT_EQ(TextGlTarget::at(pixels, kSsaRendererW, 5, top, 2), 255);
    // One-byte and four-byte images go through separate textures, so a mixed list must have made
    // both.
    EXPECT_NE(SsaRenderer::instance().coverageTexture(), 0u);
    EXPECT_NE(SsaRenderer::instance().colorTexture(), 0u);
}

TEST_F(SsaRendererTest, BlendStateIsRestoredAfterEveryCall) {
    std::vector<std::uint8_t> coverage(4, 255);
    struct State {
        bool enabled;
        GLenum srcRgb, dstRgb, srcAlpha, dstAlpha;
    };
    // The second state uses four different factors, so a restore that mixes up source and
    // destination, or colour and alpha, would show.
    const State states[] = {{false, GL_ONE, GL_ZERO, GL_ONE, GL_ZERO},
                            {true, GL_DST_COLOR, GL_ONE, GL_ZERO, GL_SRC_ALPHA}};
    for (const State& s : states) {
        // An empty list is tried as well, because a call with nothing to draw must leave the state
        // alone too.
        for (const bool empty : {false, true}) {
            if (s.enabled) {
                glEnable(GL_BLEND);
            } else {
                glDisable(GL_BLEND);
            }
            glBlendFuncSeparate(s.srcRgb, s.dstRgb, s.srcAlpha, s.dstAlpha);
            draw(empty ? std::vector<SsaImage>{} : std::vector<SsaImage>{{0, 0, 2, 2, 1, 0xFF000000u, coverage.data()}});
            GLint srcRgb = 0, dstRgb = 0, srcAlpha = 0, dstAlpha = 0;
            glGetIntegerv(GL_BLEND_SRC_RGB, &srcRgb);
            glGetIntegerv(GL_BLEND_DST_RGB, &dstRgb);
            glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcAlpha);
            glGetIntegerv(GL_BLEND_DST_ALPHA, &dstAlpha);
            EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, s.enabled);
            EXPECT_EQ(static_cast<GLenum>(srcRgb), s.srcRgb);
            EXPECT_EQ(static_cast<GLenum>(dstRgb), s.dstRgb);
            EXPECT_EQ(static_cast<GLenum>(srcAlpha), s.srcAlpha);
            EXPECT_EQ(static_cast<GLenum>(dstAlpha), s.dstAlpha);
        }
    }
    // The loop ends with blending on and unusual factors; this returns to GL's defaults.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}

TEST_F(SsaRendererTest, BadImagesAndForeignSlotsAreSkipped) {
    std::vector<std::uint8_t> bytes(4 * 4 * 3, 255);
    // The valid image comes after the bad one, so its 4 * 4 pixels show that a skipped image does
    // not end the list.
    draw({{0, 0, 4, 4, 3, 0, bytes.data()}, {0, 0, 4, 4, 1, 0xFF000000u, bytes.data()}});
    EXPECT_EQ(covered(target_->read()).size(), 16u);  // the three-byte image was skipped

    // A slot of another renderer type: it must not be used as this renderer's own. The renderer
    // may neither draw with it nor change it, and the test still owns and deletes it.
    class OtherPriv : public RendererPriv {
    public:
        OtherPriv() : RendererPriv(Type::Mark) {}
    };
    RendererPriv* foreign = new OtherPriv();
    target_->clear();
    SsaRenderer::instance().rendering(&foreign, {{0, 0, 4, 4, 1, 0xFF000000u, bytes.data()}}, {kSsaRendererW, kSsaRendererH}, {kSsaRendererW, kSsaRendererH},
                                      {kSsaRendererW, kSsaRendererH});
    EXPECT_TRUE(covered(target_->read()).empty());
    EXPECT_EQ(foreign->type, RendererPriv::Type::Mark);
    delete foreign;
}

TEST_F(SsaRendererTest, ReleaseQueuesTheTexturesAndTheNextFrameMakesNewOnes) {
    std::vector<std::uint8_t> coverage(4, 255);
    draw({{0, 0, 2, 2, 1, 0xFF000000u, coverage.data()}});
    const GLuint texture = SsaRenderer::instance().coverageTexture();
    ASSERT_NE(texture, 0u);
    // The accessor drops to 0 at once, while the GL name lives on until the queue is flushed; the
    // two are checked separately.
    SsaRenderer::releaseShared();
    EXPECT_EQ(SsaRenderer::instance().coverageTexture(), 0u);
    EXPECT_TRUE(glIsTexture(texture));  // queued, not deleted yet
    target_->clear();
    draw({{0, 0, 2, 2, 1, 0xFF000000u, coverage.data()}});  // flushes the queue first
    EXPECT_NE(SsaRenderer::instance().coverageTexture(), 0u);
    EXPECT_EQ(covered(target_->read()).size(), 4u);  // the old slot still draws
}

TEST_F(SsaRendererTest, ReleasingTheEngineFreesEverythingPending) {
    std::vector<std::uint8_t> coverage(4, 255);
    draw({{0, 0, 2, 2, 1, 0xFF000000u, coverage.data()}});
    const GLuint texture = SsaRenderer::instance().coverageTexture();
    // Kept because the release below clears the global hook, which must be put back for later
    // tests in this process.
    const glte::TextureReleaseHook hook = glte::textureReleaseHook();
    ASSERT_TRUE(hook);
    ReleaseTextEngineResources();
    EXPECT_FALSE(glIsTexture(texture));  // queued and flushed at once
    EXPECT_EQ(glte::GLDeleteQueue::instance().pending(), 0u);
    EXPECT_FALSE(glte::textureReleaseHook());
    EXPECT_TRUE(glte::FontCache::instance().fonts().empty());
    glte::textureReleaseHook() = hook;  // the engine set-up runs once per process
}
