#pragma once
// The application's dialogue-preset family: reads a "sub_styles" folder of dialogue style presets
// into the subtitle library's preset list, which the text editor's style picker shows.

#include <string>

#include "app/PluginFamilies.h"

class DialoguePresetLoader : public IDialoguePresets {
public:
    // Answers the number of the folder's entries read (as the preset list counts them).
    int LoadDialoguePresets(const std::string& folder, const Progress& progress) override;
};
