#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "GlTestSupport.h"
#include "gl/EglGLDevice.h"
#include "gl/ShaderCompiler.h"
#include "text/GlyphCache.h"
#include "text/MarkRenderer.h"
#include "text/TextGlTarget.h"
#include "text/TextPrograms.h"
#include "text/TextView.h"
#include "text/TextViewFixture.h"

using fwtest::TextGlTarget;

namespace {

constexpr int kW = 64;
constexpr int kH = 36;

// A glyph whose distance image is solid: it draws its whole box in the fill colour.
std::shared_ptr<glte::CharGlyph> SolidGlyph(char32_t codePoint, int size) {
    auto image = std::make_shared<glte::CharImage>(std::vector<std::uint8_t>(16, 255), 4, 4, 4, 4, 0.0f);
    return fwtest::FixedGlyph(codePoint, {size, size, size, size}, image);
}

void SolidText(TextView& view, const std::u32string& text, TextRectF frame, int size = 10) {
    view.setFrame(frame);
    view.setText(text);
    for (StyledChar& c : view.characters()) {
        c.glyph = SolidGlyph(c.codePoint(), size);
    }
}

bool Opaque(const std::vector<std::uint8_t>& pixels, int x, int y) {
    return TextGlTarget::at(pixels, kW, x, y, 3) > 200 && TextGlTarget::at(pixels, kW, x, y, 0) > 200;
}

bool Clear(const std::vector<std::uint8_t>& pixels, int x, int y) {
    return TextGlTarget::at(pixels, kW, x, y, 3) == 0;
}

bool AnyBlue(const std::vector<std::uint8_t>& pixels) {
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        if (pixels[i + 3] > 0 && pixels[i + 2] > pixels[i] + 60) {
            return true;
        }
    }
    return false;
}

class MarkRendererTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!current_) {
            return;
        }
        LocalFontDB::setScanDirectories({FixtureFonts()});
        target_ = std::make_unique<TextGlTarget>(kW, kH);
        ASSERT_TRUE(target_->complete());
        renderer_ = std::make_unique<MarkRenderer>();
    }
    void TearDown() override {
        if (current_) {
            delete slot_;
            slot_ = nullptr;
            renderer_.reset();
            target_.reset();
            glte::GLDeleteQueue::instance().flush();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        GlFixture::TearDown();
    }
    int Draw(TextView& view, int filter = 0, float zoom = 1.0f, float progress = 0.0f) {
        target_->clear();
        return renderer_->rendering(&slot_, view, kW, kH, filter, zoom, progress);
    }
    _MarkRendererPriv& Priv() { return static_cast<_MarkRendererPriv&>(*slot_); }

    std::unique_ptr<TextGlTarget> target_;
    std::unique_ptr<MarkRenderer> renderer_;
    RendererPriv* slot_ = nullptr;
};

}  // namespace

