#pragma once
// Colours of the subtitle model are 0xAARRGGBB with AA the opacity (255 opaque). ASS text writes
// them as transparency, blue, green, red. These are the packers and the override-text builders.

#include <cstdint>
#include <string>

namespace morvanta::ass {

using AssColor = std::uint32_t;

constexpr AssColor packArgb(int red, int green, int blue, int alpha) {
    return (static_cast<AssColor>(alpha & 0xFF) << 24) | (static_cast<AssColor>(red & 0xFF) << 16) |
           (static_cast<AssColor>(green & 0xFF) << 8) | static_cast<AssColor>(blue & 0xFF);
}
constexpr AssColor packRgb(int red, int green, int blue) { return packArgb(red, green, blue, 255); }
constexpr int colorAlpha(AssColor c) { return static_cast<int>((c >> 24) & 0xFF); }
constexpr int colorRed(AssColor c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr int colorGreen(AssColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int colorBlue(AssColor c) { return static_cast<int>(c & 0xFF); }
constexpr AssColor withAlpha(AssColor c, int alpha) {
    return (c & 0x00FFFFFFu) | (static_cast<AssColor>(alpha & 0xFF) << 24);
}

std::string assColorString(AssColor color);  // "&H" transparency, blue, green, red
std::string colorTag(AssColor color);        // "{\c&H...&}"
std::string hexColorRgbt(AssColor color);    // red, green, blue, transparency (gradient tags)
// "{\fn<name>\fs<size>}", either part left out when unset (null/empty name, size <= 0); at most 126
// characters.
std::string fontTag(const char* fontName, float size);

}  // namespace morvanta::ass
