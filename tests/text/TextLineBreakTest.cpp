// Where titles' lines break, over the real text view and real faces: only between words (Unicode line
// breaking), and inside a word wider than the box only between grapheme clusters, so that no line
// starts with a mark, a split syllable or a dotted circle, and every line draws the glyphs the same
// text draws alone.

#include <gtest/gtest.h>
#include <hb.h>

#include <memory>
#include <string>
#include <vector>

#include "text/FontTestEnvironment.h"
#include "text/GlyphCache.h"
#include "text/ScriptFontsFixture.h"
#include "text/TextBreaks.h"
#include "text/TextView.h"

namespace {

bool IsMark(char32_t c) {
    const hb_unicode_general_category_t category = hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || c == 0x200D || c == 0x200C;
}

std::vector<int> Flagged(const std::vector<char>& flags) {
    std::vector<int> at;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i] != 0) {
            at.push_back(static_cast<int>(i));
        }
    }
    return at;
}

class TitleLineBreaks : public ::testing::Test {
protected:
    void SetUp() override {
        LocalFontDB::setScanDirectories({FixtureFonts()});
        ASSERT_NE(fwtest::ScriptFontDatabase(), nullptr);
        fonts_ = std::make_unique<glte::FontCache>(fwtest::ScriptFontDatabase());
    }
    std::unique_ptr<TextView> LayOut(const std::u32string& text, const char* font, int size, float width) {
        auto view = std::make_unique<TextView>(fonts_.get());
        view->setFrame({0, 0, width, 2000});
        view->setText(text);
        view->setFontName(font);
        view->setFontSize(size);
        view->_layout(0);
        return view;
    }
    // The glyph indices a line draws, in drawing order (line feeds left out).
    static std::vector<std::uint32_t> LineGlyphs(const TextView& view, int line) {
        const TextLine& l = view.lines()[static_cast<std::size_t>(line)];
        std::vector<std::uint32_t> glyphs;
        for (const GlyphQuad& q : view.glyphQuads()) {
            if (q.character >= l.first && q.character <= l.last &&
                view.characters()[static_cast<std::size_t>(q.character)].codePoint() != 10) {
                glyphs.push_back(q.glyph != nullptr ? q.glyph->glyphIndex() : 0xFFFFFFFFu);
            }
        }
        return glyphs;
    }
    // The right edge of the text on one line in a wide box.
    float NaturalWidth(const std::u32string& text, const char* font, int size) {
        const auto view = LayOut(text, font, size, 100000);
        float right = 0;
        for (const StyledChar& c : view->characters()) {
            right = std::max(right, c.box.x + c.box.width);
        }
        return right;
    }
    std::unique_ptr<glte::FontCache> fonts_;
};

}  // namespace

TEST(TextBreaks, OpportunitiesAndClusters) {
    struct Case {
        const char* name;
        std::u32string text;
        std::vector<int> lineStarts;
        std::vector<int> clusters;
    };
    const Case cases[] = {
        {"words", U"ab cd", {3}, {0, 1, 2, 3, 4}},
        {"a line feed", U"a\nb", {2}, {0, 1, 2}},
        {"ideographs, not before a full stop", U"日本。語", {1, 3}, {0, 1, 2, 3}},
        {"an accent on its letter", U"e\u0301te\u0301", {}, {0, 2, 3}},
        {"devanagari vowel signs", U"किकि", {}, {0, 2}},
        {"an emoji with its skin tone, a flag", U"\U0001F44D\U0001F3FD\U0001F1E9\U0001F1EA", {2}, {0, 2}},
        {"a hyphen", U"well-known", {5}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Flagged(glte::lineBreakOpportunities(c.text.data(), c.text.size())), c.lineStarts);
        EXPECT_EQ(Flagged(glte::graphemeStarts(c.text.data(), c.text.size())), c.clusters);
    }
    EXPECT_TRUE(glte::lineBreakOpportunities(nullptr, 0).empty());
}

