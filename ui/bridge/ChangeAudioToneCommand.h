#pragma once
// The audio-tone switch of a clip's speed as an undoable step (of the speed-curve editor's stack):
// whether the audio's pitch follows the speed.

#include <functional>

#include "base/CBaseCommand.h"

class ISpeedAttribute;

class ChangeAudioToneCommand : public CBaseCommand {
public:
    // Reads the current flag of `attribute` (not owned; must outlive the command). `changed` (may
    // be empty) runs after every change of the flag, undo and redo included, so that the preview
    // and the clip's views follow.
    ChangeAudioToneCommand(ISpeedAttribute* attribute, bool tone, std::function<void()> changed = {});

    // Sets the new flag (first run and redo); a first run that would not change it fails, so no
    // empty step is recorded.
    bool Execute(bool first) override;
    // Sets the old flag.
    bool Unexecute() override;
    const char* GetName() override { return "Audio Tone"; }

private:
    ISpeedAttribute* attribute_ = nullptr;
    bool newTone_ = false;
    bool oldTone_ = false;
    std::function<void()> changed_;
};
