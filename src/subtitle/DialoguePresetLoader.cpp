#include "subtitle/DialoguePresetLoader.h"

#include "subtitle/DialoguePresetAccess.h"

int DialoguePresetLoader::LoadDialoguePresets(const std::string& folder, const Progress& progress) {
    return ::LoadDialoguePresets(folder, [&progress](int index, int total, const char* name) {
        // The list counts from 0; the one being read counts as begun.
        if (progress) {
            progress(index + 1, total, name);
        }
    });
}
