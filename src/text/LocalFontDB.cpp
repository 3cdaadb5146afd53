#include "text/LocalFontDB.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "base/CLog.h"
#include "text/FontReaders.h"

namespace {

struct ProcessDatabase {
    std::mutex mutex;
    std::vector<std::string> directories;
    std::once_flag built;
};

ProcessDatabase& processDatabase() {
    static ProcessDatabase* state = new ProcessDatabase;  // lives for the whole process
    return *state;
}

LocalFontDB& processInstance() {
    static LocalFontDB* db = new LocalFontDB;  // never destroyed, like the fonts' faces
    return *db;
}

void dumpIf(const std::vector<std::unique_ptr<LocalFontInfo>>& fonts, bool slantedOnly, bool withChar) {
    for (const auto& font : fonts) {
        if ((!slantedOnly || font->slant > 0) && (!withChar || font->hasChar(0x6211))) {
            font->dump();
        }
    }
}

FontFamilyEntry* familyNamed(const std::vector<FontFamilyEntry*>& families, const std::string& name) {
    for (FontFamilyEntry* family : families) {
        if (family->name == name) {
            return family;
        }
    }
    return nullptr;
}

FontStyleEntry* firstStyleOf(FontFamilyEntry* family) {
    return family != nullptr && !family->styles.empty() ? family->styles.front().get() : nullptr;
}

}  // namespace

LocalFontDB::LocalFontDB() : skipList_{"sfns.ttf", "sfnsitalic.ttf"} {
    fonts_.reserve(4096);
}

LocalFontDB::~LocalFontDB() = default;

LocalFontDB& LocalFontDB::instance() {
    ProcessDatabase& state = processDatabase();
    std::call_once(state.built, [&state] {
        std::vector<std::string> directories;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            directories = state.directories;
        }
        processInstance().load(directories);
    });
    return processInstance();
}

void LocalFontDB::setScanDirectories(const std::vector<std::string>& directories) {
    {
        ProcessDatabase& state = processDatabase();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.directories = directories;
    }
    instance();
}

std::vector<std::string> LocalFontDB::scanDirectories() {
    ProcessDatabase& state = processDatabase();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.directories;
}

