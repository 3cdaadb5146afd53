#pragma once
// What a track wrapper and the clip data of its track tell the row cell that shows the track.
//
// The row cell implements this interface; `agentObject` is the cell itself (a QObject), so the
// wrapper and the clips hold the agent through a QPointer and stop calling it once the cell is
// gone. Every message has an empty default: a cell overrides those it answers. All messages arrive
// on the GUI thread.

#include <QObject>
#include <QPointer>

class TimelineBookmarkMirror;
class TimelineClipData;
class TimelineTrackWrapper;

class TimelineTrackAgent {
public:
    virtual ~TimelineTrackAgent() = default;

    // The QObject that is this agent (the row cell).
    virtual QObject* agentObject() = 0;

    // From the track wrapper: a block was added to or removed from the track.
    virtual void addResClip(TimelineClipData* clip) { (void)clip; }
    virtual void removeResClip(TimelineClipData* clip) { (void)clip; }
    // The track's index, status flags, attributes or visible range changed.
    virtual void statusDidChange(TimelineTrackWrapper* track) { (void)track; }

    // From a clip: it moved or changed length; its content or selection changed; its colour
    // changed; its thumbnails or waveform changed.
    virtual void updateResClipFrame(TimelineClipData* clip) { (void)clip; }
    virtual void updateResClip(TimelineClipData* clip) { (void)clip; }
    virtual void updateResColor(TimelineClipData* clip) { (void)clip; }
    virtual void updateResThumb(TimelineClipData* clip) { (void)clip; }
    // A marker of a media clip was added, removed or changed.
    virtual void resClipAddTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) { (void)clip, (void)tag; }
    virtual void resClipRemoveTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) { (void)clip, (void)tag; }
    virtual void resClipUpdateTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) { (void)clip, (void)tag; }
};

// A weak hold on an agent: answers null once the agent's object was destroyed.
class TimelineAgentRef {
public:
    TimelineAgentRef() = default;
    explicit TimelineAgentRef(TimelineTrackAgent* agent)
        : object_(agent != nullptr ? agent->agentObject() : nullptr), agent_(agent) {}
    TimelineTrackAgent* get() const { return object_.isNull() ? nullptr : agent_; }
    explicit operator bool() const { return get() != nullptr; }

private:
    QPointer<QObject> object_;
    TimelineTrackAgent* agent_ = nullptr;
};
