#pragma once
// One local font as the font database knows it: file and face, PostScript name, localised family,
// style and full names, weight/slant/width and glyph count, and the back end of the reader that made
// it (which opens the FreeType face lazily).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

class LocalFontInfo;

// (language tag, name) pairs, e.g. ("en", "Liberation Sans"), ("zh-cn", ...).
using LocalizedName = std::pair<std::string, std::string>;
using LocalizedNames = std::vector<LocalizedName>;

// A FreeType library handle owned by one scope (null when FreeType could not start).
class ScopedFreeTypeLibrary {
public:
    ScopedFreeTypeLibrary();
    ~ScopedFreeTypeLibrary();
    ScopedFreeTypeLibrary(const ScopedFreeTypeLibrary&) = delete;
    ScopedFreeTypeLibrary& operator=(const ScopedFreeTypeLibrary&) = delete;
    FT_Library get() const { return handle_; }

private:
    FT_Library handle_ = nullptr;
};

// The process-wide FreeType library for the fonts' faces: made on first use, released at exit.
class FTLibraryWrapper {
public:
    static FT_Library library();  // null when FreeType could not start
};

class LocalFontPriv {
public:
    virtual ~LocalFontPriv();
    virtual bool isPostScriptFont() const { return true; }
    virtual bool hasChar(char32_t codePoint, const LocalFontInfo& font);
    virtual FT_Face face(const LocalFontInfo& font);
};

// Shared by both readers' back ends: the face is opened from the font's file and face index on first
// use and kept; a face that failed to open is tried again next time.
class CachedFacePriv : public LocalFontPriv {
public:
    ~CachedFacePriv() override;
    bool hasChar(char32_t codePoint, const LocalFontInfo& font) override;
    FT_Face face(const LocalFontInfo& font) override;

private:
    // Opened once, under a process-wide lock (FreeType opens faces of one library one at a time),
    // by whichever thread first asks: the drawing threads and the font picker.
    std::atomic<FT_Face> face_{nullptr};
};

// Back end of fonts read through fontconfig.
class FontCfg2Priv : public CachedFacePriv {
public:
    explicit FontCfg2Priv(std::string format) : fontFormat(std::move(format)) {}
    bool isPostScriptFont() const override;  // "Type 1", "Type 42", "CID Type 1" or "CFF"
    std::string fontFormat;
};

// Back end of fonts read by the FreeType scanner.
class FreeTypePriv : public CachedFacePriv {
public:
    explicit FreeTypePriv(bool hasPostScriptInfo) : hasPostScriptInfo_(hasPostScriptInfo) {}
    bool isPostScriptFont() const override { return hasPostScriptInfo_; }

private:
    bool hasPostScriptInfo_ = false;
};

class LocalFontInfo {
public:
    LocalFontInfo() = default;
    explicit LocalFontInfo(std::string file) : filePath(std::move(file)) {}
    LocalFontInfo(const LocalFontInfo&) = delete;
    LocalFontInfo& operator=(const LocalFontInfo&) = delete;

    LocalizedNames families;
    LocalizedNames fullNames;
    LocalizedNames styles;
    std::string psName;
    std::string filePath;
    std::int32_t index = -1;
    std::int32_t fcIndex = 0;
    std::int32_t slant = 0;    // 0 upright, 100 italic, 110 oblique
    std::int32_t weight = 0;   // OpenType scale, 400 regular
    std::int32_t width = 0;    // 100 normal
    std::int64_t glyphCount = 0;
    std::unique_ptr<LocalFontPriv> priv;
    bool isUserFont = false;
    // The face draws (some of) its glyphs in colour: emoji bitmaps or colour layers.
    bool isColour = false;

    // The name for a language: exact tag, else (for "en") the first, else a one- or two-letter tag
    // that starts an entry's tag, else English, else the first; "" for an empty list.
    static std::string nameForLanguage(const LocalizedNames& names, const std::string& language);
    std::string family(const std::string& language) const { return nameForLanguage(families, language); }
    std::string fullName(const std::string& language) const { return nameForLanguage(fullNames, language); }
    std::string style(const std::string& language) const { return nameForLanguage(styles, language); }

    bool hasChar(char32_t codePoint) const;
    FT_Face face() const;
    bool psNameEquals(const std::string& name) const { return psName == name; }
    bool hasFullName(const std::string& name) const;  // any language, ignoring case
    bool matchesFamilyStyle(const std::string& familyName, const std::string& styleName) const;
    bool isPrivate() const;  // a PostScript, full or family name starting with "."
    // Where a family has several names in one language, keeps the shortest (and drops the style at
    // the same position as each dropped family); only when the two lists have the same length > 1.
    void keepShortestFamilies();
    void dump() const;  // to standard error
};
