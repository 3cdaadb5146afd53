#pragma once
// Removes every track without blocks, except the main video track (the first) and locked tracks.
// Undo puts them back at their old indexes, selected.

#include <cstdint>
#include <utility>
#include <vector>

#include "base/CBaseCommand.h"

class TimelineBase;
class TrackBase;

class RemoveEmptyTrackCmd : public CBaseCommand {
public:
    explicit RemoveEmptyTrackCmd(TimelineBase* timeline) : timeline_(timeline) {}
    // Deletes the recorded tracks while its removal stands (undone, they are not the command's).
    ~RemoveEmptyTrackCmd() override;
    RemoveEmptyTrackCmd(const RemoveEmptyTrackCmd&) = delete;
    RemoveEmptyTrackCmd& operator=(const RemoveEmptyTrackCmd&) = delete;

    // False when no track qualifies.
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "remove empty track"; }

private:
    TimelineBase* timeline_ = nullptr;
    std::vector<std::pair<int64_t, TrackBase*>> tracks_;
    bool removed_ = false;  // the removal stands (run, not undone)
};
