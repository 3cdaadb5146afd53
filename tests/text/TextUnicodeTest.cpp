/*
 * Checks the conversions between UTF-8, UTF-16 and UTF-32 with tables of named inputs, and the
 * calls that take a length with single checks. Malformed input gives U+FFFD and the text around it
 * is kept, except that a lone low surrogate passes from UTF-16 to UTF-32 unchanged.
 */
#include <gtest/gtest.h>

#include "text/TextUnicode.h"

using glte::Utf16ToUtf32;
using glte::Utf32ToUtf16;
using glte::Utf8ToUtf32;

TEST(TextUnicodeTest, Utf16ToUtf32) {
    struct Case {
        const char* name;
        std::u16string in;
        std::u32string out;
    };
    // U"\xFFFD" and U"A" are two literals because a hex escape takes in each hex digit after it,
    // and A is one.
    const Case cases[] = {
        {"surrogate pair", u"\xD83D\xDE00", U"\x1F600"},
        {"lone high surrogate keeps the next unit", std::u16string{0xD83D, 0x0041}, U"\xFFFD" U"A"},
        {"lone high surrogate at the end", std::u16string{0x0078, 0xD83D}, U"x\xFFFD"},
        {"two high surrogates then a pair", std::u16string{0xD800, 0xD83D, 0xDE00}, U"\xFFFD\x1F600"},
        {"lone low surrogate passes", std::u16string{0xDC00}, std::u32string{0xDC00}},
        {"empty", u"", U""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16ToUtf32(c.in), c.out) << c.name;
    }
    // The count is in UTF-16 units: 3 covers 0x61 and the pair, which make two code points, and
    // leaves out 0x62.
    const char16_t units[] = {0x61, 0xD83D, 0xDE00, 0x62};
    EXPECT_EQ(Utf16ToUtf32(units, 3), U"a\x1F600");
}

TEST(TextUnicodeTest, Utf32ToUtf16) {
    EXPECT_EQ(Utf32ToUtf16(U"\x1F600"), u"\xD83D\xDE00");
    EXPECT_EQ(Utf32ToUtf16(std::u32string{0xDC00}), u"\xFFFD");  // so a lone DC00 comes back as U+FFFD
    EXPECT_EQ(Utf32ToUtf16(std::u32string{0x110000, 0x10FFFF}), u"\xFFFD\xDBFF\xDFFF");
    EXPECT_EQ(Utf32ToUtf16(U"a\u00E9\u4E2D"), u"a\u00E9\u4E2D");
}

TEST(TextUnicodeTest, Utf8ToUtf32ReplacesMalformedSequencesAndKeepsTheRest) {
    struct Case {
        const char* name;
        std::string in;
        std::u32string out;
    };
    // Replacement goes byte by byte: the cut-off E4 B8 gives two U+FFFD, not one for the sequence.
    const Case cases[] = {
        {"ascii", "abc", U"abc"},
        {"empty", "", U""},
        {"all lengths", "\x61\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", U"a\u00E9\u4E2D\x1F600"},
        {"stray continuation", "a\x80z", U"a\xFFFDz"},
        {"truncated at the end", "a\xE4\xB8", U"a\xFFFD\xFFFD"},
        {"overlong form", "\xC0\xAF!", U"\xFFFD\xFFFD!"},
        {"encoded surrogate", "\xED\xA0\x80", U"\xFFFD\xFFFD\xFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"invalid lead byte", "\xFFx", U"\xFFFDx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf32(c.in), c.out) << c.name;
    }
    // Length -1 reads up to the first NUL, so cd is not seen.
    EXPECT_EQ(Utf8ToUtf32("ab\0cd", -1), U"ab");
    EXPECT_EQ(Utf8ToUtf32("abcd", 3), U"abc");
    EXPECT_EQ(Utf8ToUtf32(nullptr, -1), U"");
}
