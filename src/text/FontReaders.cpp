/*
 * Turns font files into LocalFontInfo records by two routes. queryFontconfigFonts lets fontconfig
 * scan the folders into one set of patterns and converts the patterns one by one;
 * scanFreeTypeFonts walks the folders itself and converts the faces FreeType can open. The routes
 * meet in faceIndexForPSName, where the fontconfig route reopens a file with FreeType to confirm
 * which face bears the pattern's PostScript name. A font that fails a check comes back as null and
 * is left out of the list, so one bad file does not end a scan. The functions share no state, and
 * a FreeType library lives only as long as the call that created it.
 */
#include "text/FontReaders.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <set>

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H

#include "base/CLog.h"
#include "text/FontConfig.h"
#include "text/Utf8Append.h"

namespace {

// The size test must come first: without it the subtraction would wrap round for a text shorter
// than the suffix.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The n-th string value of the object, or "" when it is absent. The characters belong to the
// pattern, so they are copied and outlive it.
std::string patternString(FcPattern* pattern, const char* object, int n = 0) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, n, &value) == FcResultMatch && value != nullptr) {
        return reinterpret_cast<const char*>(value);
    }
    return {};
}

// fontconfig keeps names and their languages as two parallel lists, so the i-th name is paired
// with the i-th language. The loop ends at the first index where either list runs out; a name
// without a language is not taken.
void addLocalizedNames(FcPattern* pattern, const char* nameObject, const char* langObject, LocalizedNames& out) {
    FcChar8* name = nullptr;
    FcChar8* lang = nullptr;
    for (int i = 0; FcPatternGetString(pattern, nameObject, i, &name) == FcResultMatch &&
                    FcPatternGetString(pattern, langObject, i, &lang) == FcResultMatch;
         ++i) {
        out.emplace_back(reinterpret_cast<const char*>(lang), reinterpret_cast<const char*>(name));
    }
}

// Language tags of Microsoft sfnt name records (the ones fonts commonly carry).
const char* microsoftLanguageTag(FT_UShort id) {
    switch (id) {
        case 0x0409: case 0x0809: case 0x0C09: case 0x1009: return "en";
        case 0x0411: return "ja";
        case 0x0804: case 0x1004: return "zh-cn";
        case 0x0404: return "zh-tw";
        case 0x0C04: case 0x1404: return "zh-hk";
        case 0x0412: return "ko";
        case 0x040C: case 0x0C0C: return "fr";
        case 0x0407: case 0x0C07: return "de";
        case 0x040A: case 0x0C0A: return "es";
        case 0x0410: return "it";
        case 0x0416: case 0x0816: return "pt";
        case 0x0419: return "ru";
        case 0x0415: return "pl";
        case 0x0413: return "nl";
        case 0x041D: return "sv";
        case 0x041F: return "tr";
        case 0x0408: return "el";
        case 0x040D: return "he";
        case 0x0401: return "ar";
        case 0x041E: return "th";
        case 0x042A: return "vi";
        // An unlisted language gives null, and makeFontInfoFromFace then passes over the record.
        default: return nullptr;
    }
}

// UTF-16 big-endian to UTF-8, at most 1023 bytes; an unpaired surrogate becomes U+FFFD.
std::string utf16BeToUtf8(const FT_Byte* bytes, FT_UInt length) {
    std::string out;
    auto append = [&out](char32_t cp) {
        std::string piece;
        AppendUtf8(piece, cp);
        // The limit is tested on the whole encoded character, so the text is never cut in the
        // middle of a UTF-8 sequence.
        if (out.size() + piece.size() > 1023) {
            return false;
        }
        out += piece;
        return true;
    };
    // Two bytes are read per unit; the odd last byte of a malformed record is ignored.
    for (FT_UInt i = 0; i + 1 < length; i += 2) {
        char32_t unit = (static_cast<char32_t>(bytes[i]) << 8) | bytes[i + 1];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < length) {
            const char32_t low = (static_cast<char32_t>(bytes[i + 2]) << 8) | bytes[i + 3];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // A surrogate pair yields one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600. The extra step of i then passes over the low half, which would
                // otherwise be decoded again as unpaired.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                // Only the high half is replaced; i stays put, so the unit after it is decoded in
                // its own right on the next round.
                unit = 0xFFFD;
            }
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            unit = 0xFFFD;
        }
        if (!append(unit)) {
            break;
        }
    }
    return out;
}

