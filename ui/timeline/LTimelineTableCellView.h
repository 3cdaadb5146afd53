#pragma once
// The row cell of one track of the timeline table.
//
// The cell owns the clip views of its track, places them from their start and end times through
// the ruler, keeps them selected as the table drives it row by row, shows the "blank" (the gap the
// user clicked into) with its own menu, hatches the row when the track is locked and dims it when
// the track is hidden. It is the agent of its track wrapper and of the track's clip data.
//
// Geometry. The cell is as wide as the table's viewport. Clip frames and every position the cell
// answers are document x (doubles, the table's x axis, where rulerOriginOffset is time 0); the
// table tells the cell which part of the document is in view (setVisibleDocumentRect) and the cell
// realises each clip view only over its part in view plus one viewport width either side. y is
// widget y (0 at the top of the row).
//
// The cell is a base class: the track kinds override the hooks (which view a clip gets, how a
// view's frame is laid out, drops, thumbnails, seeking) and the agent messages they answer
// differently. Mouse work on clips (trims, moves, selection clicks) belongs to a RowCellMouseHandler
// the table installs; the cell hands it every press, move, release and key first.
//
// GUI thread only.

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "bridge/LibraryNode.h"
#include "timeline/TimelineTableCellViewDelegate.h"
#include "timeline/TimelineTrackAgent.h"

class LTimelineClipView;
class QAction;
class QKeyEvent;
class QMenu;
class QMimeData;
class QMouseEvent;
class QPainter;
class QPropertyAnimation;
class TimelineClipData;
class TimelineTrackWrapper;

// The mouse and key work of a row cell (trimming, moving, snapping, selection clicks). Each
// answer is true when the handler took the event (the cell then does nothing more with it).
// Event positions are widget positions of the cell; LTimelineTableCellView::documentPoint maps
// them to document coordinates.
class RowCellMouseHandler {
public:
    virtual ~RowCellMouseHandler() = default;
    virtual bool mousePress(QMouseEvent* event) = 0;
    virtual bool mouseMove(QMouseEvent* event) = 0;
    virtual bool mouseRelease(QMouseEvent* event) = 0;
    virtual bool keyPress(QKeyEvent* event) = 0;
};

// What a drag over a row tells the row's kind: the dragged data and the pointer's position in
// document coordinates.
struct RowCellDragInfo {
    const QMimeData* mimeData = nullptr;
    QPointF position;
};

// The marker of the gap the user clicked into: a dashed box with the row's gap menu.
class TimelineBlankView : public QWidget {
    Q_OBJECT
public:
    explicit TimelineBlankView(QWidget* parent = nullptr);
    // Where the last context click hit, in the blank's own coordinates (document x offset from the
    // blank's left edge, widget y).
    QPointF contextMenuPopupLoc() const { return contextMenuPopupLoc_; }
    void setContextMenuPopupLoc(QPointF loc) { contextMenuPopupLoc_ = loc; }
    // The blank's frame in the row's document coordinates.
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame) { frame_ = frame; }
    // The blank x (from its left edge) where the widget's left edge lies: the widget shows only the
    // part of the blank the row realises.
    double realisedOffset() const { return realisedOffset_; }
    void setRealisedOffset(double offset) { realisedOffset_ = offset; }
    // The menu shown on a right click (owned by the cell).
    void setMenu(QMenu* menu) { menu_ = menu; }
    QMenu* menu() const { return menu_; }

Q_SIGNALS:
    // A right click at a point of the blank: the cell opens the gap menu.
    void contextMenuRequested(QPointF loc);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointF contextMenuPopupLoc_;
    QRectF frame_;
    double realisedOffset_ = 0.0;
    QMenu* menu_ = nullptr;
};

class LTimelineTableCellView;

// The marks a row draws over its views (transparent to the mouse, as large as the row, above its
// views).
class RowMarkLayer : public QWidget {
    Q_OBJECT
public:
    explicit RowMarkLayer(LTimelineTableCellView* cell);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LTimelineTableCellView* cell_;
};

