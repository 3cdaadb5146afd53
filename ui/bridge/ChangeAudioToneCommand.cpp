// The audio-tone switch as an undoable step.
#include "bridge/ChangeAudioToneCommand.h"

#include <utility>

#include "attr/ISpeedAttribute.h"

// The old flag is taken here and not in Execute, so undo returns to the state at construction.
ChangeAudioToneCommand::ChangeAudioToneCommand(ISpeedAttribute* attribute, bool tone, std::function<void()> changed)
    : attribute_(attribute),
      newTone_(tone),
      oldTone_(attribute != nullptr && attribute->isAudioSpeedRate()),
      changed_(std::move(changed)) {}

bool ChangeAudioToneCommand::Execute(bool first) {
    // Only the first run compares the flags; a redo sets the flag and notifies regardless.
    if (attribute_ == nullptr || (first && newTone_ == oldTone_)) {
        return false;
    }
    attribute_->setAudioSpeedRate(newTone_);
    if (changed_) {
        changed_();
    }
    return true;
}

bool ChangeAudioToneCommand::Unexecute() {
    if (attribute_ == nullptr) {
        return false;
    }
    attribute_->setAudioSpeedRate(oldTone_);
    if (changed_) {
        changed_();
    }
    return true;
}