// Opens every face of the file in turn (the first face tells how many there are) and hands it to
// `visit`, which returns true to stop; the face is closed afterwards.
template <class Visit>
void forEachFace(FT_Library library, const std::string& path, bool tagged, Visit visit) {
    // Starts at 1 so that face 0 is tried at all; the true count is known only once a face is
    // open. If face 0 fails the loop ends there, while a later face that fails is passed over and
    // the rest are still tried.
    FT_Long faces = 1;
    for (FT_Long i = 0; i < faces; ++i) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), i, &face) != 0) {
            if (tagged) {
                FW_LOG(LOG_INFO, "font: Error opening font '%s'", path.c_str());
            } else {
                FW_LOG(LOG_INFO, "Error opening font '%s'", path.c_str());
            }
            continue;
        }
        faces = face->num_faces;
        // The face is closed right after this call, so the visitor must copy whatever it wants to
        // keep.
        const bool stop = visit(face);
        FT_Done_Face(face);
        if (stop) {
            return;
        }
    }
}

}  // namespace

// Only the file's immediate folder counts: "/a/plugin/fonts/x.ttf" matches,
// "/a/plugin/fonts/sub/x.ttf" does not, and neither does a bare "x.ttf".
bool isUserFontPath(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash != std::string::npos && endsWith(file.substr(0, slash), "/plugin/fonts");
}

