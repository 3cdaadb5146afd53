/*
 * Opens font faces on demand through one shared FreeType library and answers questions about a
 * font's names and characters. LocalFontInfo passes hasChar and face on to its priv object and
 * reports no coverage and no face without one. The caching variant opens the file on first need
 * and keeps the face until it is destroyed, with one mutex for opening and closing across all
 * fonts. The name functions work on lists of language and text pairs.
 */
#include "text/LocalFontInfo.h"

#include <strings.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool anyNameEquals(const LocalizedNames& names, const std::string& name) {
    for (const LocalizedName& entry : names) {
        if (equalsIgnoringCase(entry.second, name)) {
            return true;
        }
    }
    return false;
}

bool startsWithDot(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

}  // namespace

// A failed start leaves a null handle, which the destructor skips and the face code checks before
// using the library.
ScopedFreeTypeLibrary::ScopedFreeTypeLibrary() {
    if (FT_Init_FreeType(&handle_) != 0) {
        handle_ = nullptr;
    }
}

ScopedFreeTypeLibrary::~ScopedFreeTypeLibrary() {
    if (handle_ != nullptr) {
        FT_Done_FreeType(handle_);
    }
}

// Started on the first call; initialisation of a function static is thread-safe, so concurrent
// first callers share one library.
FT_Library FTLibraryWrapper::library() {
    static ScopedFreeTypeLibrary instance;
    return instance.get();
}

LocalFontPriv::~LocalFontPriv() = default;

// The base class covers nothing and has no face; a subclass that can open files overrides both.
bool LocalFontPriv::hasChar(char32_t /*codePoint*/, const LocalFontInfo& /*font*/) {
    return false;
}

FT_Face LocalFontPriv::face(const LocalFontInfo& /*font*/) {
    return nullptr;
}

namespace {

// One lock for all fonts, not one each, because opening and closing a face changes the list of
// faces inside the shared FT_Library.
std::mutex& faceOpening() {
    static std::mutex* lock = new std::mutex;  // faces close at exit, after function statics may go
    return *lock;
}

}  // namespace

CachedFacePriv::~CachedFacePriv() {
    FT_Face face = face_.load();
    if (face != nullptr && FTLibraryWrapper::library() != nullptr) {
        std::lock_guard<std::mutex> lock(faceOpening());
        FT_Done_Face(face);
    }
}

// Code point 0 counts as covered without opening the file. Otherwise a face that cannot be opened
// covers nothing.
bool CachedFacePriv::hasChar(char32_t codePoint, const LocalFontInfo& font) {
    if (codePoint == 0) {
        return true;
    }
    FT_Face loaded = face(font);
    return loaded != nullptr && FT_Get_Char_Index(loaded, codePoint) != 0;
}