// Each text in boxes from a quarter of its width to nearly all of it: lines start only at a word (or,
// in a word wider than the box, at a grapheme cluster), never with a mark; no line draws a dotted
// circle; every line draws what its text draws alone, and the lines together draw what the whole
// text draws on one line.
TEST_F(TitleLineBreaks, LinesBreakBetweenWordsAndNeverInsideACluster) {
    struct Case {
        const char* name;
        std::u32string text;
        const char* font;
        bool wordsOnly;  // every break falls at a space (no word is wider than the narrowest box)
    };
    std::u32string devanagari;
    for (int i = 0; i < 14; ++i) {
        devanagari += U"कि";
    }
    const Case cases[] = {
        {"devanagari vowel signs in one long word", devanagari, fwtest::kLohitDevanagari.psName, false},
        {"devanagari words", U"नमस्ते दुनिया किताब हिन्दी भाषा", fwtest::kLohitDevanagari.psName, false},
        {"thai tone marks and vowels", U"น้ำที่นี่ไม่มีใครรู้ ผู้ใหญ่ที่นั่น", fwtest::kLoma.psName, false},
        {"combining accents", U"e\u0301e\u0301e\u0301e\u0301e\u0301 a\u0308a\u0308a\u0308o\u0302o\u0302o\u0302",
         fwtest::kLiberationSans.psName, false},
        {"cjk", U"日本語のタイトルです。東京都、大阪府と京都府", fwtest::kZenHei.psName, false},
        {"a long latin word", U"Donaudampfschifffahrtsgesellschaft", fwtest::kLiberationSans.psName, false},
        {"latin words", U"The quick brown fox jumps over the lazy dog", fwtest::kLiberationSans.psName, true},
    };
    constexpr int kSize = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float natural = NaturalWidth(c.text, c.font, kSize);
        ASSERT_GT(natural, 100.0f);
        const auto whole = LayOut(c.text, c.font, kSize, 100000);
        ASSERT_EQ(whole->lines().size(), 1u);
        const std::vector<std::uint32_t> wholeGlyphs = LineGlyphs(*whole, 0);
        const std::vector<char> clusters = glte::graphemeStarts(c.text.data(), c.text.size());
        glte::Font* face = whole->characters()[0].glyph ? whole->characters()[0].glyph->font() : nullptr;
        ASSERT_NE(face, nullptr);
        const std::uint32_t dottedCircle = face->hasChar(0x25CC) ? face->glyph(0x25CC, kSize)->glyphIndex() : 0;
        bool broke = false;
        for (int step = 0; step <= 12; ++step) {
            const float width = natural * (0.25f + 0.055f * static_cast<float>(step));
            SCOPED_TRACE(width);
            const auto view = LayOut(c.text, c.font, kSize, width);
            std::vector<std::uint32_t> joined;
            const int lines = static_cast<int>(view->lines().size());
            broke = broke || lines > 1;
            for (int j = 0; j < lines; ++j) {
                const TextLine& line = view->lines()[static_cast<std::size_t>(j)];
                SCOPED_TRACE(j);
                if (j > 0) {
                    EXPECT_FALSE(IsMark(c.text[static_cast<std::size_t>(line.first)])) << "a line starts with a mark";
                    EXPECT_NE(clusters[static_cast<std::size_t>(line.first)], 0) << "a cluster split";
                    if (c.wordsOnly) {
                        EXPECT_EQ(c.text[static_cast<std::size_t>(line.first) - 1], U' ') << "a word split";
                    }
                }
                const std::vector<std::uint32_t> glyphs = LineGlyphs(*view, j);
                if (dottedCircle != 0) {
                    for (const std::uint32_t g : glyphs) {
                        EXPECT_NE(g, dottedCircle) << "a dotted circle";
                    }
                }
                const std::u32string alone =
                    c.text.substr(static_cast<std::size_t>(line.first), static_cast<std::size_t>(line.last - line.first + 1));
                const auto single = LayOut(alone, c.font, kSize, 100000);
                ASSERT_EQ(single->lines().size(), 1u);
                EXPECT_EQ(glyphs, LineGlyphs(*single, 0)) << "the line's glyphs differ from its text's alone";
                joined.insert(joined.end(), glyphs.begin(), glyphs.end());
            }
            EXPECT_EQ(joined, wholeGlyphs) << "the lines together draw other glyphs than the text on one line";
        }
        EXPECT_TRUE(broke) << "no box broke the text";
    }
}

// A line of words that does not fit breaks after the last word that does, its space hanging past the
// box; a word wider than the box starts a line of its own and is wrapped between its letters.
TEST_F(TitleLineBreaks, AWordWiderThanTheBoxStartsItsOwnLine) {
    const std::u32string text = U"Title Donaudampfschifffahrtsgesellschaft";
    const float title = NaturalWidth(U"Title", fwtest::kLiberationSans.psName, 40);
    const auto view = LayOut(text, fwtest::kLiberationSans.psName, 40, title * 2.5f);
    ASSERT_GE(view->lines().size(), 3u);
    EXPECT_EQ(view->lines()[0].first, 0);
    EXPECT_EQ(view->lines()[0].last, 5) << "\"Title \" alone, its space included";
    for (std::size_t j = 1; j < view->lines().size(); ++j) {
        float right = 0;
        const TextLine& line = view->lines()[j];
        for (int i = line.first; i <= line.last; ++i) {
            right = std::max(right, view->characters()[static_cast<std::size_t>(i)].box.x +
                                        view->characters()[static_cast<std::size_t>(i)].box.width);
        }
        EXPECT_LE(right, title * 2.5f) << j;
    }
    EXPECT_FALSE(view->overflows());
}
