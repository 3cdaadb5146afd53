#pragma once
// The interface-side object of one track of the main timeline.
//
// The timeline wrapper keeps one per track (made through the registered mirror factory). A track
// wrapper holds the clip data of the track's blocks (and of the main video track's transitions),
// follows the model as blocks are added, removed or moved between tracks, tells its agent (the row
// cell) what changed, posts "TimelineDataDidChanged" and "TrackVisibleAttributeChanged", and
// changes the track's attributes, the visible ones through undoable model commands.
//
// Model events may fire on any thread. They are read on the firing thread and handled on the GUI
// thread, in the order they fired; `resClips` changes on the GUI thread only.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "bridge/TimelineMirror.h"
#include "timeline/TimelineTrackAgent.h"
#include "util/TLWRange.h"

class GraphicItem;
class MainTrackBase;
class TimelineClipData;
class TimelineWrapper;
class TrackBase;

// The model class name of a track type ("VideoTrack", ...); null for any other value.
const char* TrackTypeName(int type);
// The track type (1 to 5) of a model track class id; 0, with a log line, for any other id.
int CocoaTypeFromTrackID(uint64_t typeId);

class TimelineTrackWrapper : public TimelineTrackMirror, public std::enable_shared_from_this<TimelineTrackWrapper> {
    Q_OBJECT
public:
    static constexpr const char* kTrackVisibleAttributeChanged = "TrackVisibleAttributeChanged";
    // Reasons of "TimelineDataDidChanged".
    static constexpr unsigned kReasonClipAdded = 1;
    static constexpr unsigned kReasonClipRemoved = 2;
    static constexpr unsigned kReasonGroupAdded = 3;
    // Status bits of a track in the model.
    static constexpr uint64_t kLockedBit = 0x20;
    static constexpr uint64_t kHiddenBit = 0x2;
    static constexpr uint64_t kExportAudioBit = 0x4000;

    // A wrapper watching the track, with the clip data of its blocks; null (logged) for a track of
    // no known class. Made on the GUI thread while no engine thread edits the timeline.
    static std::shared_ptr<TimelineTrackWrapper> trackWithCTrack(TrackBase* track, TimelineWrapper* timeline);
    // Row height in points of a track type; 0 for other values.
    static double heightOfTrack(int type);

    ~TimelineTrackWrapper() override;

    // ---- the mirror the bridge sees ----
    TrackBase* c_track() const override { return track_; }
    int index() const override { return index_; }
    void setIndex(int index) override { index_ = index; }
    int type() const override { return type_; }
    bool locked() const override;
    // Locking deselects the track's clips and marks the project modified; no undo step.
    void setLocked(bool locked) override;
    bool removing() const override { return removing_; }
    void setRemoving(bool removing) override { removing_ = removing; }
    // Drops every watcher the wrapper and its clips registered.
    void clearWatcher() override;
    // The track was removed on another thread, which dropped the watchers: nothing touches the
    // track or its blocks any more.
    void releaseTrack() override;
    // On the thread that removes `track` from the timeline, while it is alive: drops the watchers
    // of the wrappers and clips on it and on everything below it.
    static void ReleaseRemovedTrack(GraphicItem* track);
    // On the GUI thread once that removal was handled: events of a track at that address are
    // heard again.
    static void RemovedTrackApplied(const GraphicItem* track);
    std::vector<TimelineClipMirror*> contents() const override;

    // ---- properties ----
    TimelineWrapper* timeline() const;
    double height() const { return height_; }
    QString name() const { return name_; }
    QString description() const { return name_; }
    TimelineTrackAgent* agent() const { return agent_.get(); }
    // Also becomes the agent of every clip of the track.
    void setAgent(TimelineTrackAgent* agent);
    const std::vector<std::shared_ptr<TimelineClipData>>& resClips() const { return resClips_; }
    void setResClips(std::vector<std::shared_ptr<TimelineClipData>> clips) { resClips_ = std::move(clips); }
    // The clip data of a block, or null.
    TimelineClipData* clipOfBlock(const GraphicItem* block) const;
    // The end of the last clip (ms); 0 for an empty track.
    double duration() const;

    // ---- model events (GUI thread) ----
    // A model event of the track: 1 a block was added, 2 one is being removed, 4, 8, 12, 13 the
    // track's status changed.
    void trackElementStateChanged(GraphicItem* item, int event);

    // ---- attributes ----
    bool visibled() const;
    // Hiding deselects the clips first; one undoable command; the player reloads.
    void setVisibled(bool visible);
    bool mute() const;
    void setMute(bool mute);
    int opacity() const;
    // confirm: one undoable change from `previous` to `percent`; otherwise set directly.
    void setOpacity(int percent, int previous, bool confirm);
    bool isExportAudio() const;
    void setExportAudio(bool exportAudio);

    // Ripple-deletes the gap {location, length} (ms) at its middle.
    void rippleDeleteRegion(TLWRange region);

private:
    struct Routed;
    friend struct TimelineTrackEvents;

    TimelineTrackWrapper() = default;
    void parseTrackData();
    void handle(const Routed& event);
    void addBlock(GraphicItem* block, uint64_t typeId, bool timelineBatch);
    void removeBlock(GraphicItem* block, uint64_t typeId, bool blockReleased);
    void watchBlock(GraphicItem* block);
    void unwatchBlock(GraphicItem* block);
    void deselectAll();
    void markProjectModified() const;

    TrackBase* track_ = nullptr;  // not owned
    // track_ as a main track (cast once: every clip's selected() asks locked()), or null.
    MainTrackBase* mainTrack_ = nullptr;
    QPointer<TimelineWrapper> timeline_;
    void* relay_ = nullptr;  // the timeline's event relay (process lifetime)
    int type_ = 0;
    double height_ = 0.0;
    QString name_;
    int index_ = -1;
    bool removing_ = false;
    bool trackReleased_ = false;
    TimelineAgentRef agent_;
    std::vector<std::shared_ptr<TimelineClipData>> resClips_;
};
