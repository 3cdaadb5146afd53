#pragma once
// The local font database: every scalable font of the scan directories, sorted by glyph count
// (largest first), looked up by PostScript name, by family and style, or by a character it covers.
//
// The process has one database (`instance`), built once on first use from the directories given to
// `setScanDirectories`, and read-only afterwards. Further databases can be built over other folders
// (the tests do). Lookups walk the list linearly; faces open lazily per font.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/LocalFontInfo.h"

struct FontFamilyEntry;
typedef struct _FcConfig FcConfig;

struct FontStyleEntry {
    LocalFontInfo* font = nullptr;       // not owned
    FontFamilyEntry* family = nullptr;   // the family holding this style
    std::string name;                    // the style name in the list's language
    const std::string& psName() const { return font->psName; }
};

struct FontFamilyEntry {
    std::string name;
    std::vector<std::unique_ptr<FontStyleEntry>> styles;
};

class LocalFontDB {
public:
    LocalFontDB();
    ~LocalFontDB();
    LocalFontDB(const LocalFontDB&) = delete;
    LocalFontDB& operator=(const LocalFontDB&) = delete;

    // The process-wide database, built from the scan directories on the first call.
    static LocalFontDB& instance();
    // Stores the folders of the process-wide database and builds it if it has not been built.
    static void setScanDirectories(const std::vector<std::string>& directories);
    static std::vector<std::string> scanDirectories();

    // Reads the fonts of the folders (fontconfig, else the FreeType scanner) and sorts them. Meant to
    // run once per database.
    void load(const std::vector<std::string>& directories);
    void clear();

    // The skip list: files named "sfns.ttf" or "sfnsitalic.ttf" (any letter case) are never read.
    bool isSkippedFile(const char* path) const;

    const std::vector<std::unique_ptr<LocalFontInfo>>& fonts() const { return fonts_; }
    LocalFontInfo* findByPSName(const std::string& psName) const;
    LocalFontInfo* findFont(const std::string& family, const std::string& style, const std::string& language) const;
    // The face of the family closest to what the style name asks for (its weight, italic and width
    // words; a name without them asks for the regular face); null when the family is not here.
    LocalFontInfo* findFamilyFace(const std::string& family, const std::string& style,
                                  const std::string& language) const;
    // findFont, else findFamilyFace, else "Arial" with the style, else "Arial", else the default face.
    LocalFontInfo* findFontOrFallback(const std::string& family, const std::string& style,
                                      const std::string& language) const;
    // The face a title's font name draws in: the face of that PostScript name, else of that full
    // name, else the upright regular face (or the nearest to it) of that family, else fontconfig's
    // nearest face here of what its configuration puts in the family's place (its aliases: a face of
    // the same metrics, the configured sans faces), else the default face. Null for an empty
    // database. `config` null: the current configuration (the answers are then kept per name).
    LocalFontInfo* faceForName(const std::string& name, FcConfig* config = nullptr) const;
    // The default sans face: fontconfig's first sans face here, else the upright regular face with
    // the most glyphs whose Latin letters take their own widths (not a monospaced or CJK face's
    // half-width ones), else any such face, else the first font.
    LocalFontInfo* defaultFace(FcConfig* config = nullptr) const;
    // The covering font closest to the reference in slant + weight + width; null when none covers it.
    LocalFontInfo* similarFontForChar(const LocalFontInfo* reference, char32_t codePoint) const;
    // The first colour face (emoji) that covers the code point; null when none does.
    LocalFontInfo* colourFontForChar(char32_t codePoint) const;
    LocalFontInfo* firstFont() const;

    // Families of the fonts in a language, cached until the language changes or `force` is set.
    // Sorted by the first byte of the name (signed, so non-ASCII names come first), stable.
    std::vector<FontFamilyEntry*> familiesForLanguage(const std::string& language, bool force);
    std::vector<std::unique_ptr<FontFamilyEntry>> familyGroups(const std::string& language) const;

    void dumpAll() const;
    void dumpSlanted() const;
    void dumpSlantedWithChar() const;  // slanted fonts that cover U+6211

private:
    // fontconfig's faces for the family in the order it sorts them, the first one that is here and of
    // a family the configuration names for it (the family itself or a substitute).
    LocalFontInfo* fontconfigFace(const std::string& family, FcConfig* config) const;
    LocalFontInfo* findByFile(const std::string& path, int index) const;

    std::vector<std::string> skipList_;
    mutable std::mutex resolvedMutex_;
    mutable std::unordered_map<std::string, LocalFontInfo*> resolved_;
    std::vector<std::unique_ptr<LocalFontInfo>> fonts_;
    std::string cachedLanguage_;
    bool haveCache_ = false;
    std::vector<std::unique_ptr<FontFamilyEntry>> familyCache_;
};

// Over the process-wide database:
LocalFontInfo* FindFontByPSName(const std::string& psName);
// The PostScript name of findFontOrFallback(family or "Arial", style or "", "en"); "Arial" when none.
std::string LookupFontPSName(const char* family, const char* style);
std::vector<FontFamilyEntry*> FontFamiliesForLanguage(const std::string& language, bool force);
// In a family list: the family of that name (else "Arial", else the first), and in it the style of
// that name (else its first style). Null for an empty list.
LocalFontInfo* FindFamilyStyleFont(const std::vector<FontFamilyEntry*>& families, const std::string& family,
                                   const std::string& style);
// The style whose font has the PostScript name, else the first style of the family of that name,
// else of "Arial", else of the first family.
FontStyleEntry* FindStyleEntryByPSName(const std::vector<FontFamilyEntry*>& families, const std::string& psName);
