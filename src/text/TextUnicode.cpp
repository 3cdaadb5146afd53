/*
 * Converts text between UTF-8, UTF-16 and UTF-32 without reporting errors: input that cannot be
 * decoded is replaced by U+FFFD and reading goes on. The UTF-8 path runs through decodeOne, which
 * moves the read pointer itself, while the UTF-16 paths join and split surrogate pairs in place.
 * The std::string and std::u16string overloads forward to the pointer versions with an explicit
 * length, so embedded NULs are kept.
 */
#include "text/TextUnicode.h"

#include <cstring>

namespace glte {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one sequence at `p` (at least one byte left); advances `p` past it, or past one byte for a
// malformed sequence, which gives U+FFFD.
char32_t decodeOne(const unsigned char*& p, const unsigned char* end) {
    // The lead byte fixes the length, its payload bits and the smallest value that length may
    // encode. E2 82 AC starts with 2, becomes 0x82 and then 0x20AC, which is above the minimum of
    // 0x800.
    const unsigned char lead = *p;
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++p;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++p;
        return kReplacementChar;
    }
    // A sequence cut off by the end of the input consumes one byte, so a trailing E2 82 gives two
    // U+FFFD.
    if (end - p < length) {
        ++p;
        return kReplacementChar;
    }
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(p[i])) {
            // Stepping over the lead alone keeps what follows: E2 41 gives U+FFFD and then "A".
            ++p;
            return kReplacementChar;
        }
        value = (value << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms (C0 80 decodes to 0, below 0x80), surrogates and values past the
    // Unicode range.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++p;
        return kReplacementChar;
    }
    p += length;
    return value;
}

}  // namespace

std::u32string Utf8ToUtf32(const char* bytes, long length) {
    std::u32string out;
    if (bytes == nullptr) {
        return out;
    }
    // Any negative length, not just -1, means the bytes end at a NUL.
    const std::size_t size = length < 0 ? std::strlen(bytes) : static_cast<std::size_t>(length);
    // A code point takes at least one byte, so this is an upper bound and the loop does not
    // reallocate.
    out.reserve(size);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + size;
    while (p < end) {
        out.push_back(decodeOne(p, end));
    }
    return out;
}

std::u32string Utf8ToUtf32(const std::string& text) {
    return Utf8ToUtf32(text.data(), static_cast<long>(text.size()));
}

std::u32string Utf16ToUtf32(const char16_t* units, std::size_t count) {
    std::u32string out;
    if (units == nullptr) {
        return out;
    }
    out.reserve(count);
    for (std::size_t j = 0; j < count; ++j) {
        const char16_t u = units[j];
        if ((u & 0xFC00) == 0xD800) {
            if (j + 1 < count && (units[j + 1] & 0xFC00) == 0xDC00) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of j
                // skips the low half just used.
                out.push_back(0x10000 + ((static_cast<char32_t>(u) & 0x3FF) << 10) + (units[j + 1] & 0x3FF));
                ++j;
            } else {
                out.push_back(kReplacementChar);  // the next unit is read on its own
            }
            continue;
        }
        out.push_back(u);
    }
    return out;
}

std::u32string Utf16ToUtf32(const std::u16string& text) {
    return Utf16ToUtf32(text.data(), text.size());
}

std::u16string Utf32ToUtf16(const std::u32string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        if (c < 0x10000) {
            // A surrogate value is no character by itself and could pair up with a neighbouring
            // unit in the output, so it is replaced.
            out.push_back((c >= 0xD800 && c <= 0xDFFF) ? static_cast<char16_t>(kReplacementChar)
                                                        : static_cast<char16_t>(c));
        } else if (c <= 0x10FFFF) {
            // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits give D83D and
            // whose lower ten bits give DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(kReplacementChar));
        }
    }
    return out;
}

}  // namespace glte
