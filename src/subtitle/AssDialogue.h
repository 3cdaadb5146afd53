#pragma once
// One ASS dialogue (event) with its editable look (`extra`), and its shared handle.

#include <cstdint>
#include <string>

#include "subtitle/AssColor.h"
#include "subtitle/AssHandle.h"

namespace morvanta::ass {

// The look that editing panels and scripts change; formatAll (DialogueFormat.h) turns it into an
// ASS override block kept in fmtText.
struct DialogueExtra {
    bool hasAnimation = false;
    std::int32_t animateType = 0;
    std::int32_t animateDelay = 0;  // ms
    std::int32_t animateTime = 800;  // ms
    std::string fontname;
    float fontsize = 12.0f;
    std::int32_t bold = 0;
    bool italic = false;
    bool underline = false;
    std::int32_t textAlign = 1;
    std::int32_t alignment = 2;
    double textSpace = 0;
    double rotation = 0;
    double scale = 100;
    double posX = 0;  // fraction of the play width
    double posY = 0;  // fraction of the play height
    std::int32_t compositionBlend = 0;
    std::int32_t compositionOpacity = 100;
    std::int32_t colorMode = 0;  // 0 solid, 1 gradient
    AssColor fillColor = 0xFFFFFFFF;
    std::int32_t fillOpacity = 100;
    AssColor gdtStartColor = 0xFFFFFFFF;
    AssColor gdtStopColor = 0xFF000000;
    std::int32_t gdtOpacity = 100;
    std::int32_t gdtAngle = 0;
    bool borderEnabled = false;
    AssColor borderColor = 0xFF000000;
    std::int32_t borderSize = 0;
    std::int32_t borderOpacity = 100;
    std::int32_t borderBlur = 0;
    bool shadowEnabled = false;
    std::int32_t shadowType = 0;
    AssColor shadowColor = 0xFFFF0000;
    std::int32_t shadowOpacity = 100;
    std::int32_t shadowDist = 5;
    double pixelX = 0;
    double pixelY = 0;
    std::string fmtText;

    void resetAll() { *this = DialogueExtra(); }
    void resetTransform();
    void resetAppearance();
    void beginTags();  // appends "{"
    void endTags();    // appends "}", or clears fmtText when it is just "{"
};

struct DialogueData {
    std::int32_t index = -1;
    std::int32_t Layer = 0;
    std::int64_t Start = 0;  // ms
    std::int64_t End = 0;    // ms
    std::string Style = "Default";
    std::string Name;
    std::int32_t MarginL = 0;
    std::int32_t MarginR = 0;
    std::int32_t MarginV = 0;
    std::string Effect;
    std::u16string Text;  // ASS text: override blocks and "\N" stay in it
    DialogueExtra extra;

    DialogueData() = default;
    DialogueData(const DialogueData&) = default;
    DialogueData& operator=(const DialogueData&) = default;
    ~DialogueData();
};

class AssDialogue : public AssHandle<DialogueData> {
public:
    AssDialogue() = default;
    static AssDialogue create();
    AssDialogue clone() const;

    std::int32_t index() const { return d_->index; }
    void setIndex(std::int32_t value) { d_->index = value; }
    FW_ASS_FIELD(std::int32_t, Layer)
    FW_ASS_FIELD(std::int64_t, Start)
    FW_ASS_FIELD(std::int64_t, End)
    FW_ASS_FIELD(std::string, Style)
    FW_ASS_FIELD(std::string, Name)
    FW_ASS_FIELD(std::int32_t, MarginL)
    FW_ASS_FIELD(std::int32_t, MarginR)
    FW_ASS_FIELD(std::int32_t, MarginV)
    FW_ASS_FIELD(std::string, Effect)
    FW_ASS_FIELD(std::u16string, Text)

    DialogueExtra& extra() { return d_->extra; }
    const DialogueExtra& extra() const { return d_->extra; }
    void setExtra(const DialogueExtra& extra) { d_->extra = extra; }

    void setTextUtf8(const std::string& text);
    void prependText(const std::u16string& text);
    void prependTextUtf8(const std::string& text);
    // Copies the source's whole look; without the flag this dialogue keeps its rotation, scale and
    // position.
    void copyExtraFrom(const AssDialogue& source, bool withTransform);

private:
    using AssHandle<DialogueData>::AssHandle;
};

}  // namespace morvanta::ass
