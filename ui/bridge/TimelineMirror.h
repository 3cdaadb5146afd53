#pragma once
// The interface-side objects that mirror the engine timeline (tracks, timeline bookmarks, clips),
// as the timeline wrapper sees them, and the factory through which the timeline views supply
// them. The bridge knows only these interfaces; the timeline views register their factory at
// start-up (tests register recording ones).
//
// A mirror is made on the GUI thread from what the engine thread read when the item appeared: the
// engine pointer is an identity the mirror may compare, and it reads the engine item itself only
// on the GUI thread while no engine thread edits the timeline.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "util/TLWRange.h"

class BlockBase;
class GraphicItem;
class TMBookmark;
class TimelineWrapper;
class TrackBase;

// Track kinds as the interface counts them: 1 main video, 2 audio, 3 subtitle, 4 overlay,
// 5 video effect; 0 for any other item.
enum TimelineTrackKind : int {
    TRACK_KIND_NONE = 0,
    TRACK_KIND_VIDEO = 1,
    TRACK_KIND_AUDIO = 2,
    TRACK_KIND_SUBTITLE = 3,
    TRACK_KIND_OVERLAY = 4,
    TRACK_KIND_VIDEO_EFFECT = 5,
};
int TrackKindOfTypeId(uint64_t typeId);
// The five track classes: engine type id, kind, engine class name, display-name key.
struct TrackClass {
    uint64_t typeId;
    int kind;
    const char* className;
    const char* nameKey;
};
std::span<const TrackClass> TrackClasses();
// The engine class name of a kind ("VideoTrack", ...); empty for other values.
const char* TrackClassNameOfKind(int kind);

// What an engine thread read about a track as it was added.
struct TrackMirrorInfo {
    TrackBase* track = nullptr;
    uint64_t typeId = 0;
    int kind = TRACK_KIND_NONE;
    int index = -1;  // the track's position among the timeline's tracks
};

// What an engine thread read about a timeline bookmark as it was added.
struct TagMirrorInfo {
    TMBookmark* tag = nullptr;
    uint64_t typeId = 0;
    double timeMs = 0.0;
};

class TimelineTrackMirror;

// The exact kind of a clip as the timeline views make it (its own class, not a family): the
// property wrappers choose by it.
enum TimelineClipKind : int {
    CLIP_KIND_NONE = 0,
    CLIP_KIND_TEMP = 1,           // the dragged block array
    CLIP_KIND_AUDIO = 2,          // a media file on an audio track
    CLIP_KIND_VIDEO = 3,          // a media file on the main video track
    CLIP_KIND_IMAGE = 4,          // a still picture on any track
    CLIP_KIND_FREEZE_FRAME = 5,   // a freeze-frame picture (a kind of picture clip)
    CLIP_KIND_VIDEO_OVERLAY = 6,  // a media file on an overlay track
    CLIP_KIND_TEXT = 7,           // a text effect or a subtitle file
    CLIP_KIND_OPENER = 8,         // a title
    CLIP_KIND_TRANS = 9,          // a transition
    CLIP_KIND_VIDEO_EFFECT = 10,  // a video effect
};
// The kind the timeline views give a block on a track of `trackKind` (TimelineTrackKind); the
// freeze-frame kind is never derived from a block.
int ClipKindOfBlock(const BlockBase* block, int trackKind);

