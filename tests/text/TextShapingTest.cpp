// Titles of right-to-left and joined scripts laid out by the real text view with real faces, glyph by
// glyph against the shaper's and the bidirectional algorithm's own answers for the same string and
// face; the caret and hits over them; and titles of scripts that need no shaping, drawn by the real
// title renderer: their pixels.

#include <fribidi.h>
#include <gtest/gtest.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "text/FontTestEnvironment.h"
#include "text/GlyphCache.h"
#include "text/MarkRenderer.h"
#include "text/ScriptFontsFixture.h"
#include "text/TextGlTarget.h"
#include "text/TextShaping.h"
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
        LocalFontDB::setScanDirectories({FixtureFonts()});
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

// What the shaper and the bidirectional algorithm give the string on their own: the glyphs of every
// run (a run: one level and one face), in the order the algorithm's line reordering puts the runs,
// with pen positions in pixels from the line's start. A left-to-right run of a script drawn without
// the shaper (Latin words, digits) gives the glyphs its text draws alone in a title instead.
struct ReferenceGlyph {
    std::uint32_t index = 0;
    float x = 0;  // origin: pen + offset
    float y = 0;  // offset from the baseline
    bool none = false;  // a space: room, no glyph
};

// The glyphs of a run's text alone and its width.
struct AloneRun {
    std::vector<ReferenceGlyph> glyphs;
    float width = 0;
};
using AloneLayout = std::function<AloneRun(const std::u32string& text, int face)>;

struct ReferenceFace {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    ReferenceFace(const std::string& path, int size) {
        blob = hb_blob_create_from_file(path.c_str());
        face = hb_face_create(blob, 0);
        font = hb_font_create(face);
        hb_font_set_scale(font, size * 64, size * 64);
    }
    ~ReferenceFace() {
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    ReferenceFace(const ReferenceFace&) = delete;
    ReferenceFace& operator=(const ReferenceFace&) = delete;
};

std::vector<ReferenceGlyph> ReferenceShaping(const std::u32string& text, int size,
                                             const std::function<int(char32_t)>& faceOf,
                                             const std::vector<std::string>& faces, const AloneLayout& alone) {
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    fribidi_get_bidi_types(chars, n, types.data());
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    EXPECT_NE(
        fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()), 0);
    // The visual position of every character, from FriBidi's reordering of the line.
    std::vector<FriBidiStrIndex> map(text.size());
    for (FriBidiStrIndex i = 0; i < n; ++i) {
        map[static_cast<std::size_t>(i)] = i;
    }
    std::vector<FriBidiLevel> reordered = levels;
    EXPECT_NE(fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), n, 0, direction, reordered.data(),
                                   nullptr, map.data()),
              0);
    std::vector<int> visualOf(text.size());
    for (std::size_t v = 0; v < map.size(); ++v) {
        visualOf[static_cast<std::size_t>(map[v])] = static_cast<int>(v);
    }
    struct Run {
        std::size_t first, end;
        int face;
        int visual;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int face = faceOf(text[i]);
        if (!runs.empty() && runs.back().face == face && levels[runs.back().first] == levels[i]) {
            runs.back().end = i + 1;
            runs.back().visual = std::min(runs.back().visual, visualOf[i]);
        } else {
            runs.push_back({i, i + 1, face, visualOf[i]});
        }
    }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.visual < b.visual; });
    std::vector<ReferenceGlyph> glyphs;
    std::int32_t pen = 0;
    for (const Run& run : runs) {
        const std::u32string runText = text.substr(run.first, run.end - run.first);
        if ((levels[run.first] & 1) == 0 && !glte::needsShaping(runText.data(), runText.size())) {
            const AloneRun laid = alone(runText, run.face);
            for (ReferenceGlyph g : laid.glyphs) {
                g.x += static_cast<float>(pen) / 64.0f;
                glyphs.push_back(g);
            }
            pen += static_cast<std::int32_t>(std::lround(laid.width * 64.0f));
            continue;
        }
        ReferenceFace face(faces[static_cast<std::size_t>(run.face)], size);
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()),
                            static_cast<int>(text.size()), static_cast<unsigned>(run.first),
                            static_cast<int>(run.end - run.first));
        hb_buffer_set_direction(buffer, (levels[run.first] & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(face.font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned g = 0; g < count; ++g) {
            glyphs.push_back({info[g].codepoint, static_cast<float>(pen + position[g].x_offset) / 64.0f,
                              static_cast<float>(position[g].y_offset) / 64.0f});
            pen += position[g].x_advance;
        }
        hb_buffer_destroy(buffer);
    }
    return glyphs;
}

