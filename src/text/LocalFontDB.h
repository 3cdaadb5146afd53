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
#include <vector>

#include "text/LocalFontInfo.h"

struct FontFamilyEntry;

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
    // findFont, else the family's face closest to upright regular (weight 400, normal width) when the
    // family has no face of that style name, else "Arial" with the style, else "Arial", else the
    // first font.
    LocalFontInfo* findFontOrFallback(const std::string& family, const std::string& style,
                                      const std::string& language) const;
    // The covering font closest to the reference in slant + weight + width; null when none covers it.
    LocalFontInfo* similarFontForChar(const LocalFontInfo* reference, char32_t codePoint) const;
    LocalFontInfo* firstFont() const;

    // Families of the fonts in a language, cached until the language changes or `force` is set.
    // Sorted by the first byte of the name (signed, so non-ASCII names come first), stable.
    std::vector<FontFamilyEntry*> familiesForLanguage(const std::string& language, bool force);
    std::vector<std::unique_ptr<FontFamilyEntry>> familyGroups(const std::string& language) const;

    void dumpAll() const;
    void dumpSlanted() const;
    void dumpSlantedWithChar() const;  // slanted fonts that cover U+6211

private:
    std::vector<std::string> skipList_;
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