// One clip of a track mirror.
class TimelineClipMirror : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual BlockBase* c_pointer() const = 0;
    virtual TimelineTrackMirror* track() const = 0;
    virtual bool selectedState() const = 0;
    virtual double start() const = 0;
    virtual double end() const = 0;
    // The path of the media file the clip shows; empty for clips without one.
    virtual QString mediaFilePath() const = 0;
    // Drops the clip's marker marks; setTagType marks a kind of marker at a clip time (ms).
    virtual void cleanTags() = 0;
    virtual void setTagType(int type, double timeMs) = 0;

    // ---- what the clip property wrappers read and write (GUI thread). The bodies here read the
    // engine block; a clip class overrides what it keeps itself. ----
    // ClipKindOfBlock of the block on this clip's track.
    virtual int clipKind() const;
    // Of a text clip: a marker text, and a text read from a local subtitle file.
    virtual bool isMarkType() const { return false; }
    virtual bool isLocalFile() const { return false; }
    double duration() const { return end() - start(); }
    // The block's title.
    virtual QString name() const;
    virtual void setName(const QString& name);
    // The clip's colour (the block's background colour) and foreground colour.
    virtual QColor color() const;
    virtual void setColor(const QColor& color);
    virtual QColor foreColor() const;
    virtual void setForeColor(const QColor& color);
    // The clip's thumbnail; null until the timeline views made one.
    virtual QImage thumb() const { return {}; }
    // The interval (ms) in which an edge may be dragged: edge 1 the start, 2 the end; with
    // changeSpeed a block that can change its speed stretches instead of trimming. {0, 0} for a
    // block that cannot be trimmed and for any other edge.
    virtual TLWRange resizeRange(int edge, bool changeSpeed) const;
    // Asks the clip's cell view to lay the clip out again (nothing without a view).
    virtual void updateResClipFrame() {}
    // Asks the timeline's thumbnail tasks for the clip's pictures and waveform again, as after a
    // change of its media (nothing without the timeline views).
    virtual void refreshThumbnails() {}
    // Posts "TimelineDataDidChanged" with this clip as sender and no user info.
    void dataChanged();
};

class TimelineTrackMirror : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual TrackBase* c_track() const = 0;
    virtual int index() const = 0;
    virtual void setIndex(int index) = 0;
    virtual int type() const = 0;
    virtual bool locked() const = 0;
    virtual void setLocked(bool locked) = 0;
    virtual bool removing() const = 0;
    virtual void setRemoving(bool removing) = 0;
    // Stops watching the engine track.
    virtual void clearWatcher() = 0;
    // The model track was removed on another thread, which dropped its watchers there; it may be
    // freed before the GUI thread hears of it, so nothing may touch it any more.
    virtual void releaseTrack() {}
    // The clips, in track order; owned by the track mirror.
    virtual std::vector<TimelineClipMirror*> contents() const = 0;
    // The timeline wrapper that made this mirror (set by it; null once it is gone).
    TimelineWrapper* timeline() const;
    void setTimeline(TimelineWrapper* timeline);

private:
    QPointer<QObject> timeline_;
};

class TimelineBookmarkMirror : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual TMBookmark* c_tag() const = 0;
    virtual double time() const = 0;
    virtual void clearWatcher() = 0;
};

class TimelineMirrorFactory {
public:
    virtual ~TimelineMirrorFactory() = default;
    virtual std::shared_ptr<TimelineTrackMirror> trackWithCTrack(const TrackMirrorInfo& info,
                                                                  TimelineWrapper* timeline) = 0;
    virtual std::shared_ptr<TimelineBookmarkMirror> tagWithCTag(const TagMirrorInfo& info,
                                                                 TimelineWrapper* parent) = 0;
    // Called on the thread that removes a track from the timeline, while the track is alive, when
    // that is not the GUI thread: drops the watchers the mirrors registered on the track and
    // everything below it, since the track may be freed before the GUI thread hears of it.
    virtual void releaseRemovedTrack(GraphicItem* track) { (void)track; }
    // On the GUI thread once such a removal was handled there (with or without a mirror).
    virtual void removedTrackApplied(const GraphicItem* track) { (void)track; }
};

// The process's factory (not owned; null until the timeline views register one). Without one the
// wrapper keeps empty mirrors.
void SetTimelineMirrorFactory(TimelineMirrorFactory* factory);
TimelineMirrorFactory* GetTimelineMirrorFactory();
