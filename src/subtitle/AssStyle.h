/*
 * Holds the values of one ASS style in a StyleData record and gives access to them through
 * AssStyle. The handle reads and writes the record through d_, so measureTextBox tests isNull()
 * before it formats a style.
 */
#pragma once
// One ASS style ("Style:" line) and its shared handle.

#include <cstdint>
#include <string>

#include "subtitle/AssColor.h"
#include "subtitle/AssHandle.h"

namespace morvanta::ass {

// The defaults describe a complete style, so a new record can be used before any field is set.
struct StyleData {
    std::int32_t index = -1;  // position in the owning document's list
    std::string Name = "Default";
    std::string Fontname = "Arial";
    float Fontsize = 20.0f;
    AssColor PrimaryColour = 0xFFFFFFFF;
    AssColor SecondaryColour = 0xDC000000;
    AssColor OutlineColour = 0xFF000000;
    AssColor BackColour = 0xDC000000;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    // Scales are percentages; 100 keeps the font's natural size.
    std::int32_t ScaleX = 100;
    std::int32_t ScaleY = 100;
    std::int32_t Spacing = 0;
    std::int32_t Angle = 0;
    // In ASS, 1 means outline plus drop shadow.
    std::int32_t BorderStyle = 1;
    float Outline = 2.0f;
    float Shadow = 2.0f;
    std::int32_t Alignment = 2;  // numpad 1-9
    std::int32_t MarginL = 10;
    std::int32_t MarginR = 10;
    std::int32_t MarginV = 10;
    std::int32_t Encoding = 1;
    bool userFlag = false;

    StyleData() = default;
    // With the copy operations and destructor declared, there are no implicit move operations, so
    // moving a record copies its strings.
    StyleData(const StyleData&) = default;
    StyleData& operator=(const StyleData&) = default;
    ~StyleData();
};

class AssStyle : public AssHandle<StyleData> {
public:
    AssStyle() = default;
    static AssStyle create();
    AssStyle clone() const;  // a new record with every field copied, index included

    // Dereferences d_ without a check, as setIndex and setScale do, so the handle must have a
    // record.
    std::int32_t index() const { return d_->index; }
    void setIndex(std::int32_t value) { d_->index = value; }
    FW_ASS_FIELD(std::string, Name)
    FW_ASS_FIELD(std::string, Fontname)
    FW_ASS_FIELD(float, Fontsize)
    FW_ASS_FIELD(AssColor, PrimaryColour)
    FW_ASS_FIELD(AssColor, SecondaryColour)
    FW_ASS_FIELD(AssColor, OutlineColour)
    FW_ASS_FIELD(AssColor, BackColour)
    FW_ASS_FIELD(bool, Bold)
    FW_ASS_FIELD(bool, Italic)
    FW_ASS_FIELD(bool, Underline)
    FW_ASS_FIELD(bool, StrikeOut)
    FW_ASS_FIELD(std::int32_t, ScaleX)
    FW_ASS_FIELD(std::int32_t, ScaleY)
    FW_ASS_FIELD(std::int32_t, Spacing)
    FW_ASS_FIELD(std::int32_t, Angle)
    FW_ASS_FIELD(std::int32_t, BorderStyle)
    FW_ASS_FIELD(float, Outline)
    FW_ASS_FIELD(float, Shadow)
    FW_ASS_FIELD(std::int32_t, Alignment)
    FW_ASS_FIELD(std::int32_t, MarginL)
    FW_ASS_FIELD(std::int32_t, MarginR)
    FW_ASS_FIELD(std::int32_t, MarginV)
    FW_ASS_FIELD(std::int32_t, Encoding)
    FW_ASS_FIELD(bool, userFlag)

    void setScale(std::int32_t x, std::int32_t y) {
        // Sets both factors in the record itself, not in a copy; use clone() first to leave the
        // original unchanged.
        d_->ScaleX = x;
        d_->ScaleY = y;
    }

private:
    using AssHandle<StyleData>::AssHandle;
};

}  // namespace morvanta::ass
