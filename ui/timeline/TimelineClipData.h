#pragma once
// The interface-side object of one block of the main timeline.
//
// A clip data object exposes its block to the timeline views (times, name, colours, thumbnail,
// selection, layer order, trim limits), turns the views' edits into undoable model commands through
// the timeline wrapper and the main timeline, and passes the block's model events on to its agent
// (the row cell of its track) and to listeners through notifications, always on the GUI thread.
//
// The track wrapper makes one per block with clipDataWithCPointer and owns it (shared: a queued
// delivery keeps the clip alive until it ran); the kind is chosen by the block's class and the
// track's. Model events may fire on any thread: the clip reads what it needs of the block on the
// firing thread and handles the event on the GUI thread. After clearWatcher no event reaches it and
// queued ones are dropped.

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "bridge/LibraryNode.h"
#include "bridge/TimelineMirror.h"
#include "timeline/TimelineTrackAgent.h"
#include "util/TLWRange.h"

class BlockBase;
class GraphicColor;
class GraphicItem;
class MainTimeline;
class TimelineTrackWrapper;
class TimelineWrapper;

class TimelineClipData : public TimelineClipMirror, public std::enable_shared_from_this<TimelineClipData> {
    Q_OBJECT
    Q_PROPERTY(double playProgress READ playProgress WRITE setPlayProgress NOTIFY playProgressChanged)
    Q_PROPERTY(quint64 playState READ playState WRITE setPlayState NOTIFY playStateChanged)

public:
    static constexpr const char* kPropertyReasonKey = "_MediaClipPropertyDidChangedReasonKey";
    static constexpr const char* kForceReloadKey = "_MediaClipSelectStateDidChangedForceReloadKey";
    // Reasons of the property notification.
    static constexpr unsigned kReasonMoved = 1;
    static constexpr unsigned kReasonResized = 2;
    static constexpr unsigned kReasonEffectScope = 3;
    // Trim edges and swap directions.
    static constexpr int kEdgeStart = 1;
    static constexpr int kEdgeEnd = 2;
    static constexpr int kSwapPrevious = 1;
    static constexpr int kSwapNext = 2;
    // Two hours: the longest a clip may become.
    static constexpr double kMaxClipMs = 7200000.0;

    // What a model event carried, read on the thread that fired it.
    struct EventState {
        uint64_t status = 0;         // the block's status word
        bool timelineBatch = false;  // the main timeline was applying a batch of selection changes
    };

    // A new clip of the kind the block calls for, watching its block; null for a block of no known
    // kind or a media block on a track of no known kind.
    static std::shared_ptr<TimelineClipData> clipDataWithCPointer(BlockBase* block, TimelineTrackWrapper* track);

    ~TimelineClipData() override;

    // ---- the mirror the bridge sees ----
    BlockBase* c_pointer() const override { return block_; }
    TimelineTrackMirror* track() const override;
    bool selectedState() const override;
    // How many times any clip's selectedState was asked in this process: what a question about the
    // selection cost, clip by clip (tests and benchmarks compare it around a key or a click).
    static std::uint64_t selectionQueries();
    double start() const override;
    double end() const override;
    QString mediaFilePath() const override;
    // Markers belong to the media kinds; the other kinds have none.
    void cleanTags() override {}
    void setTagType(int type, double timeMs) override { (void)type, (void)timeMs; }

    // ---- block and owners ----
    BlockBase* c_resourceHandle() const { return block_; }
    TimelineTrackWrapper* trackWrapper() const;
    // The timeline wrapper of the clip's track; null once the track or the wrapper is gone.
    TimelineWrapper* timeline() const;
    TimelineTrackAgent* agent() const { return agent_.get(); }
    void setAgent(TimelineTrackAgent* agent) { agent_ = TimelineAgentRef(agent); }

    // ---- queries ----
    double duration() const;
    // The last path component of the block's title; null for an empty title.
    QString name() const override;
    QString description() const { return name(); }
    QColor color() const override { return color_; }
    // The block's foreground colour as it is now (an undo may have changed it); the last one known
    // once the block is gone.
    QColor foreColor() const override;
    QRectF displayFrame() const { return displayFrame_; }
    // The thumbnail, made on first use by the kind; the clips of one media file share one image.
    QImage thumb() const override;
    // How many media files' pictures the clips share now (at most 256).
    static size_t sharedMediaThumbnailCount();
    QImage resThumb() const { return resThumb_; }
    // The name of the program image the thumbnail was taken from; empty for a made picture.
    QString resThumbName() const { return resThumbName_; }
    // Fills the thumbnail cache (also from the kinds' `thumb`).
    void setResThumb(const QImage& image, const QString& imageName = QString()) const;
    // The library node of the block's resource, or null.
    std::shared_ptr<ILibraryNode> mediaNode() const;
    // The model is dragging the block.
    bool previewMode() const;
    QDateTime dateOnSelected() const { return dateOnSelected_; }
    void setDateOnSelected(const QDateTime& date) { dateOnSelected_ = date; }
    // The shortest the clip may be trimmed to, whole ms; 0 without a block.
    int64_t allowedMinDuration() const;
    double playProgress() const { return playProgress_; }
    quint64 playState() const { return playState_; }
    // The block's selection as the event handler last recorded it.
    bool recordedSelection() const { return clipSelectStatus_; }

