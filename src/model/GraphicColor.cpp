/*
 * Builds packed colours from channel bytes, makes random ones through an HSV to RGB conversion,
 * and stores them as a plain JSON number. The constructor and SetRGBA both go through Pack, so the
 * byte order written here has to match the shifts of the getters in the header.
 */
#include "model/GraphicColor.h"

#include <cstdlib>

#include "base/CLog.h"

namespace {
uint32_t Pack(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    // Each byte is widened before its shift: a uint8_t would be promoted to int, and a red of 128
    // or more shifted by 24 would not fit. 0x12, 0x34, 0x56, 0xFF give 0x123456FF.
    return (static_cast<uint32_t>(red) << 24) | (static_cast<uint32_t>(green) << 16) |
           (static_cast<uint32_t>(blue) << 8) | static_cast<uint32_t>(alpha);
}
}  // namespace

GraphicColor::GraphicColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
    : value_(Pack(red, green, blue, alpha)) {}

void GraphicColor::SetRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    value_ = Pack(red, green, blue, alpha);
}

GraphicColor GraphicColor::RandomColor(bool bright) {
    const int hue = std::rand() % 360;
    const int sector = hue / 60;
    const float f = static_cast<float>(hue % 60);
    const float v = bright ? 252.45f : 84.15f;
    // The smallest channel is 1 to 50 % of v. Hue 90, bright, at 50 %: sector 1, f 30, m 126.2, d
    // 63.1, so the colour is 189, 252, 126.
    const float m = static_cast<float>(50 - std::rand() % 50) * v / 100.0f;
    const float d = f * (v - m) / 60.0f;
    float red = v;
    float green = m + d;
    float blue = m;
    switch (sector) {
        case 1:
            red = v - d;
            green = v;
            blue = m;
            break;
        case 2:
            red = m;
            green = v;
            blue = m + d;
            break;
        case 3:
            red = m;
            green = v - d;
            blue = v;
            break;
        case 4:
            red = m + d;
            green = m;
            blue = v;
            break;
        case 5:
            red = v;
            green = m;
            blue = v - d;
            break;
        default:
            break;
    }
    return GraphicColor(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue),
                        0xFF);
}

rapidjson::Value GraphicColor::Serialization(rapidjson::Document& /*doc*/) {
    return rapidjson::Value(value_);
}

int GraphicColor::Deserialization(const rapidjson::Value& value) {
    if (!value.IsUint()) {
        FW_LOG(LOG_ERROR, "Deserialization color error");
        return -1;
    }
    value_ = value.GetUint();
    return 0;
}