// Holds a row's realisation for a scope: the views it lays out are placed in one pass at its end.
class RealisationHold {
public:
    explicit RealisationHold(LTimelineTableCellView& cell);
    ~RealisationHold();
    RealisationHold(const RealisationHold&) = delete;
    RealisationHold& operator=(const RealisationHold&) = delete;

private:
    LTimelineTableCellView& cell_;
};

class LTimelineTableCellView : public QWidget, public TimelineTrackAgent {
    Q_OBJECT
public:
    // The window after an undo in which frame changes animate, and how long they take.
    static constexpr int kAnimationMs = 200;

    explicit LTimelineTableCellView(QWidget* parent = nullptr);
    ~LTimelineTableCellView() override;

    QObject* agentObject() override { return this; }

    // ---- the row's track and partners ----
    TimelineTrackWrapper* objectValue() const;
    // Shows a track: the cell becomes its agent and its opacity follows the track's visibility.
    virtual void setObjectValue(TimelineTrackWrapper* track);
    // The row's opacity: 1.0, or 0.1 for a hidden track (applied to the cell's painting).
    double alphaValue() const { return alphaValue_; }
    void setAlphaValue(double alpha);
    // Not owned: the delegate clears itself before it goes.
    TimelineTableCellViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TimelineTableCellViewDelegate* delegate) { delegate_ = delegate; }
    // The table holding the cell (set by the table), else what the delegate answers; may be null.
    TimelineCellTable* tableView() const;
    void setTableView(TimelineCellTable* table) { table_ = table; }
    // The table's ruler, else the delegate's; may be null.
    LTimelineRulerView* rulerView() const;
    double rulerConversionFactor() const;
    double rulerOriginOffset() const;
    double rulerMarkerLocation() const;
    // The play-head time (ms).
    double rulerMarkerTime() const;
    int rowNumber() const;
    // The right end of the row's content (points, truncated).
    int64_t maxTime() const;
    bool trackLocked() const;
    bool trackHidden() const;

    // ---- document geometry ----
    // The part of the document in view: starts at scrollX, as wide as the viewport.
    void setVisibleDocumentRect(double scrollX, double viewportWidth);
    // The visible part of the row in document coordinates.
    QRectF visibleRect() const;
    double scrollX() const { return scrollX_; }
    QPointF documentPoint(QPointF widgetPoint) const { return {widgetPoint.x() + scrollX_, widgetPoint.y()}; }
    QPointF widgetPoint(QPointF documentPoint) const { return {documentPoint.x() - scrollX_, documentPoint.y()}; }
    // Realises every clip view over the visible part plus one viewport width either side.
    void realiseClipViews();
    // While held (nested holds count), views keep the frames they are given without placing their
    // widgets, and the row realises every view once when the last hold ends: a scale change moves
    // every frame and then scrolls the view, and each view is placed (shown, hidden, moved) once,
    // at the scroll it ends at, instead of at each step.
    void holdRealisation();
    void releaseRealisation();
    bool realisationHeld() const { return realisationHolds_ > 0; }
    // A part of the row to repaint for the marks it draws (row widget coordinates): joined into one
    // repaint while the row realises its views, asked for at once otherwise.
    void markDirty(const QRect& rect);
    // Draws the marks of the views the row draws itself, under or over its widgets, bottom to top,
    // over a dirty rectangle (row widget coordinates).
    void drawMarks(QPainter& painter, const QRect& dirty, bool aboveWidgets) const;
    // The layer of the marks over the views while it is shown, else null.
    const QWidget* markLayer() const { return markLayer_ != nullptr && !markLayer_->isHidden() ? markLayer_.data() : nullptr; }
    // A mark changed colour (a selection): which marks the row draws is settled again once the
    // changes of this turn of the event loop are made.
    void marksRecoloured();
    // True from a release that showed many views until the event loop has handed those views their
    // own repaint requests: the row repaints itself whole, and its children with it, instead.
    bool repaintsShownViews() const { return repaintsShownViews_; }

    // ---- clip views ----
    const std::vector<LTimelineClipView*>& clipCells() const { return clipCells_; }
    const std::vector<LTimelineClipView*>& overlayCells() const { return overlayCells_; }
    // The row's laid-out views; index 0 is the most recently clicked.
    std::vector<LTimelineClipView*>& mutableClipCells() { return clipCells_; }
    std::vector<LTimelineClipView*>& mutableOverlayCells() { return overlayCells_; }
    // Adds a view as a child and keeps transition views above all others. A view that another row
    // shows (the drag's one preview view moving between rows) leaves that row first.
    void addSubview(LTimelineClipView* view);
    // Takes a view out of the row's lists without deleting it.
    void forgetSubview(const LTimelineClipView* view);
    // Transitions above the rest, otherwise in the order added (raised by raiseSubview).
    std::vector<LTimelineClipView*> subviewOrder() const;
    void raiseSubview(LTimelineClipView* view);
    // The views of the row that show a clip data, or null.
    LTimelineClipView* clipViewForClip(const TimelineClipData* clip) const;
    // The topmost view (clip or overlay) hit at a document point, or null.
    LTimelineClipView* clipViewAtPoint(QPointF documentPoint) const;
    // Adds views to clipCells and lays the row out (animated when asked).
    virtual void addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated);
    // Removes views from the row and refreshes the table's selection.
    void deleteSliceCells(const std::vector<LTimelineClipView*>& views);
    // Removes every clip and overlay view.
    void wipeStaleData();
    void prepareForReuse();

    // ---- layout ----
    virtual void layoutSubViews(bool animate, bool updateScrollerFrame);
    // The layout a change of the model asks for: at once, or, while the timeline runs an operation
    // (one command moving many clips), once after it with the flags of every request joined.
    void requestLayout(bool animate, bool updateScrollerFrame);
    // The frame a view of clipCells is laid out to (document coordinates).
    virtual QRectF targetFrameForClipView(const LTimelineClipView* view) const;
    // Whether frame changes animate now (the timeline's animation window or asked by the caller).
    virtual bool shouldAnimate(bool animate) const;
    // A running frame animation of a view, or null.
    QPropertyAnimation* frameAnimation(const LTimelineClipView* view) const;
    // Stops the view's running frame animation and starts one from `from` to `to`: a later layout
    // finds it through frameAnimation and stops it, so that it cannot end at a stale frame.
    void animateFrame(LTimelineClipView* view, const QRectF& from, const QRectF& to);

    // ---- selection ----
    void selectSlices(const std::vector<LTimelineClipView*>& views, bool extending);
    void deselectAllExcept(const std::vector<LTimelineClipView*>& views);
    void deselectSlices(const std::vector<LTimelineClipView*>& views);
    // The row's views inside a rectangle (document coordinates); none for a locked or hidden track.
    std::optional<std::vector<LTimelineClipView*>> boxSelectSlicesInRect(const QRectF& rect);
    void doSelectAll();

    // ---- the blank ----
    TimelineBlankView* blankView() const { return blankView_; }
    QMenu* blankMenu() const { return blankMenu_.get(); }
    LTimelineClipView* blankLeftRefCell() const { return blankLeftRef_; }
    LTimelineClipView* blankRightRefCell() const { return blankRightRef_; }
    bool blankShown() const;
    bool testAndDisplayBlank(double x);
    void clearBlank();
    // Opens the blank's menu for a click at a point of the blank (blank coordinates).
    void showBlankMenu(QPointF loc);
    // Enables "Paste" by whether the timeline can paste at the click.
    void menuWillOpen(QMenu* menu);
    void blankContextMenuClicked(QAction* item);

    // ---- live changes (forwarded by the table) ----
    void cellWillStartLiveZoom();
    void cellDidEndLiveZoom();
    void cellWillStartLiveChangeVisibleRect();
    void cellDidEndChangeVisibleRect();
    void cellDidLiveChangeVisibleRect();

    // ---- mouse ----
    void setMouseHandler(std::unique_ptr<RowCellMouseHandler> handler);
    RowCellMouseHandler* mouseHandler() const { return mouseHandler_.get(); }

    // ---- hooks of the track kinds ----
    // The view a clip gets on this row (null: none); the base makes none.
    virtual LTimelineClipView* createClipView(TimelineClipData* clip);
    // Makes the views of the track's clips; the base makes one per clip through createClipView.
    virtual void createClipsView();
    virtual QStringList allowedDragingTypes() const { return {}; }
    virtual std::vector<std::shared_ptr<ILibraryNode>> getDraggedMediaNodes(const RowCellDragInfo& info) {
        (void)info;
        return {};
    }
    virtual bool processDragging(const RowCellDragInfo& info) { (void)info; return false; }
    virtual void draggingChanged(const RowCellDragInfo& info) { (void)info; }
    virtual void draggingWillBegin(const RowCellDragInfo& info) { (void)info; }
    virtual void draggingDidEnd(const RowCellDragInfo& info) { (void)info; }
    // What a press on a view starts: 0 nothing, 1 seek, 2 move.
    virtual int dragTypeForClipView(LTimelineClipView* view) { (void)view; return 2; }
    virtual void seekSliceStart(LTimelineClipView* view, QPointF point) { (void)view, (void)point; }
    virtual void seekSliceUpdate(LTimelineClipView* view, QSizeF totalDelta, QSizeF curDelta) {
        (void)view, (void)totalDelta, (void)curDelta;
    }
    virtual void seekSliceEnd(LTimelineClipView* view, QPointF point, bool confirm) { (void)view, (void)point, (void)confirm; }

    // ---- agent messages (the base: generic handling over createClipView) ----
    void statusDidChange(TimelineTrackWrapper* track) override;
    void addResClip(TimelineClipData* clip) override;
    void removeResClip(TimelineClipData* clip) override;
    void updateResClip(TimelineClipData* clip) override;
    void updateResClipFrame(TimelineClipData* clip) override;
    void updateResColor(TimelineClipData* clip) override;
    void updateResThumb(TimelineClipData* clip) override { (void)clip; }

    // ---- drawing ----
    // The row's own drawing of a dirty rectangle (document coordinates): the lock hatching.
    virtual void drawRect(QPainter& painter, const QRectF& dirty);