bool ArabicLetter(char32_t c) {
    return c >= 0x0600 && c <= 0x06FF;
}

class ShapedTitle : public ::testing::Test {
protected:
    void SetUp() override {
        // The process-wide database the views also reach (for their default style) holds the
        // fixture fonts, as in every test of this executable.
        LocalFontDB::setScanDirectories({FixtureFonts()});
        ASSERT_NE(fwtest::ScriptFontDatabase(), nullptr);
        fonts_ = std::make_unique<glte::FontCache>(fwtest::ScriptFontDatabase());
    }
    // One line of `text` in a wide box, laid out.
    std::unique_ptr<TextView> LayOut(const std::u32string& text, const char* font, int size) {
        auto view = std::make_unique<TextView>(fonts_.get());
        view->setFrame({0, 0, 3000, 300});
        view->setText(text);
        view->setFontName(font);
        view->setFontSize(size);
        view->_layout(0);
        return view;
    }
    std::unique_ptr<glte::FontCache> fonts_;
};

}  // namespace

// Arabic (joined letters, the lam-alef ligature, vowel marks), Hebrew (with points), Devanagari
// (conjuncts and a vowel sign drawn before its consonant) and a Latin word with an Arabic one drawn
// from the fallback face: the drawn glyphs are the shaper's, one by one (ids, visual order, origins).
TEST_F(ShapedTitle, LinesAreDrawnWithTheShapersGlyphsInVisualOrder) {
    const std::string dejavu = fwtest::ScriptFontPath(fwtest::kDejaVuSans);
    const std::string lohit = fwtest::ScriptFontPath(fwtest::kLohitDevanagari);
    const std::string liberation = fwtest::ScriptFontPath(fwtest::kLiberationSans);
    struct Case {
        const char* name;
        std::u32string text;
        const char* font;
        std::function<int(char32_t)> faceOf;  // into faces
        std::vector<std::string> faces;
        std::vector<const char*> psNames;  // of the faces
        float tolerance;  // of the origins: whole pixels where words laid out alone stand between
    };
    auto one = [](char32_t) { return 0; };
    const Case cases[] = {
        {"arabic", U"السَّلامُ عليكم", fwtest::kDejaVuSans.psName, one, {dejavu}, {fwtest::kDejaVuSans.psName}, 1e-3f},
        {"hebrew", U"שָׁלוֹם עולם", fwtest::kDejaVuSans.psName, one, {dejavu}, {fwtest::kDejaVuSans.psName}, 1e-3f},
        {"devanagari", U"नमस्ते दुनिया", fwtest::kLohitDevanagari.psName, one, {lohit},
         {fwtest::kLohitDevanagari.psName}, 1e-3f},
        {"latin then arabic from the fallback face",
         U"Title العربية 2026",
         fwtest::kLiberationSans.psName,
         [](char32_t c) { return ArabicLetter(c) ? 1 : 0; },
         {liberation, dejavu},
         {fwtest::kLiberationSans.psName, fwtest::kDejaVuSans.psName},
         1.5f},
        {"arabic first, then latin", U"عربي Latin", fwtest::kDejaVuSans.psName, one, {dejavu},
         {fwtest::kDejaVuSans.psName}, 1.5f},
    };
    constexpr int kSize = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto view = LayOut(c.text, c.font, kSize);
        ASSERT_EQ(view->lines().size(), 1u);
        ASSERT_TRUE(view->isShapedLine(0));
        auto alone = [&](const std::u32string& text, int face) {
            const auto single = LayOut(text, c.psNames[static_cast<std::size_t>(face)], kSize);
            EXPECT_FALSE(single->isShapedLine(0));
            AloneRun run;
            // A line's boxes stand from its first glyph's left edge: its origin lies its bearing left.
            const float start = static_cast<float>(single->characters().front().glyph->metrics().bearingX);
            for (const StyledChar& ch : single->characters()) {
                const glte::GlyphMetrics& m = ch.glyph->metrics();
                const float origin = ch.box.x - static_cast<float>(m.bearingX) + start;
                run.glyphs.push_back({ch.glyph->glyphIndex(), origin, 0.0f, glte::isWhitespace(ch.codePoint())});
                run.width = origin + static_cast<float>(m.advance);
            }
            return run;
        };
        const std::vector<ReferenceGlyph> want = ReferenceShaping(c.text, kSize, c.faceOf, c.faces, alone);
        const std::vector<ShapedGlyphBox>& drawn = view->shapedGlyphs(0);
        ASSERT_EQ(drawn.size(), want.size());
        const float baseline = view->lines()[0].baseline;
        for (std::size_t g = 0; g < want.size(); ++g) {
            SCOPED_TRACE(g);
            if (want[g].none) {
                EXPECT_EQ(drawn[g].glyph, nullptr) << "a space draws nothing";
                continue;
            }
            ASSERT_NE(drawn[g].glyph, nullptr);
            EXPECT_EQ(drawn[g].glyph->glyphIndex(), want[g].index);
            EXPECT_NEAR(drawn[g].origin.x, want[g].x, c.tolerance);
            EXPECT_NEAR(drawn[g].origin.y - baseline, want[g].y, 1e-3);
            // The bitmap box stands at the whole pixel of the origin, as the face's metrics place it.
            EXPECT_EQ(drawn[g].box.x,
                      std::round(drawn[g].origin.x) + static_cast<float>(drawn[g].glyph->metrics().bearingX));
        }
        // The quads the renderer draws are these glyphs.
        const std::vector<GlyphQuad> quads = view->glyphQuads();
        ASSERT_EQ(quads.size(), drawn.size());
        for (std::size_t g = 0; g < quads.size(); ++g) {
            EXPECT_EQ(quads[g].glyph, drawn[g].glyph.get());
        }
    }
}

