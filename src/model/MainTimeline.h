#pragma once
// The project's one timeline: its tracks stand in a fixed order of kinds, with exactly one main
// video track first. It owns the edit lock that serialises every change, registers the creators
// through which its tracks, clips and bookmarks are re-created from JSON, and saves its links.
//
// The edit lock is only ever tried. The project writer holds it while it writes the timeline
// (SerializeForSave) and marks the timeline saved (MarkSaved) only once the file is on disk.

#include <atomic>
#include <mutex>
#include <cfloat>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/TimelineBase.h"
#include "model/TimelineClipboard.h"
#include "model/TrackBase.h"
#include "edit/AttributeEditGuard.h"

class BlockCanClip;
class AddResourceBlocks;
class BlockCanTrime;
class CBaseCommand;
class Resource;
class VideoEffectBlock;
class VideoEffectConnectInfo;
class DragBlocks;
class MainBlockArray;
class MainTrackBase;
class TrackDragState;
class VideoTrack;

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
    // The titles of the items the last Deserialization left out because their stored times lie
    // outside any timeline (the list is cleared).
    std::vector<std::string> TakeItemsDroppedForTimes() { return std::exchange(droppedForTimes_, {}); }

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
    // Whether a paste of the copy buffer is refused by the media limit (the user is told why).
    bool PasteWouldExceedMediaLimit() const;
    static constexpr uint64_t kMaxMediaFileBlocks = 400;
    TimelineClipboard& GetClipboard() { return clipboard_; }
    const TimelineClipboard& GetClipboard() const { return clipboard_; }

    void SetPlayHeadMs(double timeMs) { playHeadMs_ = timeMs; }
    void SetCompactTrackLayout(int compact) { compactLayout_ = compact; }
    double GetPlayHeadMs() const { return playHeadMs_; }

    // ---- track queries ----
    VideoTrack* GetMainVideoTrack() const;
    // Sum of the media-file clips of all tracks.
    uint64_t GetMediaFileCount() const;
    // In children order: the shown, unmuted audio tracks and main video track that hold a
    // media clip whose media has audio.
    std::vector<MainTrackBase*> GetUseableAudioTracks() const;
    // A track other than the main video track, taking part in select-all, has no clips.
    bool HaveEmptyTrack() const;

    // ---- selection and buttons ----
    void AddSelectedBlock(BlockBase* block) override;
    void RemoveSelectedBlock(BlockBase* block) override;
    // Stores the play-head (never negative) and refreshes the split buttons.
    void SetPointerPosition(double timeMs);
    // Removes the selected clips (in selection order) as one undoable step.
    virtual void Delete();

    // ---- editing operations: each runs one undoable command under the edit lock ----
    // Trims a clip's start (the start stays at or after 0) or end by a delta in ms. A delta within
    // the time tolerance records nothing and answers true.
    bool TrimeStart(BlockBase* block, double deltaMs);
    bool TrimeEnd(BlockBase* block, double deltaMs);
    // Trims both ends; a clip that cannot be trimmed is moved by the start delta instead.
    bool Trime(BlockBase* block, double startDeltaMs, double endDeltaMs);
    // Splits the selected clips (Clip) or the clips of all tracks (ClipAll) at the play-head.
    void Clip();
    void ClipAll();
    void DetachAudio();
    void ResetAudio();
    // Closes the gap at timeMs on a track other than the main video track.
    void RippleDelete(TrackBase* track, double timeMs);
    void RippleDelete(int trackIndex, double timeMs);
    // Removes the clip and closes the gap it leaves.
    void RippleDelete(BlockBase* block);
    // Runs a command made elsewhere (players, preview controls); false for null.
    bool CallCommond(CBaseCommand* command);
    // Rebinds a media clip to another media file.
    bool ChangeRsource(BlockBase* block, Resource* resource);
    bool TickVideoEffect(VideoEffectConnectInfo* link, bool checked);
    bool TickVideoEffect(VideoEffectBlock* block, bool ticked);
    // Changes a clip's speed so that its range becomes start + startDelta .. end + endDelta (the
    // start stays on the main video track).
    void SetPlayDuration(BlockBase* block, double startDeltaMs, double endDeltaMs);
    // Puts transitions at many junctions at once, drawn from the given kinds.
    void BatchTransition(const std::vector<Resource*>& transitions, const std::vector<Resource*>& favourites,
                         int mode, GraphicItem* reference);
    // Settings for the whole main video track, as one undoable step: every picture clip becomes
    // `pictureMs` long (0 leaves them; each within its trim limits, later clips follow), then either
    // every transition is taken away (`removeTransitions`) or every joint, the track's start and its
    // end but the reference's place get a new transition asking for `transitionMs` (0: the
    // reference's length), drawn as BatchTransition draws them. Answers whether anything changed.
    bool BatchTransitionSettings(const std::vector<Resource*>& transitions, const std::vector<Resource*>& favourites,
                                 GraphicItem* reference, double transitionMs, double pictureMs,
                                 bool removeTransitions);

    // ---- dragging clips and dropping library items ----
    // Begins dragging the selection (clips, or one transition alone); the output is the indexes
    // of the tracks that may receive it. Keeps the edit lock until DragDrop or DragLeave.
    virtual bool Drag(std::vector<int>& tracks);
    // Begins dropping library items; refused above the media limit. May make a track for them.
    virtual bool DragEnter(MainBlockArray* array, std::vector<int>& tracks);
    // item: the dragged clip under the pointer, the dragged transition or the dropped array;
    // y: the pointer's track position (track i spans [i, i + 1)); t: the wanted start (ms).
    virtual bool DragMove(BlockBase* item, double y, double t);
    // Ends the gesture and records it as one undoable step.
    virtual bool DragDrop();
    // Ends the gesture and puts everything back.
    virtual bool DragLeave();
    // The tracks that may receive the items (clips or temporary clips), in children order.
    void GetDropTracks(const std::vector<BlockBase*>& items, std::vector<int>& tracks) const;

    // ---- track reordering by drag ----
    // Begins dragging the selected tracks (all of one kind); the output is the indexes of the
    // tracks of that kind. Keeps the edit lock until TrackdragDrop or TrackLeave.
    bool TrackDrag(std::vector<int>& tracks);
    // y is the wanted index of the anchor track.
    bool TrackDragUpdate(TrackBase* anchor, double y);
    // Records the new order as one undoable step.
    bool TrackdragDrop();
    // Puts the initial order back.
    bool TrackLeave();

    // The edit lock: never waited for.
    bool TryLock();
    void Unlock();
    bool IsLocked();

    // One operation: a call that took the edit lock (or that ends the gesture holding it) runs
    // from its guard's start to its end. Listeners hear of each begin (true) and each end (false),
    // the end after the lock was let go, on the thread that ran the operation and outside every
    // lock of the timeline; many model events of one operation can thus be answered once, after
    // it. A listener neither adds nor removes listeners.
    using OperationListener = void (*)(void* user, bool begins);
    void AddOperationListener(OperationListener listener, void* user);
    void RemoveOperationListener(OperationListener listener, void* user);
    void NotifyOperation(bool begins);
    // Refused (nothing changes) while the edit lock is held: a gesture's blocks stand half moved
    // and the history's commands would run against them.
    void Undo() override;
    void Redo() override;
    // The gesture whose begin holds the lock (TimelineGesture), none when no gesture holds it.
    int GetGesture() const { return gesture_.load(); }
    void SetGesture(int gesture) { gesture_.store(gesture); }
    // Clears the gesture when it is the given one; false (nothing changed) otherwise.
    bool EndGesture(int gesture) {
        int expected = gesture;
        return gesture != 0 && gesture_.compare_exchange_strong(expected, 0);
    }

    // Writes the timeline while holding the edit lock. False (logged, nothing written) while an
    // edit holds it: the project must then stay unsaved. Does not mark the timeline saved.
    bool SerializeForSave(rapidjson::Document& doc, rapidjson::Value& out);

    // The item read under that uuid while a project is being read.
    static GraphicItem* FindItemByUuid(const std::string& uuid, GraphicItem* timeline);
    // The shortest duration (ms) a block may be trimmed to.
    static double GetAllowedMinDuration(const BlockBase* block);

private:
    static void OnTimelineStatus(GraphicItem* item, void* data, int event, void* user);
    // Clear without the button refreshes (the destructor's: nobody is to hear them).
    void ClearContents();
    void RefreshSelectionButtons();
    void RefreshAudioButtons();
    void RefreshClipButton();
    void RefreshClipAllButton();
    // Splits the blocks at the play head as one undoable step; nothing when there are none.
    void CallClipCommand(const std::vector<BlockCanClip*>& blocks);
    void EnableButton(int id, bool enabled);
    bool DropBlocks();
    bool DropLibraryItems();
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
    std::vector<std::string> droppedForTimes_;
    std::atomic<bool> locked_{false};
    std::mutex operationListenersLock_;
    std::vector<std::pair<OperationListener, void*>> operationListeners_;
    std::atomic<int> gesture_{0};
    int compactLayout_ = 0;
    TimelineClipboard clipboard_;
    std::unique_ptr<DragBlocks> drag_;
    std::unique_ptr<AddResourceBlocks> drop_;
    std::unique_ptr<TrackDragState> trackDrag_;
};
