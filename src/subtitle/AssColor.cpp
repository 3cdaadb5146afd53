/*
 * Builds ASS override text from packed colours and font settings. The accessors pull each channel
 * out of the colour, and opacity is turned into ASS transparency as 255 minus alpha.
 */
#include "subtitle/AssColor.h"

#include <cstdio>

namespace morvanta::ass {

// Half-transparent red 0x80FF0000 has alpha 128, so it gives "&H7F0000FF"; the closing "&" is left
// to colorTag.
std::string assColorString(AssColor color) {
    char text[16];
    std::snprintf(text, sizeof text, "&H%02X%02X%02X%02X", 255 - colorAlpha(color), colorBlue(color),
                  colorGreen(color), colorRed(color));
    return text;
}

std::string colorTag(AssColor color) {
    return "{\\c" + assColorString(color) + "&}";
}

std::string hexColorRgbt(AssColor color) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", colorRed(color), colorGreen(color), colorBlue(color),
                  255 - colorAlpha(color));
    return text;
}

std::string fontTag(const char* fontName, float size) {
    const bool hasName = fontName != nullptr && fontName[0] != '\0';
    const bool hasSize = size > 0.0f;
    char text[127];
    if (hasName && hasSize) {
        std::snprintf(text, sizeof text, "{\\fn%s\\fs%.0f}", fontName, static_cast<double>(size));
    } else if (hasName) {
        std::snprintf(text, sizeof text, "{\\fn%s}", fontName);
    } else if (hasSize) {
        // The size is rounded to a whole number, so 47.6 becomes "{\fs48}".
        std::snprintf(text, sizeof text, "{\\fs%.0f}", static_cast<double>(size));
    } else {
        return {};
    }
    return text;
}

}  // namespace morvanta::ass
