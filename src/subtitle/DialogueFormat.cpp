/*
 * Writes the look held in a DialogueExtra as a run of ASS override tags at the end of fmtText,
 * with small helpers turning numbers, colours and opacities into tag text. Plain attributes that
 * are off or zero get no tag, so the style's value stands, while fill, border and shadow write a
 * tag in either case. It also stores the position in pixels, which the animation code reads
 * afterwards.
 */
#include "subtitle/DialogueFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "subtitle/AssHandle.h"
#include "text/LocalFontDB.h"

namespace morvanta::ass {
namespace {

// Every number goes through a field of at most 8 characters.
std::string cut8(const char* text) {
    // Characters past the eighth are dropped without rounding, so a whole number must stay below
    // 100000000 to come out intact.
    return std::string(text).substr(0, 8);
}

std::string intText(long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", value);
    return cut8(text);
}

// %g keeps six significant digits and no trailing zeros: 1234.567 becomes 1234.57 and 36.0 becomes
// 36.
std::string realText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return cut8(text);
}

// The mask keeps the result at two digits: 5 gives 05.
std::string hex2(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

// ASS writes blue first: red 255, green 128, blue 0 gives 0080FF.
std::string bgr(AssColor color) {
    return hex2(colorBlue(color)) + hex2(colorGreen(color)) + hex2(colorRed(color));
}

int opacityByte(int percent) {
    return static_cast<int>(std::lround(percent / 100.0 * 255.0));
}

// ASS alpha counts transparency, the reverse of opacity: 100 percent gives 00, 0 gives FF, and 50
// rounds to byte 128 and gives 7F.
std::string alphaOf(int percent) {
    return hex2(255 - opacityByte(percent));
}

double clamp01(double value) {
    return value < 0 ? 0 : (value > 1 ? 1 : value);
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A font the database does not know is passed on by name alone. For a known one the weight tag
// follows the one formatAll wrote for extra.bold, and so overrides it.
void appendFont(std::string& out, const std::string& fontname) {
    const LocalFontInfo* font = FindFontByPSName(fontname);
    if (font == nullptr) {
        out += "\\fn" + fontname;
        return;
    }
    const std::size_t slash = font->filePath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : font->filePath.substr(0, slash);
    // Fonts from this folder go by PostScript name; others go by their first family name if they
    // have one.
    const bool userFont = endsWith(folder, "/plugin/fonts");
    out += "\\fn" + (userFont || font->families.empty() ? font->psName : font->families.front().second);
    out += font->weight > 399 ? "\\b" + intText(font->weight) : std::string("\\b1");
    if (font->slant > 0) {
        out += "\\i1";
    }
}

// Rows are x and y steps for the shadow types, running from top left to bottom right; row 4 has no
// offset.
constexpr int kShadowDirections[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0},
                                         {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

}  // namespace

void formatAll(DialogueExtra& extra, std::int32_t width, std::int32_t height, std::int32_t dialogueIndex) {
    std::string& out = extra.fmtText;
    if (extra.bold > 0) {
        out += "\\b" + intText(extra.bold);
    }
    if (extra.italic) {
        out += "\\i1";
    }
    if (!extra.fontname.empty()) {
        appendFont(out, extra.fontname);
    }
    if (extra.fontsize > 0) {
        out += "\\fs" + realText(extra.fontsize);
    }
    if (extra.underline) {
        out += "\\u1";
    }
    if (extra.alignment != 0) {
        out += "\\an" + intText(extra.alignment);
    }
    if (extra.textSpace != 0) {
        out += "\\fsp" + realText(extra.textSpace);
    }
    if (extra.rotation != 0) {
        out += "\\frz" + realText(extra.rotation);
    }
    // Types 16 and 17 scale the text in their own tags. A scale within 0.002 of 100 counts as
    // unscaled; the clamp keeps the cast to an integer in range.
    if (extra.animateType != 16 && extra.animateType != 17 && std::fabs(extra.scale - 100.0) > 0.002) {
        const std::string scale = intText(static_cast<long long>(std::trunc(std::clamp(extra.scale, -1e9, 1e9))));
        out += "\\fscx" + scale + "\\fscy" + scale;
    }
    // Positions are fractions of the frame: 0.25 of 1920 is 480, and values outside 0 to 1 stick
    // to the edge. They are stored for the moving types too, whose \move is built from them.
    extra.pixelX = width * clamp01(extra.posX);
    extra.pixelY = height * clamp01(extra.posY);
    // Types 1-12 place the text with \move, and an ASS line takes only one of \pos and \move.
    if (extra.animateType < 1 || extra.animateType > 12) {
        const std::string x = realText(std::round(extra.pixelX));
        const std::string y = realText(std::round(extra.pixelY));
        if (debugTracesEnabled()) {
            std::printf("[debug][subtitle]---->size(%dx%d)  pos(%fx%f) --> pixel(%fx%f)  str(%sx%s)\n", width, height,
                        extra.posX, extra.posY, extra.pixelX, extra.pixelY, x.c_str(), y.c_str());
        }
        out += "\\pos(" + x + "," + y + ")";
    }
    if (extra.colorMode == 1) {
        const int o = opacityByte(extra.gdtOpacity);
        // Gradients are numbered from 1, since the solid branch writes \did0.
        out += "\\did" + intText(static_cast<long long>(dialogueIndex) + 1);
        out += "\\dsc&H" + hexColorRgbt(withAlpha(extra.gdtStartColor, o)) + "&";
        out += "\\dec&H" + hexColorRgbt(withAlpha(extra.gdtStopColor, o)) + "&";
        out += "\\dga" + intText(extra.gdtAngle);
        out += "\\1a&H" + hex2(255 - o) + "&";
    } else {
        out += "\\did0\\c&H" + bgr(extra.fillColor) + "&\\1a&H" + alphaOf(extra.fillOpacity) + "&";
    }
    if (extra.borderEnabled && extra.borderSize > 0) {
        out += "\\3c&H" + bgr(extra.borderColor) + "&\\3a&H" + alphaOf(extra.borderOpacity) + "&";
        out += "\\bord" + intText(extra.borderSize) + "\\blur" + intText(extra.borderBlur);
    } else {
        // Written out so that an outline from the style does not show; the same goes for \shad0
        // below.
        out += "\\bord0";
    }
    if (extra.shadowEnabled) {
        // Clamped to stay inside the nine rows. Type 2 with distance 5 gives \xshad5 and \yshad-5.
        const int type = std::clamp(extra.shadowType, 0, 8);
        out += "\\4c&H" + bgr(extra.shadowColor) + "&\\4a&H" + alphaOf(extra.shadowOpacity) + "&";
        out += "\\xshad" + intText(static_cast<long long>(extra.shadowDist) * kShadowDirections[type][0]);
        out += "\\yshad" + intText(static_cast<long long>(extra.shadowDist) * kShadowDirections[type][1]);
    } else {
        out += "\\shad0";
    }
}

}  // namespace morvanta::ass
