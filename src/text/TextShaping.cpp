/*
 * Decides whether a paragraph can be laid out glyph by glyph or has to go through FriBidi and
 * HarfBuzz, and wraps those libraries for the second case. needsShaping is the cheap gate. Past
 * it, paragraphLevels and resolvedScripts give one level and one script per code point, shapeRun
 * turns a stretch of text into positioned glyphs, and visualRunOrder puts the runs of a line in
 * left-to-right screen order. The functions share no state, and the indices they take and return
 * count code points, so the results line up by position.
 */
#include "text/TextShaping.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>

namespace glte {

namespace {

// Inherited is deliberately absent from the list: a zero-width joiner (U+200D) has that script and
// is no combining mark, so this test is what sends it to the shaper. takesLigatures reads the same
// list, so adding a script here changes both the gate and the ligature choice.
bool simpleScript(hb_script_t script) {
    switch (script) {
        case HB_SCRIPT_COMMON:
        case HB_SCRIPT_UNKNOWN:
        case HB_SCRIPT_LATIN:
        case HB_SCRIPT_GREEK:
        case HB_SCRIPT_CYRILLIC:
        case HB_SCRIPT_ARMENIAN:
        case HB_SCRIPT_GEORGIAN:
        case HB_SCRIPT_HAN:
        case HB_SCRIPT_HIRAGANA:
        case HB_SCRIPT_KATAKANA:
        case HB_SCRIPT_BOPOMOFO:
        case HB_SCRIPT_HANGUL:
            return true;
        default:
            return false;
    }
}

// The right-to-left mark U+200F has type RTL itself, so it is caught without a case of its own.
bool rightToLeftType(FriBidiCharType type) {
    return type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL || type == FRIBIDI_TYPE_RLE ||
           type == FRIBIDI_TYPE_RLO || type == FRIBIDI_TYPE_RLI;
}

}  // namespace

// Stops at the first code point that needs the shaper, so plain text costs a full scan and empty
// text gives false.
bool needsShaping(const char32_t* text, std::size_t count) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t c = text[i];
        // ASCII holds no right-to-left characters, marks or complex scripts, so the common case
        // skips the Unicode lookups.
        if (c < 0x80) {
            continue;
        }
        if (rightToLeftType(fribidi_get_bidi_type(static_cast<FriBidiChar>(c)))) {
            return true;
        }
        // Emoji sequences the face joins into one picture: a skin tone after its emoji, the two
        // regional indicators of a flag.
        if ((c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0x1F1E6 && c <= 0x1F1FF)) {
            return true;
        }
        // Marks are tested before the script because they count even on a Latin base: "e" followed
        // by U+0301 has to be placed by the shaper.
        const hb_unicode_general_category_t category = hb_unicode_general_category(unicode, c);
        if (category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
            category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
            category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK) {
            return true;
        }
        if (!simpleScript(hb_unicode_script(unicode, c))) {
            return true;
        }
    }
    return false;
}

std::vector<std::uint8_t> paragraphLevels(const char32_t* text, std::size_t count, std::uint8_t* baseLevel) {
    std::vector<std::uint8_t> levels(count, 0);
    if (baseLevel != nullptr) {
        *baseLevel = 0;
    }
    if (count == 0) {
        return levels;
    }
    // Both types are 32-bit code points, so the text is passed on without a copy.
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text);
    const auto n = static_cast<FriBidiStrIndex>(count);
    std::vector<FriBidiCharType> types(count);
    std::vector<FriBidiBracketType> brackets(count);
    std::vector<FriBidiLevel> resolved(count);
    fribidi_get_bidi_types(chars, n, types.data());
    // Reads the types filled in by the call above, so the two calls cannot be swapped.
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    // Goes in as neutral, which lets the first strong character decide, and comes back holding the
    // resolved direction that baseLevel is taken from.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    // The return value is the highest level plus one, so even a purely left-to-right paragraph
    // gives 1 and 0 can only mean failure.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, resolved.data()) ==
        0) {
        return levels;  // out of memory: left to right
    }
    for (std::size_t i = 0; i < count; ++i) {
        levels[i] = static_cast<std::uint8_t>(resolved[i]);
    }
    if (baseLevel != nullptr) {
        *baseLevel = FRIBIDI_IS_RTL(direction) ? 1 : 0;
    }
    return levels;
}

