#pragma once
// The media kinds of clip data: clips of media files and pictures on the main video, overlay and
// audio tracks. Above the base they carry the clip's audio state (mute, volume, detached audio),
// splitting at a time, the clip's markers, the thumbnail strip and the waveform that the clip views
// draw, detaching and resetting the audio, and the notifications posted while the clip's video
// transform is edited or its playout must be refreshed.
//
// Thumbnails and waveforms are decoded by the thumbnail tasks (ClipThumbnailTasks.h) and reach the
// clip on the GUI thread; the clip stores them and tells its agent (`updateResThumb`).
//
// Everything here runs on the GUI thread unless a comment says otherwise.

#include <QImage>
#include <QPainterPath>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "timeline/TimelineClipData.h"

class TimelineBookmarkWrapper;
struct AudioWaveData;
struct ClipThumbToken;
struct DecodedFrame;

// One result of the thumbnail tasks: one picture of a clip's strip with its time and the span of
// clip time it covers, or one waveform as a path. A value: copies share the image and path.
//
// Times count from the clip's start (the block's own time), so a view draws a picture at
// x = time / (ms per point) inside the clip and a waveform's column k at x = time / (ms per point) + k;
// a moved clip keeps its strip.
struct ClipScreenShot {
    double time = 0.0;      // the picture's slot (its left edge), ms from the clip's start (it may be
                            // negative for a head-trimmed clip); for a waveform the first column's time
    double fileTime = 0.0;  // media-file time of the picture (s); 0 for a waveform
    double duration = 0.0;  // span of clip time the picture covers (ms); for a waveform end - start
    QImage videoImage;      // the picture (RGB888); null for a waveform or an undecodable record
    QPainterPath waveBezierPath;  // the waveform: x = display column from 0, y from 0 down to the
                                  // display height it was made for, middle line at half of it

    // A picture from a decoded record (packed RGB24 with its line size), copied; no image when the
    // record has no pixels, a size below 1, a line size below 3 x width or fewer bytes than its rows.
    static ClipScreenShot fromImageData(const DecodedFrame& record, int64_t durationMs);
    // A waveform drawn for a display height: one vertical bar per column between the column's two
    // levels around the middle line; a silent column continues the middle line.
    static ClipScreenShot fromWaveData(const AudioWaveData& record, double displayHeight);
};

// Where clips ask for their thumbnail pictures and waveforms (GUI thread). The timeline's
// thumbnail tasks (TimelineScreenShot) are one; tests register their own.
class TimelineThumbnailQueue {
public:
    virtual ~TimelineThumbnailQueue() = default;
    // Requests the clip's pictures (realTimeMs <= 0) or the one picture at realTimeMs (> 0).
    virtual void addTask(TimelineClipData* clip, double realTimeMs) = 0;
    // Cancels the clip's pending requests; no result for the clip arrives afterwards.
    virtual void removeTask(TimelineClipData* clip) = 0;
};
// A process-wide queue that takes precedence over the timeline's own thumbnail tasks (not owned;
// null by default). Tests register recording queues here.
void SetTimelineThumbnailQueue(TimelineThumbnailQueue* queue);
TimelineThumbnailQueue* GetTimelineThumbnailQueue();

// Base of the media kinds.
class TimelineAVClip : public TimelineClipData {
    Q_OBJECT
public:
    // audioStatus values.
    static constexpr uint64_t kAudioOn = 0;        // enabled and not muted
    static constexpr uint64_t kAudioDetached = 1;  // has an audio attribute, audio disabled
    static constexpr uint64_t kAudioMuted = 2;     // enabled and muted
    static constexpr uint64_t kAudioNone = 3;      // no audio attribute (a still picture)
    // A clip marker is refused this close (ms) to another of the clip's markers.
    static constexpr double kTagSpacingMs = 40.0;

    TimelineAVClip() = default;
    // Cancels the clip's thumbnail requests, so that no result is ever handed to a freed clip.
    ~TimelineAVClip() override;

    // ---- audio ----
    uint64_t audioStatus() const;
    // The media attribute has its audio enabled.
    bool canMute() const;
    bool mute() const;
    // One undoable attribute change; tells the agent.
    void setMute(bool mute);
    // The audio attribute's volume; 1 without one.
    double volume() const;