protected:
    // What requestLayout runs: the layout; the kinds add their own steps after it.
    virtual void layoutForModel(bool animate, bool updateScrollerFrame);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeBlank(const QRectF& frame);
    void showMarkLayer(bool shown);
    // The row's clip and overlay views sorted by address, for membership tests of many views at once.
    std::vector<const LTimelineClipView*> ownViews() const;
    // Keeps the stacking (transitions above the rest) after `top` went to the top of its group.
    void sortSubviews(LTimelineClipView* top);
    // The gap menu's click point in the cell (document x) and its time.
    double blankClickX() const;

    QPointer<TimelineTrackWrapper> track_;
    TimelineTableCellViewDelegate* delegate_ = nullptr;  // not owned
    TimelineCellTable* table_ = nullptr;                 // not owned
    std::vector<LTimelineClipView*> clipCells_;
    std::vector<LTimelineClipView*> overlayCells_;
    std::vector<QPointer<LTimelineClipView>> stacking_;  // bottom to top
    LTimelineClipView* blankLeftRef_ = nullptr;   // compared and read only while in clipCells
    LTimelineClipView* blankRightRef_ = nullptr;
    TimelineBlankView* blankView_ = nullptr;
    QPointer<RowMarkLayer> markLayer_;
    std::unique_ptr<QMenu> blankMenu_;
    std::unique_ptr<RowCellMouseHandler> mouseHandler_;
    double alphaValue_ = 1.0;
    double scrollX_ = 0.0;
    double viewportWidth_ = -1.0;  // < 0: the cell's own width
    int realisationHolds_ = 0;
    bool realising_ = false;
    bool markPassPosted_ = false;
    unsigned realisationPass_ = 0;
    QRect marksDirty_;  // what the marks need repainted while the row realises its views
    bool repaintsShownViews_ = false;
    // A layout put off to the end of the timeline's operation.
    struct PendingLayout {
        bool asked = false;
        bool animate = false;
        bool updateScrollerFrame = false;
    };
    PendingLayout pendingLayout_;
    // The running frame animation of each view animated by this row (null once it ended).
    QHash<const LTimelineClipView*, QPointer<QPropertyAnimation>> frameAnimations_;
};
