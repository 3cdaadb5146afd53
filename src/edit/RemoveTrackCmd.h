#pragma once
// Removes the selected tracks of a timeline; undo puts each back at its old position, selected.

#include <utility>
#include <vector>

#include "base/CBaseCommand.h"

class TimelineBase;
class TrackBase;

class RemoveTrackCmd : public CBaseCommand {
public:
    explicit RemoveTrackCmd(TimelineBase* timeline) : timeline_(timeline) {}
    // Deletes the recorded tracks while its removal stands. Undone, the tracks are the timeline's
    // again (or an earlier command's that added them), and the command does not touch them.
    ~RemoveTrackCmd() override;
    RemoveTrackCmd(const RemoveTrackCmd&) = delete;
    RemoveTrackCmd& operator=(const RemoveTrackCmd&) = delete;

    // The first run records the selected tracks; false when there is none.
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "remove track"; }

protected:
    TimelineBase* timeline_ = nullptr;
    std::vector<std::pair<int, TrackBase*>> tracks_;
    bool removed_ = false;  // the removal stands (run, not undone)
};