// Runs the cheap tests on the pattern first and opens the file with FreeType only for a font that
// passed them. The pattern stays the caller's; the strings taken from it are copied.
std::unique_ptr<LocalFontInfo> makeFontInfoFromPattern(FcPattern* pattern, const FontFileFilter& skip) {
    const std::string file = patternString(pattern, FC_FILE);
    if (file.empty()) {
        FW_LOG(LOG_INFO, "font: file path parse failed.");
        return nullptr;
    }
    if (skip && skip(file.c_str())) {
        FW_LOG(LOG_INFO, "font: file skipped by user defined. [%s]", file.c_str());
        return nullptr;
    }
    FcBool scalable = FcFalse;
    // Bitmap-only fonts, and patterns that do not say whether they scale, are dropped without a
    // log line.
    if (FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) {
        return nullptr;
    }
    int index = 0;
    int slant = 0;
    int weight = 0;
    int width = 0;
    const bool haveIndex = FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch;
    const bool haveSlant = FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch;
    const bool haveWeight = FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch;
    const bool haveWidth = FcPatternGetInteger(pattern, FC_WIDTH, 0, &width) == FcResultMatch;
    // A missing value does not drop the font: it is logged, and the value stays 0 from here on.
    if (!haveIndex || !haveSlant || !haveWeight || !haveWidth) {
        FW_LOG(LOG_INFO, "font: meta info parse failed. [%d,%d,%d,%d][%s]", index, weight, slant, width,
               file.c_str());
    }
    // fontconfig has its own weight scale; the OpenType one is stored so that the weights agree
    // with those makeFontInfoFromFace reads from the OS/2 table. Regular 80 becomes 400 and bold
    // 200 becomes 700; adding 0.5 rounds to the nearest whole number.
    weight = static_cast<int>(FcWeightToOpenTypeDouble(weight) + 0.5);

    auto font = std::make_unique<LocalFontInfo>(file);
    addLocalizedNames(pattern, FC_FAMILY, FC_FAMILYLANG, font->families);
    addLocalizedNames(pattern, FC_FULLNAME, FC_FULLNAMELANG, font->fullNames);
    addLocalizedNames(pattern, FC_STYLE, FC_STYLELANG, font->styles);

    const std::string psName = patternString(pattern, FC_POSTSCRIPT_NAME);
    if (!psName.empty()) {
        font->psName = psName;
    } else {
        // Without a PostScript name one is made from the first family, the weight and the slant:
        // "Noto Sans" at 400 and 0 gives "Noto-Sans-400-0". The buffer cuts a very long name at
        // 127 bytes.
        std::string family = font->families.empty() ? std::string() : font->families.front().second;
        for (char& c : family) {
            c = c == ' ' ? '-' : c;
        }
        char made[128];
        std::snprintf(made, sizeof made, "%s-%d-%d", family.c_str(), weight, slant);
        font->psName = made;
    }
    if (font->isPrivate()) {
        FW_LOG(LOG_INFO, "font: private font, skipped. [%s]", file.c_str());
        return nullptr;
    }
    // Looks up the pattern's own psName, not the made-up one, which no face would carry. A pattern
    // without a name is taken to be face 0.
    const int faceIndex = psName.empty() ? 0 : faceIndexForPSName(file, psName);
    // FreeType's answer wins over fontconfig's index. A named instance of a variable font can have
    // an index such as 0x10000, whereas faceIndexForPSName gives only the face number, here 0. A
    // result of -1 means no face bears the name, and the font is dropped.
    if (faceIndex != index) {
        if (faceIndex < 0) {
            FW_LOG(LOG_DEBUG, "font: index from font config[%d] is not found by freetype, skipped %s", index,
                   file.c_str());
            return nullptr;
        }
        FW_LOG(LOG_DEBUG, "font: index from font config[%d] is not valid by freetype[%d], update index", index,
               faceIndex);
        index = faceIndex;
    }
    // The character set belongs to the pattern and must not be destroyed here. The count is of
    // characters covered, whereas makeFontInfoFromFace counts glyphs, so the figures of the two
    // readers are not directly comparable.
    FcCharSet* charset = nullptr;
    font->glyphCount = FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) == FcResultMatch && charset != nullptr
                           ? static_cast<std::int64_t>(FcCharSetCount(charset))
                           : 0;
    font->fcIndex = index;
    font->slant = slant;
    font->weight = weight;
    FcBool colour = FcFalse;
    font->isColour = FcPatternGetBool(pattern, FC_COLOR, 0, &colour) == FcResultMatch && colour == FcTrue;
    font->priv = std::make_unique<FontCfg2Priv>(patternString(pattern, FC_FONTFORMAT));
    font->keepShortestFamilies();
    return font;
}

// Walks each directory breadth first with a queue, gathering the patterns of every folder in one
// set, and converts them only after the walk is complete.
LocalFontList queryFontconfigFonts(const std::vector<std::string>& directories, const FontFileFilter& skip) {
    FinishFontConfigAtExit();
    LocalFontList fonts;
    FcFontSet* set = FcFontSetCreate();
    if (set == nullptr) {
        return fonts;
    }
    std::set<std::string> visited;  // a folder linked into itself must not be scanned for ever
    for (const std::string& directory : directories) {
        std::deque<std::string> pending{directory};
        while (!pending.empty()) {
            const std::string current = pending.front();
            pending.pop_front();
            char* real = realpath(current.c_str(), nullptr);
            // The resolved path is the key, so a folder reached by two links, or listed twice, is
            // scanned once. A path that cannot be resolved, such as a missing folder, counts as
            // seen and is passed over.
            const bool seen = real == nullptr || !visited.insert(real).second;
            std::free(real);
            if (seen) {
                continue;
            }
            FcStrSet* subdirs = FcStrSetCreate();
            if (subdirs == nullptr) {
                continue;
            }
            // Appends the fonts of this one folder to the set and the folders found in it to
            // subdirs. It does not descend by itself; the queue does that.
            FcDirScan(set, subdirs, nullptr, nullptr, reinterpret_cast<const FcChar8*>(current.c_str()), FcTrue);
            FcStrList* list = FcStrListCreate(subdirs);
            for (FcChar8* sub = list != nullptr ? FcStrListNext(list) : nullptr; sub != nullptr;
                 sub = FcStrListNext(list)) {
                // Copied into the queue because the string set that owns the characters is
                // destroyed below.
                pending.emplace_back(reinterpret_cast<const char*>(sub));
            }
            if (list != nullptr) {
                FcStrListDone(list);
            }
            FcStrSetDestroy(subdirs);
        }
    }
    for (int i = 0; i < set->nfont; ++i) {
        std::unique_ptr<LocalFontInfo> font = makeFontInfoFromPattern(set->fonts[i], skip);
        if (font) {
            font->isUserFont = isUserFontPath(font->filePath);
            fonts.push_back(std::move(font));
        }
    }
    // fontconfig itself is left running (libass and the system font queries share it in-process)
    // until its finaliser at exit.
    FcFontSetDestroy(set);
    return fonts;
}

