#pragma once
// Puts a dropped transition on a junction of the main video track: between the array's two drop
// neighbours, or on one side only at the start or the end of the run. A transition that sat at
// that junction leaves the track and the new one takes its start and duration; undo brings it back.

#include "edit/MainTimelineCommand.h"

class AbleVideoTrackBlock;
class MainBlockArray;
class TransitionBlock;

class AddTransitionBlockCmd : public MainTimelineCommand {
public:
    // Copies the array's drop neighbours; the array is not owned.
    AddTransitionBlockCmd(MainTimeline* timeline, MainBlockArray* array);
    // Deletes the transition that is off the track: the new one when undone, else the replaced one.
    ~AddTransitionBlockCmd() override;

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "add transition"; }

    TransitionBlock* GetTransition() const { return transition_; }
    TransitionBlock* GetReplaced() const { return replaced_; }

private:
    bool Plan();

    MainBlockArray* array_ = nullptr;
    AbleVideoTrackBlock* from_ = nullptr;
    AbleVideoTrackBlock* to_ = nullptr;
    TransitionBlock* transition_ = nullptr;
    TransitionBlock* replaced_ = nullptr;
    // Place of the replaced transition in the track's list, so that undo restores the saved order.
    int replacedIndex_ = -1;
    // Where the first run put the new transition; redo puts it back there.
    double startMs_ = 0.0;
    double durationMs_ = 0.0;
};
