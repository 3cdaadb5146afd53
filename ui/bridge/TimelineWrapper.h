#pragma once
// The one interface-side object over the engine's main timeline. It mirrors the tracks and the
// timeline bookmarks as interface objects (made by the registered TimelineMirrorFactory), brings
// the engine's structural events to the GUI thread, tells its agent and posts
// "TimelineDataDidChanged"; it relays the enabled state of the timeline's buttons; and it offers
// the editing operations the editor window and its timeline view call (GUI thread only).
//
// Engine threads never wait for the GUI thread here: a structural event is read on the thread
// that raised it (kind, position, bookmark time, the track order) and travels to the GUI thread
// asynchronously; the GUI side compares engine pointers only as identities.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "bridge/LibraryNode.h"
#include "util/TLWRange.h"
#include "bridge/TimelineMirror.h"
#include "edit/AttributeEditGuard.h"

class CApplication;
class GraphicItem;
class IPlayer;
class MainBlockArray;
class MainTimeline;
class VideoEditorAppWrapper;
struct TimelineButtonListener;


// The editor's view controller: each message has an empty default, so an agent answers only those
// it overrides.
class TimelineWrapperAgent {
public:
    virtual ~TimelineWrapperAgent() = default;
    virtual void timelineAddTrack(TimelineWrapper*, TimelineTrackMirror*) {}
    virtual void timelineRemoveTrack(TimelineWrapper*, TimelineTrackMirror*) {}
    virtual void timelineAddTag(TimelineWrapper*, TimelineBookmarkMirror*) {}
    virtual void timelineRemoveTag(TimelineWrapper*, TimelineBookmarkMirror*) {}
    virtual void timelineDurationDidChange(TimelineWrapper*, double) {}
    virtual void timelineStartOrderTrack(TimelineWrapper*) {}
    virtual void timelineMoveTrack(TimelineWrapper*, TimelineTrackMirror*, int64_t, int64_t) {}
    virtual void timelineEndOrderTrack(TimelineWrapper*) {}
    // The timeline time (ms) of a position of the timeline view; none when the agent cannot tell.
    virtual std::optional<double> timelineTimeForPosition(TimelineWrapper*, double) { return std::nullopt; }
    // A gesture of the timeline view still open (a clip moved or trimmed whose release has not
    // been handled yet) ends now, as its release would end it.
    virtual void timelineEndOpenGesture(TimelineWrapper*) {}
};

class TimelineWrapper : public QObject {
    Q_OBJECT
    Q_PROPERTY(double pointerPosition READ pointerPosition WRITE setPointerPosition NOTIFY pointerPositionChanged)

public:
    static constexpr const char* kTimelineDataDidChanged = "TimelineDataDidChanged";
    static constexpr const char* kReasonCodeKey = "TimelineDataChangeReasonCodeKey";
    static constexpr const char* kClipSelectStateDidChanged = "_MediaClipSelectStateDidChangedNotification";
    static constexpr const char* kClipPropertyDidChanged = "_MediaClipPropertyDidChangedNotification";
    static constexpr uint64_t kBatchRemoveBit = 0x200000000ULL;
    static constexpr uint64_t kBatchInsertBit = 0x100000000ULL;
    static constexpr int kRippleDeleteButton = -999;

    // The timeline is not owned (the engine application owns it); the application wrapper is the
    // one that made this wrapper. Connects to the engine at once (setupTimeline).
    TimelineWrapper(MainTimeline* timeline, VideoEditorAppWrapper* app, QObject* parent = nullptr);
    // Removes every watcher and the button listener from the engine timeline.
    ~TimelineWrapper() override;
    TimelineWrapper(const TimelineWrapper&) = delete;
    TimelineWrapper& operator=(const TimelineWrapper&) = delete;

    MainTimeline* c_timeline() const { return timeline_; }
    VideoEditorAppWrapper* app() const { return app_; }
    // The engine application that owns the timeline.
    CApplication* c_app() const;

    // ---- the mirror and the engine's events ----
    void setupTimeline();
    // Stops the mirrors' and this wrapper's structural watchers; the status watcher and the button
    // listener stay.
    void clearWatcher();
    void clearContents();
    // Rebuilds both mirrors from the engine (GUI thread, no engine thread editing).
    void parseTimelineData();
    bool belongToTrack(const GraphicItem* item) const;
    bool belongToTag(const GraphicItem* item) const;
    // Brings the track mirror into the engine's order.
    void orderTrack();
    void buttonEventChanged(int buttonId, uint64_t status);
    void observeButtonState(std::function<void(int, bool)> watcher);

