// Titles of scripts that need no shaping, drawn by the real title renderer with real faces: their
// pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "text/GlyphCache.h"
#include "text/MarkRenderer.h"
#include "text/ScriptFontsFixture.h"
#include "text/TextGlTarget.h"
#include "text/TextView.h"

using fwtest::TextGlTarget;

namespace {

constexpr int kShapingW = 360;
constexpr int kShapingH = 120;

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const std::uint8_t b : bytes) {
        hash = (hash ^ b) * 1099511628211ull;
    }
    return hash;
}

class TitlePixels : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!current_) {
            return;
        }
        ASSERT_NE(fwtest::ScriptFontDatabase(), nullptr);
        fonts_ = std::make_unique<glte::FontCache>(fwtest::ScriptFontDatabase());
        target_ = std::make_unique<TextGlTarget>(kShapingW, kShapingH);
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
    std::vector<std::uint8_t> Draw(TextView& view) {
        target_->clear();
        renderer_->rendering(&slot_, view, kShapingW, kShapingH, 0, 1.0f, 0.0f);
        return target_->read();
    }

    std::unique_ptr<glte::FontCache> fonts_;
    std::unique_ptr<TextGlTarget> target_;
    std::unique_ptr<MarkRenderer> renderer_;
    RendererPriv* slot_ = nullptr;
};

}  // namespace

// Latin with kerning pairs and accents, Greek, Japanese drawn from the fallback face, and all of them
// on lines broken in the box, in each alignment, with spacing, a border and a shadow: the very pixels
// they were drawn with before right-to-left and joined scripts were shaped.
TEST_F(TitlePixels, ScriptsWithoutShapingDrawTheirEarlierPixels) {
    struct Case {
        const char* name;
        std::u32string text;
        int align;
        int charSpace;
        int size;
        int border;
        int shadow;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {"latin", U"\u00dcn\u00efc\u00f6d\u00e9 AVAWAY To fi", 0, 0, 32, 0, 0, 0x436691a40ac92b81ull},
        {"greek centred", U"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac", 2, 0, 40, 0, 0, 0xc7ab998ad00d8fd4ull},
        {"japanese right", U"\u65e5\u672c\u8a9e\u306e\u30bf\u30a4\u30c8\u30eb", 1, 0, 36, 0, 0, 0x0b15b9fbc23187eaull},
        {"mixed justified, broken, bordered",
         U"\u65e5\u672c\u8a9e\u306e\u30bf\u30a4\u30c8\u30eb \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac "
         U"\u00dcn\u00efc\u00f6d\u00e9",
         3, 2, 28, 3, 4, 0xb7b309bf682cc861ull},
        {"two lines, spaced", U"Title\nSubtitle WAV", 0, 3, 30, 0, 2, 0xe2ccf7a7ec02f72eull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextView view(fonts_.get());
        view.setFrame({10, 10, 340, 100});
        view.setText(c.text);
        view.setFontName(fwtest::kLiberationSans.psName);
        view.setFontSize(c.size);
        view.setTextAlign(c.align);
        view.setCharSpace(c.charSpace);
        view.setBorderSize(c.border);
        view.setBorderColor(0xFF2040C0);
        view.setShadowType(7);
        view.setShadowSize(c.shadow);
        view.setShadowColor(0xFF00A000);
        const std::vector<std::uint8_t> pixels = Draw(view);
        int inked = 0;
        for (std::size_t i = 3; i < pixels.size(); i += 4) {
            inked += pixels[i] != 0 ? 1 : 0;
        }
        EXPECT_GT(inked, 200) << "nothing drawn";
        char drawn[24];
        std::snprintf(drawn, sizeof drawn, "0x%016llx", static_cast<unsigned long long>(Fnv1a(pixels)));
        EXPECT_EQ(Fnv1a(pixels), c.digest) << "drawn " << drawn;
    }
}
