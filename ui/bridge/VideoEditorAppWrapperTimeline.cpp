// The application wrapper's side of the timeline wrapper: made on demand, set up with each
// project, cleared with it.
#include "app/CMacApplication.h"
#include "bridge/VideoEditorAppWrapper.h"

#include "bridge/TimelineWrapper.h"
#include "player/IPlayer.h"

// Creates the timeline wrapper on the first request that finds an application handle, then hands
// out the same object from timelineWrapper_ until it is destroyed. The other methods test that
// shared pointer and never create a wrapper, so before the first request or after destruction they
// do nothing.
TimelineWrapper* VideoEditorAppWrapper::timeline() {
    if (timelineWrapper_ == nullptr && appHandle_) {
        timelineWrapper_ = new TimelineWrapper(appHandle_->GetMainTimeline(), this, this);
    }
    return timelineWrapper_;
}

void VideoEditorAppWrapper::destroyTimelineWrapper() {
    delete timelineWrapper_;
    // Clearing the pointer keeps the null checks in the other methods valid after the delete and
    // lets timeline() build a new wrapper.
    timelineWrapper_ = nullptr;
}

void VideoEditorAppWrapper::setupTimelineWrapper() {
    if (timelineWrapper_ != nullptr) {
        timelineWrapper_->setupTimeline();
    }
}

void VideoEditorAppWrapper::clearTimelineWrapper() {
    if (timelineWrapper_ != nullptr) {
        timelineWrapper_->clearContents();
    }
}

void VideoEditorAppWrapper::clearTimelineWatcher() {
    if (timelineWrapper_ != nullptr) {
        timelineWrapper_->clearWatcher();
    }
}

void VideoEditorAppWrapper::pauseMainPlayer() {
    if (timelineWrapper_ != nullptr) {
        if (IPlayer* player = timelineWrapper_->mainTimelinePlayer()) {
            player->pause();
        }
    }
}

void VideoEditorAppWrapper::storePlayHead() {
    if (timelineWrapper_ != nullptr && projSetting_) {
        projSetting_->setTimelinePlayPos(timelineWrapper_->pointerCurrentTime());
    }
}