    bool locked() const;
    std::vector<std::shared_ptr<TimelineTrackMirror>> tracks() const { return tracks_; }
    const std::vector<std::shared_ptr<TimelineBookmarkMirror>>& tags() const { return tags_; }
    // The held mirror `tag` is, sharing its ownership; null for one this timeline does not hold.
    std::shared_ptr<TimelineBookmarkMirror> heldTag(const TimelineBookmarkMirror* tag) const;
    double duration() const;
    double pointerCurrentTime() const { return pointerCurrentTime_; }
    double pointerPosition() const { return pointerPosition_; }
    TimelineWrapperAgent* agent() const { return agent_; }
    // Not owned: the view controller clears it before it goes.
    void setAgent(TimelineWrapperAgent* agent) { agent_ = agent; }
    // Ends the view's open gesture through the agent: undo, redo, saves and the change-project
    // question run only on a timeline whose gesture has ended.
    void endOpenGesture();
    bool subEditorOpened() const { return subEditorOpened_.load(); }
    // While a sub-editor is open the agent hears of no length change; one that came meanwhile is
    // reported as the sub-editor closes.
    void setSubEditorOpened(bool opened);
    bool batchingClip() const;
    void setBatchingClip(bool batching);
    TimelineClipMirror* recentAddData() const { return recentAddData_.data(); }
    void setRecentAddData(TimelineClipMirror* clip) { recentAddData_ = clip; }

    // ---- bookmarks ----
    bool canInsertTagAtTime(double timeMs) const;
    void insertTagAtTime(double timeMs);
    void insertTagToSelectedClips();
    // Moves the bookmark as one undoable edit, under the same 40 ms rule as an insertion.
    bool moveTag(TimelineBookmarkMirror* tag, double timeMs);
    // Removes the bookmark, or every timeline bookmark when `tag` is null.
    void deleteTag(TimelineBookmarkMirror* tag);

    // ---- queries ----
    std::vector<TimelineClipMirror*> selectedClipData() const;
    TLWRange selectedRegion() const;
    std::vector<std::shared_ptr<TimelineTrackMirror>> getUseableAudioTrack() const;
    void toggleToolbarStatusRefresh();
    bool haveEmptyTrack() const;
    // Answers from the model's button states and its list of selected blocks, in constant time.
    bool validateButton(int buttonId) const;
    // Whether any block (a clip or a transition) is selected, in constant time.
    bool hasSelectedBlocks() const;
    static bool canAnimate();
    // Records now as the animation moment (undo, redo, clip swaps and ripple deletes record it).
    static void markAnimationMoment();

    // ---- visible range and play-head ----
    TLWRange visibleRegion() const;
    void setVisibleRegion(TLWRange range, bool force);
    void setPointerPosition(double position);

    // ---- main preview player (the engine player of the main preview; not owned) ----
    void setTimelinePlayer(IPlayer* player);
    IPlayer* mainTimelinePlayer() const { return mainPlayer_; }
    // The process-wide main preview player published by setTimelinePlayer.
    static IPlayer* sharedMainPlayer();
    void reloadPlayerData();
    // False (nothing sent) for a size not above 0, or a rate not finite, at most 0 or from 1000 up.
    bool adjustMainTimelinePlayerSize(const QSizeF& size, double fps, const QColor& color);

    // ---- edit commands ----
    void deleteClips();
    void rippleDeleteClips();
    void splitRes(bool all);
    void detatchAudio();
    void undo();
    void redo();
    bool canCopy() const;
    bool canCut() const;
    bool canPaste() const;
    bool canPaste(TimelineTrackMirror* track, double timeMs) const;
    void doCopy();
    void doCut();
    void doPaste();
    void doPaste(TimelineTrackMirror* track, double timeMs);
    void deleteEmptyTrack();
    // After the audio editor wrote `path` for the clip: binds the clip to it with the editor's
    // marks (seconds); false when the file cannot be imported or the clip not rebound.
    bool replaceAudioClip(TimelineClipMirror* clip, const QString& path, const std::vector<double>& marks);
    void addText();

    // ---- drag and drop ----
    bool dragResourceBegin(const LibraryNodeList& nodes);
    bool dragClipBegin(const std::vector<TimelineClipMirror*>& clips);
    bool dragUpdatePoistion(double position, double timeMs);
    bool dragEnd(const LibraryNodeList& nodes);
    bool dragExit(const LibraryNodeList& nodes);

