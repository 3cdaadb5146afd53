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

}  // namespace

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
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool lastQuad = i + 4 == text.size();
        int digits[4] = {0, 0, 0, 0};
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<size_t>(k)];
            if (c == '=' && lastQuad && k >= 2) {
                ++padding;
                continue;
            }
            if (padding > 0) {
                return false;
            }
            digits[k] = Base64Digit(c);
            if (digits[k] < 0) {
                return false;
            }
        }
        const uint32_t triple = (static_cast<uint32_t>(digits[0]) << 18) |
                                (static_cast<uint32_t>(digits[1]) << 12) |
                                (static_cast<uint32_t>(digits[2]) << 6) | static_cast<uint32_t>(digits[3]);
        out.push_back(static_cast<uint8_t>(triple >> 16));
        if (padding < 2) {
            out.push_back(static_cast<uint8_t>(triple >> 8));
        }
        if (padding < 1) {
            out.push_back(static_cast<uint8_t>(triple));
        }
    }
    return true;
}
