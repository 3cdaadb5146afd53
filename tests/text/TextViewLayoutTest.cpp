/*
 * Checks how a TextView breaks text into lines, stacks and aligns them, grows its box and lays out
 * again after an edit. Options are set first, then LayOut gives the characters glyphs of fixed
 * size, and line ranges and boxes are compared with values worked out by hand; the last test takes
 * real glyphs from fonts instead. y grows upward from the bottom edge of the box, so later lines
 * have smaller y.
 */
#include <gtest/gtest.h>

#include <vector>

#include "text/GlyphCache.h"
#include "text/TextView.h"
#include "text/TextViewFixture.h"

using fwtest::FixedMetrics;
using fwtest::LayOut;

class TextViewLayout : public fwtest::TextViewTest {};

namespace {

// Both indices are inclusive, and the line feed that ends a line belongs to it.
std::vector<std::pair<int, int>> Ranges(const TextView& view) {
    std::vector<std::pair<int, int>> out;
    for (const TextLine& line : view.lines()) {
        out.emplace_back(line.first, line.last);
    }
    return out;
}

std::vector<float> Xs(const TextView& view) {
    std::vector<float> out;
    for (const StyledChar& c : view.characters()) {
        out.push_back(c.box.x);
    }
    return out;
}

using Lines = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(TextViewLayout, LineBreaking) {
    struct Case {
        const char* name;
        std::u32string text;
        float width;
        int charSpace;
        FixedMetrics metrics;
        Lines lines;
        bool overflows;
    };
    // A final line feed opens no empty line. Each line takes at least one character, so 30-wide
    // letters in a 20-wide frame stand one to a line. In a width of 61, abc takes 60 and the space
    // after it, up to 80, still stays on that line. The word bcdef, 100 wide, first moves to a new
    // line and is then split after d.
    const Case cases[] = {
        {"line feed", U"ab\ncd", 500, 0, {}, {{0, 2}, {3, 4}}, false},
        {"final line feed", U"ab\n", 500, 0, {}, {{0, 2}}, false},
        {"two line feeds", U"a\n\n", 500, 0, {}, {{0, 1}, {2, 2}}, false},
        {"width", U"abcde", 100, 0, {30, 20, 30, 20}, {{0, 2}, {3, 4}}, false},
        {"width and spacing", U"abcde", 100, 5, {30, 20, 30, 20}, {{0, 1}, {2, 3}, {4, 4}}, false},
        {"wider than the frame", U"abc", 20, 0, {30, 20, 30, 20}, {{0, 0}, {1, 1}, {2, 2}}, true},
        {"between words", U"ab cd", 70, 0, {}, {{0, 2}, {3, 4}}, false},
        {"a space at the line's end hangs past the box", U"abc de", 61, 0, {}, {{0, 3}, {4, 5}}, false},
        {"a word wider than the box after a short one", U"a bcdef", 61, 0, {}, {{0, 1}, {2, 4}, {5, 6}},
         false},
    };
    for (const Case& k : cases) {
        TextView view;
        view.setCharSpace(k.charSpace);
        LayOut(view, k.text, k.width, 400, k.metrics);
        EXPECT_EQ(Ranges(view), k.lines) << k.name;
        EXPECT_EQ(view.overflows(), k.overflows) << k.name;
    }
}

TEST_F(TextViewLayout, LinesStackDownFromTheTopWithTheirSpacing) {
    TextView view;
    LayOut(view, U"ab\ncd", 500, 200, {20, 40, 20, 30});  // ascent 30, descent 10
    ASSERT_EQ(view.lines().size(), 2u);
    const TextLine& first = view.lines()[0];
    EXPECT_FLOAT_EQ(first.height, 40.0f);
    EXPECT_FLOAT_EQ(first.y, 200.0f - 41.0f);
    EXPECT_FLOAT_EQ(first.baseline, first.y + 10.0f);
    EXPECT_FLOAT_EQ(view.lines()[1].y, first.y - 42.0f);
    // Boxes: the bitmap's bottom edge, line-relative x.
    EXPECT_FLOAT_EQ(view.characters()[0].box.y, first.baseline + 30.0f - 40.0f);
    EXPECT_FLOAT_EQ(view.characters()[3].box.x, 0.0f);
    EXPECT_FLOAT_EQ(view.characters()[4].box.x, 20.0f);
    EXPECT_EQ(view.visibleCharacterCount(), 5);
    EXPECT_EQ(view.lineOfPosition(2), 0);
    EXPECT_EQ(view.lineOfPosition(3), 1);
    // Positions outside the text give the first or the last line.
    EXPECT_EQ(view.lineOfPosition(-1), 0);
    EXPECT_EQ(view.lineOfPosition(9), 1);
    const TextRectF band = view.lineRect(1);
    EXPECT_FLOAT_EQ(band.y, view.lines()[1].y - 1.0f);
    EXPECT_FLOAT_EQ(band.height, 42.0f);
}

TEST_F(TextViewLayout, Alignment) {
    struct Case {
        const char* name;
        std::u32string text;
        int align;
        FixedMetrics metrics;
        std::vector<float> xs;
    };
    // Four characters of 20 leave 20 free in 100: right moves them by 20, centred by 10, and
    // justified adds 20 / 4 = 5 to each step. A line wider than the frame stays at 0 instead of
    // starting at -50.
    const Case cases[] = {
        {"left", U"abcd", 0, {20, 20, 20, 20}, {0, 20, 40, 60}},
        {"right", U"abcd", 1, {20, 20, 20, 20}, {20, 40, 60, 80}},
        {"centred", U"abcd", 2, {20, 20, 20, 20}, {10, 30, 50, 70}},
        {"justified", U"abcd", 3, {20, 20, 20, 20}, {0, 25, 50, 75}},
        {"other values are left", U"abcd", 7, {20, 20, 20, 20}, {0, 20, 40, 60}},
        {"over-wide right", U"a", 1, {150, 20, 150, 20}, {0}},
    };
    for (const Case& k : cases) {
        TextView view;
        view.setTextAlign(k.align);
        LayOut(view, k.text, 100, 100, k.metrics);
        EXPECT_EQ(Xs(view), k.xs) << k.name;
    }
}

TEST_F(TextViewLayout, EmptyViewAndLowLines) {
    TextView view;
    LayOut(view, U"", 100, 100);
    EXPECT_TRUE(view.lines().empty());
    EXPECT_EQ(view.visibleCharacterCount(), 0);
    EXPECT_FALSE(view.overflows());

    // Four lines of 20 (+2) in a 50-high box: line 2 straddles y 0, line 3 lies wholly below.
    LayOut(view, U"a\nb\nc\nd", 100, 50);
    ASSERT_EQ(view.lines().size(), 4u);
    EXPECT_LT(view.lines()[2].y, 0.0f);
    EXPECT_GT(view.lines()[2].y + view.lines()[2].height, 0.0f);
    EXPECT_EQ(view.visibleCharacterCount(), 6);
    EXPECT_TRUE(view.overflows());
    view.shiftContent(100);
    EXPECT_EQ(view.visibleCharacterCount(), 7);
}

// Lines of 20 (+2 spacing) in a box of (0, y, 100, height): the box grows down until the last line's
// box lies 8 above its bottom edge; in a picture the grown box moves up only as far as needed to keep
// its bottom edge in the picture, its top never past the picture's top.
TEST_F(TextViewLayout, TheBoxGrowsToHoldEveryLine) {
    struct Case {
        const char* name;
        const char32_t* text;
        float y, height;
        float picture;  // 0: no picture
        bool grows;
        float frameY, frameHeight;
    };
    // Three lines end at y -15, so the box grows by 15 + 8 = 23 to a height of 73, and its y drops
    // from 200 to 177. In a picture, four lines take the box from y 20 down by 45 to -25, which is
    // raised to 0; in a picture of 80 the 95-high box rises only to -15, where its top meets 80.
    const Case cases[] = {
        {"the lines fit", U"a\nb", 200, 50, 0, false, 200, 50},
        {"one line too many: by its overflow plus 8", U"a\nb\nc", 200, 50, 0, true, 177, 73},
        {"two lines too many", U"a\nb\nc\nd", 200, 50, 0, true, 155, 95},
        {"a first line taller than the box", U"a", 200, 15, 0, true, 186, 29},
        {"low in the picture: moved up to its lower edge", U"a\nb\nc\nd", 20, 50, 300, true, 0, 95},
        {"grown within the picture: stays", U"a\nb\nc\nd", 100, 50, 300, true, 55, 95},
        {"taller than the picture: its top at the picture's", U"a\nb\nc\nd", 20, 50, 80, true, -15, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextView view;
        LayOut(view, c.text, 100, c.height);
        view.setFrame({0, c.y, 100, c.height});
        view.layoutIfNeeded();
        EXPECT_EQ(view.growToHoldLines(c.picture), c.grows);
        const TextRectF frame = view.frame();
        EXPECT_FLOAT_EQ(frame.y, c.frameY);
        EXPECT_FLOAT_EQ(frame.height, c.frameHeight);
        if (c.picture == 0) {
            EXPECT_FLOAT_EQ(frame.y + frame.height, c.y + c.height) << "the top edge stays";
        }
        // The grown box is the one a fresh layout in it makes: every line inside, all drawn.
        view.markGeometryChanged();
        view._layout(0);
        // The margin of 8 comes only with growth: in the first case the last line lies at 7 and
        // the box is left as it is.
        EXPECT_GE(view.lines().back().y, c.grows ? 8.0f : 0.0f);
        EXPECT_EQ(view.visibleCharacterCount(), view.characterCount());
        EXPECT_FALSE(view.growToHoldLines(c.picture)) << "grown once";
    }
}

// linePosition(line, p) looks in the line for the x where character p ends, and holds the result
// between the line's first and last index.
TEST_F(TextViewLayout, LinePositionNeverLeavesTheLine) {
    TextView view;
    LayOut(view, U"ab\ncde", 500, 100);
    // x of character 0's right edge (20) is left of 'c''s centre: the line's first, not first - 1.
    EXPECT_EQ(view.linePosition(1, 0), 3);
    EXPECT_EQ(view.linePosition(1, -1), 3);
    EXPECT_EQ(view.linePosition(1, 1), 4);  // right edge 40 reaches 'd''s end: 'd'
    EXPECT_EQ(view.linePosition(0, 5), 2);  // past the line's end: its last
}

TEST_F(TextViewLayout, RelayoutFromALaterLineKeepsEarlierLines) {
    TextView view;
    LayOut(view, U"ab\ncd", 500, 100);
    const float y0 = view.lines()[0].y;
    view.characters()[0].box.x = 99;  // would be rewritten by a relayout of line 0
    view.setEditing(true);
    view.setCursor(4);
    view.typeChar(U'e');
    EXPECT_EQ(view.layoutFrom(), 1);
    // The typed e has no glyph yet; a fixed one keeps the layout from taking it from the fonts.
    fwtest::InjectGlyphs(view, {});
    view.layoutIfNeeded();
    EXPECT_EQ(Ranges(view), (Lines{{0, 2}, {3, 5}}));
    EXPECT_FLOAT_EQ(view.characters()[0].box.x, 99.0f);
    EXPECT_FLOAT_EQ(view.lines()[0].y, y0);
    EXPECT_FLOAT_EQ(view.characters()[5].box.x, 40.0f);
}

// Lines break between words: deleting letters of a second line's word until it fits after the first
// line's words takes it back up, though the relayout was asked from the second line.
TEST_F(TextViewLayout, AWordThatFitsAgainGoesBackUpALine) {
    TextView view;
    LayOut(view, U"aa bbbbb", 101, 100);
    ASSERT_EQ(Ranges(view), (Lines{{0, 2}, {3, 7}}));
    view.setEditing(true);
    view.setCursor(7);
    // Leaves "aa bb", 5 * 20 = 100 wide, which fits in 101.
    for (int i = 0; i < 3; ++i) {
        view.deleteChar(true);
    }
    EXPECT_EQ(view.layoutFrom(), 1);
    fwtest::InjectGlyphs(view, {});
    view.layoutIfNeeded();
    EXPECT_EQ(Ranges(view), (Lines{{0, 4}}));
}

TEST_F(TextViewLayout, RealFontsWithFallbackForMissingCodePoints) {
    TextView view;
    view.setFrame({0, 0, 1000, 200});
    view.setText(U"Ab\u4e2d");
    view.setFontName("LiberationSans");
    view.setFontSize(40);
    // No glyphs were injected, so the layout fetches them itself, by the font name and size set
    // after the text.
    view._layout(0);
    ASSERT_EQ(view.lines().size(), 1u);
    const auto& chars = view.characters();
    ASSERT_TRUE(chars[0].glyph && chars[1].glyph && chars[2].glyph);
    ASSERT_NE(chars[0].glyph->font(), nullptr);
    EXPECT_EQ(chars[0].glyph->font()->name(), "LiberationSans");
    ASSERT_NE(chars[2].glyph->font(), nullptr);
    // The fallback applies to this one character; the view's own font name stays as set.
    EXPECT_NE(chars[2].glyph->font()->name(), "LiberationSans");
    EXPECT_TRUE(chars[2].glyph->font()->hasChar(U'\u4e2d'));
    EXPECT_GT(chars[2].box.width, 20.0f);
    EXPECT_GT(chars[1].box.x, chars[0].box.x);
    EXPECT_GT(chars[2].box.x, chars[1].box.x + chars[1].box.width - 1);
    EXPECT_EQ(view.fontName(), "LiberationSans");
}
