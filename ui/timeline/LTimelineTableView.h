#pragma once
// The track table of the timeline: one row per track, each holding the track's row cell, stacked
// by track height under the timeline ruler and scrolled by the scroll bars over a document as wide
// as the timeline (plus about one screen) in doubles. It holds no timeline data itself: rows, row
// cells and the timeline come from its delegate (the main editor view), and it works on the row
// cells through TimelineTableRowCell.
//
// It owns the ruler (in the top viewport margin; the table is its client) and the play-head
// pointer (an overlay over the rows). Its jobs: row selection, rubber-band selection of clips, the
// blank under a click, keys (Delete, Space), zoom by Ctrl+wheel, gesture and ruler, its content
// size, the snap points, drops from the media library, the context menu and the edit actions.
//
// Coordinates: "table" (document) points have x along the timeline (the ruler's origin offset is
// time 0) and y from the top of the first row; the viewport shows them shifted by the scroll bars.
// GUI thread only.

#include <QAbstractScrollArea>
#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bridge/LibraryNode.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/TimelineTableRowCell.h"

class ClipMouseTracking;
class LTimelinePointer;
class LTimelineTableCellView;
class LTimelineTableViewDelegate;
class QMenu;
class QTimer;
class QMimeData;
struct TimelineTableContent;

class LTimelineTableView;
// Wraps a row cell widget that does not implement TimelineTableRowCell itself (the program's row
// cells, which then reach the table through the wrapper); null for a widget it does not know.
std::unique_ptr<TimelineTableRowCell> MakeTimelineTableRowCell(LTimelineTableView* table, QWidget* cell);

// A call made once after a delay, cancelled by the next start (the real one is a single-shot
// timer; tests put in one they fire themselves).
class TimelineDeferredCall {
public:
    virtual ~TimelineDeferredCall() = default;
    virtual void start(int delayMs, std::function<void()> call) = 0;
    virtual void cancel() = 0;
};

class LTimelineTableView : public QScrollArea, public LTimelineRulerClient {
    Q_OBJECT

public:
    // The nine drag types of the media library, in the order the table reads them.
    static const QStringList& draggedTypes();
    // Snap distance in points (strictly less).
    static constexpr double kSnapDistance = 7.0;
    // Menu tags.
    static constexpr int kTagPlayTimeline = 1000;
    static constexpr int kTagPaste = 1004;
    static constexpr int kTagDelete = 1006;
    static constexpr int kTagAddTimelineMarker = 1014;

    // What a menu item or action does, for validation (validateMenuItem).
    enum class Action { None, Undo, Redo, Delete, Copy, Cut, Paste, SelectAll, Split, SplitAll, Play, ContextPaste, AddMarker };

    explicit LTimelineTableView(QWidget* parent = nullptr);
    ~LTimelineTableView() override;

    LTimelineTableViewDelegate* delegate() const { return delegate_; }
    // Not owned: the delegate clears itself before it goes.
    void setDelegate(LTimelineTableViewDelegate* delegate) { delegate_ = delegate; }

    LTimelineRulerView* rulerView() const { return ruler_; }
    LTimelinePointer* pointerView() const { return pointer_; }

    // ---- rows ----
    // Asks the delegate for the rows again and realises every row's cell.
    void reloadData();
    void insertRowAtIndex(int row);
    void removeRowAtIndex(int row);
    void moveRowAtIndex(int from, int to);
    // Row heights are read again.
    void noteHeightOfRowsChanged();
    int numberOfRows() const { return static_cast<int>(rows_.size()); }
    // The row's rectangle in table coordinates (empty for a row out of range).
    QRectF rectOfRow(int row) const;
    // The row under the point (table coordinates), or -1.
    int rowAtPoint(const QPointF& point) const;
    // The row cell widget of a row, null when it has none.
    QWidget* viewAtRow(int row) const;
    TimelineTableRowCell* rowCellAtRow(int row) const;
    // The row of a row cell (widget or interface), or -1.
    int rowForCell(const QWidget* cell) const;
    int selectedRow() const { return selectedRow_; }
    void selectRowIndexes(int row, bool extending);

