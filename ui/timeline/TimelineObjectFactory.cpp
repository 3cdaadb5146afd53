// The timeline views' mirror factory.
#include "timeline/TimelineObjectFactory.h"

#include "timeline/TimelineTrackWrapper.h"

namespace {

// Makes the timeline's track and bookmark mirrors for the bridge, handing the work to
// TimelineTrackWrapper and to one replaceable maker function kept here. That function starts empty
// and its holder is allocated once and never freed, so bookmarks come out null until setTagMaker
// has run.
TimelineTagMaker& TagMaker() {
    static auto* maker = new TimelineTagMaker();
    return *maker;
}

}  // namespace

std::shared_ptr<TimelineTrackMirror> TimelineObjectFactory::trackWithCTrack(const TrackMirrorInfo& info,
                                                                            TimelineWrapper* timeline) {
    std::shared_ptr<TimelineTrackWrapper> wrapper = TimelineTrackWrapper::trackWithCTrack(info.track, timeline);
    // A negative index leaves the wrapper's own index untouched.
    if (wrapper != nullptr && info.index >= 0) {
        wrapper->setIndex(info.index);
    }
    return wrapper;
}

std::shared_ptr<TimelineBookmarkMirror> TimelineObjectFactory::tagWithCTag(const TagMirrorInfo& info,
                                                                          TimelineWrapper* parent) {
    // Calling an empty std::function throws, so the maker is tested before it is used.
    return info.tag != nullptr && TagMaker() ? TagMaker()(info, parent) : nullptr;
}

void TimelineObjectFactory::releaseRemovedTrack(GraphicItem* track) {
    TimelineTrackWrapper::ReleaseRemovedTrack(track);
}

void TimelineObjectFactory::removedTrackApplied(const GraphicItem* track) {
    TimelineTrackWrapper::RemovedTrackApplied(track);
}

void TimelineObjectFactory::setTagMaker(TimelineTagMaker maker) {
    TagMaker() = std::move(maker);
}

void InstallTimelineObjectFactory() {
    static auto* factory = new TimelineObjectFactory();
    SetTimelineMirrorFactory(factory);
}