// Builds the record from an open face without keeping the face. Null when the family or style name
// is missing or empty, or when a localized name that is wanted decodes to nothing.
std::unique_ptr<LocalFontInfo> makeFontInfoFromFace(FT_Face face, const std::string& path) {
    auto font = std::make_unique<LocalFontInfo>(path);
    // FreeType puts the named instance of a variable font in the upper 16 bits; only the face
    // number is kept.
    font->fcIndex = static_cast<std::int32_t>(face->face_index & 0xFFFF);
    PS_FontInfoRec psInfo{};
    font->priv = std::make_unique<FreeTypePriv>(FT_Get_PS_Font_Info(face, &psInfo) == 0);
    if (face->family_name == nullptr || face->family_name[0] == '\0' || face->style_name == nullptr ||
        face->style_name[0] == '\0') {
        return nullptr;
    }
    // FreeType's own family name stands as the English one, which is why the loop below passes
    // over records tagged "en".
    font->families.emplace_back("en", face->family_name);
    font->styles.emplace_back("en", face->style_name);
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName record{};
        // Only Microsoft records are read, since their language ids are what microsoftLanguageTag
        // understands.
        if (FT_Get_Sfnt_Name(face, i, &record) != 0 || record.platform_id != TT_PLATFORM_MICROSOFT ||
            (record.name_id != TT_NAME_ID_FONT_FAMILY && record.name_id != TT_NAME_ID_FULL_NAME)) {
            continue;
        }
        const char* tag = microsoftLanguageTag(record.language_id);
        if (tag == nullptr || std::strcmp(tag, "en") == 0) {
            continue;
        }
        std::string name = utf16BeToUtf8(record.string, record.string_len);
        if (name.empty()) {
            return nullptr;
        }
        (record.name_id == TT_NAME_ID_FONT_FAMILY ? font->families : font->fullNames).emplace_back(tag, name);
    }
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Version 0xFFFF is how FreeType marks an absent OS/2 table. Without a usable weight class,
    // the bold flag chooses between 700 and 400.
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWeightClass != 0) {
        font->weight = os2->usWeightClass;
    } else {
        font->weight = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 700 : 400;
    }
    font->slant = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? 110 : 0;
    font->width = 100;
    font->glyphCount = face->num_glyphs;
    font->isColour = FT_HAS_COLOR(face);
    const char* psName = FT_Get_Postscript_Name(face);
    // The name belongs to the face and is copied; null must be replaced, as a std::string cannot
    // be built from it.
    font->psName = psName != nullptr ? psName : "";
    return font;
}

// The filter is asked before the file is opened, and an empty filter lets every file through. A
// file that cannot be opened gives an empty list.
LocalFontList openFontFile(FT_Library library, const std::string& path, const FontFileFilter& skip) {
    LocalFontList fonts;
    if (skip && skip(path.c_str())) {
        return fonts;
    }
    forEachFace(library, path, false, [&](FT_Face face) {
        if (std::unique_ptr<LocalFontInfo> font = makeFontInfoFromFace(face, path)) {
            fonts.push_back(std::move(font));
        }
        // False keeps the walk going, so a collection yields a record for each usable face.
        return false;
    });
    return fonts;
}

