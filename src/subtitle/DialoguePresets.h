#pragma once
// Dialogue presets: named looks of a dialogue (colours, gradient, border, shadow, blend, bold,
// italic, underline), one JSON file each with a PNG thumbnail, in "sub_styles" folders. All presets
// of the process live in one list, sorted by order after every folder load.
//
// The list is guarded by a lock: it is filled on the plug-in loading thread and read by the user
// interface and by scripts on the render thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "subtitle/AssDialogue.h"

namespace morvanta::ass {

struct DialoguePreset {
    DialogueExtra look;
    std::string name;
    std::int32_t order = 0;
    std::vector<std::uint8_t> thumbnail;  // PNG bytes; empty when there is none
    std::string path;
    bool removable = false;
};

// Reads every preset file of the folder (".", ".." and ".DS_Store" left out) and re-sorts the list;
// returns the number of entries seen, read or not. A file that is not a preset is skipped (logged
// when it parses as JSON). progress(entries so far, -1, entry name).
int dialogue_preset_load(const std::string& folder, const std::function<void(int, int, const char*)>& progress);
int dialogue_preset_count();
std::string dialogue_preset_name(int index);  // "" outside the list
std::string dialogue_preset_path(int index);
bool dialogue_preset_removable(int index);
std::vector<std::uint8_t> dialogue_preset_thumb(int index);
bool dialogue_preset_get(int index, DialoguePreset& out);
// Copies the preset's look (not its font, size or spacing) into the dialogue.
void dialogue_preset_apply(AssDialogue& dialogue, int index);
bool dialogue_preset_exists(const std::string& name);
// The first user preset whose file is "<name>.json"; -1 when none.
int dialogue_preset_find(const std::string& name);
// A name can become a file name: not empty, no separator, no "..", no control character and no
// leading ".".
bool dialogue_preset_name_valid(const std::string& name);
// Writes "<folder>/<name>.json" (atomically) and, once written, appends the preset, replacing a
// user preset of that name. False for a refused name or a failed write; the list is then unchanged.
bool dialogue_preset_save(const std::string& folder, const AssDialogue& dialogue, const std::string& name);
std::string dialogue_preset_to_json(const AssDialogue& dialogue, const std::string& name);
// Deletes a user preset's file and entry; false (nothing changes) for a built-in preset or an index
// outside the list.
bool dialogue_preset_remove(int index);
// The JSON text of a save, with the thumbnail (a 180 x 180 sample of the look, RGBA PNG) in `thumb`;
// the thumbnail stays empty when the sample renders nothing.
std::string _dialogue_saveas_template_helper(std::vector<std::uint8_t>& thumb, const AssDialogue& dialogue,
                                             const std::string& name);
void dialogue_preset_clear();

}  // namespace morvanta::ass
