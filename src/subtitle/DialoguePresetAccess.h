#pragma once
// The dialogue presets and preset animations as the rest of the program reaches them: the
// application core loads the preset folders at start; the text editor lists, saves, tests and
// deletes presets. A preset is applied to a dialogue through ISubDialogueProperty::setStyleType.
// Answers for an index outside the list are empty (std::nullopt), false or nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ISubDialogueProperty;

// Reads a preset folder; the number of folder entries seen. progress(index, -1, file name).
int LoadDialoguePresets(const std::string& folder,
                        const std::function<void(int, int, const char*)>& progress);
int DialoguePresetCount();
std::optional<std::string> DialoguePresetName(int index);
std::optional<std::string> DialoguePresetPath(int index);
bool DialoguePresetRemovable(int index);
// The preset's PNG thumbnail.
std::optional<std::vector<std::uint8_t>> DialoguePresetThumbnail(int index);
// Deletes a user preset (file and entry); a built-in preset or an index outside the list stays.
void RemoveDialoguePreset(int index);
bool DialoguePresetExists(const char* name);
// Saves the property's dialogue look as "<folder>/<name>.json"; whether the file exists afterwards.
bool SaveDialoguePreset(const std::string& folder, ISubDialogueProperty* dialogue, const char* name);
// The preset JSON text of the property's dialogue look; nothing is saved. "" without a dialogue.
std::string DialoguePresetToJson(ISubDialogueProperty* dialogue, const char* name);
int DialogueAnimationCount();
const char* DialogueAnimationName(int index);  // null outside the list
const char* DialogueAnimationGif(int index);   // null outside the list
