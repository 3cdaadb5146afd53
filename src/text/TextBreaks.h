#pragma once
// Where the lines of a title may break (the Unicode line breaking algorithm) and where its grapheme
// clusters begin (a letter with its marks, a syllable, an emoji sequence), both from ICU's break
// iterators; and which characters are emoji by default (ICU's character properties).

#include <cstddef>
#include <vector>

namespace glte {

// One flag per code point: true where a line may start (a break opportunity before it). Never at 0.
// A line feed is always followed by one.
std::vector<char> lineBreakOpportunities(const char32_t* text, std::size_t count);

// One flag per code point: true where a grapheme cluster begins (always at 0 when there is text).
std::vector<char> graphemeStarts(const char32_t* text, std::size_t count);

// Whether the character is shown as an emoji picture by default (Unicode's Emoji_Presentation: the
// faces, hands, flags' letters, skin tones), rather than as a text symbol.
bool hasEmojiPresentation(char32_t c);

}  // namespace glte
