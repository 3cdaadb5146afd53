/*
 * Forwards preset and animation requests to the subtitle library, adding the checks its callers
 * rely on. Indices outside the list become std::nullopt or false, null names are stopped before
 * they turn into strings, and a dialogue property is first copied into an AssDialogue. An index
 * holds only until the list changes.
 */
#include "subtitle/DialoguePresetAccess.h"

#include <filesystem>
#include <system_error>

#include "subtitle/DialogueAnimation.h"
#include "subtitle/DialoguePresets.h"
#include "subtitle/SubDocumentProperty.h"

namespace ass = morvanta::ass;

namespace {

bool inList(int index) {
    return index >= 0 && index < ass::dialogue_preset_count();
}

}  // namespace

int LoadDialoguePresets(const std::string& folder,
                        const std::function<void(int, int, const char*)>& progress) {
    return ass::dialogue_preset_load(folder, progress);
}

int DialoguePresetCount() {
    return ass::dialogue_preset_count();
}

// nullopt tells an index outside the list from a preset whose name is empty.
std::optional<std::string> DialoguePresetName(int index) {
    if (!inList(index)) {
        return std::nullopt;
    }
    return ass::dialogue_preset_name(index);
}

std::optional<std::string> DialoguePresetPath(int index) {
    if (!inList(index)) {
        return std::nullopt;
    }
    return ass::dialogue_preset_path(index);
}

bool DialoguePresetRemovable(int index) {
    return inList(index) && ass::dialogue_preset_removable(index);
}

// A preset without a picture answers an empty vector, not nullopt.
std::optional<std::vector<std::uint8_t>> DialoguePresetThumbnail(int index) {
    if (!inList(index)) {
        return std::nullopt;
    }
    return ass::dialogue_preset_thumb(index);
}

void RemoveDialoguePreset(int index) {
    ass::dialogue_preset_remove(index);  // refuses built-in presets and indices outside the list
}

// The null test must come first, because building a std::string from a null pointer is undefined.
bool DialoguePresetExists(const char* name) {
    return name != nullptr && name[0] != '\0' && ass::dialogue_preset_exists(name);
}

// Works on a copy of the property's dialogue and gives up before writing if there is no dialogue
// or name.
bool SaveDialoguePreset(const std::string& folder, ISubDialogueProperty* dialogue, const char* name) {
    const ass::AssDialogue copy = DialogueCopyOfProperty(dialogue);
    if (!copy || name == nullptr || !ass::dialogue_preset_save(folder, copy, name)) {
        return false;
    }
    std::error_code error;
    // Looks on disk for the result, such as Neon.json for the name Neon; with the error code, a
    // failed lookup answers false instead of throwing.
    return std::filesystem::exists(std::filesystem::path(folder) / (std::string(name) + ".json"), error);
}

std::string DialoguePresetToJson(ISubDialogueProperty* dialogue, const char* name) {
    const ass::AssDialogue copy = DialogueCopyOfProperty(dialogue);
    if (!copy || name == nullptr) {
        return {};
    }
    return ass::dialogue_preset_to_json(copy, name);
}

int DialogueAnimationCount() {
    return ass::dialogue_animation_count();
}

const char* DialogueAnimationName(int index) {
    return ass::dialogue_animation_name(index);
}

const char* DialogueAnimationGif(int index) {
    return ass::dialogue_animation_gif(index);
}
