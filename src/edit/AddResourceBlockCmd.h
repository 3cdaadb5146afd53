#pragma once
// Turns the library items dropped on a track (a MainBlockArray of TempBlocks that the drag put
// among the track's children) into timeline blocks at the drop position. On the main video track
// the transition at the junction before the new blocks is shortened to fit the first of them.
// When the drag created the target track for this drop, undo and redo take out and put back the
// whole track.

#include <cfloat>
#include <cstdint>
#include <vector>

#include "edit/MainTimelineCommand.h"

class BlockResource;
class MainBlockArray;
class TrackBase;
class TransitionBlock;

class AddResourceBlockCmd : public MainTimelineCommand {
public:
    // The array is not owned; it is only read on the first run.
    AddResourceBlockCmd(MainTimeline* timeline, MainBlockArray* array, TrackBase* target, bool newTrack);
    // An undone drop deletes the created blocks that are off the timeline, and the created track
    // when it is; a standing one leaves them to the timeline and to later commands.
    ~AddResourceBlockCmd() override;

    // False without target, timeline or items, or when a block cannot be made for an item
    // (nothing is changed then).
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "add resource block"; }

    const std::vector<BlockResource*>& GetCreatedBlocks() const { return created_; }

private:
    bool FirstRun();
    bool Redo();
    bool MakeBlocks(std::vector<BlockResource*>& blocks) const;
    void FitJunctionTransition();
    // Puts the junction transition at the junction it now bridges with that duration.
    void PlaceJunctionTransition(double durationMs);

    MainBlockArray* array_ = nullptr;
    std::vector<BlockResource*> created_;
    TrackBase* target_ = nullptr;
    int64_t insertIndex_ = -1;
    bool newTrack_ = false;
    int64_t trackIndex_ = -1;
    TransitionBlock* junction_ = nullptr;
    double oldDurationMs_ = DBL_MAX;
    double newDurationMs_ = DBL_MAX;
    bool applied_ = false;  // the drop stands (run or redone, not undone)
};