    // ---- splitting (timeline ms) ----
    // Strictly inside the clip and not inside a transition of the track.
    bool canSplitAtPos(double timeMs) const;
    // Splits the selected clips under the time in one undoable step; the play-head stays.
    void splitAtPos(double timeMs);

    // ---- markers ----
    // Rebuilds the marker list from the block's bookmarks (all of type 0).
    void parseTag();
    // Drops the markers whose type is not 0 from the list; the model keeps them.
    void cleanTags() override;
    // The first marker exactly at the clip time gets the type; none: nothing.
    void setTagType(int type, double timeMs) override;
    // The marker list, in the block's order.
    const std::vector<std::shared_ptr<TimelineBookmarkWrapper>>& tags() const { return clipTags_; }
    // inTimeline: the timeline's rule (no timeline marker within 40 ms); otherwise no clip marker
    // within 40 ms and strictly inside the clip.
    bool canAddTagAtTime(double timeMs, bool inTimeline) const;
    // One undoable bookmark on the timeline (inTimeline) or on the clip's block at timeline time.
    void addTagAtTime(double timeMs, bool inTimeline);
    // Removes the marker's bookmark, or every bookmark of the clip for null; one undoable step.
    void deleteTag(TimelineBookmarkWrapper* tag);
    // The marker becomes a timeline marker.
    void transformToTimeline(TimelineBookmarkWrapper* tag);
    bool canSplitFromTag(TimelineBookmarkWrapper* tag) const;
    void splitFromTag(TimelineBookmarkWrapper* tag);
    // A bookmark was added to (event 1) or is being removed from (event 2) the block. Any thread:
    // the list changes and the agent hears of it on the GUI thread, in the order of the events.
    void resTagEvent(TMBookmark* bookmark, int event);
    // The work the clip's marker events have done on its list so far: one per index look-up and one
    // per list entry a removal passed over to find its marker.
    std::size_t tagEventWork() const { return tagEventWork_; }

    // ---- waveform ----
    // The last waveform delivered; none until then.
    const std::optional<ClipScreenShot>& waveForm() const { return waveForm_; }
    // Stores it and tells the agent.
    void setWaveForm(const ClipScreenShot& wave);

    // ---- thumbnails ----
    // Forgets the strip (nothing at this level).
    virtual void cleanScreenshotCache() {}
    // Asks the thumbnail tasks for the clip's pictures (realTimeMs <= 0) or one picture.
    void requestThumbnails(double realTimeMs);
    // Asks for the pictures and waveform again (the media changed).
    void refreshThumbnails() override { requestThumbnails(-1.0); }
    // Asks for the pictures once the clip is laid out (0.5 s later while its width is 0): for a
    // visibility or timing change, and for a clip made for a block that joined a track, whose
    // visible range may have been given before the clip watched it.
    void requestWhenLaidOut();
    // The clip's strip (empty at this level).
    virtual const std::vector<ClipScreenShot>& screenshots() const;
    // Gives back the strip's pictures and the waveform of a clip out of view (ClipStripKeeper);
    // both are asked for again when it comes back into view.
    void releaseStrip();

    void itemStateChanged(GraphicItem* item, void* data, int event, const EventState& state) override;
    using TimelineClipData::itemStateChanged;
    void clearWatcher() override;
    // Removes the marker and timing watchers of every media clip of the block (on the thread that
    // edits the model, for a block that leaves its track).
    static void dropTagWatchers(BlockBase* block);

protected:
    void initWithCPointer(BlockBase* block, TimelineTrackWrapper* track) override;
    // The thumbnail queue that serves this clip: the registered one, else its timeline's tasks.
    TimelineThumbnailQueue* thumbnailQueue() const;
    // Split the selected clips at a timeline time, leaving the play-head where it was.
    void splitSelectedAt(double timeMs);

private:
    friend class TimelineScreenShot;
    static void OnTagEvent(GraphicItem* item, void* data, int event, void* user);
    static void OnTimingEvent(GraphicItem* item, void* data, int event, void* user);
    // Applies a bookmark event on the GUI thread.
    void applyTagEvent(TMBookmark* bookmark, int event);

    // Lists the marker and indexes it by its bookmark.
    void holdTag(std::shared_ptr<TimelineBookmarkWrapper> tag);

