#pragma once
// The 19 preset animations of a dialogue (extra.animateType): rolls in and out, clipped rolls,
// fades, flash, zoom, rotate and flip. Applying one appends its ASS tags to extra.fmtText (between
// formatAll's tags and the closing brace). The moving ones measure the rendered text first.

#include <cstdint>

#include "subtitle/AssDocument.h"
#include "subtitle/AssRenderer.h"

namespace morvanta::ass {

int dialogue_animation_count();
const char* dialogue_animation_name(int index);  // null outside 0-18
const char* dialogue_animation_gif(int index);   // null outside 0-18
bool dialogue_animation_moves(int index);        // 1-12: the animation places the text itself
bool dialogue_animation_scales(int index);       // 16, 17: the animation scales the text itself
// Appends the tags of the dialogue's animation; nothing for "None", an unknown index, or a text that
// renders nothing when the animation needs its size.
void dialogue_animation_apply(AssDialogue& dialogue, const AssDocument& document);
// The text's ink box at the dialogue's place in the document's play area.
TextBox dialogue_text_box(const AssDialogue& dialogue, const AssDocument& document);

}  // namespace morvanta::ass
