/*
 * Asks fontconfig for the best match to a family or language and returns the PostScript name and
 * file of the result. Since fontconfig offers some font even for an unknown request, the public
 * lookups check that the match really has the wanted family or language, and otherwise fall back
 * to plain "sans-serif". Matched patterns are held by owning pointers and their strings are copied
 * out before the pattern goes. The remaining functions stand alone.
 */
#include "text/SystemFonts.h"

#include "base/CLog.h"
#include "text/FontConfig.h"
#include "text/LocalFontInfo.h"
#include "text/Utf8Append.h"

#include <dirent.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

using PatternPtr = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// Parses the query as fontconfig pattern text, so ":" and "-" have a meaning in it. The
// configuration's and then the default substitutions must be applied before FcFontMatch, which
// expects a completed pattern. Returns null when parsing or matching fails.
PatternPtr matchPattern(const char* query) {
    FinishFontConfigAtExit();
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(query)), &FcPatternDestroy);
    if (!pattern) {
        return PatternPtr(nullptr, &FcPatternDestroy);
    }
    FcPatternAddDouble(pattern.get(), FC_SIZE, kSystemFontSize);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return PatternPtr(FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
}

// The string fontconfig hands back lives inside the pattern, so it is copied and must not be freed
// here.
std::string patternText(const FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value != nullptr) {
        return reinterpret_cast<const char*>(value);
    }
    return {};
}

// A font may carry several family names, for instance one per language, so all are tried, ignoring
// case, until fontconfig has no value at index i.
bool familyMatches(const FcPattern* font, const std::string& family) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) {
            return true;
        }
    }
    return false;
}

FontNameAndPath systemFont() {
    PatternPtr match = matchPattern("sans-serif");
    return match ? fontNameAndPath(match.get()) : FontNameAndPath{};
}

}  // namespace

FontNameAndPath fontNameAndPath(const FcPattern* font) {
    if (font == nullptr) {
        return {};
    }
    return {patternText(font, FC_POSTSCRIPT_NAME), patternText(font, FC_FILE)};
}

FontNameAndPath systemFontNamed(const std::string& name) {
    FinishFontConfigAtExit();
    // Family names go into the pattern as a value, never parsed as pattern text.
    PatternPtr pattern(FcPatternCreate(), &FcPatternDestroy);
    if (pattern && !name.empty()) {
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddDouble(pattern.get(), FC_SIZE, kSystemFontSize);
        FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
        // The match may be a mere substitute for a family that is not installed; it is accepted
        // only when one of its own family names equals the request. An empty name skips the search
        // altogether.
        if (match && familyMatches(match.get(), name)) {
            return fontNameAndPath(match.get());
        }
    }
    return systemFont();
}

FontNameAndPath defaultTextFont() {
    PatternPtr match = matchPattern("sans-serif:lang=zh-cn");
    FcLangSet* langs = nullptr;
    // Only an exact zh-cn entry counts: a font covering just another territory of Chinese yields a
    // different result and is refused. The language set belongs to the match and is not destroyed
    // here.
    if (match && FcPatternGetLangSet(match.get(), FC_LANG, 0, &langs) == FcResultMatch &&
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) == FcLangEqual) {
        FontNameAndPath font = fontNameAndPath(match.get());
        std::fprintf(stderr, "Get Text Default Font:%s. Using it as text default font.\n", font.psName.c_str());
        return font;
    }
    std::fprintf(stderr, "CJK text font did not exist. Using system default font.\n");
    return systemFont();
}

std::string utf32ToUtf8String(const std::uint32_t* units, std::size_t count) {
    std::string out;
    if (units == nullptr) {
        return out;
    }
    // The length comes from count alone, so a zero unit does not end the text.
    for (std::size_t i = 0; i < count; ++i) {
        AppendUtf8(out, static_cast<char32_t>(units[i]));
    }
    return out;
}

void dumpFontFaces(const std::string& folder) {
    const ScopedFreeTypeLibrary scoped;
    FT_Library library = scoped.get();
    if (library == nullptr) {
        std::puts("ERROR::FREETYPE: Could not init FreeType Library.");
        return;
    }
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
                continue;
            }
            const std::string path = folder + "/" + entry->d_name;
            // The real number is known only once a face is open, so the count starts at 1 to get
            // face 0 opened and is then corrected: a collection of 3 faces continues with indices
            // 1 and 2.
            FT_Long faces = 1;
            for (FT_Long i = 0; i < faces; ++i) {
                FT_Face face = nullptr;
                if (FT_New_Face(library, path.c_str(), i, &face) != 0) {
                    std::puts("ERROR::FREETYPE: Failed to load font.");
                    // An entry FreeType cannot open, such as a subfolder or a text file, is
                    // reported once and the listing goes on with the next entry.
                    break;
                }
                faces = face->num_faces;
                if (i == 0) {
                    std::fprintf(stderr, "%s faces:%ld\n", entry->d_name, static_cast<long>(faces));
                }
                std::fprintf(stderr, "    %s,%s\n", face->family_name != nullptr ? face->family_name : "",
                             face->style_name != nullptr ? face->style_name : "");
                if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
                    std::puts("ERROR::FREETYPE: Failed to select unicode charmap.");
                }
                FT_Done_Face(face);
            }
        }
        closedir(dir);
    }
}

bool isArmCpu() {
    utsname info{};
    if (uname(&info) != 0) {
        return false;
    }
    FW_LOG(LOG_DEBUG, "detect cpu type:%s.", info.machine);
    const std::string machine = info.machine;
    // rfind with position 0 tests the beginning only, so "armv7l" passes; the 64-bit names do not
    // begin with "arm" and are compared whole. A failing uname has already answered false.
    return machine.rfind("arm", 0) == 0 || machine == "aarch64" || machine == "aarch64_be";
}
