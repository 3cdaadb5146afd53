#pragma once
// One dialogue of a clip's ASS document as the subtitle panels edit it: the ASS line (times, style,
// margins, text) and its editable look and preset animation. Times are milliseconds, colours
// 0xAARRGGBB, opacities percentages; the text is UTF-16, other strings UTF-8.
//
// Setters only write the record: the editor then marks the attribute's contents dirty and sends a
// refresh. Over an empty handle every getter answers a neutral value and every setter does nothing.

#include <cstdint>
#include <string>

class ISubDialogueProperty {
public:
    virtual ~ISubDialogueProperty() = default;

    virtual std::int32_t layer() = 0;
    virtual void setLayer(std::int32_t layer) = 0;
    virtual std::int64_t startTime() = 0;
    virtual void setStartTime(std::int64_t ms) = 0;
    virtual std::int64_t endTime() = 0;
    virtual void setEndTime(std::int64_t ms) = 0;
    virtual std::string styleName() = 0;
    virtual void setStyleName(const std::string& name) = 0;
    virtual std::string actorName() = 0;
    virtual void setActorName(const std::string& name) = 0;
    virtual std::int32_t marginL() = 0;
    virtual void setMarginL(std::int32_t margin) = 0;
    virtual std::int32_t marginR() = 0;
    virtual void setMarginR(std::int32_t margin) = 0;
    virtual std::int32_t marginV() = 0;
    virtual void setMarginV(std::int32_t margin) = 0;
    virtual std::string effect() = 0;
    virtual void setEffect(const std::string& effect) = 0;
    virtual std::u16string text() = 0;
    virtual void setText(const std::u16string& text) = 0;
    // Applies the dialogue preset at that index of the preset list; nothing outside the list.
    virtual void setStyleType(int presetIndex) = 0;
    // Whether the dialogue has an animation of its own, written by its script.
    virtual bool coverOfAnimation() = 0;
    // Animation list positions: without an own animation the 19 presets; with one, position 0 is
    // "None", 1 the own animation ("Original") and p >= 2 preset p - 1.
    virtual int animateType() = 0;
    virtual void setAnimateType(int position) = 0;
    virtual std::int32_t animateDelay() = 0;
    virtual void setAnimateDelay(std::int32_t ms) = 0;
    virtual std::int32_t animateTime() = 0;
    virtual void setAnimateTime(std::int32_t ms) = 0;
    virtual int nbOfAnimation() = 0;
    virtual const char* nameOfAnimation(int position) = 0;
    virtual const char* thumbOfAnimation(int position) = 0;
    virtual void setFontname(const std::string& name) = 0;
    virtual std::string fontname() = 0;
    virtual float fontsize() = 0;
    virtual void setFontsize(float size) = 0;
    virtual std::int32_t bold() = 0;
    virtual void setBold(std::int32_t weight) = 0;
    virtual bool italic() = 0;
    virtual void setItalic(bool italic) = 0;
    virtual bool underline() = 0;
    virtual void setUnderline(bool underline) = 0;
    virtual std::int32_t textAlign() = 0;
    virtual void setTextAlign(std::int32_t align) = 0;
    virtual std::int32_t alignment() = 0;
    virtual void setAlignment(std::int32_t alignment) = 0;
    virtual double textSpace() = 0;
    // Clamped to 0..100.
    virtual void setTextSpace(double space) = 0;
    virtual double rotation() = 0;
    virtual void setRotation(double degrees) = 0;
    virtual double scale() = 0;
    virtual void setScale(double percent) = 0;
    virtual double posX() = 0;
    virtual void setPosX(double x) = 0;
    // The panel's vertical axis points up: 1 - the model's posY.
    virtual double posY() = 0;
    virtual void setPosY(double y) = 0;
    virtual std::int32_t compositionBlend() = 0;
    virtual void setCompositionBlend(std::int32_t blend) = 0;
    virtual std::int32_t compositionOpacity() = 0;
    virtual void setCompositionOpacity(std::int32_t opacity) = 0;
    virtual std::int32_t colorMode() = 0;
    virtual void setColorMode(std::int32_t mode) = 0;
    virtual std::uint32_t fillColor() = 0;
    virtual void setFillColor(std::uint32_t colour) = 0;
    virtual std::int32_t fillOpacity() = 0;
    virtual void setFillOpacity(std::int32_t opacity) = 0;
    virtual std::uint32_t gdtStartColor() = 0;
    virtual void setGdtStartColor(std::uint32_t colour) = 0;
    virtual std::uint32_t gdtStopColor() = 0;
    virtual void setGdtStopColor(std::uint32_t colour) = 0;
    virtual std::int32_t gdtOpacity() = 0;
    virtual void setGdtOpacity(std::int32_t opacity) = 0;
    virtual std::int32_t gdtAngle() = 0;
    virtual void setGdtAngle(std::int32_t degrees) = 0;
    virtual bool isBorderEnabled() = 0;
    virtual void setBorderEnable(bool enabled) = 0;
    virtual std::uint32_t borderColor() = 0;
    virtual void setBorderColor(std::uint32_t colour) = 0;
    virtual std::int32_t borderSize() = 0;
    virtual void setBorderSize(std::int32_t size) = 0;
    virtual std::int32_t borderOpacity() = 0;
    virtual void setBorderOpacity(std::int32_t opacity) = 0;
    virtual std::int32_t borderBlur() = 0;
    virtual void setBorderBlur(std::int32_t blur) = 0;
    virtual bool isShadowEnabled() = 0;
    virtual void setShadowEnable(bool enabled) = 0;
    virtual std::int32_t shadowType() = 0;
    virtual void setShadowType(std::int32_t type) = 0;
    virtual std::uint32_t shadowColor() = 0;
    virtual void setShadowColor(std::uint32_t colour) = 0;
    virtual std::int32_t shadowOpacity() = 0;
    virtual void setShadowOpacity(std::int32_t opacity) = 0;
    virtual std::int32_t shadowDist() = 0;
    virtual void setShadowDist(std::int32_t distance) = 0;
};