// For "a, " followed by a Hebrew letter the comma and the space become Latin, so a run does not
// break at each punctuation mark.
std::vector<std::uint32_t> resolvedScripts(const char32_t* text, std::size_t count) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<std::uint32_t> scripts(count, HB_SCRIPT_COMMON);
    hb_script_t last = HB_SCRIPT_COMMON;
    for (std::size_t i = 0; i < count; ++i) {
        const hb_script_t script = hb_unicode_script(unicode, text[i]);
        if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN) {
            last = script;
        }
        scripts[i] = last;
    }
    // The leading common characters take the first real script.
    std::size_t first = 0;
    // If no character has a real script, first reaches count, the copy below does nothing and the
    // text stays Common.
    while (first < count && scripts[first] == HB_SCRIPT_COMMON) {
        ++first;
    }
    for (std::size_t i = 0; i < first && first < count; ++i) {
        scripts[i] = scripts[first];
    }
    return scripts;
}

bool takesLigatures(std::uint32_t script) {
    return !simpleScript(static_cast<hb_script_t>(script));
}

std::vector<ShapedGlyph> shapeRun(hb_font_t* font, const char32_t* text, std::size_t count, std::size_t start,
                                  std::size_t length, bool rightToLeft, std::uint32_t script, bool ligatures) {
    std::vector<ShapedGlyph> glyphs;
    if (font == nullptr || length == 0) {
        return glyphs;
    }
    hb_buffer_t* buffer = hb_buffer_create();
    // The whole text is handed over with the run as a range inside it. That gives the shaper its
    // context on both sides and makes the cluster values index the whole text, not the run.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text), static_cast<int>(count),
                        static_cast<unsigned>(start), static_cast<int>(length));
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (script != 0) {
        hb_buffer_set_script(buffer, static_cast<hb_script_t>(script));
    }
    // Fills in just what is still unset, such as the language or a script given as 0, so it has to
    // follow the two setters above.
    hb_buffer_guess_segment_properties(buffer);
    hb_feature_t noLigatures[2];
    unsigned features = 0;
    if (!ligatures) {
        hb_feature_from_string("-liga", -1, &noLigatures[0]);
        hb_feature_from_string("-clig", -1, &noLigatures[1]);
        features = 2;
    }
    // For a right-to-left run HarfBuzz returns the glyphs already in visual order, so the loop
    // below copies them without reversing.
    hb_shape(font, buffer, features != 0 ? noLigatures : nullptr, features);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &n);
    glyphs.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        glyphs.push_back({info[i].codepoint, info[i].cluster, position[i].x_advance, position[i].x_offset,
                          position[i].y_offset});
    }
    // The info and position arrays belong to the buffer, so it can be released once they are
    // copied.
    hb_buffer_destroy(buffer);
    return glyphs;
}

// Levels {1, 2, 2} start as 0 1 2; the pass for level 2 gives 0 2 1 and the pass for level 1
// reverses everything to 1 2 0. The two left-to-right runs keep their reading order and stand to
// the left of run 0.
std::vector<int> visualRunOrder(const std::vector<std::uint8_t>& runLevels) {
    std::vector<int> order(runLevels.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    if (runLevels.empty()) {
        return order;
    }
    const int highest = *std::max_element(runLevels.begin(), runLevels.end());
    // Stays above highest when no level is odd, so the reversing loop does not run and the order
    // remains logical.
    int lowestOdd = highest + 1;
    for (const std::uint8_t level : runLevels) {
        if ((level & 1) != 0) {
            lowestOdd = std::min<int>(lowestOdd, level);
        }
    }
    for (int level = highest; level >= lowestOdd; --level) {
        std::size_t i = 0;
        while (i < order.size()) {
            // Levels are looked up through order, because earlier passes have already moved the
            // runs.
            if (runLevels[static_cast<std::size_t>(order[i])] < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order.size() && runLevels[static_cast<std::size_t>(order[j])] >= level) {
                ++j;
            }
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                         order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return order;
}

}  // namespace glte