// Latin words in a paragraph that also holds a combining mark, a joiner or a right-to-left word draw
// the glyphs they draw alone (no "fl" ligature the face offers, the same places); the face does
// ligate "fl" when its shaper is asked to.
TEST_F(ShapedTitle, LatinWordsShapeTheSameWhateverElseTheParagraphHolds) {
    const std::u32string words = U"flow fly";
    {
        ReferenceFace face(fwtest::ScriptFontPath(fwtest::kDejaVuSans), 40);
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(words.data()), 4, 0, 4);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(face.font, buffer, nullptr, 0);
        EXPECT_LT(hb_buffer_get_length(buffer), 4u) << "the face has no \"fl\" ligature to leave out";
        hb_buffer_destroy(buffer);
    }
    const auto alone = LayOut(words, fwtest::kDejaVuSans.psName, 40);
    ASSERT_FALSE(alone->isShapedLine(0));
    const std::u32string others[] = {U" caf\u00e9 e\u0301", U" a\u200db", U" \u05e9\u05dc\u05d5\u05dd", U" \u0645\u0631\u062d\u0628\u0627"};
    for (const std::u32string& other : others) {
        SCOPED_TRACE(testing::PrintToString(other.size()));
        const auto mixed = LayOut(words + other, fwtest::kDejaVuSans.psName, 40);
        ASSERT_EQ(mixed->lines().size(), 1u);
        ASSERT_TRUE(mixed->isShapedLine(0));
        std::vector<const ShapedGlyphBox*> latin;
        for (const ShapedGlyphBox& g : mixed->shapedGlyphs(0)) {
            if (g.character < static_cast<int>(words.size())) {
                latin.push_back(&g);
            }
        }
        ASSERT_EQ(latin.size(), words.size()) << "one glyph (or room) per letter";
        const float x0 = latin.front()->box.x - alone->characters()[0].box.x;
        for (std::size_t i = 0; i < words.size(); ++i) {
            SCOPED_TRACE(i);
            const StyledChar& c = alone->characters()[i];
            EXPECT_EQ(latin[i]->character, static_cast<int>(i));
            if (glte::isWhitespace(c.codePoint())) {
                EXPECT_EQ(latin[i]->glyph, nullptr);
                continue;
            }
            ASSERT_NE(latin[i]->glyph, nullptr);
            EXPECT_EQ(latin[i]->glyph->glyphIndex(), c.glyph->glyphIndex());
            EXPECT_NEAR(latin[i]->box.x - x0, c.box.x, 1.0f);
        }
    }
}