bool LocalFontDB::isSkippedFile(const char* path) const {
    if (skipList_.empty()) {
        return false;
    }
    if (path == nullptr) {
        return true;
    }
    const std::string text = path;
    for (const std::string& name : skipList_) {
        if (name.size() < text.size() &&
            strcasecmp(text.c_str() + (text.size() - name.size()), name.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

void LocalFontDB::load(const std::vector<std::string>& directories) {
    const FontFileFilter skip = [this](const char* path) { return isSkippedFile(path); };
    LocalFontList found = queryFontconfigFonts(directories, skip);
    if (found.empty()) {
        FW_LOG(LOG_DEBUG, "font: fc query font failed. use buildin scanner.");
        found = scanFreeTypeFonts(directories, skip);
    }
    FW_LOG(LOG_INFO, "find %ld font.", static_cast<long>(found.size()));
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a->glyphCount > b->glyphCount; });
    for (auto& font : found) {
        if (font->families.empty()) {
            continue;  // dropped with the list
        }
        if (font->styles.empty()) {
            font->styles.emplace_back("en", "Regular");
        }
        if (font->fullNames.empty()) {
            font->fullNames.emplace_back("en", font->families.front().second + " " + font->styles.front().second);
        }
        if (font->weight < 100 || font->weight > 900) {
            font->weight = 400;
        }
        if (font->slant < 0 || font->slant > 110) {
            font->slant = 0;
        }
        if (font->width < 50 || font->width > 200) {
            font->width = 100;
        }
        font->index = static_cast<std::int32_t>(fonts_.size());
        fonts_.push_back(std::move(font));
    }
}

void LocalFontDB::clear() {
    familyCache_.clear();
    haveCache_ = false;
    fonts_.clear();
}

LocalFontInfo* LocalFontDB::findByPSName(const std::string& psName) const {
    if (psName.empty()) {
        return nullptr;
    }
    for (const auto& font : fonts_) {
        if (font->psNameEquals(psName)) {
            return font.get();
        }
    }
    return nullptr;
}

LocalFontInfo* LocalFontDB::findFont(const std::string& family, const std::string& style,
                                     const std::string& language) const {
    for (const auto& font : fonts_) {
        if (font->family(language) == family && (style.empty() || font->style(language) == style)) {
            return font.get();
        }
    }
    return nullptr;
}

LocalFontInfo* LocalFontDB::findFontOrFallback(const std::string& family, const std::string& style,
                                               const std::string& language) const {
    if (LocalFontInfo* font = findFont(family, style, language)) {
        return font;
    }
    // The family without a face of that style name (a regular face named "Book" or "Roman"): its
    // face closest to the upright regular one, rather than a font of another family.
    LocalFontInfo* closest = nullptr;
    int closestDistance = 0;
    for (const auto& font : fonts_) {
        if (font->family(language) != family) {
            continue;
        }
        const int distance = std::abs(font->slant) + std::abs(font->weight - 400) + std::abs(font->width - 100);
        if (closest == nullptr || distance < closestDistance) {
            closest = font.get();
            closestDistance = distance;
        }
    }
    if (closest != nullptr) {
        return closest;
    }
    if (LocalFontInfo* font = findFont("Arial", style, language)) {
        return font;
    }
    if (LocalFontInfo* font = findFont("Arial", "", language)) {
        return font;
    }
    return firstFont();
}

LocalFontInfo* LocalFontDB::similarFontForChar(const LocalFontInfo* reference, char32_t codePoint) const {
    LocalFontInfo* best = nullptr;
    int bestDistance = 0;
    int candidates = 0;
    for (const auto& font : fonts_) {
        if (font.get() == reference || !font->hasChar(codePoint)) {
            continue;
        }
        const int distance = reference == nullptr ? 0
                                                  : std::abs(font->slant - reference->slant) +
                                                        std::abs(font->weight - reference->weight) +
                                                        std::abs(font->width - reference->width);
        if (distance == 0) {
            return font.get();
        }
        if (best == nullptr || distance < bestDistance) {
            best = font.get();
            bestDistance = distance;
        }
        ++candidates;
        if (candidates >= 500 && distance < 200) {
            break;
        }
    }
    return best;
}

LocalFontInfo* LocalFontDB::firstFont() const {
    return fonts_.empty() ? nullptr : fonts_.front().get();
}

std::vector<std::unique_ptr<FontFamilyEntry>> LocalFontDB::familyGroups(const std::string& language) const {
    std::vector<std::unique_ptr<FontFamilyEntry>> groups;
    std::vector<LocalFontInfo*> remaining;
    for (const auto& font : fonts_) {
        remaining.push_back(font.get());
    }
    while (!remaining.empty()) {
        auto family = std::make_unique<FontFamilyEntry>();
        family->name = remaining.front()->family(language);
        std::vector<LocalFontInfo*> rest;
        for (LocalFontInfo* font : remaining) {
            if (font == remaining.front() || font->family(language) == family->name) {
                auto style = std::make_unique<FontStyleEntry>();
                style->font = font;
                style->family = family.get();
                style->name = font->style(language);
                family->styles.push_back(std::move(style));
            } else {
                rest.push_back(font);
            }
        }
        remaining = std::move(rest);
        groups.push_back(std::move(family));
    }
    return groups;
}

std::vector<FontFamilyEntry*> LocalFontDB::familiesForLanguage(const std::string& language, bool force) {
    if (!haveCache_ || force || cachedLanguage_ != language) {
        familyCache_ = familyGroups(language);
        std::stable_sort(familyCache_.begin(), familyCache_.end(), [](const auto& a, const auto& b) {
            const auto first = [](const std::string& name) {
                return name.empty() ? static_cast<signed char>(0) : static_cast<signed char>(name[0]);
            };
            return first(a->name) < first(b->name);
        });
        cachedLanguage_ = language;
        haveCache_ = true;
    }
    std::vector<FontFamilyEntry*> list;
    list.reserve(familyCache_.size());
    for (const auto& family : familyCache_) {
        list.push_back(family.get());
    }
    return list;
}

void LocalFontDB::dumpAll() const {
    dumpIf(fonts_, false, false);
}

void LocalFontDB::dumpSlanted() const {
    dumpIf(fonts_, true, false);
}

void LocalFontDB::dumpSlantedWithChar() const {
    dumpIf(fonts_, true, true);
}

LocalFontInfo* FindFontByPSName(const std::string& psName) {
    return LocalFontDB::instance().findByPSName(psName);
}

std::string LookupFontPSName(const char* family, const char* style) {
    const LocalFontInfo* font = LocalFontDB::instance().findFontOrFallback(
        family != nullptr ? family : "Arial", style != nullptr ? style : "", "en");
    return font != nullptr ? font->psName : std::string("Arial");
}

std::vector<FontFamilyEntry*> FontFamiliesForLanguage(const std::string& language, bool force) {
    return LocalFontDB::instance().familiesForLanguage(language, force);
}

LocalFontInfo* FindFamilyStyleFont(const std::vector<FontFamilyEntry*>& families, const std::string& family,
                                   const std::string& style) {
    FontFamilyEntry* entry = familyNamed(families, family);
    if (entry == nullptr) {
        entry = familyNamed(families, "Arial");
    }
    if (entry == nullptr) {
        entry = families.empty() ? nullptr : families.front();
    }
    if (entry == nullptr) {
        return nullptr;
    }
    for (const auto& styleEntry : entry->styles) {
        if (styleEntry->name == style) {
            return styleEntry->font;
        }
    }
    FontStyleEntry* first = firstStyleOf(entry);
    return first != nullptr ? first->font : nullptr;
}

FontStyleEntry* FindStyleEntryByPSName(const std::vector<FontFamilyEntry*>& families, const std::string& psName) {
    for (FontFamilyEntry* family : families) {
        for (const auto& style : family->styles) {
            if (style->psName() == psName) {
                return style.get();
            }
        }
    }
    if (FontStyleEntry* style = firstStyleOf(familyNamed(families, psName))) {
        return style;
    }
    if (FontStyleEntry* style = firstStyleOf(familyNamed(families, "Arial"))) {
        return style;
    }
    return families.empty() ? nullptr : firstStyleOf(families.front());
}
