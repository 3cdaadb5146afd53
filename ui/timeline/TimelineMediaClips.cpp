// The media kinds of clip data and the process's thumbnail queue.
#include "timeline/TimelineMediaClips.h"

#include <atomic>

namespace {

std::atomic<TimelineThumbnailQueue*> g_thumbnailQueue{nullptr};

}  // namespace

void SetTimelineThumbnailQueue(TimelineThumbnailQueue* queue) {
    g_thumbnailQueue.store(queue);
}

TimelineThumbnailQueue* GetTimelineThumbnailQueue() {
    return g_thumbnailQueue.load();
}

void TimelineAVClip::addScreenshots(const std::vector<TimelineScreenshot>& shots) {
    screenshots_.insert(screenshots_.end(), shots.begin(), shots.end());
    if (TimelineTrackAgent* target = agent()) {
        target->updateResThumb(this);
    }
}

void TimelineAVClip::cleanScreenshotCache() {
    screenshots_.clear();
}

void TimelineAVClip::requestThumbnails(double realTimeMs) {
    if (TimelineThumbnailQueue* queue = GetTimelineThumbnailQueue()) {
        queue->addTask(this, realTimeMs);
    }
}

void TimelineAVClip::clearWatcher() {
    const bool watching = !cleared();
    TimelineClipData::clearWatcher();
    TimelineThumbnailQueue* queue = GetTimelineThumbnailQueue();
    if (watching && queue != nullptr) {
        queue->removeTask(this);
    }
}
