#pragma once
// The media kinds of clip data: clips of media files and pictures on the main video, overlay and
// audio tracks. They share the base's behaviour; what is theirs alone (markers, thumbnail strips,
// waveforms, audio state) grows on these classes.
//
// Thumbnail requests go to the process's thumbnail queue, which the thumbnail tasks register.

#include <QImage>

#include <vector>

#include "timeline/TimelineClipData.h"

// Where clips ask for their thumbnail pictures and waveforms (GUI thread).
class TimelineThumbnailQueue {
public:
    virtual ~TimelineThumbnailQueue() = default;
    // Queues the clip's pictures and waveform; realTimeMs is the time of a picture wanted at once,
    // -1 for none.
    virtual void addTask(TimelineClipData* clip, double realTimeMs) = 0;
    // Cancels the clip's pending requests.
    virtual void removeTask(TimelineClipData* clip) = 0;
};
// The process's queue (not owned; null until the thumbnail tasks register one).
void SetTimelineThumbnailQueue(TimelineThumbnailQueue* queue);
TimelineThumbnailQueue* GetTimelineThumbnailQueue();

// One picture of a clip's thumbnail strip: its timeline time and length (ms) and the picture.
struct TimelineScreenshot {
    double time = 0.0;
    double duration = 0.0;
    QImage videoImage;
};

// Base of the media kinds.
class TimelineAVClip : public TimelineClipData {
    Q_OBJECT
public:
    TimelineAVClip() = default;
    // The strip's pictures, in the order they arrived.
    const std::vector<TimelineScreenshot>& screenshots() const { return screenshots_; }
    void addScreenshots(const std::vector<TimelineScreenshot>& shots);
    // Forgets the strip's pictures (its time mapping changed or it is requested again).
    virtual void cleanScreenshotCache();
    // Asks the thumbnail queue for the clip's pictures again.
    void requestThumbnails(double realTimeMs);
    void clearWatcher() override;

private:
    std::vector<TimelineScreenshot> screenshots_;
};

// A media file on an audio track.
class TimelineAudioClip : public TimelineAVClip {
    Q_OBJECT
public:
    TimelineAudioClip() = default;
};

// A media file on the main video track.
class TimelineVideoClip : public TimelineAVClip {
    Q_OBJECT
public:
    TimelineVideoClip() = default;
};

// A picture, on any track.
class TimelineImageClip : public TimelineVideoClip {
    Q_OBJECT
public:
    TimelineImageClip() = default;
};

// A frozen frame of a video; never made by the clip factory.
class TimelineFreezeFrameClip : public TimelineImageClip {
    Q_OBJECT
public:
    TimelineFreezeFrameClip() = default;
    QImage freezeFrame() const { return freezeFrame_; }
    void setFreezeFrame(const QImage& frame) { freezeFrame_ = frame; }

private:
    QImage freezeFrame_;
};

// A media file on an overlay track.
class TimelineVideoOverlayClip : public TimelineVideoClip {
    Q_OBJECT
public:
    TimelineVideoOverlayClip() = default;
};