// Over a right-to-left word the caret follows logical order: after the first letter it stands left of
// that letter's right edge, each later one further left; a click near a letter's right edge puts the
// caret before it, near its left edge after it; the Latin word after it keeps left-to-right carets; a
// drag selects the letters it passes, in logical order.
TEST_F(ShapedTitle, CaretAndHitsFollowLogicalOrderOverRightToLeftText) {
    // Hebrew "shalom" (4 letters), a space, "ok".
    const auto view = LayOut(U"שלום ok", fwtest::kDejaVuSans.psName, 40);
    ASSERT_EQ(view->lines().size(), 1u);
    const auto& chars = view->characters();
    for (int i = 0; i + 1 < 4; ++i) {
        EXPECT_TRUE(view->isRightToLeft(i));
        EXPECT_GT(view->trailingEdge(i), view->trailingEdge(i + 1)) << i;
        EXPECT_FLOAT_EQ(view->leadingEdge(i + 1), view->trailingEdge(i)) << i;
    }
    EXPECT_FALSE(view->isRightToLeft(5));
    EXPECT_LT(view->trailingEdge(5), view->trailingEdge(6));
    // The paragraph is right to left: "ok" stands left of the Hebrew word.
    EXPECT_LT(chars[6].box.x, chars[0].box.x);
    const float y = view->lines()[0].y + view->lines()[0].height / 2.0f;
    for (int i = 0; i < 4; ++i) {
        const TextRectF& box = chars[static_cast<std::size_t>(i)].box;
        EXPECT_EQ(view->hitTest({box.x + box.width - 1.0f, y}, 0).index, i - 1) << i;
        EXPECT_EQ(view->hitTest({box.x + 1.0f, y}, 0).index, i) << i;
    }
    const TextRectF& o = chars[5].box;
    EXPECT_EQ(view->hitTest({o.x + 1.0f, y}, 0).index, 4);
    EXPECT_EQ(view->hitTest({o.x + o.width - 1.0f, y}, 0).index, 5);
    // A drag from the word's right end leftwards over two letters selects the first two.
    view->setEditing(true);
    view->mousePress({chars[0].box.x + chars[0].box.width - 1.0f, y});
    view->mouseDrag({chars[1].box.x + 2.0f, y});
    EXPECT_EQ(view->selectStart(), 0);
    EXPECT_EQ(view->selectEnd(), 1);
}

// A left-to-right paragraph broken after a Hebrew word and its space: each line is shaped alone; the
// space that ends the first line stands at its right end (the paragraph's direction), not between
// the Latin and the Hebrew word; the second line starts the box again.
TEST_F(ShapedTitle, ABrokenLineKeepsItsEndingSpaceAtTheParagraphsEnd) {
    const std::u32string text = U"ab \u05d0\u05d1\u05d2 \u05d3\u05d4\u05d5";
    const auto wide = LayOut(text, fwtest::kDejaVuSans.psName, 40);
    float upToSecondWord = 0.0f;  // the logical pen after the first letter of the second Hebrew word
    for (int i = 0; i <= 7; ++i) {
        upToSecondWord += wide->characters()[static_cast<std::size_t>(i)].box.width;
    }
    auto view = std::make_unique<TextView>(fonts_.get());
    view->setFrame({0, 0, upToSecondWord - 1.0f, 300});
    view->setText(text);
    view->setFontName(fwtest::kDejaVuSans.psName);
    view->setFontSize(40);
    view->_layout(0);
    ASSERT_EQ(view->lines().size(), 2u);
    EXPECT_EQ(view->lines()[0].last, 6);
    const auto& chars = view->characters();
    for (int i = 3; i <= 5; ++i) {
        EXPECT_LT(chars[static_cast<std::size_t>(i)].box.x, chars[6].box.x) << i;
    }
    EXPECT_GT(chars[3].box.x, chars[5].box.x) << "the Hebrew word right to left";
    for (const ShapedGlyphBox& g : view->shapedGlyphs(1)) {
        EXPECT_LT(g.origin.x, upToSecondWord) << "the second line starts at the box's left edge";
    }
    EXPECT_FLOAT_EQ(view->shapedGlyphs(1).front().origin.x, 0.0f);
}

