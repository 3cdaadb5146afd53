#pragma once
// Records a reordering of tracks that a drag of track rows already made, so that it can be undone
// and redone. The given list holds the tracks' positions before the drag.

#include <utility>
#include <vector>

#include "base/CBaseCommand.h"

class TimelineBase;
class TrackBase;

class MoveTrackCmd : public CBaseCommand {
public:
    using Positions = std::vector<std::pair<int, TrackBase*>>;

    MoveTrackCmd(TimelineBase* timeline, Positions before)
        : timeline_(timeline), before_(std::move(before)) {}

    // The first run only records where the tracks are now; false when one is no longer a child.
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "move track"; }

private:
    // Takes the tracks out of the children list and puts them back at the recorded positions.
    void Place(const Positions& positions);

    TimelineBase* timeline_ = nullptr;
    Positions before_;
    Positions after_;
};
