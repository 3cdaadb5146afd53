#pragma once
// Base of the undoable edits of the main timeline that re-derive video-effect links. A command
// plans on its first Execute (first = true) and replays the plan on a redo; it answers false when
// it finds nothing to do, so the command manager drops it.
//
// Batches: while a command adds, removes or moves blocks it sets the timeline's batch flags
// (GIS_BATCH_INSERT, GIS_BATCH_REMOVE, GIS_SELECT_ALL, GIS_BATCH_CONNECT) and marks the tracks it
// touches with SetLengthDirty(true); when the insert or remove flag is cleared the timeline re-packs
// the main video track and recomputes the marked tracks' lengths. Commands never move the
// remaining blocks of the main video track themselves.
//
// Ownership: a command owns what is off the timeline in its current state and that it created
// or removed: the links of its swap (see VideoEffectConnectSwap), and the blocks and tracks it
// created that have no parent. It never owns the timeline, resources or drag arrays it was given.

#include "base/CBaseCommand.h"
#include "edit/VideoEffectConnectSwap.h"

class MainTimeline;

class MainTimelineCommand : public CBaseCommand {
public:
    MainTimelineCommand(const MainTimelineCommand&) = delete;
    MainTimelineCommand& operator=(const MainTimelineCommand&) = delete;

    MainTimeline* GetTimeline() const { return timeline_; }

protected:
    explicit MainTimelineCommand(MainTimeline* timeline) : timeline_(timeline) {}

    MainTimeline* timeline_ = nullptr;
    VideoEffectConnectSwap connects_;
};
