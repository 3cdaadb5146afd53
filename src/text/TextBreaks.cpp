/*
 * Runs ICU break iterators over UTF-32 text and returns their boundaries as one flag per code
 * point. ICU works on UTF-16, so the text is converted first, together with a table leading from
 * each unit back to its code point. The public functions then settle the first position and line
 * feeds themselves, whatever the iterator reported.
 */
#include "text/TextBreaks.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utypes.h>

#include <string>

namespace glte {

namespace {

// The text in UTF-16 and, for every unit, the code point it belongs to.
struct Utf16Text {
    std::u16string units;
    std::vector<std::size_t> codePointOf;
};

// Invalid values become U+FFFD one for one, so indices still agree with the input. U+1F600 becomes
// D83D DE00 and takes two table entries: "a", U+1F600, "b" gives the table 0, 1, 1, 2 and the
// closing 3.
Utf16Text toUtf16(const char32_t* text, std::size_t count) {
    Utf16Text out;
    out.units.reserve(count);
    out.codePointOf.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = text[i];
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        if (c >= 0x10000) {
            out.units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            out.codePointOf.push_back(i);
            out.codePointOf.push_back(i);
        } else {
            out.units.push_back(static_cast<char16_t>(c));
            out.codePointOf.push_back(i);
        }
    }
    out.codePointOf.push_back(count);
    return out;
}

// One flag per code point: set where the iterator of `type` finds a boundary.
std::vector<char> boundaries(UBreakIteratorType type, const char32_t* text, std::size_t count) {
    std::vector<char> flags(count, 0);
    if (count == 0) {
        return flags;
    }
    const Utf16Text utf16 = toUtf16(text, count);
    UErrorCode status = U_ZERO_ERROR;
    // The iterator reads the units in place, so utf16 has to outlive it.
    UBreakIterator* it = ubrk_open(type, "", reinterpret_cast<const UChar*>(utf16.units.data()),
                                   static_cast<int32_t>(utf16.units.size()), &status);
    if (U_FAILURE(status) || it == nullptr) {
        // Without the iterator (no data): every code point stands alone, as lines broke before.
        for (std::size_t i = 0; i < count; ++i) {
            flags[i] = 1;
        }
        if (it != nullptr) {
            ubrk_close(it);
        }
        return flags;
    }
    for (int32_t at = ubrk_first(it); at != UBRK_DONE; at = ubrk_next(it)) {
        const std::size_t unit = static_cast<std::size_t>(at);
        // The iterator also reports the end of the text, which has no flag.
        if (unit < utf16.units.size()) {
            flags[utf16.codePointOf[unit]] = 1;
        }
    }
    ubrk_close(it);
    return flags;
}

}  // namespace

std::vector<char> lineBreakOpportunities(const char32_t* text, std::size_t count) {
    std::vector<char> flags = boundaries(UBRK_LINE, text, count);
    if (count == 0) {
        return flags;
    }
    // The iterator reports position 0 as a boundary, but no line break can come before the first
    // character.
    flags[0] = 0;
    // "a\nb" gives 0, 0, 1. A final line feed has no following code point to flag.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (text[i] == U'\n') {
            flags[i + 1] = 1;
        }
    }
    return flags;
}

std::vector<char> graphemeStarts(const char32_t* text, std::size_t count) {
    std::vector<char> flags = boundaries(UBRK_CHARACTER, text, count);
    if (count != 0) {
        flags[0] = 1;
    }
    return flags;
}

// The range test comes first because ICU's code point type is signed and a huge value would turn
// negative. U+1F600 is true, while the heart U+2764 is false, being text by default.
bool hasEmojiPresentation(char32_t c) {
    return c <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION) != 0;
}

}  // namespace glte
