#pragma once
// Bidirectional ordering and shaping of a title's text: the embedding levels of a paragraph (the
// Unicode bidirectional algorithm, FriBidi), which characters need a shaper, the script of runs, the
// glyphs and positions the shaper (HarfBuzz) gives a run, and the visual order of a line's runs.
//
// Latin, Greek, Cyrillic and CJK text in left-to-right paragraphs is laid out glyph by glyph from the
// character map as before; a paragraph holding right-to-left text, a joined or complex script or a
// combining mark is shaped.

#include <cstdint>
#include <string>
#include <vector>

struct hb_font_t;

namespace glte {

// Whether a paragraph of these code points needs the bidirectional algorithm and the shaper: it holds
// a right-to-left character or explicit direction mark, or a character of a script other than Latin,
// Greek, Cyrillic, Armenian, Georgian, Han, Hiragana, Katakana, Bopomofo and Hangul and the common
// characters (digits, punctuation, spaces), or a combining mark, or an emoji skin tone or regional
// indicator (which the face joins with its neighbour).
bool needsShaping(const char32_t* text, std::size_t count);

// Embedding levels of one paragraph (no line feeds in it), one per code point: even left to right,
// odd right to left. The paragraph's direction is its first strong character's (left to right when
// it has none); its level (0 or 1) goes to `baseLevel` when given.
std::vector<std::uint8_t> paragraphLevels(const char32_t* text, std::size_t count,
                                          std::uint8_t* baseLevel = nullptr);

// The script of each code point (HarfBuzz's tags), common and inherited characters taking the script
// of the character before them (or of the first one after them at the start).
std::vector<std::uint32_t> resolvedScripts(const char32_t* text, std::size_t count);

// One glyph of a shaped run, in visual order (left to right): its index in the face, the code point
// index (into the whole text given) of the first character of its cluster, and its advance and
// offsets in 26.6 units.
struct ShapedGlyph {
    std::uint32_t index = 0;
    std::uint32_t cluster = 0;
    std::int32_t xAdvance = 0;
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
};

// Shapes text[start, start + length) with `font` in the given direction and script (0: guessed),
// the rest of `text` serving as context (joining across a run's edges). Without `ligatures` the
// face's optional ligatures ("fi", "fl") stay apart; required ones (Arabic's lam-alef) are kept.
std::vector<ShapedGlyph> shapeRun(hb_font_t* font, const char32_t* text, std::size_t count, std::size_t start,
                                  std::size_t length, bool rightToLeft, std::uint32_t script,
                                  bool ligatures = true);

// Whether runs of the script take the face's optional ligatures: not the scripts laid out glyph by
// glyph without the shaper (Latin, Greek, Cyrillic, CJK...), so that a word of them shapes the same
// with a mark in it as without.
bool takesLigatures(std::uint32_t script);

// The visual order of runs of these embedding levels (rule L2: from the highest level down to the
// lowest odd one, every sequence of runs at that level or above is reversed): run indices, left to
// right.
std::vector<int> visualRunOrder(const std::vector<std::uint8_t>& runLevels);

}  // namespace glte