    // ---- tracks ----
    bool addTrack(int kind);
    // Removes this track together with the tracks already selected; no event loop runs inside.
    void deleteTrack(TimelineTrackMirror* track);
    void dragTrackStartAtIndex(int64_t row);
    void dragTrackUpdate(double row);
    void dragTrackEnd();
    void dragTrackExit();
    void setAllTrackLock(bool locked);
    void selectTrack(const std::vector<TimelineTrackMirror*>& list);

    // ---- attribute edit bracket ----
    void clipAttributeWillChange(TimelineClipMirror* clip);
    void clipAttributeDidChange(TimelineClipMirror* clip, bool confirm);

    // ---- the views' work over one engine operation ----
    // While an operation of the engine timeline runs on the GUI thread (one command, its undo or
    // redo, one step of a gesture), views put off the work that each of its many model events
    // would ask for: `work` runs once the operation has ended, while `owner` lives, once per owner
    // however often it was asked for meanwhile, in the order first asked. Outside an operation it
    // runs at once.
    void afterOperation(QObject* owner, std::function<void()> work);
    bool inOperation() const { return operationDepth_ > 0; }

    // The clock of canAnimate (tests move it).
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static void setClock(Clock clock);

Q_SIGNALS:
    void pointerPositionChanged(double position);
    // A paste made nothing: the timeline would hold more media clips than `limit`.
    void pasteRefusedByMediaLimit(int limit);

private:
    void notePasteRefused();
    struct Relay;
    struct StructuralEvent;

    static void OnStructuralEvent(GraphicItem* item, void* data, int event, void* user);
    static void OnStatusEvent(GraphicItem* item, void* data, int event, void* user);
    static void OnOperation(void* user, bool begins);
    void operationEnded();
    static void OnButtonStatus(int buttonId, uint32_t status, void* user, const TimelineButtonListener*);
    static void OnButtonReset(void* user);
    static void RelayButton(Relay* relay, int buttonId, bool enabled);

    void applyEvent(const StructuralEvent& event);
    void trackEvent(const StructuralEvent& event);
    void tagEvent(const StructuralEvent& event);
    void orderTrack(const std::vector<const GraphicItem*>& engineOrder);
    void postDataChanged(QObject* sender, int reason);

    MainTimeline* timeline_ = nullptr;     // not owned
    VideoEditorAppWrapper* app_ = nullptr;  // not owned: it owns this wrapper
    std::shared_ptr<Relay> relay_;
    std::optional<AttributeEditGuard> attributeCmd_;
    IPlayer* mainPlayer_ = nullptr;
    std::vector<std::shared_ptr<TimelineTrackMirror>> tracks_;
    std::vector<std::shared_ptr<TimelineBookmarkMirror>> tags_;
    // The same mirrors by themselves and by their bookmarks: a project's markers come and go
    // one event each, and no event searches the list.
    std::unordered_map<const TimelineBookmarkMirror*, std::weak_ptr<TimelineBookmarkMirror>> tagIndex_;
    std::unordered_map<const GraphicItem*, const TimelineBookmarkMirror*> tagOfItem_;
    void holdTag(std::shared_ptr<TimelineBookmarkMirror> mirror);
    void dropTags();
    QPointer<TimelineClipMirror> repositionClip_;
    // The dragged clip's block and whether a clip drag runs: a move to another track replaces the
    // clip's mirror (the old track drops it), while the block goes on leading the drag.
    BlockBase* repositionBlock_ = nullptr;
    bool repositioning_ = false;
    std::shared_ptr<TimelineTrackMirror> repositionTrack_;
    bool lastDragMoveValue_ = false;
    bool dragEnterSuccess_ = false;
    std::unique_ptr<MainBlockArray> mediaBlocks_;
    std::atomic<bool> subEditorOpened_{false};
    std::atomic<bool> lengthChangeHeld_{false};  // a length change came while a sub-editor was open
    QPointer<TimelineClipMirror> recentAddData_;
    double pointerCurrentTime_ = 0.0;
    int operationDepth_ = 0;  // GUI thread
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> afterOperation_;
    double pointerPosition_ = 0.0;
    TimelineWrapperAgent* agent_ = nullptr;
    std::function<void(int, bool)> buttonStateWatcher_;
};
