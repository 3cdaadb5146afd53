#pragma once
// The two readers of the font database: fontconfig (the normal one) and a FreeType scanner (when
// fontconfig yields nothing). Both hand back fonts in the order they met them.

#include <fontconfig/fontconfig.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "text/LocalFontInfo.h"

// True for a file whose fonts are never read.
using FontFileFilter = std::function<bool(const char* path)>;
using LocalFontList = std::vector<std::unique_ptr<LocalFontInfo>>;

// fontconfig: every directory and every subdirectory it reports, scanned without a cache.
LocalFontList queryFontconfigFonts(const std::vector<std::string>& directories, const FontFileFilter& skip);
// One pattern of fontconfig's scan; null when the pattern is skipped (see the log).
std::unique_ptr<LocalFontInfo> makeFontInfoFromPattern(FcPattern* pattern, const FontFileFilter& skip);
bool isUserFontPath(const std::string& file);  // the folder of the file ends with "/plugin/fonts"

// FreeType: every face of every regular file below the directories.
LocalFontList scanFreeTypeFonts(const std::vector<std::string>& directories, const FontFileFilter& skip);
LocalFontList scanFontDirectory(FT_Library library, const std::string& directory, const FontFileFilter& skip);
LocalFontList openFontFile(FT_Library library, const std::string& path, const FontFileFilter& skip);
std::unique_ptr<LocalFontInfo> makeFontInfoFromFace(FT_Face face, const std::string& path);

// The face of the file whose PostScript name (or, without one, family) equals the name ignoring
// case; -1 when none does.
int faceIndexForPSName(const std::string& file, const std::string& psName);
// The first face of the file whose PostScript name is not the given one; null when none.
std::unique_ptr<LocalFontInfo> firstFaceInfo(const std::string& file, const std::string& psName);
