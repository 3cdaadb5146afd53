#pragma once
// A colour packed as 0xRRGGBBAA. Its JSON form is a bare unsigned number.

#include <cstdint>

#include "base/CDataPersistence.h"

class GraphicColor : public CDataPersistence {
public:
    GraphicColor() = default;
    explicit GraphicColor(uint32_t value) : value_(value) {}
    GraphicColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    GraphicColor(const GraphicColor& other) = default;
    GraphicColor& operator=(const GraphicColor& other) = default;

    uint32_t GetValue() const { return value_; }
    void SetValue(uint32_t value) { value_ = value; }
    void SetRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    uint8_t GetRed() const { return static_cast<uint8_t>(value_ >> 24); }
    uint8_t GetGreen() const { return static_cast<uint8_t>(value_ >> 16); }
    uint8_t GetBlue() const { return static_cast<uint8_t>(value_ >> 8); }
    uint8_t GetAlpha() const { return static_cast<uint8_t>(value_); }
    bool operator!=(const GraphicColor& other) const { return value_ != other.value_; }
    bool operator==(const GraphicColor& other) const { return value_ == other.value_; }

    // A fully opaque colour of random hue and 50-99 % saturation; value 252 (bright) or 84 (dark).
    static GraphicColor RandomColor(bool bright);

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    // Accepts a number that fits 32 unsigned bits; anything else answers -1 and keeps the value.
    int Deserialization(const rapidjson::Value& value) override;

private:
    uint32_t value_ = 0;
};