// Characters of a shaped line that the shaper does not take: a tab takes its room and draws nothing;
// a character no face has draws the missing-glyph box, as on any line.
TEST_F(ShapedTitle, TabsAndMissingCharactersOnAShapedLine) {
    const auto view = LayOut(U"\u05e9\u05dc\t\u05d5\U0001FB00", fwtest::kDejaVuSans.psName, 40);
    ASSERT_EQ(view->lines().size(), 1u);
    ASSERT_TRUE(view->isShapedLine(0));
    const auto& chars = view->characters();
    EXPECT_GE(chars[2].box.width, 40.0f) << "the tab's room";
    bool missingDrawn = false;
    for (const GlyphQuad& q : view->glyphQuads()) {
        if (q.character == 2) {
            EXPECT_EQ(q.glyph, nullptr) << "the tab";
        }
        if (q.character == 4) {
            missingDrawn = q.glyph != nullptr && q.glyph->glyphIndex() == 0;
        }
    }
    EXPECT_TRUE(missingDrawn);
}

// Latin with kerning pairs and accents, Greek, Japanese drawn from the fallback face, and all of them
// on lines broken in the box, in each alignment, with spacing, a border and a shadow: the very pixels
// they were drawn with before right-to-left and joined scripts were shaped (the broken case as it
// has been drawn since lines break between words rather than inside them).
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
        {"greek centred", U"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac", 2, 0, 40, 0, 0,
         0xc7ab998ad00d8fd4ull},
        {"japanese right", U"\u65e5\u672c\u8a9e\u306e\u30bf\u30a4\u30c8\u30eb", 1, 0, 36, 0, 0,
         0x0b15b9fbc23187eaull},
        {"mixed justified, broken, bordered",
         U"\u65e5\u672c\u8a9e\u306e\u30bf\u30a4\u30c8\u30eb \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac "
         U"\u00dcn\u00efc\u00f6d\u00e9",
         3, 2, 28, 3, 4, 0x6b3d926f6d230d34ull},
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

// The first two letters of a Hebrew word selected while editing: the selection covers the right half
// of the word, where those letters stand, and not its left half.
TEST_F(TitlePixels, ASelectionOfRightToLeftLettersCoversWhereTheyStand) {
    TextView view(fonts_.get());
    view.setFrame({10, 10, 340, 100});
    view.setText(U"\u05e9\u05dc\u05d5\u05dd ok");
    view.setFontName(fwtest::kDejaVuSans.psName);
    view.setFontSize(40);
    view.setShadowSize(0);
    view.setLineSpace(10);  // a band below the baseline that no letter inks
    view.setEditing(true);
    view.setSelection(0, 2);
    const std::vector<std::uint8_t> pixels = Draw(view);
    const auto& chars = view.characters();
    float left = 1e9f;
    float right = -1e9f;
    for (int i = 0; i < 4; ++i) {
        left = std::min(left, chars[static_cast<std::size_t>(i)].box.x);
        right = std::max(right, chars[static_cast<std::size_t>(i)].box.x + chars[static_cast<std::size_t>(i)].box.width);
    }
    ASSERT_FALSE(view.lines().empty());
    const TextLine& line = view.lines()[0];
    const int y = static_cast<int>(10.0f + line.y - 3.0f);
    auto blueAt = [&](float localX) {
        const int x = static_cast<int>(10.0f + localX);
        return TextGlTarget::at(pixels, kShapingW, x, y, 3) > 100 &&
               TextGlTarget::at(pixels, kShapingW, x, y, 2) > TextGlTarget::at(pixels, kShapingW, x, y, 0) + 60;
    };
    const float width = right - left;
    EXPECT_TRUE(blueAt(right - width * 0.15f)) << "the first letter, at the word's right end";
    EXPECT_TRUE(blueAt(right - width * 0.4f)) << "the second letter";
    EXPECT_FALSE(blueAt(left + width * 0.15f)) << "the last letter, at the word's left end";
}

