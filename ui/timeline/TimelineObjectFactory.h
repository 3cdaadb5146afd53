#pragma once
// The timeline views' mirror factory: the bridge's timeline wrapper makes its track wrappers (and,
// through the registered tag maker, its bookmark wrappers) here.

#include <functional>
#include <memory>

#include "bridge/TimelineMirror.h"

// Makes the bookmark mirror of a timeline bookmark (the ruler's bookmark wrappers register one).
using TimelineTagMaker =
    std::function<std::shared_ptr<TimelineBookmarkMirror>(const TagMirrorInfo& info, TimelineWrapper* timeline)>;

class TimelineObjectFactory : public TimelineMirrorFactory {
public:
    // A track wrapper for a track of a known class; null (logged) otherwise.
    std::shared_ptr<TimelineTrackMirror> trackWithCTrack(const TrackMirrorInfo& info, TimelineWrapper* timeline) override;
    // Through the tag maker; null without a bookmark or while no maker is registered.
    std::shared_ptr<TimelineBookmarkMirror> tagWithCTag(const TagMirrorInfo& info, TimelineWrapper* parent) override;
    void releaseRemovedTrack(GraphicItem* track) override;
    void removedTrackApplied(const GraphicItem* track) override;

    static void setTagMaker(TimelineTagMaker maker);
};

// Registers the process's factory with the bridge (at start-up, before a project opens).
void InstallTimelineObjectFactory();
