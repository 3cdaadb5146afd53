/*
 * Converts bytes to Base64 text and back, working in groups of three bytes and four six-bit
 * digits. Base64Digit is the one place that maps a character to its value: the lenient decoder
 * calls it per character, while the strict decoder reads the same values from a table built on
 * first use. The lenient path returns whatever it decoded before the first foreign character; the
 * strict one reports success separately and empties its output on failure.
 */
#include "base/Base64.h"

#include <cstdint>
#include <string>
#include <vector>

using std::size_t;
using std::uint32_t;
using std::uint8_t;

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

// The value of each character, -1 for those outside the alphabet.
struct DigitTable {
    // The cast can make codes 128 to 255 negative; they match no range in Base64Digit and so get
    // -1, which leaves a valid entry for every possible byte.
    DigitTable() {
        for (int c = 0; c < 256; ++c) {
            digits[c] = static_cast<signed char>(Base64Digit(static_cast<char>(c)));
        }
    }
    signed char digits[256];
};

// The three bytes of a group of four digits (each 0..63).
inline void PutGroup(int d0, int d1, int d2, int d3, uint8_t* bytes) {
    // The digits sit at bits 18, 12, 6 and 0. A digit of -1 gives meaningless bytes here, so the
    // caller must check the digits and drop the result.
    const uint32_t triple = (static_cast<uint32_t>(d0) << 18) | (static_cast<uint32_t>(d1) << 12) |
                            (static_cast<uint32_t>(d2) << 6) | static_cast<uint32_t>(d3);
    bytes[0] = static_cast<uint8_t>(triple >> 16);
    bytes[1] = static_cast<uint8_t>(triple >> 8);
    bytes[2] = static_cast<uint8_t>(triple);
}

}  // namespace

// A short last group is filled with zero bits, and "=" stands for each missing byte. The two bytes
// 4D 61 form the triple 4D6100, whose digits 19, 22 and 4 give "TWE", then "=" for the absent
// third byte.
std::string Base64Encode(const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string text;
    text.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < length ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < length ? bytes[i + 2] : 0;
        const uint32_t triple = (b0 << 16) | (b1 << 8) | b2;
        text.push_back(kBase64Alphabet[(triple >> 18) & 0x3f]);
        text.push_back(kBase64Alphabet[(triple >> 12) & 0x3f]);
        text.push_back(i + 1 < length ? kBase64Alphabet[(triple >> 6) & 0x3f] : '=');
        text.push_back(i + 2 < length ? kBase64Alphabet[triple & 0x3f] : '=');
    }
    return text;
}

std::vector<uint8_t> Base64Decode(const char* text, std::uint64_t length) {
    std::vector<uint8_t> out;
    if (text == nullptr) {
        return out;
    }
    // Three bytes for each full group plus at most two from a shorter last one, so push_back needs
    // no reallocation.
    out.reserve(static_cast<size_t>(length / 4 * 3 + 2));
    uint32_t group = 0;
    int count = 0;
    for (std::uint64_t i = 0; i < length; ++i) {
        const int digit = Base64Digit(text[i]);
        if (digit < 0) {
            break;  // "=" and every character outside the alphabet end the data
        }
        group = (group << 6) | static_cast<uint32_t>(digit);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    // Two digits hold 12 bits, of which the top 8 are a byte; three hold 18 bits and give two
    // bytes. "TQ" is 19 * 64 + 16 = 1232, and 1232 >> 4 is 77, the letter M.
    if (count == 2) {
        out.push_back(static_cast<uint8_t>(group >> 4));
    } else if (count == 3) {
        out.push_back(static_cast<uint8_t>(group >> 10));
        out.push_back(static_cast<uint8_t>(group >> 2));
    }
    return out;
}

std::vector<uint8_t> Base64DecodeString(const std::string& text) {
    return Base64Decode(text.data(), text.size());
}

bool Base64DecodeString(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    if (text.size() % 4 != 0) {
        return false;
    }
    // The code below relies on at least one group being present, since the last is handled apart
    // from the loop.
    if (text.empty()) {
        return true;
    }
    // Every group but the last holds four digits; the last may end in one or two "=".
    static const DigitTable table;
    const size_t groups = text.size() / 4;
    out.resize(groups * 3);
    // Unsigned, because these characters index the 256-entry table and must not turn negative.
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    uint8_t* bytes = out.data();
    // Collects the digits' bits so that the loop needs no branch per character; one test after it
    // rejects the text.
    int invalid = 0;
    for (size_t g = 0; g + 1 < groups; ++g, in += 4, bytes += 3) {
        const int d0 = table.digits[in[0]];
        const int d1 = table.digits[in[1]];
        const int d2 = table.digits[in[2]];
        const int d3 = table.digits[in[3]];
        invalid |= d0 | d1 | d2 | d3;  // a character outside the alphabet is -1: the sign bit stays
        PutGroup(d0, d1, d2, d3, bytes);
    }
    if (invalid < 0) {
        out.clear();
        return false;
    }
    // The loop left `in` and `bytes` at the last group. Skipped padding positions keep digit 0.
    int digits[4] = {0, 0, 0, 0};
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
        const char c = static_cast<char>(in[k]);
        if (c == '=' && k >= 2) {
            ++padding;
            continue;
        }
        // Once a "=" was seen, any other character is refused, so "TQ=A" fails. A "=" in the first
        // two positions fails as well, through its table value of -1.
        digits[k] = padding > 0 ? -1 : table.digits[in[k]];
        if (digits[k] < 0) {
            out.clear();
            return false;
        }
    }
    PutGroup(digits[0], digits[1], digits[2], digits[3], bytes);
    // PutGroup wrote three bytes for the last group too; each "=" takes one off, so "TQ==" leaves
    // one byte.
    out.resize(out.size() - static_cast<size_t>(padding));
    return true;
}
