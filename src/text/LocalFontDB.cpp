/*
 * Builds an in-memory list of font descriptions from a set of folders and answers name, style and
 * coverage queries over it. Loading sorts the list, fills in missing or out-of-range fields and
 * gives each kept font its position. Lookups walk that order, so when several fonts fit equally
 * well the one with more glyphs is found first. The results are plain pointers into the list, and
 * the family entries and the map of resolved names hold such pointers too, so all of them end with
 * clear(). The process-wide database reads its folders once, so they must be stored before its
 * first use.
 */
#include "text/LocalFontDB.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/CLog.h"
#include "text/FontReaders.h"

#include <ft2build.h>
#include FT_ADVANCES_H

namespace {

// The mutex guards only the directories. The once_flag does its own synchronising, so the load can
// run without the mutex being held.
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

// The slant test stands before the coverage test, so when both are asked for an upright font is
// passed over without hasChar, which may have to open the font file.
void dumpIf(const std::vector<std::unique_ptr<LocalFontInfo>>& fonts, bool slantedOnly, bool withChar) {
    for (const auto& font : fonts) {
        if ((!slantedOnly || font->slant > 0) && (!withChar || font->hasChar(0x6211))) {
            font->dump();
        }
    }
}

// The comparison is exact, letter case included, and the first match wins. Callers use the null
// result to move on to their next fallback name.
FontFamilyEntry* familyNamed(const std::vector<FontFamilyEntry*>& families, const std::string& name) {
    for (FontFamilyEntry* family : families) {
        if (family->name == name) {
            return family;
        }
    }
    return nullptr;
}

// What a style name asks for, in the database's scales: weight 100-900, slant 0 (upright) or 100
// (italic, oblique), width 100 (normal) or 75 (condensed). Names the words do not describe ask for
// the family's regular face.
struct StyleWish {
    int weight = 400;
    int slant = 0;
    int width = 100;
};

// Finds the word anywhere in the name and in any letter case, so "light" is also found inside
// "ExtraLight". wishOf orders its tests around this.
bool mentions(const std::string& style, const char* word) {
    return strcasestr(style.c_str(), word) != nullptr;
}

// Weight, slant and width are read independently, and one that no word describes keeps its
// default. "Bold Condensed Italic" gives 700, 100 and 75, while "Book" gives 400, 0 and 100.
StyleWish wishOf(const std::string& style) {
    StyleWish wish;
    // The first match wins, so compound words must be tested before the shorter words inside them.
    // With "bold" tested first, "SemiBold" would ask for 700 instead of 600; with "light" first,
    // "ExtraLight" would ask for 300 instead of 200.
    if (mentions(style, "thin") || mentions(style, "hairline")) {
        wish.weight = 100;
    } else if (mentions(style, "extralight") || mentions(style, "ultralight")) {
        wish.weight = 200;
    } else if (mentions(style, "light")) {
        wish.weight = 300;
    } else if (mentions(style, "medium")) {
        wish.weight = 500;
    } else if (mentions(style, "semibold") || mentions(style, "demibold")) {
        wish.weight = 600;
    } else if (mentions(style, "extrabold") || mentions(style, "ultrabold")) {
        wish.weight = 800;
    } else if (mentions(style, "black") || mentions(style, "heavy")) {
        wish.weight = 900;
    } else if (mentions(style, "bold")) {
        wish.weight = 700;
    }
    if (mentions(style, "italic") || mentions(style, "oblique")) {
        wish.slant = 100;
    }
    if (mentions(style, "condensed") || mentions(style, "narrow")) {
        wish.width = 75;
    }
    return wish;
}

// Accepts a null family, so the result of familyNamed can be passed straight in.
FontStyleEntry* firstStyleOf(FontFamilyEntry* family) {
    return family != nullptr && !family->styles.empty() ? family->styles.front().get() : nullptr;
}

}  // namespace

// The reserved room only saves regrowing the list while load() fills it; it is not a limit on the
// number of fonts.
LocalFontDB::LocalFontDB() : skipList_{"sfns.ttf", "sfnsitalic.ttf"} {
    fonts_.reserve(4096);
}

