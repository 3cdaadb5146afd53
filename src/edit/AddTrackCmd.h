#pragma once
// Adds an empty track of a given kind to the timeline, placed among the tracks of its kind.

#include <string>

#include "base/CBaseCommand.h"

class TimelineBase;
class TrackBase;

class AddTrackCmd : public CBaseCommand {
public:
    AddTrackCmd(TimelineBase* timeline, std::string trackTypeName)
        : timeline_(timeline), typeName_(std::move(trackTypeName)) {}
    // When undone, deletes the track without its clips and bookmarks (other commands own those).
    // While the add stands the track is the timeline's, or a later command's that removed it.
    ~AddTrackCmd() override;
    AddTrackCmd(const AddTrackCmd&) = delete;
    AddTrackCmd& operator=(const AddTrackCmd&) = delete;

    // False without timeline, for an unknown kind, or when the timeline refuses the track.
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "add track"; }

    TrackBase* GetTrack() const { return track_; }

private:
    TrackBase* track_ = nullptr;
    bool added_ = false;  // the add stands (run, not undone)
    TimelineBase* timeline_ = nullptr;
    std::string typeName_;
};