    bool canDrag() const;
    bool canCopy() const { return true; }
    bool canCut() const { return true; }
    bool canPaste(double timeMs) const;
    bool canSwapItem(int direction) const;
    bool canBringToFront() const;
    bool canBringForward() const;
    bool canSendBackward() const;
    bool canSendToBack() const;
    // resizeRange: the mirror's (where an edge may be dragged, from the engine block).

    // ---- edits ----
    // A null string changes nothing. Marks the project modified.
    void setName(const QString& name) override;
    // Store the colour on the block as 8-bit components and mark the project modified.
    void setColor(const QColor& color) override;
    void setForeColor(const QColor& color) override;
    // The row cell redraws the clip's frame.
    void updateResClipFrame() override;
    void setSelectedState(bool selected);
    void setDisplayFrame(const QRectF& frame);
    void setPlayProgress(double progress);
    void setPlayState(quint64 state);
    void resize(int edge, double deltaMs);
    void resize(int edge, double deltaMs, bool changeSpeed);
    void deleteRes();
    void rippleDeleteRes();
    void doCopy();
    void doCut();
    void doPaste(double timeMs);
    // The two drag destinations of a swap with the neighbour in that direction: the
    // destination and the nudge past it; none when the clip has no such neighbour.
    std::optional<std::pair<double, double>> swapDestinations(int direction) const;
    void swapItem(int direction);
    void bringToFront();
    void bringForward();
    void sendBackward();
    void sendToBack();
    // Posts "TimelineDataDidChanged" with the clip, at once.
    void dataChanged();

    // ---- model events ----
    // Handles an event of the block on the GUI thread, reading the block's state now.
    void itemStateChanged(GraphicItem* item, void* data, int event);
    // Handles an event with the state read when it fired.
    virtual void itemStateChanged(GraphicItem* item, void* data, int event, const EventState& state);
    // Stops watching the block; queued events are dropped afterwards.
    virtual void clearWatcher();
    bool cleared() const { return cleared_; }
    // The block left its track and may be freed: nothing touches it any more.
    void releaseBlock();
    // The block is still the clip's to touch: not released by its track, and not removed from it
    // on another thread (which may free it before the GUI thread hears of the removal).
    bool blockAlive() const;

    // Removes every watcher a clip of any kind registers on the block (any clip), on the thread
    // that edits the model; the clips of the block read nothing of it from then on. Asks nothing
    // virtual of the block, which may be inside its destructor.
    static void dropBlockWatchers(GraphicItem* block);

Q_SIGNALS:
    void playProgressChanged(double progress);
    void playStateChanged(quint64 state);

protected:
    TimelineClipData() = default;
    // Reads the block and starts watching it. Kinds extend it.
    virtual void initWithCPointer(BlockBase* block, TimelineTrackWrapper* track);

    // The user data of this clip's watchers: stays valid for the rest of the process.
    void* watcherUser() const;
    // The live clip of a watcher's user data, or null once it was cleared.
    static std::shared_ptr<TimelineClipData> clipOfUser(void* user);

    // Runs `task` with the clip on the GUI thread: at once there, else queued with a strong
    // reference; dropped when the clip has been cleared meanwhile.
    void runOnMain(std::function<void(TimelineClipData*)> task);
    // The same for a clip handed over by a worker: the queued task holds the only reference from
    // then on, so the clip is never destroyed off the GUI thread.
    static void runOnMain(std::shared_ptr<TimelineClipData> clip, std::function<void(TimelineClipData*)> task);
    // Sends a message to the agent on the GUI thread (as runOnMain).
    void sendToAgentOnMain(void (TimelineTrackAgent::*message)(TimelineClipData*));
    // Posts the property notification through the main-thread posting function; reason 0: none.
    void postPropertyChanged(unsigned reason);
    void markProjectModified() const;
    MainTimeline* mainTimeline() const;

public:
    // The user data of a clip's watchers.
    struct Relay;

private:
    static void OnBlockEvent(GraphicItem* item, void* data, int event, void* user);
    void statusChanged(const EventState& state);
    void storeColor(QColor& kept, const QColor& color, void (GraphicItem::*store)(const GraphicColor&));
    // Takes the foreground colour from the block again and tells the agent when it changed: the
    // property panels' colour edits are undoable. The background colour is only read at creation.
    void foreColorChanged();
    void arrange(bool (MainTimeline::*order)(BlockBase*));
    // The track's clips without its transitions, by start.
    std::vector<TimelineClipData*> swapNeighbours() const;
    static QColor ColorOf(uint32_t rgba);
    // The block while it is alive (see blockAlive), else null.
    BlockBase* liveBlock() const { return blockAlive() ? block_ : nullptr; }
    static void forgetRelay(Relay* relay);

    bool clipSelectStatus_ = false;
    TimelineAgentRef agent_;
    QPointer<TimelineTrackWrapper> track_;
    QColor color_;
    QColor foreColor_;
    bool storingColor_ = false;  // storeColor tells the agent itself
    QDateTime dateOnSelected_;
    double playProgress_ = 0.0;
    quint64 playState_ = 0;
    BlockBase* block_ = nullptr;  // not owned
    mutable QImage resThumb_;
    mutable QString resThumbName_;
    QRectF displayFrame_;
    Relay* relay_ = nullptr;  // process lifetime
    bool cleared_ = false;
    bool blockReleased_ = false;
};
