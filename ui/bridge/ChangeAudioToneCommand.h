#pragma once
// The audio-tone switch of a clip's speed as an undoable step (of the speed-curve editor's stack):
// whether the audio's pitch follows the speed.

#include "base/CBaseCommand.h"

class ISpeedAttribute;

class ChangeAudioToneCommand : public CBaseCommand {
public:
    // Reads the current flag of `attribute` (not owned; must outlive the command).
    ChangeAudioToneCommand(ISpeedAttribute* attribute, bool tone);

    // Sets the new flag (first run and redo).
    bool Execute(bool first) override;
    // Sets the old flag.
    bool Unexecute() override;
    const char* GetName() override { return "Audio Tone"; }

private:
    ISpeedAttribute* attribute_ = nullptr;
    bool newTone_ = false;
    bool oldTone_ = false;
};
