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
#include <utility>
#include <vector>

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

// The text in `charset`, every byte the set does not define read as U+FFFD (the sets read so are
// single-byte ones); "" when iconv has no converter from the set.
std::string convertLeniently(const std::string& charset, const char* bytes, std::size_t length) {
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return {};
    }
    std::string out;
    char buffer[4096];
    auto* in = const_cast<char*>(bytes);
    std::size_t inLeft = length;
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof(buffer);
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (rc != static_cast<std::size_t>(-1) || err == E2BIG) {
            continue;
        }
        // A byte the set does not define (or a cut sequence at the end).
        AppendUtf8(out, kReplacement);
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    return out;
}

enum class Script { None, Latin, Greek, Cyrillic, Hebrew, Arabic, Thai, Mark };

Script scriptOf(char32_t cp) {
    if ((cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) || (cp >= 0x1E00 && cp <= 0x1EFF)) {
        return Script::Latin;
    }
    if (cp >= 0x300 && cp <= 0x36F) {
        return Script::Mark;
    }
    if (cp >= 0x370 && cp <= 0x3FF) {
        return Script::Greek;
    }
    if (cp >= 0x400 && cp <= 0x52F) {
        return Script::Cyrillic;
    }
    if (cp >= 0x590 && cp <= 0x5FF) {
        return Script::Hebrew;
    }
    if ((cp >= 0x600 && cp <= 0x6FF) || (cp >= 0xFB50 && cp <= 0xFEFF)) {
        return Script::Arabic;
    }
    if (cp >= 0xE00 && cp <= 0xE7F) {
        return Script::Thai;
    }
    return Script::None;
}