TEST_F(MarkRendererTest, OffscreenTargetGrowsInPairsAndIsReused) {
    _MarkRendererPriv priv;
    struct Case {
        float w, h;
        int width, height;
    };
    const Case cases[] = {{101, 33, 400, 300}, {901, 511, 902, 512}, {101, 33, 902, 512}, {903, 10, 904, 512}};
    GLuint previous = 0;
    for (const Case& k : cases) {
        ASSERT_TRUE(priv._ensure_target(k.w, k.h));
        EXPECT_EQ(priv.width, k.width) << k.w;
        EXPECT_EQ(priv.height, k.height) << k.w;
        if (k.w == 101 && previous != 0) {
            EXPECT_EQ(priv.framebuffer, previous);  // the smaller title reuses the big target
        }
        previous = priv.framebuffer;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(MarkRendererTest, TypingPastTheBottomGrowsTheFrame) {
    TextView view;
    view.setFrame({0, 10, 60, 9});
    view.setEditing(true);
    view.typeChar('a');
    fwtest::InjectGlyphs(view, {20, 20, 20, 20});
    EXPECT_EQ(Draw(view), 1);
    const TextRectF frame = view.frame();
    EXPECT_FLOAT_EQ(frame.y, -10.0f);
    EXPECT_FLOAT_EQ(frame.height, 29.0f);
    EXPECT_FLOAT_EQ(view.characters()[0].box.y, 8.0f);
    EXPECT_FALSE(view.typed());
    EXPECT_EQ(Draw(view), 0);  // nothing typed since
}

// A long text set into a low box (not typed), as a package or the panel sets it: its second line lies
// below the box's bottom edge, so the box grows down to hold it, the top edge kept, and both lines are
// drawn, the second below where the box first ended.
TEST_F(MarkRendererTest, ALongTextGrowsItsBoxSoThatNoLineIsCut) {
    TextView view;
    // Characters of 6 x 6: nine to a line of 60, lines 6 high with 2 of spacing; line 1 at y -3.
    SolidText(view, U"The quick brown", {2, 20, 60, 12}, 6);
    EXPECT_FALSE(view.typed());
    EXPECT_EQ(Draw(view), 1);
    const TextRectF frame = view.frame();
    EXPECT_FLOAT_EQ(frame.y + frame.height, 32.0f) << "the top edge stays";
    EXPECT_FLOAT_EQ(frame.y, 9.0f);
    ASSERT_EQ(view.lines().size(), 2u);
    for (const TextLine& line : view.lines()) {
        EXPECT_GE(line.y, 0.0f);
        EXPECT_LE(line.y + line.height, frame.height);
    }
    EXPECT_EQ(view.visibleCharacterCount(), view.characterCount());
    const auto pixels = target_->read();
    int below = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < kW; ++x) {
            below += Opaque(pixels, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(below, 5 * 6 * 2) << "the second line's five glyphs show below the first box's edge";
    EXPECT_EQ(Draw(view), 0) << "grown once";
}

// A title in the middle of its entrance (each in filter at several points of it) needs the box its
// laid-out lines need, whatever the filter does to the drawn picture: a text that fits grows nothing,
// and a long one grows to the same box as without a filter.
TEST_F(MarkRendererTest, ATitleMidEntranceGrowsItsBoxByItsLinesAlone) {
    TextView still;
    SolidText(still, U"The quick brown", {2, 20, 60, 12}, 6);
    ASSERT_EQ(Draw(still), 1);
    const TextRectF needed = still.frame();
    for (int filter = 1; filter <= 8; ++filter) {
        for (const float progress : {0.1f, 0.5f, 0.9f}) {
            SCOPED_TRACE("filter " + std::to_string(filter) + " at " + std::to_string(progress));
            TextView fits;
            SolidText(fits, U"The quick", {2, 20, 60, 12}, 6);
            EXPECT_EQ(Draw(fits, filter, 1.0f, progress), 0);
            EXPECT_FLOAT_EQ(fits.frame().y, 20.0f);
            EXPECT_FLOAT_EQ(fits.frame().height, 12.0f);

            TextView longer;
            SolidText(longer, U"The quick brown", {2, 20, 60, 12}, 6);
            EXPECT_EQ(Draw(longer, filter, 1.0f, progress), 1);
            EXPECT_FLOAT_EQ(longer.frame().y, needed.y);
            EXPECT_FLOAT_EQ(longer.frame().height, needed.height);
        }
    }
}

TEST_F(MarkRendererTest, RealGlyphsDrawWhiteOnlyInsideTheFrame) {
    TextView view;
    view.setFrame({8, 8, 48, 20});
    view.setText(U"Hi");
    view.setFontName("LiberationSans");
    view.setFontSize(16);
    view.setShadowSize(0);
    EXPECT_EQ(Draw(view), 0);
    const auto pixels = target_->read();
    int white = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (TextGlTarget::at(pixels, kW, x, y, 3) == 0) {
                continue;
            }
            EXPECT_TRUE(x >= 7 && x <= 56 && y >= 7 && y <= 28) << x << "," << y;
            if (Opaque(pixels, x, y) && TextGlTarget::at(pixels, kW, x, y, 2) > 200) {
                ++white;
            }
        }
    }
    EXPECT_GT(white, 10);
    EXPECT_EQ(view.changeMask(), 0);
}

TEST_F(MarkRendererTest, ZoomScalesTheOutputAboutTheFrameCentre) {
    TextView view;
    // One 10 x 10 solid character at local (0, 9): target pixels x 16..25, y 17..26.
    SolidText(view, U"A", {16, 8, 32, 20});
    Draw(view, 0, 1.0f);
    auto pixels = target_->read();
    EXPECT_TRUE(Opaque(pixels, 20, 22));
    EXPECT_TRUE(Opaque(pixels, 17, 18));
    EXPECT_TRUE(Clear(pixels, 28, 22));
    EXPECT_TRUE(Clear(pixels, 20, 14));
    // Zoom 2 about (32, 18): x 0..19, y 16..35.
    view.markGeometryChanged();
    Draw(view, 0, 2.0f);
    pixels = target_->read();
    EXPECT_TRUE(Opaque(pixels, 10, 30));
    EXPECT_TRUE(Opaque(pixels, 2, 17));
    EXPECT_TRUE(Clear(pixels, 23, 30));
    EXPECT_TRUE(Clear(pixels, 10, 13));
}

TEST_F(MarkRendererTest, CaretAndSelectionFollowEditing) {
    TextView view;
    SolidText(view, U"ab\ncd\nef\ngh", {0, 0, 64, 36}, 6);
    Draw(view);
    EXPECT_FALSE(AnyBlue(target_->read()));  // not editing: neither caret nor selection

    view.setEditing(true);
    view.setCursor(0);
    Draw(view);
    EXPECT_EQ(Priv().colorContent, 1);
    EXPECT_TRUE(AnyBlue(target_->read()));

    view.selectRange(1, 9);  // from 'b' on line 0 to 'g' on line 3
    Draw(view);
    EXPECT_EQ(Priv().colorContent, 2);
    EXPECT_EQ(Priv().selectionQuadCount, 3);
    const auto& quads = renderer_->colorMeshData()->vertices;
    const auto& lines = view.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_FLOAT_EQ(quads[0].x, 6.0f);   // from 'b' ...
    EXPECT_FLOAT_EQ(quads[1].x, 64.0f);  // ... to the frame's right edge
    EXPECT_FLOAT_EQ(quads[4].x, 0.0f);   // line 3 from the left ...
    EXPECT_FLOAT_EQ(quads[5].x, 6.0f);   // ... to the end of 'g'
    EXPECT_FLOAT_EQ(quads[8].y, lines[3].y - 1 + lines[3].height + 2);  // the block of lines 1 and 2
    EXPECT_FLOAT_EQ(quads[10].y, lines[0].y - 1);

    view.selectRange(3, 1);
    Draw(view);
    EXPECT_EQ(Priv().selectionQuadCount, 1);
}

TEST_F(MarkRendererTest, AnEmptyEditingViewPutsTheCaretAtTheTopLeft) {
    TextView view;
    view.setFrame({30, 0, 30, 60});
    view.setEditing(true);
    Draw(view);
    const auto& quad = renderer_->colorMeshData()->vertices;
    EXPECT_FLOAT_EQ(quad[0].x, 0.0f);
    EXPECT_FLOAT_EQ(quad[0].y, 12.0f);
    EXPECT_FLOAT_EQ(quad[3].y, 60.0f);
}

TEST_F(MarkRendererTest, TwoContextsDrawDifferentTitlesAtOnce) {
    void* share = ShaderCompiler::instance().getShareContext();
    ShaderCompiler::instance().doneCurrent();
    std::atomic<int> failures{0};
    // The views are made here: the process-wide font cache is not for two threads at once.
    TextView views[2];
    for (TextView& view : views) {
        SolidText(view, U"ab\ncd\nef\ngh", {0, 0, 64, 100});
        view.setEditing(true);
    }
    views[0].selectRange(1, 9);
    views[1].selectRange(3, 1);
    auto worker = [&](int index) {
        EglGLDevice device(share, true);
        if (!device.isReady()) {
            ++failures;
            return;
        }
        device.makeCurrent();
        {
            TextGlTarget target(kW, kH);
            MarkRenderer renderer;
            RendererPriv* slot = nullptr;
            TextView& view = views[index];
            for (int i = 0; i < 30; ++i) {
                view.markGeometryChanged();
                renderer.rendering(&slot, view, kW, kH, 0, 1.0f, 0.0f);
                const int want = index == 0 ? 3 : 1;
                if (static_cast<_MarkRendererPriv*>(slot)->selectionQuadCount != want) {
                    ++failures;
                }
            }
            delete slot;
            glte::GLDeleteQueue::instance().flush();
        }
        device.doneCurrent();
    };
    std::thread first(worker, 0);
    std::thread second(worker, 1);
    first.join();
    second.join();
    ShaderCompiler::instance().makeCurrent();
    EXPECT_EQ(failures.load(), 0);
}