LocalFontDB::~LocalFontDB() = default;

// Threads that arrive during the first call wait in call_once until the load has finished, so none
// of them sees a half-filled list.
LocalFontDB& LocalFontDB::instance() {
    ProcessDatabase& state = processDatabase();
    std::call_once(state.built, [&state] {
        // Works on a copy so the mutex is released before the slow scan. Another thread calling
        // scanDirectories() then does not have to wait for load().
        std::vector<std::string> directories;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            directories = state.directories;
        }
        processInstance().load(directories);
    });
    return processInstance();
}

// The folders have to be stored before instance() runs, because the build takes its copy there. A
// call after the build changes what scanDirectories() returns but leaves the loaded fonts as they
// are.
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

// With an empty skip list nothing is skipped, not even a null path; otherwise a null path counts
// as skipped.
bool LocalFontDB::isSkippedFile(const char* path) const {
    if (skipList_.empty()) {
        return false;
    }
    if (path == nullptr) {
        return true;
    }
    const std::string text = path;
    for (const std::string& name : skipList_) {
        // Compares the tail of the path, which must be longer than the name. For "/fonts/SFNS.TTF"
        // (15 characters) and "sfns.ttf" (8) the comparison starts at offset 7 and matches, since
        // case is ignored.
        if (name.size() < text.size() &&
            strcasecmp(text.c_str() + (text.size() - name.size()), name.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

void LocalFontDB::load(const std::vector<std::string>& directories) {
    // Both readers get the same filter, so a skipped file stays out whichever of them supplies the
    // fonts.
    const FontFileFilter skip = [this](const char* path) { return isSkippedFile(path); };
    LocalFontList found = queryFontconfigFonts(directories, skip);
    if (found.empty()) {
        FW_LOG(LOG_DEBUG, "font: fc query font failed. use buildin scanner.");
        found = scanFreeTypeFonts(directories, skip);
    }
    FW_LOG(LOG_INFO, "find %ld font.", static_cast<long>(found.size()));
    // This order is what makes the linear lookups prefer fonts with many glyphs. The sort is
    // stable, so fonts with equal counts keep the order in which they were found.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a->glyphCount > b->glyphCount; });
    for (auto& font : found) {
        if (font->families.empty()) {
            continue;  // dropped with the list
        }
        // The style is filled in before the full name because the full name is built from it: a
        // font with only the family "Foo" gets the style "Regular" and then the full name "Foo
        // Regular".
        if (font->styles.empty()) {
            font->styles.emplace_back("en", "Regular");
        }
        if (font->fullNames.empty()) {
            font->fullNames.emplace_back("en", font->families.front().second + " " + font->styles.front().second);
        }
        // Values outside the range are replaced by the normal one, not clamped: a weight of 950
        // becomes 400, not 900. The same goes for slant and width below, which also keeps the
        // distances computed by the lookups small.
        if (font->weight < 100 || font->weight > 900) {
            font->weight = 400;
        }
        if (font->slant < 0 || font->slant > 110) {
            font->slant = 0;
        }
        if (font->width < 50 || font->width > 200) {
            font->width = 100;
        }
        // Taken before the push, so the index equals the font's position in fonts_. Fonts dropped
        // above leave no gap in the numbering.
        font->index = static_cast<std::int32_t>(fonts_.size());
        fonts_.push_back(std::move(font));
    }
}

// The resolved names and the family cache go first, because both hold plain pointers to fonts that
// fonts_ owns. Font and family pointers handed out earlier are invalid after this call.
void LocalFontDB::clear() {
    {
        std::lock_guard<std::mutex> lock(resolvedMutex_);
        resolved_.clear();
    }
    familyCache_.clear();
    haveCache_ = false;
    fonts_.clear();
}

// An empty name is turned away up front, so it cannot match a font whose own PostScript name is
// empty.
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

// Names are compared exactly, in the form each font gives for the language. An empty style accepts
// the first face of the family in list order, whatever its weight or slant.
LocalFontInfo* LocalFontDB::findFont(const std::string& family, const std::string& style,
                                     const std::string& language) const {
    for (const auto& font : fonts_) {
        if (font->family(language) == family && (style.empty() || font->style(language) == style)) {
            return font.get();
        }
    }
    return nullptr;
}

// Scores each face of the family against the wish. For "Bold", an upright Regular (400) scores 300
// * 2 = 600, a Bold of width 75 scores 25, and a Bold Italic of slant 100 scores 100000, so the
// narrow Bold wins.
LocalFontInfo* LocalFontDB::findFamilyFace(const std::string& family, const std::string& style,
                                           const std::string& language) const {
    const StyleWish wish = wishOf(style);
    LocalFontInfo* best = nullptr;
    int bestDistance = 0;
    for (const auto& font : fonts_) {
        if (font->family(language) != family) {
            continue;
        }
        // Slant first, then weight, then width: an upright wish never gets an italic face while the
        // family has an upright one.
        const int distance = std::abs(font->slant - wish.slant) * 1000 + std::abs(font->weight - wish.weight) * 2 +
                             std::abs(font->width - wish.width);
        // Strictly smaller, so on a tie the earlier face, the one with at least as many glyphs,
        // stays.
        if (best == nullptr || distance < bestDistance) {
            best = font.get();
            bestDistance = distance;
        }
    }
    return best;
}

// Goes from the most exact answer to the least. The last step returns null only for an empty
// database, so otherwise the caller gets some face.
LocalFontInfo* LocalFontDB::findFontOrFallback(const std::string& family, const std::string& style,
                                               const std::string& language) const {
    if (LocalFontInfo* font = findFont(family, style, language)) {
        return font;
    }
    // An installed family whose faces name their styles otherwise ("Book", "Roman", "Condensed")
    // keeps the request: its face closest to what the style name asks for.
    if (LocalFontInfo* font = findFamilyFace(family, style, language)) {
        return font;
    }
    if (LocalFontInfo* font = findFont("Arial", style, language)) {
        return font;
    }
    if (LocalFontInfo* font = findFont("Arial", "", language)) {
        return font;
    }
    return defaultFace();
}

namespace {

bool sameNameIgnoringCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// How far a face is from the upright regular one of normal width (slant first, then weight, width).
int distanceFromRegular(const LocalFontInfo& font) {
    // An upright face of weight 900 scores 1000, while a weight 400 italic of slant 100 scores
    // 100000, so a heavy upright face still beats an italic one.
    return std::abs(font.slant) * 1000 + std::abs(font.weight - 400) * 2 + std::abs(font.width - 100);
}

// Whether the face draws Latin text with letters of their own widths: "i" narrower than "W" (CJK
// faces give every Latin letter the same half width without calling themselves fixed-width).
bool hasProportionalLatin(const LocalFontInfo& font) {
    FT_Face face = font.face();
    if (face == nullptr) {
        return false;
    }
    // Glyph index 0 means the face has no glyph for the character, so a face lacking either letter
    // fails the test below.
    const FT_UInt i = FT_Get_Char_Index(face, 'i');
    const FT_UInt w = FT_Get_Char_Index(face, 'W');
    FT_Fixed narrow = 0;
    FT_Fixed wide = 0;
    // The advances from the face's tables alone: the glyph slot may be in use on a drawing thread.
    const FT_Int32 flags = FT_LOAD_NO_SCALE | FT_ADVANCE_FLAG_FAST_ONLY;
    // With the fast-only flag FT_Get_Advance returns an error when it would have to load the
    // glyph. Such a face then counts as not proportional.
    return i != 0 && w != 0 && FT_Get_Advance(face, i, flags, &narrow) == 0 &&
           FT_Get_Advance(face, w, flags, &wide) == 0 && narrow < wide;
}

}  // namespace

// One collection file holds several faces under the same path, so the face index has to match as
// well as the path.
LocalFontInfo* LocalFontDB::findByFile(const std::string& path, int index) const {
    for (const auto& font : fonts_) {
        if (font->fcIndex == index && font->filePath == path) {
            return font.get();
        }
    }
    return nullptr;
}

// Lets fontconfig expand the family into its configured substitutes, then takes the first font in
// its sorted order that carries one of those names and is also in this database. Null when there
// is none.
LocalFontInfo* LocalFontDB::fontconfigFace(const std::string& family, FcConfig* config) const {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return nullptr;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Both substitutions must precede the sort: the first adds the configured alternatives to the
    // pattern's families, the second fills in defaults for properties still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    // The names are copied because text points into the pattern's own storage, and the variable is
    // reused for the candidates below.
    std::vector<std::string> wanted;
    FcChar8* text = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &text) == FcResultMatch; ++i) {
        wanted.emplace_back(reinterpret_cast<const char*>(text));
    }
    FcResult result = FcResultNoMatch;
    // FcFalse keeps the list untrimmed. Trimming would leave out fonts that add no new characters,
    // and one of those may be the face wanted here.
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    LocalFontInfo* found = nullptr;
    for (int i = 0; sorted != nullptr && i < sorted->nfont && found == nullptr; ++i) {
        FcPattern* candidate = sorted->fonts[i];
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(candidate, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetInteger(candidate, FC_INDEX, 0, &index) != FcResultMatch) {
            continue;
        }
        // The sorted list also holds fonts of unrelated families, so a high place alone is not
        // enough. Any of the candidate's family names may match any wanted name.
        bool named = false;
        for (int k = 0; !named && FcPatternGetString(candidate, FC_FAMILY, k, &text) == FcResultMatch; ++k) {
            for (const std::string& name : wanted) {
                named = named || sameNameIgnoringCase(name, reinterpret_cast<const char*>(text));
            }
        }
        if (named) {
            found = findByFile(reinterpret_cast<const char*>(file), index);
        }
    }
    // Freed only after the loop, since file and text point into the candidates. The result points
    // into fonts_ and is not affected.
    if (sorted != nullptr) {
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return found;
}

LocalFontInfo* LocalFontDB::defaultFace(FcConfig* config) const {
    if (fonts_.empty()) {
        return nullptr;
    }
    if (LocalFontInfo* font = fontconfigFace("sans-serif", config)) {
        return font;
    }
    // Used when fontconfig names no face that is here. The first proportional face that is
    // upright, of weight 400 to 500 and of width 100 returns at once; the first proportional face
    // of any kind is kept in case none qualifies.
    LocalFontInfo* proportional = nullptr;
    for (const auto& font : fonts_) {
        if (!hasProportionalLatin(*font)) {
            continue;
        }
        if (font->slant == 0 && font->weight >= 400 && font->weight <= 500 && font->width == 100) {
            return font.get();
        }
        if (proportional == nullptr) {
            proportional = font.get();
        }
    }
    return proportional != nullptr ? proportional : firstFont();
}

// Tries each kind of name over the whole list before the next kind, so a full-name match late in
// the list still beats a family match early in it.
LocalFontInfo* LocalFontDB::faceForName(const std::string& name, FcConfig* config) const {
    if (LocalFontInfo* font = findByPSName(name)) {
        return font;
    }
    // Answers are kept only for the current configuration, because the map is keyed by name alone
    // and an answer from another configuration would be returned for the wrong one.
    if (config == nullptr) {
        std::lock_guard<std::mutex> lock(resolvedMutex_);
        if (auto known = resolved_.find(name); known != resolved_.end()) {
            return known->second;
        }
    }
    // The search runs without the lock. Two threads may therefore work out the same name at once,
    // and the later store simply replaces the earlier.
    LocalFontInfo* found = nullptr;
    if (!name.empty()) {
        for (const auto& font : fonts_) {
            if (font->hasFullName(name)) {
                found = font.get();
                break;
            }
        }
        // The family's face nearest the upright regular one.
        LocalFontInfo* inFamily = nullptr;
        // Does nothing once a full name has matched. The strict comparison keeps the earlier face
        // when two are equally near the regular one.
        for (const auto& font : fonts_) {
            if (found == nullptr && font->matchesFamilyStyle(name, "") &&
                (inFamily == nullptr || distanceFromRegular(*font) < distanceFromRegular(*inFamily))) {
                inFamily = font.get();
            }
        }
        if (found == nullptr) {
            found = inFamily;
        }
        if (found == nullptr) {
            found = fontconfigFace(name, config);
        }
    }
    // Also reached directly for an empty name, which skips every name search above.
    if (found == nullptr) {
        found = defaultFace(config);
    }
    if (config == nullptr) {
        std::lock_guard<std::mutex> lock(resolvedMutex_);
        resolved_[name] = found;
    }
    return found;
}

// Without a reference every distance is 0, so the first covering font is returned. The reference
// itself is never the answer, even if it covers the character.
LocalFontInfo* LocalFontDB::similarFontForChar(const LocalFontInfo* reference, char32_t codePoint) const {
    LocalFontInfo* best = nullptr;
    int bestDistance = 0;
    int candidates = 0;
    for (const auto& font : fonts_) {
        if (font.get() == reference || !font->hasChar(codePoint)) {
            continue;
        }
        // The three differences count equally here, unlike in findFamilyFace. For an upright 400
        // reference, an upright 700 face is 300 away and an italic 400 face of slant 100 only 100.
        const int distance = reference == nullptr ? 0
                                                  : std::abs(font->slant - reference->slant) +
                                                        std::abs(font->weight - reference->weight) +
                                                        std::abs(font->width - reference->width);
        // No later font can be closer than an exact match, so the walk ends here.
        if (distance == 0) {
            return font.get();
        }
        if (best == nullptr || distance < bestDistance) {
            best = font.get();
            bestDistance = distance;
        }
        ++candidates;
        // Bounds the walk, as each coverage test may open a file. From the 500th inexact candidate
        // on, the first one closer than 200 ends it, and the best so far is returned.
        if (candidates >= 500 && distance < 200) {
            break;
        }
    }
    return best;
}

LocalFontInfo* LocalFontDB::colourFontForChar(char32_t codePoint) const {
    for (const auto& font : fonts_) {
        // The colour flag is tested first, so fonts without it are not asked for the character and
        // their files need not be opened.
        if (font->isColour && font->hasChar(codePoint)) {
            return font.get();
        }
    }
    return nullptr;
}

// After load() this is the font with the most glyphs.
LocalFontInfo* LocalFontDB::firstFont() const {
    return fonts_.empty() ? nullptr : fonts_.front().get();
}

// Each round takes the first remaining font's family, collects every font of that name and leaves
// the others for the next round. Families thus come out in the order of their first font, and
// styles keep list order.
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
            // Taking the front font unconditionally makes every round shorten the list, so the
            // loop ends.
            if (font == remaining.front() || font->family(language) == family->name) {
                auto style = std::make_unique<FontStyleEntry>();
                style->font = font;
                // Stays valid when the family is moved into groups, since moving a unique_ptr does
                // not move the object it owns.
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

// The cache owns the entries and the returned list only points to them. A rebuild, through another
// language or force, destroys the old entries and with them every pointer from earlier calls.
std::vector<FontFamilyEntry*> LocalFontDB::familiesForLanguage(const std::string& language, bool force) {
    if (!haveCache_ || force || cachedLanguage_ != language) {
        familyCache_ = familyGroups(language);
        std::stable_sort(familyCache_.begin(), familyCache_.end(), [](const auto& a, const auto& b) {
            // The cast makes the order the same where plain char is unsigned. A name starting with
            // the UTF-8 byte 0xC3 counts as -61 and sorts before "A" (65); an empty name counts as
            // 0.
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

// Only null arguments are replaced; an empty family is looked up as it stands.
std::string LookupFontPSName(const char* family, const char* style) {
    const LocalFontInfo* font = LocalFontDB::instance().findFontOrFallback(
        family != nullptr ? family : "Arial", style != nullptr ? style : "", "en");
    return font != nullptr ? font->psName : std::string("Arial");
}

std::vector<FontFamilyEntry*> FontFamiliesForLanguage(const std::string& language, bool force) {
    return LocalFontDB::instance().familiesForLanguage(language, force);
}

// The style is searched for in whichever family was settled on, so a missing family with style
// "Bold" can still give Arial's "Bold".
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

// All families are searched for the PostScript name before it is tried as a family name. The
// result belongs to its family entry and lives no longer than that entry.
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