// Lists the whole folder before reading a font: its own files come first, then each subfolder by
// recursion, both in the order readdir gave them.
LocalFontList scanFontDirectory(FT_Library library, const std::string& directory, const FontFileFilter& skip) {
    LocalFontList fonts;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        FW_LOG(LOG_INFO, "Couldn't open the directory (%s)", directory.c_str());
        return fonts;
    }
    std::vector<std::string> files;
    std::vector<std::string> subdirectories;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == ".DS_Store") {
            continue;
        }
        const std::string full = directory + "/" + name;
        struct stat info {};
        // lstat does not follow links, so a symbolic link is neither a regular file nor a folder
        // here and is left out. That also keeps a link to a parent folder from making the
        // recursion endless.
        if (lstat(full.c_str(), &info) != 0) {
            continue;
        }
        if (S_ISREG(info.st_mode)) {
            files.push_back(full);
        } else if (S_ISDIR(info.st_mode)) {
            subdirectories.push_back(full);
        }
    }
    // Closed before the recursion, so that deep folder trees do not hold one open handle per
    // level.
    closedir(dir);
    for (const std::string& file : files) {
        for (auto& font : openFontFile(library, file, skip)) {
            fonts.push_back(std::move(font));
        }
    }
    for (const std::string& sub : subdirectories) {
        for (auto& font : scanFontDirectory(library, sub, skip)) {
            fonts.push_back(std::move(font));
        }
    }
    return fonts;
}

// One library serves the whole scan; the records are still usable after it is gone, as they hold
// no face.
LocalFontList scanFreeTypeFonts(const std::vector<std::string>& directories, const FontFileFilter& skip) {
    LocalFontList fonts;
    ScopedFreeTypeLibrary library;
    if (library.get() == nullptr) {
        return fonts;
    }
    for (const std::string& directory : directories) {
        for (auto& font : scanFontDirectory(library.get(), directory, skip)) {
            fonts.push_back(std::move(font));
        }
    }
    return fonts;
}

// Opens the file with a library of its own on each call, so it depends on nothing the caller has
// open. An empty name gives -1 at once, as does a failed library start.
int faceIndexForPSName(const std::string& file, const std::string& psName) {
    if (psName.empty()) {
        FW_LOG(LOG_INFO, "font: invalid ps param: %s", file.c_str());
        return -1;
    }
    ScopedFreeTypeLibrary library;
    if (library.get() == nullptr) {
        return -1;
    }
    int found = -1;
    forEachFace(library.get(), file, true, [&](FT_Face face) {
        const char* name = FT_Get_Postscript_Name(face);
        if (name == nullptr) {
            name = face->family_name;
        }
        if (name == nullptr) {
            FW_LOG(LOG_INFO, "font: Postscript and family are both invalid, skipped.");
            return false;
        }
        if (strcasecmp(name, psName.c_str()) == 0) {
            found = static_cast<int>(face->face_index & 0xFFFF);
            // The first match ends the walk, so of two faces with the same name the lower index
            // wins.
            return true;
        }
        return false;
    });
    return found;
}

// A face without a PostScript name counts as different from the given one. When a differing face
// yields no record the walk goes on to the next, so the result is the first usable one.
std::unique_ptr<LocalFontInfo> firstFaceInfo(const std::string& file, const std::string& psName) {
    if (file.empty()) {
        return nullptr;
    }
    ScopedFreeTypeLibrary library;
    if (library.get() == nullptr) {
        return nullptr;
    }
    std::unique_ptr<LocalFontInfo> first;
    forEachFace(library.get(), file, false, [&](FT_Face face) {
        const char* name = FT_Get_Postscript_Name(face);
        if (name == nullptr || strcasecmp(name, psName.c_str()) != 0) {
            first = makeFontInfoFromFace(face, file);
        }
        return first != nullptr;
    });
    return first;
}
