/*
 * Checks the state a TextView holds apart from drawing: character styles, caret and selection,
 * change marks, the frame's transform, and what a copy takes along. Several tests clear the change
 * marks, perform a step and read which marks it left. changed() and changeMask() are tested
 * separately because a style change can set a mask bit while changed() stays false. Callback
 * counters show which operations stay silent.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "text/GlyphCache.h"
#include "text/TextView.h"
#include "text/TextViewFixture.h"

class TextViewModel : public fwtest::TextViewTest {};

namespace {

struct CallbackCounts {
    int selection = 0;
    int cursor = 0;
    int text = 0;
    int mouse = 0;
};

// The callbacks hold counts by reference, so it must still exist whenever the view fires one.
void Watch(TextView& view, CallbackCounts& counts) {
    view.setSelectionChangedCallback([&](int, int) { ++counts.selection; });
    view.setCursorChangedCallback([&](int) { ++counts.cursor; });
    view.setTextChangedCallback([&](const std::u32string&, int) { ++counts.text; });
    view.setMouseEventCallback([&](int, bool) { ++counts.mouse; });
}

std::string DefaultFontName() {
    auto font = glte::FontCache::instance().defaultFont();
    return font ? font->name() : std::string();
}

}  // namespace

TEST_F(TextViewModel, DefaultsOfViewAndCharacter) {
    TextView view;
    const TextDefaultStyle& s = view.defaultStyle();
    // Without this check, a missing default font could let the next comparison pass on two empty
    // strings.
    EXPECT_FALSE(DefaultFontName().empty());
    EXPECT_EQ(s.fontName, DefaultFontName());
    EXPECT_EQ(s.fontSize, 64);
    EXPECT_EQ(s.fillColor, 0xFFFFFFFFu);
    EXPECT_EQ(s.borderSize, 0);
    EXPECT_EQ(s.borderColor, 0xFF000000u);
    EXPECT_EQ(s.borderBlur, 5);
    EXPECT_EQ(s.shadowType, 7);
    EXPECT_EQ(s.shadowSize, 0);
    EXPECT_EQ(s.shadowColor, 0xFF000000u);
    EXPECT_EQ(s.shadowBlur, 0);
    EXPECT_EQ(view.textAlign(), 0);
    EXPECT_EQ(view.charSpace(), 0);
    EXPECT_EQ(view.lineSpace(), 2);
    EXPECT_EQ(view.cursorPos(), -1);
    EXPECT_FALSE(view.hasSelection());
    // A new view starts fully marked, with the same mask of 7 that new text, a font size change or
    // a resize leaves.
    EXPECT_EQ(view.changeMask(), 7);
    EXPECT_TRUE(view.changed());

    // A bare StyledChar has defaults of its own (size 48, shadow type 0), so a view must apply its
    // style to the characters it creates.
    StyledChar c;
    EXPECT_EQ(c.fontName(), DefaultFontName());
    EXPECT_EQ(c.fontSize(), 48);
    EXPECT_EQ(c.fillColor(), 0xFFFFFFFFu);
    EXPECT_EQ(c.borderColor(), 0xFF000000u);
    EXPECT_EQ(c.shadowType(), 0);
    EXPECT_EQ(c.vertices[3].shadowX, -1.0f);
    EXPECT_EQ(c.vertices[3].shadowY, -1.0f);
    EXPECT_EQ(c.shadowColor(), 0xFF0000FFu);
}

// New text takes the style of the old text's last character, or the default style if there was
// none. The caret goes to the last index, and -1 means no character precedes it.
TEST_F(TextViewModel, TextSetterTakesTheOldLastStyleAndMovesTheCaretQuietly) {
    TextView view;
    CallbackCounts counts;
    Watch(view, counts);
    view.setTextUtf8("ab");
    ASSERT_EQ(view.characterCount(), 2);
    EXPECT_EQ(view.characters()[0].fontSize(), 64);  // default style on an empty view
    EXPECT_EQ(view.characters()[1].borderBlur(), 5);
    EXPECT_EQ(view.characters()[1].shadowType(), 7);
    // The two characters get different colours so that the check below can tell which one the new
    // text copied.
    view.characters()[0].setFillColor(0xFF00FF00);
    view.characters()[1].setFillColor(0xFF123456);
    view.characters()[1].setFontSize(30);
    view.clearChangeMarks();

    view.setTextUtf16(u"xyz\u00e9");
    ASSERT_EQ(view.text(), U"xyz\u00e9");
    for (const StyledChar& c : view.characters()) {
        EXPECT_EQ(c.fillColor(), 0xFF123456u);
        EXPECT_EQ(c.fontSize(), 30);
        EXPECT_FALSE(c.glyph);
    }
    EXPECT_EQ(view.cursorPos(), 3);
    EXPECT_FALSE(view.hasSelection());
    EXPECT_EQ(view.changeMask(), 7);
    EXPECT_EQ(view.layoutFrom(), 0);
    view.setText(U"");
    EXPECT_EQ(view.cursorPos(), -1);
    // The counters only go up, so a sum of zero means that none of the four callbacks ran.
    EXPECT_EQ(counts.selection + counts.cursor + counts.text + counts.mouse, 0);
}

TEST_F(TextViewModel, ShadowTypesClampAndSetTheirOffset) {
    struct Case {
        int type;
        int stored;
        float x, y;
    };
    // Out-of-range types do not go to the nearest end: -1 is stored as 8, just like 9. The offsets
    // fit a three-by-three grid, x = type % 3 - 1 and y = type / 3 - 1, so 7 gives (0, 1).
    const Case cases[] = {{9, 8, 1, 1}, {-1, 8, 1, 1}, {0, 0, -1, -1}, {3, 3, -1, 0}, {7, 7, 0, 1}};
    for (const Case& k : cases) {
        StyledChar c;
        c.setShadowType(k.type);
        EXPECT_EQ(c.shadowType(), k.stored) << k.type;
        // The offset is repeated in every vertex, so a setter that updated only some of them would
        // fail here.
        for (const auto& v : c.vertices) {
            EXPECT_EQ(v.shadowX, k.x) << k.type;
            EXPECT_EQ(v.shadowY, k.y) << k.type;
        }
    }
    StyledChar c;
    c.setShadowSize(7);
    EXPECT_EQ(c.shadowSize(), 7);
    EXPECT_EQ(c.vertices[2].shadowSize, 7.0f);
}

TEST_F(TextViewModel, StyleSettersActOnTheSelectionOrEverything) {
    TextView view;
    view.setTextUtf8("abcdef");
    view.setEditing(true);
    // The second argument is a length: start 2 and length 3 select indices 2 to 4, and selectEnd()
    // is inclusive.
    view.selectRange(2, 3);
    ASSERT_EQ(view.selectStart(), 2);
    ASSERT_EQ(view.selectEnd(), 4);
    view.clearChangeMarks();

    view.setFillColor(0xFF00FF00);
    view.setShadowBlur(4);
    for (int i = 0; i < 6; ++i) {
        const bool inside = i >= 2 && i <= 4;
        EXPECT_EQ(view.characters()[i].fillColor(), inside ? 0xFF00FF00u : 0xFFFFFFFFu) << i;
        EXPECT_EQ(view.characters()[i].shadowBlur(), inside ? 4 : 0) << i;
    }
    // A setter also updates the default style, even when only part of the text is selected.
    EXPECT_EQ(view.defaultStyle().fillColor, 0xFF00FF00u);
    EXPECT_FALSE(view.changed());
    EXPECT_EQ(view.changeMask(), TextView::ChangeStyle);
    EXPECT_EQ(view.fillColor(), 0xFF00FF00u);  // read at the selection's first character

    // Unlike colour or blur, the font size affects the layout, so it sets changed() and the full
    // mask.
    view.setFontSize(20);
    EXPECT_TRUE(view.changed());
    EXPECT_EQ(view.changeMask(), 7);
    EXPECT_EQ(view.characters()[1].fontSize(), 64);
    EXPECT_EQ(view.characters()[3].fontSize(), 20);

    view.clearSelection();
    view.setBorderSize(3);
    for (const StyledChar& c : view.characters()) {
        EXPECT_EQ(c.borderSize(), 3);
    }
    // Here the last argument is an exclusive end, unlike the length in selectRange: 1 and 3 reach
    // index 2 but not index 3.
    view.setBorderColorRange(0xFF0000FF, 1, 3);
    EXPECT_EQ(view.characters()[0].borderColor(), 0xFF000000u);
    EXPECT_EQ(view.characters()[2].borderColor(), 0xFF0000FFu);
    EXPECT_EQ(view.characters()[3].borderColor(), 0xFF000000u);
}

TEST_F(TextViewModel, GettersReadTheDefaultStyleOrTheCaretCharacter) {
    TextView view;
    EXPECT_EQ(view.fontSize(), 64);
    EXPECT_EQ(view.borderBlur(), 5);
    EXPECT_EQ(view.currentCharacter(), nullptr);
    view.setTextUtf8("ab");
    view.characters()[0].setBorderBlur(9);
    view.characters()[1].setBorderBlur(1);
    // With the caret at -1 the getter reads the first character, not the default style, as long as
    // there is text.
    view.setCursor(-1);
    EXPECT_EQ(view.borderBlur(), 9);
    view.setCursor(1);
    EXPECT_EQ(view.borderBlur(), 1);
}

TEST_F(TextViewModel, FrameChangesSetTheirMarks) {
    struct Case {
        const char* name;
        TextRectF frame;
        bool changed;
        int mask;
    };
    // Each frame is compared with {10, 20, 100, 50}. Differences of about 0.0001 count as no
    // change, a move marks geometry only, and a new size marks everything.
    const Case cases[] = {
        {"tiny", {10.0001f, 20.0001f, 100.0001f, 50.0001f}, false, 0},
        {"move", {11, 20, 100, 50}, true, TextView::ChangeGeometry},
        {"resize", {10, 20, 101, 50}, true, 7},
    };
    for (const Case& k : cases) {
        TextView view;
        view.setFrame({10, 20, 100, 50});
        view.clearChangeMarks();
        view.setFrame(k.frame);
        EXPECT_EQ(view.changed(), k.changed) << k.name;
        EXPECT_EQ(view.changeMask(), k.mask) << k.name;
        EXPECT_EQ(view.transformChanged(), k.changed) << k.name;
        EXPECT_EQ(view.layoutFrom(), 0) << k.name;
    }
}

TEST_F(TextViewModel, AngleAndScaleMapTheFrame) {
    TextView view;
    view.setFrame({0, 0, 100, 50});
    view.clearChangeMarks();
    // Rotation only alters the transform, so neither changed() nor the mask reacts.
    view.setAngle(90);
    EXPECT_FALSE(view.changed());
    EXPECT_EQ(view.changeMask(), 0);
    EXPECT_TRUE(view.transformChanged());
    // The matrix is column-major, with the translation in elements 12 and 13. It is fetched on
    // each call, so the lambda sees the scale set later.
    auto map = [&](float x, float y) {
        const glte::Mat4& m = view.modelMatrix();
        return std::pair<float, float>(m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]);
    };
    // The frame turns about its centre (50, 25): the corner's offset (-50, -25) becomes (25, -50),
    // which gives (75, -25).
    auto p = map(0, 0);
    EXPECT_NEAR(p.first, 75.0f, 1e-4);
    EXPECT_NEAR(p.second, -25.0f, 1e-4);
    // Scaling multiplies the rotated point about the origin, not the frame's centre, so (75, -25)
    // becomes (150, -50).
    view.setScale(2);
    p = map(0, 0);
    EXPECT_NEAR(p.first, 150.0f, 1e-4);
    EXPECT_NEAR(p.second, -50.0f, 1e-4);
    // The inverse brings the point back into the box.
    const TextPointF local = view.toLocal({150, -50});
    EXPECT_NEAR(local.x, 0.0f, 1e-3);
    EXPECT_NEAR(local.y, 0.0f, 1e-3);
    // The 0.0001 step exceeds what EXPECT_FLOAT_EQ tolerates near 90, so this passes only if the
    // setter ignores it.
    view.setAngle(90.0001f);
    EXPECT_FLOAT_EQ(view.angle(), 90.0f);
}

TEST_F(TextViewModel, CopyStopsEditingKeepsCaretAndDropsCallbacks) {
    TextView view;
    CallbackCounts counts;
    Watch(view, counts);
    view.setTextUtf8("abcd");
    view.setEditing(true);
    view.selectRange(1, 2);
    // The source's marks are cleared first, so the full mask on the copy must come from copying.
    view.clearChangeMarks();
    TextView copy(view);
    EXPECT_FALSE(copy.isEditing());
    EXPECT_TRUE(copy.changed());
    EXPECT_EQ(copy.changeMask(), 7);
    EXPECT_EQ(copy.cursorPos(), 1);
    EXPECT_EQ(copy.selectStart(), 1);
    EXPECT_EQ(copy.selectEnd(), 2);
    EXPECT_EQ(copy.text(), U"abcd");
    copy.emitMouseEvent(0, true);
    copy.setEditing(true);
    copy.typeChar(U'x');
    // The selection counter is left out because the watched source view made a selection itself.
    EXPECT_EQ(counts.mouse + counts.cursor + counts.text, 0);
    // The source still reports its event, which shows that the zero above comes from the copy
    // having no callbacks.
    view.emitMouseEvent(0, true);
    EXPECT_EQ(counts.mouse, 1);
}

TEST_F(TextViewModel, PresetStyleAndLeavingEditing) {
    TextView view;
    view.setTextUtf8("abc");
    view.setEditing(true);
    view.selectRange(0, 2);
    // Applying a preset also drops the selection and the caret, so the next preset reaches the
    // whole text, including index 2.
    TextView::applyPresetStyle(1, view);
    EXPECT_EQ(view.characters()[0].borderSize(), 0);
    EXPECT_EQ(view.cursorPos(), -1);
    EXPECT_FALSE(view.hasSelection());
    TextView::applyPresetStyle(0, view);
    EXPECT_EQ(view.characters()[2].borderSize(), 2);
    EXPECT_EQ(view.characters()[2].borderColor(), 0xFFFF0000u);
    EXPECT_EQ(view.characters()[2].shadowSize(), 2);
    EXPECT_EQ(view.characters()[2].shadowBlur(), 10);
    EXPECT_EQ(view.characters()[2].fontSize(), 64);

    // Leaving editing removes the selection but keeps the caret where it was.
    view.setCursor(1);
    view.selectRange(1, 1);
    view.setEditing(false);
    EXPECT_FALSE(view.hasSelection());
    EXPECT_EQ(view.cursorPos(), 1);
}
