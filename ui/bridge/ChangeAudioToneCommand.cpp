// The audio-tone switch as an undoable step.
#include "bridge/ChangeAudioToneCommand.h"

#include "attr/ISpeedAttribute.h"

ChangeAudioToneCommand::ChangeAudioToneCommand(ISpeedAttribute* attribute, bool tone)
    : attribute_(attribute), newTone_(tone), oldTone_(attribute != nullptr && attribute->isAudioSpeedRate()) {}

bool ChangeAudioToneCommand::Execute(bool /*first*/) {
    if (attribute_ == nullptr) {
        return false;
    }
    attribute_->setAudioSpeedRate(newTone_);
    return true;
}

bool ChangeAudioToneCommand::Unexecute() {
    if (attribute_ == nullptr) {
        return false;
    }
    attribute_->setAudioSpeedRate(oldTone_);
    return true;
}
