#pragma once
// A title as the title panel and the text editor change it: the text, the character style of the
// selection (or the caret, or the whole text), the box, the editing state, the text box's change
// callbacks and the in- and out-animations. Colours are the text engine's 32-bit colours, times
// milliseconds, angles degrees.
//
// The object is made for the title's current text box. Every operation takes the title's lock and
// works only while the title still has that text box (Init, Deserialization and CopyFrom replace
// it): afterwards setters do nothing and getters answer neutral values, and the holder asks for a
// fresh object. Callbacks run on the editing thread after the lock is released.

#include <cstdint>
#include <functional>
#include <string>

#include "subtitle/SubtitleAttributeBase.h"

class IMarkProperty {
public:
    virtual ~IMarkProperty() = default;

    // The number of preset character styles, and applying one to a property object's text box.
    static int styleCount();
    static void applyStyle(int index, IMarkProperty* property);

    virtual void setTextUtf8(const std::string& text) = 0;
    virtual void setText(const std::u16string& text) = 0;
    virtual void setTextUtf32(const std::u32string& text) = 0;
    virtual void setTextFont(const std::string& fontName) = 0;
    virtual void setTextSize(int size) = 0;
    virtual void replaceText(int start, int length, const std::u16string& text) = 0;
    virtual void replaceTextUtf32(int start, int length, const std::u32string& text) = 0;
    virtual void setTextAlign(int align) = 0;
    virtual void setTextColor(std::uint32_t colour) = 0;
    virtual void setAngle(float degrees) = 0;
    virtual void setCharSpace(int space) = 0;
    virtual void setLineSpace(int space) = 0;
    virtual void setBorderSize(int size) = 0;
    virtual void setBorderBlur(int blur) = 0;
    virtual void setBorderColor(std::uint32_t colour) = 0;
    virtual void setShadowType(int type) = 0;
    virtual void setShadowSize(int size) = 0;
    virtual void setShadowBlur(int blur) = 0;
    virtual void setShadowColor(std::uint32_t colour) = 0;
    // A reference into the text box (an empty string once the box was replaced).
    virtual const std::u32string& getText() = 0;
    virtual std::string getTextFont() = 0;
    virtual int getTextSize() = 0;
    virtual int getTextAlign() = 0;
    virtual std::uint32_t getTextColor() = 0;
    virtual float getAngle() = 0;
    // The box as shown (zoom included), in fractions of the target.
    virtual SubtitleRect getFrame() = 0;
    virtual float getZoom() = 0;
    virtual int getCharSpace() = 0;
    virtual int getLineSpace() = 0;
    virtual int getBorderSize() = 0;
    virtual int getBorderBlur() = 0;
    virtual std::uint32_t getBorderColor() = 0;
    virtual int getShadowType() = 0;
    virtual int getShadowSize() = 0;
    virtual int getShadowBlur() = 0;
    virtual std::uint32_t getShadowColor() = 0;
    // Each replaces the text box's previous callback of its kind.
    virtual void setSelectRangeCallback(std::function<void(int start, int length)> callback) = 0;
    virtual void setCursorPosCallback(std::function<void(int position)> callback) = 0;
    virtual void setTextChangedCallback(
        std::function<void(const std::u32string& text, int change)> callback) = 0;
    virtual void setMouseEventCallback(std::function<void(int phase, bool confirm)> callback) = 0;
    virtual void setSelectRange(int start, int length) = 0;
    virtual void setCursorPos(int index) = 0;
    virtual void setEditing(bool editing) = 0;
    virtual bool isEditing() = 0;
    virtual int getInFilter() = 0;
    virtual void setInFilter(int filter) = 0;
    virtual int getInFilterTime() = 0;
    virtual bool setInFilterTime(int ms) = 0;
    virtual int getOutFilter() = 0;
    virtual void setOutFilter(int filter) = 0;
    virtual int getOutFilterTime() = 0;
    virtual bool setOutFilterTime(int ms) = 0;
    // The longest animation time, for both animations.
    virtual int filterMax() = 0;
    // Types one ASCII character at the caret while the box is being edited; a byte of 0x80 or more
    // (part of a UTF-8 sequence) is refused: text goes through the title's insertText.
    virtual void insert(char c) = 0;
};