// Once the face is open, callers get it from the atomic pointer without taking the lock. The face
// stays owned by this object, so callers must not close it.
FT_Face CachedFacePriv::face(const LocalFontInfo& font) {
    if (FT_Face opened = face_.load(); opened != nullptr) {
        return opened;
    }
    if (FTLibraryWrapper::library() == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(faceOpening());
    // Checked again under the lock, since another thread may have opened the face while this one
    // waited; a second open would leak the first. A failed open stores nothing, so the next call
    // tries again.
    if (face_.load() == nullptr) {
        FT_Face opened = nullptr;
        if (FT_New_Face(FTLibraryWrapper::library(), font.filePath.c_str(), font.fcIndex, &opened) == 0) {
            face_.store(opened);
        }
    }
    return face_.load();
}

bool FontCfg2Priv::isPostScriptFont() const {
    return fontFormat == "Type 1" || fontFormat == "Type 42" || fontFormat == "CID Type 1" || fontFormat == "CFF";
}

// Falls back step by step: the exact language, then names tagged with that two-letter language,
// then English, then the first name. For "en" the first name follows the exact search at once.
std::string LocalFontInfo::nameForLanguage(const LocalizedNames& names, const std::string& language) {
    if (names.empty()) {
        return {};
    }
    if (language.empty()) {
        return names.front().second;
    }
    for (const LocalizedName& entry : names) {
        if (entry.first == language && !entry.second.empty()) {
            return entry.second;
        }
    }
    if (language == "en") {
        return names.front().second;
    }
    // Compares the tag's first two characters with the whole language, so "zh" finds "zh-cn",
    // while a longer request such as "zh-tw" matches nothing here and goes on to English.
    for (const LocalizedName& entry : names) {
        if (entry.first.compare(0, 2, language) == 0 && !entry.second.empty()) {
            return entry.second;
        }
    }
    for (const LocalizedName& entry : names) {
        if (entry.first == "en" && !entry.second.empty()) {
            return entry.second;
        }
    }
    return names.front().second;
}

bool LocalFontInfo::hasChar(char32_t codePoint) const {
    return priv != nullptr && priv->hasChar(codePoint, *this);
}

FT_Face LocalFontInfo::face() const {
    return priv != nullptr ? priv->face(*this) : nullptr;
}

bool LocalFontInfo::hasFullName(const std::string& name) const {
    return anyNameEquals(fullNames, name);
}

bool LocalFontInfo::matchesFamilyStyle(const std::string& familyName, const std::string& styleName) const {
    return anyNameEquals(families, familyName) && (styleName.empty() || anyNameEquals(styles, styleName));
}

// One name with a leading dot is enough, be it the PostScript name, a full name or a family;
// styles are not looked at.
bool LocalFontInfo::isPrivate() const {
    if (startsWithDot(psName)) {
        return true;
    }
    for (const LocalizedName& entry : fullNames) {
        if (startsWithDot(entry.second)) {
            return true;
        }
    }
    for (const LocalizedName& entry : families) {
        if (startsWithDot(entry.second)) {
            return true;
        }
    }
    return false;
}

// Entry i of families belongs with entry i of styles, so lists of different length are left alone.
// Given the English families "Foo" and "Foo Light", the second is dropped together with its style.
void LocalFontInfo::keepShortestFamilies() {
    if (families.size() != styles.size() || families.size() <= 1) {
        return;
    }
    std::map<std::string, std::vector<std::string>> byLanguage;
    for (const LocalizedName& entry : families) {
        byLanguage[entry.first].push_back(entry.second);
    }
    std::vector<std::string> dropped;
    for (const auto& [language, names] : byLanguage) {
        if (names.size() <= 1) {
            continue;
        }
        std::size_t shortest = 0;
        for (std::size_t i = 1; i < names.size(); ++i) {
            // Lengths are in bytes, and the first of equally short names is kept.
            if (names[i].size() < names[shortest].size()) {
                shortest = i;
            }
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i != shortest) {
                dropped.push_back(names[i]);
            }
        }
    }
    // Runs backwards so that erasing an entry does not shift those still to be visited. Both lists
    // lose the same position, which keeps the pairs together.
    for (std::size_t i = families.size(); i-- > 0;) {
        bool drop = false;
        for (const std::string& name : dropped) {
            drop = drop || equalsIgnoringCase(families[i].second, name);
        }
        if (drop) {
            families.erase(families.begin() + static_cast<std::ptrdiff_t>(i));
            styles.erase(styles.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void LocalFontInfo::dump() const {
    std::fprintf(stderr, "---------------font %p--------------------\n", static_cast<const void*>(this));
    std::fprintf(stderr, "index    :%d\n", index);
    std::fprintf(stderr, "fc index :%d\n", fcIndex);
    std::fprintf(stderr, "font     :%s\n", filePath.c_str());
    std::fprintf(stderr, "ps name  :%s\n", psName.c_str());
    std::fprintf(stderr, "slant    :%d\n", slant);
    std::fprintf(stderr, "weight   :%d\n", weight);
    std::fprintf(stderr, "glyphs   :%lld\n", static_cast<long long>(glyphCount));
    const std::pair<const char*, const LocalizedNames*> lists[] = {
        {"fullnames:\n", &fullNames}, {"families :\n", &families}, {"styles :\n", &styles}};
    for (const auto& [title, names] : lists) {
        std::fputs(title, stderr);
        for (const LocalizedName& entry : *names) {
            if (!entry.second.empty()) {
                std::fprintf(stderr, "    %s:%s\n", entry.first.c_str(), entry.second.c_str());
            }
        }
    }
}
