#pragma once
// The project's one timeline: its tracks stand in a fixed order of kinds, with exactly one main
// video track first. It owns the edit lock that serialises every change, registers the creators
// through which its tracks, clips and bookmarks are re-created from JSON, and saves its links.
//
// The edit lock is only ever tried. The project writer holds it while it writes the timeline
// (SerializeForSave) and marks the timeline saved (MarkSaved) only once the file is on disk.

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <map>
#include <string>

#include "core/TimelineBase.h"
#include "core/TimelineClipboard.h"
#include "core/TrackBase.h"
#include "timeline/AttributeEditGuard.h"

class MainTrackBase;

class MainTimeline : public TimelineBase {
public:
    static constexpr uint64_t kTypeId = 0xfe712f083d42fa1fULL;

    // Operation buttons; the undo buttons of the base have negative ids.
    enum ButtonId : int {
        BUTTON_DELETE = 0,
        BUTTON_CLIP = 1,
        BUTTON_CLIP_ALL = 2,
        BUTTON_COPY = 3,
        BUTTON_CUT = 4,
        BUTTON_PASTE = 5,
        BUTTON_VIDEO = 6,
        BUTTON_AUDIO = 7,
        BUTTON_TRANS = 8,
        BUTTON_VEFFECT = 9,
        BUTTON_TITLE = 10,
        BUTTON_TEXT = 11,
        BUTTON_SUBTITLE = 12,
        BUTTON_OVERLAY_VIDEO = 13,
        BUTTON_DISABLE_AUDIO = 14,
        BUTTON_ENABLE_AUDIO = 15,
        BUTTON_DETACH_AUDIO = 16,
        BUTTON_RESET_AUDIO = 17,
        BUTTON_ADJUST_SPEED = 18,
        BUTTON_BATCH_TRANSITION = 19,
    };

    // The application is not owned; it is the context of the resource resolver of read tracks.
    explicit MainTimeline(void* application, TrackBase::ResourceResolver resolver = nullptr);
    ~MainTimeline() override;
    MainTimeline(const MainTimeline&) = delete;
    MainTimeline& operator=(const MainTimeline&) = delete;

    uint64_t GetTypeid() const override { return kTypeId; }
    // Empties the timeline for the next project.
    void Clear() override;
    // Adds a track at the position of its kind, giving it a unique title when it has none.
    bool AddChild(GraphicItem* item) override;
    void InsertChild(int index, GraphicItem* item) override;
    GraphicItem* RemoveChild(GraphicItem* item) override;
    GraphicItem* RemoveChildAt(int index) override;
    // A track of "subitems", made through the creator registry.
    GraphicItem* CreateSubItem(const rapidjson::Value& element) override;
    // The timeline, "subitems" (tracks), "context" and "connect" (links by type).
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;

    // The default tracks of a new project: compact (1) or full set.
    bool InitDefaultTracks() override;
    // Adds an empty track of the kind through an undoable command; refused while the lock is held.
    bool AddTrack(const std::string& trackTypeName) override;
    // Removes the selected tracks, with the video-effect links that lose their partner.
    bool RemoveTrack() override;
    // Removes the tracks without blocks, except the main video track and locked tracks.
    bool RemoveEmptyTrack();
    // Track settings as undoable edits. The opacity slider sets the track live while it is dragged
    // and confirms with the value from before the drag and the final one.
    bool SetTrackOpacity(MainTrackBase* track, int32_t previousPercent, int32_t newPercent);
    bool MuteTrack(MainTrackBase* track, bool mute);
    bool EnableTrack(TrackBase* track, bool hidden);
    // Stacking order of a block inside its track (the last child is in front).
    bool BringToFront(BlockBase* block);
    bool BringForward(BlockBase* block);
    bool SendBackward(BlockBase* block);
    bool SendToBack(BlockBase* block);

    // ---- edits of clips, each one undoable command under the edit lock ----

    // Opens an edit of the block's attribute: the lock stays taken until the guard ends the edit.
    // The guard is closed (nothing held) when the lock is held elsewhere or the block has no attribute.
    AttributeEditGuard BeginChangeAttribute(BlockBase* block);
    // Commits (runs the command) or cancels (gives the clip back its attribute and bookmarks) the
    // guard's edit and releases the lock. False for a closed guard.
    bool EndChangeAttribute(AttributeEditGuard& edit, bool cancel);

    // Copies the selected clips into the copy buffer (no command).
    void Copy();
    // Copies the selected clips and removes them as one undoable command.
    bool Cut();
    // Pastes fresh copies of the copy buffer at timeMs (DBL_MAX: the play-head) as one undoable
    // command, into target when it suits the copied clips. Refused (nothing made) when the media
    // clips of all tracks plus those of the buffer would exceed kMaxMediaFileBlocks.
    bool Paste(GraphicItem* target = nullptr, double timeMs = DBL_MAX);
    static constexpr uint64_t kMaxMediaFileBlocks = 400;
    TimelineClipboard& GetClipboard() { return clipboard_; }

    void SetPlayHeadMs(double timeMs) { playHeadMs_ = timeMs; }
    void SetCompactTrackLayout(int compact) { compactLayout_ = compact; }
    double GetPlayHeadMs() const { return playHeadMs_; }

    // The edit lock: never waited for.
    bool TryLock();
    void Unlock();
    bool IsLocked();
    // Records whether a gesture's begin holds the lock; answers the previous value.
    bool ExchangeGestureFlag(bool held) { return gestureHeld_.exchange(held); }

    // Writes the timeline while holding the edit lock. False (logged, nothing written) while an
    // edit holds it: the project must then stay unsaved. Does not mark the timeline saved.
    bool SerializeForSave(rapidjson::Document& doc, rapidjson::Value& out);

    // The item read under that uuid while a project is being read.
    static GraphicItem* FindItemByUuid(const std::string& uuid, GraphicItem* timeline);
    // The shortest duration (ms) a block may be trimmed to.
    static double GetAllowedMinDuration(const BlockBase* block);

private:
    static void OnTimelineStatus(GraphicItem* item, void* data, int event, void* user);
    // Runs the command under the edit lock taken with that label; false while the lock is held.
    bool CallLocked(const char* label, CBaseCommand* command);
    int InsertIndexFor(const TrackBase* track) const;
    std::string UniqueTitleFor(const TrackBase* track) const;
    void ReadConnects(const rapidjson::Value& connects);
    void RegisterCreators();

    double playHeadMs_ = 0.0;
    void* application_ = nullptr;
    TrackBase::ResourceResolver resolver_ = nullptr;
    std::map<std::string, GraphicItem*> uuidLookup_;
    std::atomic<bool> locked_{false};
    std::atomic<bool> gestureHeld_{false};
    int compactLayout_ = 0;
    TimelineClipboard clipboard_;
};
