#include "subtitle/TextDecoding.h"

#include <iconv.h>
#include <sys/stat.h>
#include <uchardet.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/CLog.h"
#include "base/FileUtil.h"
#include "text/Utf8Append.h"

namespace morvanta::ass {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::string guessCharset(const char* bytes, std::size_t length) {
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                                             &uchardet_delete);
    if (!detector) {
        return {};
    }
    uchardet_reset(detector.get());
    uchardet_handle_data(detector.get(), bytes, length);
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    return name != nullptr ? std::string(name) : std::string();
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool isValidUtf8(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        std::size_t extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n) {
            return false;  // cut sequence
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        const bool overlongOrSurrogate = extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF));
        if (overlongOrSurrogate || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

bool hasUtf8Bom(const char* bytes, std::size_t length) {
    return length >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF && static_cast<unsigned char>(bytes[1]) == 0xBB &&
           static_cast<unsigned char>(bytes[2]) == 0xBF;
}

bool isUtf8Name(const std::string& name) {
    return strcasecmp(name.c_str(), "utf8") == 0 || strcasecmp(name.c_str(), "utf-8") == 0;
}

void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = kReplacement;
    }
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Decodes one UTF-8 sequence at `pos`; advances `pos`. Overlong forms, surrogates, values past
// U+10FFFF and cut sequences give U+FFFD and consume one byte, so decoding resynchronises.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    if (pos + static_cast<std::size_t>(extra) >= text.size()) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        appendUtf16(out, decodeUtf8(text, pos));
    }
    return out;
}

std::string finishDecoded(std::string text) {
    StripUtf8Bom(text);
    return text;
}

}  // namespace

void StripUtf8Bom(std::string& text) {
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        text.erase(0, 3);
    }
}

bool ReadSubtitleFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return false;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxSubtitleFileBytes) {
        FW_LOG(LOG_WARN, "subtitle file refused, larger than %ju bytes: %s", kMaxSubtitleFileBytes, path.c_str());
        return false;
    }
    bytes = ReadFileToString(path);
    if (bytes.size() > kMaxSubtitleFileBytes) {
        FW_LOG(LOG_WARN, "subtitle file refused, larger than %ju bytes: %s", kMaxSubtitleFileBytes, path.c_str());
        bytes.clear();
        return false;
    }
    return true;
}

std::string _convert_text(const char* charset, const char* bytes, std::size_t length, int* status) {
    int ignored = 0;
    if (status == nullptr) {
        status = &ignored;
    }
    *status = 0;
    if (charset == nullptr || bytes == nullptr || length == 0) {
        *status = 1;
        return {};
    }
    FW_LOG(LOG_INFO, "convert text from '%s' to '%s'", charset, "UTF-8");
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        *status = 3;
        FW_LOG(LOG_INFO, "no converter from '%s' to UTF-8.", charset);
        return {};
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    std::string out(length * 2 + 16, '\0');
    std::size_t written = 0;
    auto* in = const_cast<char*>(bytes);
    std::size_t inLeft = length;
    while (inLeft > 0) {
        char* outPtr = out.data() + written;
        std::size_t outLeft = out.size() - written;
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        written = static_cast<std::size_t>(outPtr - out.data());
        if (rc != static_cast<std::size_t>(-1)) {
            break;
        }
        if (err == E2BIG) {
            out.resize(out.size() * 2);  // the output grows until the whole input fits
            continue;
        }
        if (err != EINVAL) {  // EINVAL: a cut multibyte sequence at the very end is dropped
            *status = 3;
            FW_LOG(LOG_INFO, "error in codpage conversion.\n");
        }
        break;
    }
    while (true) {  // a final shift sequence
        char* outPtr = out.data() + written;
        std::size_t outLeft = out.size() - written;
        const std::size_t rc = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        const int err = errno;
        written = static_cast<std::size_t>(outPtr - out.data());
        if (rc == static_cast<std::size_t>(-1) && err == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        break;
    }
    iconv_close(cd);
    out.resize(written);
    while (!out.empty() && out.back() == '\0') {
        out.pop_back();
    }
    return out;
}

std::string convert_buffer_to_utf8(const char* bytes, std::size_t length, int* status) {
    int ignored = 0;
    if (status == nullptr) {
        status = &ignored;
    }
    *status = 0;
    if (bytes == nullptr || length == 0) {
        *status = 1;
        return {};
    }
    if (hasUtf8Bom(bytes, length) &&
        !isValidUtf8(reinterpret_cast<const unsigned char*>(bytes) + 3, length - 3)) {
        // A UTF-8 mark in front of text of another character set: the text decides.
        return convert_buffer_to_utf8(bytes + 3, length - 3, status);
    }
    const std::string charset = guessCharset(bytes, length);
    if (charset.empty()) {
        FW_LOG(LOG_INFO, "parse text encoding failed.\n");
        *status = 2;
        return std::string(bytes, length);
    }
    if (isUtf8Name(charset)) {
        return finishDecoded(std::string(bytes, length));
    }
    std::string converted = _convert_text(charset.c_str(), bytes, length, status);
    if (*status == 0) {
        return finishDecoded(std::move(converted));
    }
    return converted;
}

std::string convert_string_to_utf8(const std::string& bytes, int* status) {
    return convert_buffer_to_utf8(bytes.data(), bytes.size(), status);
}

std::string convert_file_to_utf8(const std::string& path, int* status) {
    std::string bytes;
    ReadSubtitleFile(path, bytes);
    return convert_string_to_utf8(bytes, status);
}

std::string convert_file_to_utf8(const char* path, int* status) {
    return convert_file_to_utf8(std::string(path != nullptr ? path : ""), status);
}

std::string Utf16CharToUtf8(char16_t unit) {
    std::string out;
    AppendUtf8(out, unit);
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size() * 3 / 2 + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else {
            AppendUtf8(out, unit);  // a lone surrogate becomes U+FFFD there
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
    return utf8ToUtf16(text);
}

std::u16string Utf8BytesToUtf16(const char* bytes, int length) {
    if (bytes == nullptr || length <= 0) {
        return {};
    }
    return utf8ToUtf16(std::string_view(bytes, static_cast<std::size_t>(length)));
}

}  // namespace morvanta::ass