bool isAsciiLetter(char32_t cp) { return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'); }

// How well a decoding reads as words of one script: Latin letters beyond ASCII stand among ASCII
// letters, while the letters of the other scripts make whole words of their own; control characters
// and bytes the set does not define count heavily against it, other signs a little.
int plausibility(std::string_view text) {
    int score = 0;
    int ascii = 0;
    int high = 0;
    Script script = Script::None;
    bool mixed = false;
    auto endWord = [&] {
        if (high > 0) {
            const bool latin = script == Script::Latin;
            const bool fits = !mixed && (latin ? ascii > 0 && high <= ascii + 1 : ascii == 0);
            score += fits ? high : -high;
        }
        ascii = high = 0;
        script = Script::None;
        mixed = false;
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = decodeUtf8(text, pos);
        if (isAsciiLetter(cp)) {
            ++ascii;
            continue;
        }
        const Script own = scriptOf(cp);
        if (own == Script::Mark) {
            continue;  // a combining mark belongs to the letter before it
        }
        if (own != Script::None) {
            mixed = mixed || (script != Script::None && script != own);
            script = own;
            ++high;
            continue;
        }
        endWord();
        if (cp == kReplacement || (cp >= 0x80 && cp <= 0x9F)) {
            score -= 10;
        } else if (cp >= 0xA0 && cp != 0x2013 && cp != 0x2014 && cp != 0x2018 && cp != 0x2019 && cp != 0x201C &&
                   cp != 0x201D && cp != 0x201E && cp != 0x2026 && cp != 0x20AC && cp != 0xA0) {
            score -= 1;
        }
    }
    endWord();
    return score;
}

// The legacy set that reads the text best, for a text the detector could not name and neither the
// user's own set nor WINDOWS-1252 reads whole: those two first, then the other single-byte code pages
// subtitles are written in; an earlier set wins a tie.
std::string bestCandidate(const char* bytes, std::size_t length, std::string* decoded) {
    std::vector<std::string> candidates = {fallbackCharset(), "WINDOWS-1252", "WINDOWS-1250", "WINDOWS-1251",
                                           "WINDOWS-1253",    "WINDOWS-1254", "WINDOWS-1255", "WINDOWS-1256",
                                           "WINDOWS-1257",    "WINDOWS-1258", "WINDOWS-874"};
    std::string best;
    int bestScore = 0;
    for (const std::string& name : candidates) {
        std::string text = convertLeniently(name, bytes, length);
        if (text.empty()) {
            continue;  // a set iconv does not know
        }
        const int score = plausibility(text);
        if (best.empty() || score > bestScore) {
            best = name;
            bestScore = score;
            *decoded = std::move(text);
        }
    }
    return best;
}

// The Windows code page that is the named ISO set with printable characters where the ISO set has
// control characters (quotes, dashes, "…", and for some sets letters), or "".
std::string windowsSiblingOf(const std::string& iso) {
    static const std::pair<const char*, const char*> kSiblings[] = {
        {"ISO-8859-1", "WINDOWS-1252"},  {"ISO-8859-15", "WINDOWS-1252"}, {"ISO-8859-2", "WINDOWS-1250"},
        {"ISO-8859-5", "WINDOWS-1251"},  {"ISO-8859-7", "WINDOWS-1253"},  {"ISO-8859-9", "WINDOWS-1254"},
        {"ISO-8859-8", "WINDOWS-1255"},  {"ISO-8859-6", "WINDOWS-1256"},  {"ISO-8859-13", "WINDOWS-1257"},
        {"ISO-8859-4", "WINDOWS-1257"},  {"TIS-620", "WINDOWS-874"},      {"ISO-8859-11", "WINDOWS-874"},
    };
    for (const auto& [name, windows] : kSiblings) {
        if (strcasecmp(iso.c_str(), name) == 0) {
            return windows;
        }
    }
    return {};
}

bool hasC1Bytes(const char* bytes, std::size_t length) {
    return std::any_of(bytes, bytes + length, [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x80 && b <= 0x9F;
    });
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

std::string convert_buffer_to_utf8(const char* bytes, std::size_t length, int* status, TextCharset* read) {
    int ignored = 0;
    if (status == nullptr) {
        status = &ignored;
    }
    *status = 0;
    TextCharset unused;
    if (read == nullptr) {
        read = &unused;
    }
    *read = TextCharset{"UTF-8", false};
    if (bytes == nullptr || length == 0) {
        *status = 1;
        return {};
    }
    if (hasUtf8Bom(bytes, length) &&
        !isValidUtf8(reinterpret_cast<const unsigned char*>(bytes) + 3, length - 3)) {
        // A UTF-8 mark in front of text of another character set: the text decides.
        return convert_buffer_to_utf8(bytes + 3, length - 3, status, read);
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
        // A text is never left unread because the detector is unsure: the user's set or WINDOWS-1252
        // when one reads it whole, else the set that reads it best; either is said to be assumed.
        const std::string fallback = fallbackCharset();
        for (const std::string& name : {fallback, std::string("WINDOWS-1252")}) {
            int whole = 0;
            std::string converted = _convert_text(name.c_str(), bytes, length, &whole);
            if (whole == 0) {
                FW_LOG(LOG_INFO, "text read as %s (assumed)", name.c_str());
                *read = TextCharset{name, true};
                return finishDecoded(std::move(converted));
            }
        }
        std::string decoded;
        const std::string assumed = bestCandidate(bytes, length, &decoded);
        if (assumed.empty()) {
            *status = 2;
            return std::string(bytes, length);
        }
        FW_LOG(LOG_INFO, "text read as %s (assumed)", assumed.c_str());
        *read = TextCharset{assumed, true};
        return finishDecoded(std::move(decoded));
    }
    if (isUtf8Name(charset)) {
        return finishDecoded(std::string(bytes, length));
    }
    if (strcasecmp(charset.c_str(), "ISO-8859-7") == 0 && greekNameForHebrew(bytes, length)) {
        charset = "WINDOWS-1255";
    }
    // The ISO sets hold only control characters where their Windows siblings hold quotes, dashes and
    // letters: text with such bytes was written in the Windows set.
    if (const std::string windows = windowsSiblingOf(charset); !windows.empty() && hasC1Bytes(bytes, length)) {
        charset = windows;
    }
    read->name = charset;
    std::string converted = _convert_text(charset.c_str(), bytes, length, status);
    if (*status == 0) {
        return finishDecoded(std::move(converted));
    }
    return converted;
}

std::string convert_string_to_utf8(const std::string& bytes, int* status, TextCharset* read) {
    return convert_buffer_to_utf8(bytes.data(), bytes.size(), status, read);
}

std::string convert_file_to_utf8(const std::string& path, int* status, TextCharset* read) {
    std::string bytes;
    ReadSubtitleFile(path, bytes);
    return convert_string_to_utf8(bytes, status, read);
}

std::string convert_file_to_utf8(const char* path, int* status, TextCharset* read) {
    return convert_file_to_utf8(std::string(path != nullptr ? path : ""), status, read);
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
