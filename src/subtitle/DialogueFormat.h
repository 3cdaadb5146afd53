#pragma once
// Turns a dialogue's editable look into one ASS override block. Call order: extra.beginTags(),
// formatAll(...), extra.endTags(); formatAll only appends to fmtText.

#include <cstdint>

#include "subtitle/AssDialogue.h"

namespace morvanta::ass {

// Appends bold, italic, font, size, underline, alignment, spacing, rotation, scale, position, fill
// (solid or gradient), border and shadow tags to extra.fmtText; stores the position in pixels in
// extra.pixelX / pixelY. `dialogueIndex` numbers the gradient ("\did" index + 1).
void formatAll(DialogueExtra& extra, std::int32_t width, std::int32_t height, std::int32_t dialogueIndex);

}  // namespace morvanta::ass