    std::vector<std::shared_ptr<TimelineBookmarkWrapper>> clipTags_;
    // The listed markers by their bookmarks: a clip's thousands of markers come and go one event
    // each, and no event searches the list for its bookmark.
    std::unordered_set<const TMBookmark*> tagBookmarks_;
    std::size_t tagEventWork_ = 0;
    std::optional<ClipScreenShot> waveForm_;
    // Bookmark events on their way to the GUI thread; later ones queue behind them.
    std::atomic<int> queuedTagEvents_{0};
    // The clip's thumbnail token, made by its first request.
    std::shared_ptr<ClipThumbToken> thumbToken_;
};

// A media file on an audio track.
class TimelineAudioClip : public TimelineAVClip {
    Q_OBJECT
public:
    TimelineAudioClip() = default;
};

// A media file on the main video track (and the base of pictures and overlays): the picture strip.
class TimelineVideoClip : public TimelineAVClip {
    Q_OBJECT
public:
    // Posted on the thread on which the clip's video attribute calls back; object the clip.
    static constexpr const char* kTransformStartChange = "TransformStartChange";
    static constexpr const char* kTransformChanging = "TransformChanging";
    static constexpr const char* kTransformEndChange = "TransformEndChange";
    static constexpr const char* kTransformIsConfirmChangeKey = "TransformIsConfirmChangeKey";
    static constexpr const char* kPlayoutRefreshNotification = "PlayoutRefreshNotification";

    TimelineVideoClip() = default;

    // ---- the strip ----
    // The strip's pictures: each a slot with its timeline time, the span it covers and the picture.
    const std::vector<ClipScreenShot>& screenshots() const override { return screenshots_; }
    // realtime NO: appended. YES: the last shot's picture replaces the picture of the nearest slot
    // earlier than it (none: no change). Tells the agent either way.
    void addScreenshot(const std::vector<ClipScreenShot>& shots, bool realtime);
    void cleanScreenshotCache() override;
    // Asks for the one picture at the time (a seek inside the clip); eventFlag is not used.
    void seekThumbnail(double timeMs, int eventFlag);
    // The slots whose span [floor(time), +floor(duration)) overlaps the range by a positive amount.
    std::vector<ClipScreenShot> screenshotForRange(TLWRange range) const;

    // ---- audio of the clip ----
    bool canDetachAudio() const;
    void detachAudio();
    bool canResetAudio() const;
    // Gives the selected clips their audio back and posts the forced selection notification.
    void resetAudio();

    // The timeline offers no freeze-frame insertion.
    bool canInsertFreezeFrame(double timeMs) const { return (void)timeMs, false; }
    void insertFreezeFrame(double timeMs) { (void)timeMs; }

    // (Re)registers the transform-edit and playout callbacks of the block's video attribute.
    void registerTransformAndPlayoutCallback();

    void itemStateChanged(GraphicItem* item, void* data, int event, const EventState& state) override;
    using TimelineClipData::itemStateChanged;
    void clearWatcher() override;

protected:
    void initWithCPointer(BlockBase* block, TimelineTrackWrapper* track) override;

private:
    std::vector<ClipScreenShot> screenshots_;
};

// A picture, on any track.
class TimelineImageClip : public TimelineVideoClip {
    Q_OBJECT
public:
    TimelineImageClip() = default;
};

// A frozen frame of a video; never made by the clip factory: its maker hands it its frame.
class TimelineFreezeFrameClip : public TimelineImageClip {
    Q_OBJECT
public:
    TimelineFreezeFrameClip() = default;
    int clipKind() const override { return CLIP_KIND_FREEZE_FRAME; }
    const ClipScreenShot& freezeFrame() const { return freezeFrameItem_; }
    void setFreezeFrame(const ClipScreenShot& frame) { freezeFrameItem_ = frame; }

private:
    ClipScreenShot freezeFrameItem_;
};

// A media file on an overlay track.
class TimelineVideoOverlayClip : public TimelineVideoClip {
    Q_OBJECT
public:
    TimelineVideoOverlayClip() = default;
};

// The thumbnail tasks (TimelineScreenShot, TimelineMotionScreenShot and its delegate).
#include "timeline/ClipThumbnailTasks.h"
