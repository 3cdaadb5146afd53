/*
 * Reads the timeline the delegate represents into a plain value for the table, which stays at its
 * defaults when no timeline is open.
 */
#include "timeline/LTimelineTableViewDelegate.h"

#include "bridge/TimelineWrapper.h"
#include "timeline/TimelineTrackWrapper.h"

TimelineTableContent LTimelineTableViewDelegate::timelineTableViewContent(LTimelineTableView* table) {
    TimelineTableContent content;
    TimelineWrapper* timeline = timelineTableViewRepresentTimeline(table);
    if (timeline == nullptr) {
        return content;
    }
    content.locked = timeline->locked();
    content.durationMs = timeline->duration();
    for (const auto& track : timeline->tracks()) {
        const auto* wrapper = dynamic_cast<const TimelineTrackWrapper*>(track.get());
        // Skipped tracks leave no gap, so an index into trackHeights can differ from the index in
        // tracks().
        if (wrapper != nullptr && !wrapper->removing()) {
            content.trackHeights.push_back(wrapper->height());
        }
    }
    return content;
}
