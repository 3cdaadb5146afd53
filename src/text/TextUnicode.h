#pragma once
// The text engine's UTF-8, UTF-16 and UTF-32 conversions (the text view keeps code points). None of
// them throws or drops valid text: malformed UTF-8, lone surrogates and values past U+10FFFF become
// U+FFFD, and the unit after a lone high surrogate is kept.

#include <cstddef>
#include <string>

namespace glte {

inline constexpr char32_t kReplacementChar = 0xFFFD;

std::u32string Utf8ToUtf32(const std::string& text);
// A length of -1 reads up to the terminating NUL byte.
std::u32string Utf8ToUtf32(const char* bytes, long length);
std::u32string Utf16ToUtf32(const std::u16string& text);
std::u32string Utf16ToUtf32(const char16_t* units, std::size_t count);
std::u16string Utf32ToUtf16(const std::u32string& text);

}  // namespace glte