// The horizontal wipes reveal a title in reading order: half-way through the right wipe (the
// Typewriter title's) a Latin title shows its left half and an Arabic one its right half, where each
// starts; the left wipe and the exits are turned round the same way for the Arabic title.
TEST_F(TitlePixels, HorizontalWipesRevealATitleInReadingOrder) {
    // The inked pixels in the left and the right half of the title's ink drawn in full.
    struct Halves {
        int left = 0;
        int right = 0;
    };
    auto halves = [&](const std::u32string& text, int filter, float progress) {
        TextView view(fonts_.get());
        view.setFrame({10, 10, 340, 100});
        view.setText(text);
        view.setFontName(fwtest::kDejaVuSans.psName);
        view.setFontSize(36);
        view.setTextAlign(2);
        auto inked = [](const std::vector<std::uint8_t>& pixels, int x, int y) {
            return TextGlTarget::at(pixels, kShapingW, x, y, 3) > 128;
        };
        const std::vector<std::uint8_t> whole = Draw(view);
        int x0 = kShapingW;
        int x1 = -1;
        for (int y = 0; y < kShapingH; ++y) {
            for (int x = 0; x < kShapingW; ++x) {
                if (inked(whole, x, y)) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                }
            }
        }
        target_->clear();
        renderer_->rendering(&slot_, view, kShapingW, kShapingH, filter, 1.0f, progress);
        const std::vector<std::uint8_t> wiped = target_->read();
        Halves h;
        const int middle = (x0 + x1) / 2;
        for (int y = 0; y < kShapingH; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (inked(wiped, x, y)) {
                    (x < middle ? h.left : h.right) += 1;
                }
            }
        }
        return h;
    };
    const std::u32string latin = U"Typewriter text";
    const std::u32string arabic = U"مرحبا بالعالم";
    constexpr int kWipeLeft = 7;
    constexpr int kWipeRight = 8;
    constexpr int kWipeRightOut = 17;

    const Halves latinRight = halves(latin, kWipeRight, 0.5f);
    EXPECT_GT(latinRight.left, 200);
    EXPECT_LT(latinRight.right, latinRight.left / 4) << "a Latin title comes in from its left";
    const Halves arabicRight = halves(arabic, kWipeRight, 0.5f);
    EXPECT_GT(arabicRight.right, 200);
    EXPECT_LT(arabicRight.left, arabicRight.right / 4) << "an Arabic title comes in from its right";
    const Halves arabicLeft = halves(arabic, kWipeLeft, 0.5f);
    EXPECT_GT(arabicLeft.left, 200);
    EXPECT_LT(arabicLeft.right, arabicLeft.left / 4) << "the left wipe turned round for it too";
    // The exit: whichever half the Latin title keeps, the Arabic one keeps the other.
    const Halves latinOut = halves(latin, kWipeRightOut, 0.5f);
    const Halves arabicOut = halves(arabic, kWipeRightOut, 0.5f);
    ASSERT_NE(latinOut.left > latinOut.right, latinOut.right > latinOut.left) << "the exit keeps one half";
    EXPECT_EQ(arabicOut.left > arabicOut.right, latinOut.right > latinOut.left);
}

