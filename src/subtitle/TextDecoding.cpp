#include "subtitle/TextDecoding.h"

#include <iconv.h>
#include <strings.h>
#include <sys/stat.h>
#include <uchardet.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <cstring>
#include <memory>
#include <optional>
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

// Whether the bytes hold anything besides 7-bit characters: pure 7-bit text goes to the detector,
// which also knows the 7-bit sets with escape sequences.
bool hasHighBytes(const char* bytes, std::size_t length) {
    return std::any_of(bytes, bytes + length, [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
}

// The legacy (pre-Unicode) character set of a language: the code page its users' files are
// written in. Empty for a language this table does not know.
std::string legacyCharsetOfLanguage(std::string_view language, std::string_view territory) {
    struct Entry {
        const char* charset;
        std::initializer_list<std::string_view> languages;
    };
    static const Entry kTable[] = {
        {"WINDOWS-1250", {"cs", "sk", "pl", "hu", "sl", "hr", "bs", "ro", "sq"}},
        {"WINDOWS-1251", {"ru", "uk", "be", "bg", "mk", "sr", "kk", "ky", "tt", "mn"}},
        {"WINDOWS-1253", {"el"}},
        {"WINDOWS-1254", {"tr", "az"}},
        {"WINDOWS-1255", {"he", "yi"}},
        {"WINDOWS-1256", {"ar", "fa", "ur"}},
        {"WINDOWS-1257", {"lt", "lv", "et"}},
        {"WINDOWS-1258", {"vi"}},
        {"WINDOWS-874", {"th"}},
        {"SHIFT_JIS", {"ja"}},
        {"EUC-KR", {"ko"}},
    };
    if (language == "zh") {
        return territory == "TW" || territory == "HK" || territory == "MO" ? "BIG5" : "GB18030";
    }
    for (const Entry& entry : kTable) {
        for (const std::string_view name : entry.languages) {
            if (name == language) {
                return entry.charset;
            }
        }
    }
    return {};
}

// The character set files are read in when the detector names none: the set the user's locale
// names (LC_ALL, then LC_CTYPE, then LANG) when it is a legacy one ("ru_RU.CP1251"), else the
// legacy set of the locale's language ("ru_RU.UTF-8": WINDOWS-1251), else WINDOWS-1252.
std::string fallbackCharset() {
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            locale = value;
            break;
        }
    }
    const std::string_view text = locale != nullptr ? std::string_view(locale) : std::string_view();
    const std::string_view name = text.substr(0, text.find('@'));
    const std::size_t dot = name.find('.');
    const std::string_view languageAndTerritory = name.substr(0, dot);
    const std::string_view codeset = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    const std::size_t underscore = languageAndTerritory.find('_');
    const std::string_view language = languageAndTerritory.substr(0, underscore);
    const std::string_view territory =
        underscore == std::string_view::npos ? std::string_view() : languageAndTerritory.substr(underscore + 1);
    const std::string set(codeset);
    const bool unicodeOrAscii = set.empty() || strncasecmp(set.c_str(), "utf", 3) == 0 ||
                                strcasecmp(set.c_str(), "ascii") == 0 || strcasecmp(set.c_str(), "ANSI_X3.4-1968") == 0;
    if (!unicodeOrAscii) {
        return set;
    }
    std::string legacy = legacyCharsetOfLanguage(language, territory);
    return legacy.empty() ? "WINDOWS-1252" : legacy;
}

// Short Hebrew in windows-1255 is often named ISO-8859-7: the two sets share the letter bytes.
// Modern Greek text has accented letters, which windows-1255 lacks or holds as rare signs, and
// capitals at the start of words; Hebrew has neither (its vowel points, which Greek reads as
// capitals, follow letters). True for ISO-8859-7 text that only Hebrew explains: none of those
// bytes, a letter, and every byte of the capitals' range right after a letter or point.
bool greekNameForHebrew(const char* bytes, std::size_t length) {
    static constexpr unsigned char kGreekOnly[] = {0x81, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9C, 0x9D,
                                                   0x9E, 0x9F, 0xB6, 0xB8, 0xB9, 0xBA, 0xBC, 0xBE, 0xBF, 0xCA,
                                                   0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xFB, 0xFC, 0xFF};
    bool letter = false;
    unsigned char previous = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (std::find(std::begin(kGreekOnly), std::end(kGreekOnly), c) != std::end(kGreekOnly)) {
            return false;
        }
        if (c >= 0xE0 && c <= 0xFA) {
            letter = true;
        } else if (c >= 0xC0 && c <= 0xD8 && !(previous >= 0xC0 && previous <= 0xFA)) {
            return false;
        }
        previous = c;
    }
    return letter;
}

// The text in `charset` when it converts whole; nullopt otherwise.
std::optional<std::string> convertWhole(const std::string& charset, const char* bytes, std::size_t length) {
    int status = 0;
    std::string converted = _convert_text(charset.c_str(), bytes, length, &status);
    if (status != 0) {
        return std::nullopt;
    }
    return converted;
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
    if (hasHighBytes(bytes, length) && std::memchr(bytes, 0, length) == nullptr &&
        isValidUtf8(reinterpret_cast<const unsigned char*>(bytes), length)) {
        // Well-formed UTF-8 with characters beyond 7 bits is read as UTF-8: text in a code page
        // is hardly ever well-formed UTF-8 too, while the detector can take a file with a few
        // such characters for a code page.
        return finishDecoded(std::string(bytes, length));
    }
    std::string charset = guessCharset(bytes, length);
    if (charset.empty()) {
        FW_LOG(LOG_INFO, "parse text encoding failed.\n");
        // The fallback set, then WINDOWS-1252; a text neither reads whole comes back unchanged.
        const std::string fallback = fallbackCharset();
        for (const std::string& name : {fallback, std::string("WINDOWS-1252")}) {
            if (std::optional<std::string> converted = convertWhole(name, bytes, length)) {
                FW_LOG(LOG_INFO, "text read as %s", name.c_str());
                return finishDecoded(std::move(*converted));
            }
        }
        *status = 2;
        return std::string(bytes, length);
    }
    if (isUtf8Name(charset)) {
        return finishDecoded(std::string(bytes, length));
    }
    if (strcasecmp(charset.c_str(), "ISO-8859-7") == 0 && greekNameForHebrew(bytes, length)) {
        charset = "WINDOWS-1255";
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
