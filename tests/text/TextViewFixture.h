#pragma once
// Text views with glyphs of exact metrics (no font involved) for layout, editing and renderer tests.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "text/FontTestEnvironment.h"
#include "text/GlyphCache.h"
#include "text/LocalFontDB.h"
#include "text/TextView.h"

namespace fwtest {

// Tests whose views reach the process-wide font cache: its database holds the fixture fonts.
class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override { LocalFontDB::setScanDirectories({FixtureFonts()}); }
};

struct FixedMetrics {
    int width = 20;
    int height = 20;
    int advance = 20;
    int bearingY = 20;
};

inline std::shared_ptr<glte::CharGlyph> FixedGlyph(char32_t codePoint, FixedMetrics m,
                                                   std::shared_ptr<glte::CharImage> image = nullptr) {
    glte::GlyphMetrics metrics;
    metrics.width = m.width;
    metrics.height = m.height;
    metrics.advance = m.advance;
    metrics.bearingY = m.bearingY;
    return std::make_shared<glte::CharGlyph>(codePoint, 1u, m.height, metrics, 0.0f, std::move(image), nullptr);
}

// Gives every character without a glyph one of these metrics.
inline void InjectGlyphs(TextView& view, FixedMetrics m) {
    for (StyledChar& c : view.characters()) {
        if (!c.glyph) {
            c.glyph = FixedGlyph(c.codePoint(), m);
        }
    }
}

// A laid-out view of `text` in a frame (0, 0, width, height), every character `m`.
inline void LayOut(TextView& view, const std::u32string& text, float width, float height, FixedMetrics m = {}) {
    view.setFrame({0, 0, width, height});
    view.setText(text);
    InjectGlyphs(view, m);
    view._layout(0);
    view.clearChangeMarks();
}

}  // namespace fwtest