// Emoji with a colour emoji face among the fonts (its bitmaps): on a Latin line (even where the text
// face has a black symbol of its own), asked for by U+FE0F, with a skin tone and as a flag, each
// draws one picture in colour where its cell stands, at the size of the text, while the letters keep
// their white fill.
TEST_F(TitlePixels, EmojiDrawTheirColoursFromAColourFace) {
    if (!std::filesystem::exists(fwtest::ScriptFontPath(fwtest::kColorEmoji))) {
        GTEST_SKIP() << "fonts-noto-color-emoji is not installed";
    }
    struct Case {
        const char* name;
        std::u32string text;
        int emoji;     // the emoji's first character (it ends the text)
        int pictures;  // glyphs drawn for it
        const char* font;
    };
    const Case cases[] = {
        {"an emoji after a word", U"Hi \U0001F600", 3, 1, fwtest::kLiberationSans.psName},
        {"an emoji the text face has as a black symbol", U"Hi \U0001F600", 3, 1, fwtest::kDejaVuSans.psName},
        {"a symbol asked for as an emoji", U"ok \u2764\uFE0F", 3, 1, fwtest::kDejaVuSans.psName},
        {"with its skin tone", U"ok \U0001F44D\U0001F3FD", 3, 1, fwtest::kLiberationSans.psName},
        {"a flag", U"ok \U0001F1E9\U0001F1EA", 3, 1, fwtest::kLiberationSans.psName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextView view(fonts_.get());
        view.setFrame({10, 10, 340, 100});
        view.setText(c.text);
        view.setFontName(c.font);
        view.setFontSize(48);
        view.setShadowSize(0);
        const std::vector<std::uint8_t> pixels = Draw(view);
        ASSERT_EQ(view.lines().size(), 1u);
        int pictures = 0;
        for (const GlyphQuad& q : view.glyphQuads()) {
            if (q.character >= c.emoji && q.glyph != nullptr && q.glyph->image() != nullptr) {
                ++pictures;
                EXPECT_TRUE(q.glyph->image()->hasColour());
                EXPECT_NEAR(q.box.height, 48.0f, 10.0f) << "scaled to the text's size";
            }
        }
        EXPECT_EQ(pictures, c.pictures);
        // Coloured pixels (far from grey) where the emoji stands; none where the letters stand.
        const TextRectF& cell = view.characters()[static_cast<std::size_t>(c.emoji)].box;
        const TextRectF& letter = view.characters()[0].box;
        auto coloured = [&](float x0, float x1) {
            int n = 0;
            const TextLine& line = view.lines()[0];
            for (int y = static_cast<int>(10 + line.y); y < static_cast<int>(10 + line.y + line.height); ++y) {
                for (int x = static_cast<int>(10 + x0); x < static_cast<int>(10 + x1); ++x) {
                    const int r = TextGlTarget::at(pixels, kShapingW, x, y, 0);
                    const int g = TextGlTarget::at(pixels, kShapingW, x, y, 1);
                    const int b = TextGlTarget::at(pixels, kShapingW, x, y, 2);
                    const int a = TextGlTarget::at(pixels, kShapingW, x, y, 3);
                    n += a > 100 && std::max({r, g, b}) - std::min({r, g, b}) > 80 ? 1 : 0;
                }
            }
            return n;
        };
        EXPECT_GT(coloured(cell.x, cell.x + 48.0f), 300) << "the emoji in colour";
        EXPECT_EQ(coloured(letter.x, letter.x + letter.width), 0) << "the letters in their white fill";
    }
    // U+FE0F typed after a symbol already drawn from the text face: the symbol becomes the emoji.
    TextView view(fonts_.get());
    view.setFrame({10, 10, 340, 100});
    view.setText(U"ok \u2764");
    view.setFontName(fwtest::kDejaVuSans.psName);
    view.setFontSize(48);
    Draw(view);
    ASSERT_TRUE(view.characters()[3].glyph);
    EXPECT_FALSE(view.characters()[3].glyph->image()->hasColour()) << "a black heart before";
    view.setEditing(true);
    view.setCursor(3);
    view.typeChar(U'\uFE0F');
    Draw(view);
    bool colour = false;
    for (const GlyphQuad& q : view.glyphQuads()) {
        colour = colour || (q.character == 3 && q.glyph != nullptr && q.glyph->image() != nullptr &&
                            q.glyph->image()->hasColour());
    }
    EXPECT_TRUE(colour) << "the heart in colour once U+FE0F follows it";
}