    // ---- geometry ----
    double horizontalOffset() const;
    double verticalOffset() const;
    // The part of the document shown, in table coordinates.
    QRectF visibleRect() const;
    // The document's frame (origin and size of the content).
    QRectF frame() const { return frame_; }
    QRectF contentFrameForScroll() const { return contentFrameForScroll_; }
    void setContentFrameForScroll(const QRectF& frame);
    void resetTimelineScrollRect();
    // Table coordinates of a point in the viewport and back.
    QPointF tablePointFromViewport(const QPointF& point) const;
    QPointF viewportPointFromTable(const QPointF& point) const;
    // A rectangle in table coordinates as the pointer overlay's y-up coordinates.
    QRectF pointerRectFromTable(const QRectF& rect) const;
    // Scrolls so that `point` is the visible rect's origin.
    void scrollPoint(const QPointF& point);
    // Scrolls while `viewportPoint` is near an edge of the viewport (the drags' autoscroll): once
    // now, then on every tick of a timer until the pointer leaves the edge or the drag ends.
    void autoscroll(const QPointF& viewportPoint);
    void stopAutoscroll();
    bool autoscrolling() const;
    // One step of the autoscroll; false when the point is not near an edge.
    bool autoscrollStep(const QPointF& viewportPoint);
    // Visible-rectangle notifications of live scrolling and resizing.
    void willChangeVisibleRect();
    void didLiveChangeVisibleRect();
    void didEndChangeVisibleRect();

    // ---- options ----
    bool enableMagnetic() const { return enableMagnetic_; }
    void setEnableMagnetic(bool on) { enableMagnetic_ = on; }
    bool moveSeekVideo() const { return moveSeekVideo_; }
    void setMoveSeekVideo(bool on) { moveSeekVideo_ = on; }
    bool resizeAdjustSpeed() const { return resizeAdjustSpeed_; }
    void setResizeAdjustSpeed(bool on) { resizeAdjustSpeed_ = on; }
    QPointF rightClickedPos() const { return rightClickedPos_; }

    // ---- selection ----
    // Row by row the selected clip views (clip cells, then overlay cells); none when nothing is
    // selected.
    std::optional<TimelineClipViews> selectedClips() const;
    // Whether selectedClips would hold any, in constant time when the table shows a timeline.
    bool hasSelectedClips() const;
    void selectClips(const TimelineClipViews& clips, bool extending);
    void deselectClipsExcept(const std::optional<TimelineClipViews>& clips, bool needNotify = true);
    TimelineClipViews updateSlicesState(const QRectF& rect);
    void clearBlanks();
    // The row cell owning a clip view, or null.
    TimelineTableRowCell* rowCellOfClip(const QWidget* clip) const;
    // The clip view showing an engine block (clip cells only), or null.
    QWidget* timelineClipViewForObj(const BlockBase* block) const;
    // The row's image (the viewport's width, the row's height); null for a row without a cell.
    QImage rowImageAtIndex(int row);

    // ---- snap points ----
    std::optional<std::vector<TableSnapPoint>> timestampsOfTableView() const;
    std::optional<std::vector<TableSnapPoint>> rulerSnapPoints() const;
    // The timecode label of a time at the ruler's frame rate.
    QString timeLabel(double ms) const;

