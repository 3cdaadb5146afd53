#pragma once
// One ASS style of a clip's document as the subtitle panels edit it. Colours are 0xAARRGGBB.
// Over an empty handle every getter answers a neutral value and every setter does nothing.

#include <cstdint>
#include <string>

class ISubStyleProperty {
public:
    virtual ~ISubStyleProperty() = default;

    virtual void setFontname(const std::string& name) = 0;
    virtual const std::string& fontname() = 0;
    virtual float fontsize() = 0;
    virtual void setFontsize(float size) = 0;
    virtual std::uint32_t primaryColour() = 0;
    virtual void setPrimaryColour(std::uint32_t colour) = 0;
    virtual std::uint32_t outlineColour() = 0;
    virtual void setOutlineColour(std::uint32_t colour) = 0;
    virtual std::uint32_t backColour() = 0;
    virtual void setBackColour(std::uint32_t colour) = 0;
    virtual bool userFlag() = 0;
    virtual void setUserFlag(bool flag) = 0;
};
