#pragma once
// System font queries of the text engine (through fontconfig matching), and small helpers of the
// font module: a listing of a folder's faces, UTF-32 to UTF-8, and a processor-type test.

#include <fontconfig/fontconfig.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct FontNameAndPath {
    std::string psName;
    std::string filePath;
};

// The size the system fonts are asked for (points).
inline constexpr double kSystemFontSize = 13.0;

// fontconfig's best match for the family at the system font size; the system font ("sans-serif")
// when nothing matches that family.
FontNameAndPath systemFontNamed(const std::string& name);
// The CJK text font (the match of "sans-serif:lang=zh-cn"), else the system font.
FontNameAndPath defaultTextFont();
// A matched pattern's PostScript name and file ("" for either when the pattern lacks it).
FontNameAndPath fontNameAndPath(const FcPattern* font);

// `count` UTF-32 units to UTF-8 (invalid values become U+FFFD); "" for null or 0.
std::string utf32ToUtf8String(const std::uint32_t* units, std::size_t count);
// Lists every face of every file in the folder to standard error.
void dumpFontFaces(const std::string& folder);
// True on Arm processors (by the machine name of uname).
bool isArmCpu();