    // ---- the mouse on empty space (the row cells hand presses that hit no clip here) ----
    // Points in table coordinates.
    void tableMousePress(const QPointF& point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void tableMouseMove(const QPointF& point);
    void tableMouseRelease(const QPointF& point);
    // The clip tracking that runs now; null when none. While one runs, the moves and the release
    // of its press and Escape go to it from every widget of the table's window, and the press ends
    // (cancelled) when the table loses the focus, the window is deactivated or its row goes.
    void setActiveClipTracking(ClipMouseTracking* tracking);
    ClipMouseTracking* activeClipTracking() const { return activeTracking_; }
    // Ends the running clip gesture now (with `confirm` as its release would, else cancelled);
    // nothing without one.
    void endClipGesture(bool confirm);

    // ---- zoom ----
    void endLiveZoom(double percent);
    // The wheel series' closing call (a single-shot timer unless replaced).
    void setEndLiveZoomCall(std::unique_ptr<TimelineDeferredCall> call);
    QString zoomText() const;

    // ---- drops ----
    // The library nodes dragged in `data`: nothing unless it is this process's library drag.
    static LibraryNodeList draggedMediaNodes(const QMimeData* data);
    // Where a drop at `point` (table coordinates) lands: the row value and the time.
    struct DropTarget {
        double rowPosition = -1.0;
        double time = 0.0;
        std::optional<TableSnapPoint> snap;
        bool showLine = false;
    };
    DropTarget dropTargetAt(const QPointF& point, const LibraryNodeList& nodes) const;

    // ---- context menu and edit actions ----
    // The context menu (built afresh); the caller owns it.
    std::unique_ptr<QMenu> menuForEvent();
    // Enables the context menu's items for rightClickedPos.
    void menuWillOpen(QMenu* menu);
    void openContextMenu(const QPointF& tablePoint);
    bool validateMenuItem(Action action, int tag) const;
    bool validateAction(const QAction* action) const;
    // The edit actions (standard key sequences; enabled by validateMenuItem on each use).
    QAction* editAction(Action action) const;
    void refreshEditActions();
    // Runs the edit action when validateMenuItem allows it now (the way its key runs it).
    void performEditAction(Action action);
    void undo();
    void redo();
    void deleteSelection();
    void copy();
    void cut();
    void paste();
    void selectAll();
    void split();
    void splitAll();
    void play();
    void contextMenuPaste();
    void contextMenuAddTimelineMarker();

    // ---- LTimelineRulerClient ----
    void rulerViewDidMoveMarker(LTimelineRulerView* ruler, double location, bool more) override;
    void rulerViewStartScale(LTimelineRulerView* ruler) override;
    void rulerViewScaleToFactor(LTimelineRulerView* ruler, double factor) override;
    void rulerViewEndScale(LTimelineRulerView* ruler) override;
    // The rows place their clip views once, at the end of the change of scale and its scroll.
    void rulerViewWillRescale(LTimelineRulerView* ruler) override;
    void rulerViewDidRescale(LTimelineRulerView* ruler) override;
    std::optional<std::vector<double>> rulerViewAutoSnapLocations(LTimelineRulerView* ruler) override;
    std::optional<double> rulerViewDocumentWidth(LTimelineRulerView* ruler) override;

Q_SIGNALS:
    // The scroll notifications of live scrolling the table starts itself (rubber band, drags).
    void didLiveScroll();
    void didEndLiveScroll();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // Under the row cells: the selected row's fill and, for rows with clips, their edge lines.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class SelectionBatch;
    struct Row {
        QPointer<QWidget> widget;
        std::unique_ptr<TimelineTableRowCell> wrapper;  // when the widget is not a row cell itself
        TimelineTableRowCell* cell = nullptr;
        double height = 0.0;
    };
    struct Press {
        bool down = false;
        Qt::MouseButton button = Qt::NoButton;
        QPointF point;
        int drags = 0;
        bool band = false;
        TimelineClipViews result;
    };

    std::vector<TimelineTableRowCell*> existingCells() const;
    Row makeRow(int row);
    void dropRow(Row& row, int index);
    void layoutRows();
    void updateScrollBars();
    void placeOverlays();
    TimelineTableContent content() const;
    void sendScrollNotification(bool ended);
    void endDrag();
    void gestureEvent(QEvent* event);
    QString zoomString() const;
    // The running clip gesture's share of the application's events (see setActiveClipTracking);
    // true: taken.
    bool routeClipGestureEvent(QObject* watched, QEvent* event);
    friend class ClipGestureRouter;

    LTimelineTableViewDelegate* delegate_ = nullptr;  // not owned
    LTimelineRulerView* ruler_ = nullptr;             // child
    LTimelinePointer* pointer_ = nullptr;             // child of the viewport
    std::vector<Row> rows_;
    // The row cells holding their realisation through a change of scale (rulerViewWillRescale).
    std::vector<QPointer<LTimelineTableCellView>> rescaleHeld_;
    int rescaleDepth_ = 0;
    int selectedRow_ = -1;
    QRectF frame_;
    QRectF contentFrameForScroll_;
    double currentUnitLength_ = 0.0;
    QPointF rightClickedPos_;
    bool enableMagnetic_ = true;
    bool moveSeekVideo_ = false;
    bool resizeAdjustSpeed_ = false;
    Press press_;
    ClipMouseTracking* activeTracking_ = nullptr;
    QObject* gestureRouter_ = nullptr;  // child; an application event filter while a gesture runs
    // The last pointer event the router took at the window: its copy that Qt then hands to a widget
    // is not taken twice.
    struct RoutedEvent {
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        QPointF global;
        bool operator==(const RoutedEvent&) const = default;
    };
    RoutedEvent routedAtWindow_;
    double wheelPercent_ = 0.0;
    double magnifyPercent_ = 0.0;
    std::unique_ptr<TimelineDeferredCall> endLiveZoomCall_;
    QTimer* autoscrollTimer_ = nullptr;
    QPointF autoscrollPoint_;
    std::vector<std::pair<Action, QAction*>> actions_;
    QPointer<QMimeData> dragData_;  // the running drag's data (owned by the drag)
};
