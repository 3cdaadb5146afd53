#pragma once
// The base view of one clip on a track row.
//
// A clip view owns what every clip kind shares: its colours, its border and the look of the
// selected, narrow and dragged states, the two resize edges with their hit and cursor zones, the
// playback progress line, the drag image, the context menu with the common items (by tag), and the
// live-change state handed to the kinds' content drawing. Kinds draw their content in drawContent.
//
// Geometry. The row cell places a view by its frame: a rectangle in the row's document
// coordinates (points along the timeline, doubles, unbounded). The widget itself covers only the
// part of that frame the row cell realises (what is in view plus one viewport width either side),
// so a clip millions of points long never makes a widget wider than Qt allows. Drawing and hit
// tests work in the view's bounds {0, 0, frame width, frame height}; the painter handed to the
// drawing stages is already translated so that bounds x maps to the widget. Rectangles handed to
// the drawing stages are in bounds coordinates with y growing downwards (widget convention); the
// y-up geometry of ClipViewGeometry.h is converted with clipgeo::FlipY{height()}.
//
// GUI thread only.

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QRectF>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "timeline/TimelineSnapPoint.h"

class LTimelineTableCellView;
class QAction;
class QMenu;
class QPainter;
class TimelineClipData;


// The clip menus' tags: one vocabulary for every clip view and the row cells' gap menu.
namespace ClipMenuTag {
constexpr int kSeparator = 0;
constexpr int kPlayTimeline = 1000;
constexpr int kPlayClip = 1001;
constexpr int kCopy = 1002;
constexpr int kCut = 1003;
constexpr int kPaste = 1004;
constexpr int kRippleDelete = 1005;
constexpr int kDelete = 1006;
constexpr int kSplitAudio = 1007;
constexpr int kSplitFromMarker = 1008;
constexpr int kMoveToTimeline = 1010;
constexpr int kAddMarkerInClip = 1011;
constexpr int kDeleteMarker = 1012;
constexpr int kDeleteMarkersInClip = 1013;
constexpr int kAddMarkerInTimeline = 1014;
constexpr int kBringToFront = 1015;
constexpr int kSendToBack = 1016;
constexpr int kBringForward = 1017;
constexpr int kSendBackward = 1018;
constexpr int kMoveForward = 1020;  // "Split" on the picture overlay clip
constexpr int kMoveBack = 1021;
constexpr int kSplitPicture = 1022;
constexpr int kMute = 2000;
constexpr int kAudioEditor = 2001;
// The English title of a tag (the key of its localised text); empty for unknown tags.
const char* Title(int tag);
}  // namespace ClipMenuTag

// Building clip menus. An item's QAction::data holds a QVariantMap {"tag": int, "object": the
// represented object (a QObject*) or invalid}. A refused item is disabled.
namespace ClipMenu {
// A menu of the tags in order (kSeparator: a separator); every item titled by LocalizedString.
std::unique_ptr<QMenu> Build(const std::vector<int>& tags, QObject* representedObject = nullptr);
int TagOf(const QAction* item);
QObject* ObjectOf(const QAction* item);
// The item of a tag, or null.
QAction* Find(const QMenu& menu, int tag);
// The tags of a menu's items in order (separators as kSeparator).
std::vector<int> Tags(const QMenu& menu);
// Enables or disables the item of a tag; a missing tag is skipped.
void Enable(QMenu& menu, int tag, bool enabled);
}  // namespace ClipMenu

// The progress line of a playing clip: fills itself with middle grey.
class TimelineCellRateIndicator : public QWidget {
    Q_OBJECT
public:
    explicit TimelineCellRateIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Draws a marker flag (white line and a flag pointing down from the top of the rectangle, with a
// soft shadow). rectUp is y-up in a view of height flip.height.
void DrawMarkerFlag(QPainter& painter, const QRectF& rectUp, double flipHeight);

class LTimelineClipView : public QWidget {
    Q_OBJECT
    // The frame in the row's document coordinates (what the row cell animates).
    Q_PROPERTY(QRectF frame READ frame WRITE setFrame)

public:
    // Bits of liveChangeMask.
    static constexpr uint64_t kLiveResizeOrZoom = 2;
    static constexpr uint64_t kLiveScroll = 4;
    static constexpr uint64_t kLiveDragImage = 8;

    explicit LTimelineClipView(QWidget* parent = nullptr);
    ~LTimelineClipView() override;

    // ---- making and layout ----
    // Sets the colours, clears the live-change state and makes the hidden progress line. Called by
    // the constructor; a kind that wants none of it passes setup = false to the protected one.
    virtual void setupSliceCellView();
    // The row cell the view is placed in, or null.
    LTimelineTableCellView* tableCellView() const;
    // The frame in the row cell's document coordinates (y 0 at the top of the row).
    QRectF frame() const { return frame_; }
    // Stores the frame and realises the widget over the part the row cell shows.
    virtual void setFrame(const QRectF& frame);
    // The view's own rectangle {0, 0, frame width, frame height}.
    QRectF bounds() const { return {0.0, 0.0, frame_.width(), frame_.height()}; }
    // Where a kind draws its content (bounds coordinates, y-up); the base answers the bounds.
    virtual QRectF contentFrame() const { return bounds(); }
    // The frame the row cell assigned last, handed on to the clip data by resource views.
    virtual void setDisplayFrame(const QRectF& frame) { (void)frame; }
    // Places the widget over the frame's part within [left, right) of the row's document x, with
    // the row's scroll offset; hides it while none of the frame is there (and shows it again when
    // it comes back in range). The row cell calls it. With `byRow` (the row cell decides it), a
    // view that draws nothing but its narrow mark keeps its widget hidden at that place and the
    // row cell draws the mark in the views' stacking order: under every widget of the row, or with
    // `aboveWidgets` over them.
    void realise(double left, double right, double scrollX, bool byRow = false, bool aboveWidgets = false);
    // The widget rectangle realise gives the view (row cell widget coordinates), or none while
    // none of the frame lies within [left, right).
    std::optional<QRect> realisedRect(double left, double right, double scrollX) const;
    // Whether the view's whole drawing at its frame is the narrow mark (a clip of 2 points or less).
    virtual bool drawsNarrowMarkOnly() const;
    // Whether the row cell may draw the view's mark in its place: it draws the mark only, shows no
    // progress line, its row is not hatched as locked, and nobody else hid it.
    bool rowMayDrawMark() const;
    // True while the row cell draws the view's mark (the widget hidden, at the mark's rectangle).
    bool markDrawnByRow() const { return drawnByRow_; }
    // Whether the mark the row draws lies over the row's widgets.
    bool markAboveWidgets() const { return drawnByRow_ && markAboveWidgets_; }
    // Whether realise shows the view (or lets the row draw its mark) while it is in range: false
    // for a view hidden by someone else.
    bool realisable() const { return drawnByRow_ || hiddenOutOfRange_ || !isHidden(); }
    // The number of the row's realisation pass that last marked the view (the row's bookkeeping).
    unsigned realisationPass() const { return realisationPass_; }
    void setRealisationPass(unsigned pass) { realisationPass_ = pass; }
    // A repaint of what the view shows: its widget, or its rectangle of the row while the row draws
    // its mark; at the row's next realisation while it holds it (a change of scale: a view asked
    // to repaint and then hidden as it leaves the range would stay among Qt's widgets to paint,
    // which every later hide searches).
    void refresh();
    // The bounds x of the widget's left edge (0 when the whole clip is realised).
    double realisedOffset() const { return realisedOffset_; }
    // Maps a point of the widget to the view's bounds (y-down) and back.
    QPointF boundsPointFromWidget(QPointF widgetPoint) const;

    // ---- times (ms of the timeline) ----
    virtual double startTime() const { return 0.0; }
    virtual double endTime() const { return 0.0; }
    virtual double duration() const { return 0.0; }

    // ---- live changes ----
    void superViewVisibleRectWillStartLiveChange() { liveChangeMask_ = kLiveScroll; }
    void superViewVisibleRectDidEndLiveChange() { liveChangeMask_ = 0; }
    void viewWillStartLiveResize() { liveChangeMask_ = kLiveResizeOrZoom; }
    void viewDidEndLiveResize();
    void viewWillStartLiveZoom() { liveChangeMask_ = kLiveResizeOrZoom; }
    virtual void viewWillEndLiveZoom();
    uint64_t liveChangeMask() const { return liveChangeMask_; }
    void setLiveChangeMask(uint64_t mask) { liveChangeMask_ = mask; }

    // ---- selection and moving ----
    virtual bool selected() const { return selected_; }
    // Does nothing: the row cell selects through changeSelectedState.
    void setSelected(bool selected) { (void)selected; }
    // Stores a changed selection and redraws; the cursor zones are recomputed when next asked for
    // (a click after Select All deselects every other clip of the row, most of them out of view).
    virtual void changeSelectedState(bool selected);
    virtual bool moving() const { return moving_; }
    void setMoving(bool moving);
    virtual QDateTime dateWhenSelected() const { return dateWhenSelected_; }
    void setDateWhenSelected(const QDateTime& date) { dateWhenSelected_ = date; }
    // The model clips the view stands for (a kind returns its one clip data).
    virtual std::vector<TimelineClipData*> representedMedias() const { return {}; }
    // Snap points for the table's snapping; none in the base.
    virtual std::vector<TimelineSnapPoint> refPoints() const { return {}; }

    // ---- hit testing ----
    // The edge a click (row cell document coordinates, y down) starts a trim on: 0 none, 1 left,
    // 2 right.
    virtual int clickPointCanResize(QPointF cellPoint) const;
    // Whether a point of the row cell hits the view at `frame` (both row cell document coordinates).
    virtual bool mouseInRect(QPointF cellPoint, const QRectF& frame) const;
    // Recomputes the resize cursor zones.
    virtual void resetCursorRects();
    // The cursor zones in bounds coordinates (y down), recomputed first if the selection changed
    // since.
    const std::vector<QRectF>& cursorRects() const;

    // ---- drawing ----
    // The whole drawing of a dirty rectangle (bounds coordinates, y down): the stages below, or the
    // narrow mark for a clip of 2 points or less.
    virtual void drawRect(QPainter& painter, const QRectF& dirty);
    // A clip of 2 points or less fills the whole pixel columns it covers (at least one) with one
    // colour, so that at any zoom every clip leaves a mark and a row of such clips shows a band.
    void drawNarrowMark(QPainter& painter, const QRectF& dirty);
    // The narrow mark's colour: the highlighted border colour when selected, else a grey well
    // apart from the table's rows.
    QColor narrowMarkColor() const;
    virtual void drawBackground(QPainter& painter, const QRectF& dirty);
    virtual void drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom);
    virtual void drawBorder(QPainter& painter, const QRectF& dirty);
    virtual void drawResizer(QPainter& painter, const QRectF& dirty);
    virtual void drawDraggingState(QPainter& painter, const QRectF& dirty);
    // The outline (y-up).
    virtual QPainterPath borderPath(double inset) const;
    // The outline in bounds coordinates (y down).
    QPainterPath borderPathDown(double inset) const;
    // Renders the whole view into an image of bounds size (tests and small clips).
    QImage renderBounds(const QRectF& region);

    // The image of the clip for a drag: the rendered region (at most three scroll-view widths)
    // and where it lies in the view's bounds.
    struct DraggedThumbnail {
        QImage image;
        QRectF region;
    };
    DraggedThumbnail draggedThumbnail();

    // ---- colours ----
    virtual QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& c) { backgroundColor_ = c; }
    virtual QColor highlightedColor() const { return highlightedColor_; }
    void setHighlightedColor(const QColor& c) { highlightedColor_ = c; }
    virtual QColor normalBorderColor() const { return normalBorderColor_; }
    void setNormalBorderColor(const QColor& c) { normalBorderColor_ = c; }
    virtual QColor highlightedBorderColor() const { return highlightedBorderColor_; }
    void setHighlightedBorderColor(const QColor& c) { highlightedBorderColor_ = c; }
    virtual QColor draggingBorderColor() const { return draggingBorderColor_; }
    void setDraggingBorderColor(const QColor& c) { draggingBorderColor_ = c; }
    virtual QColor draggingFillColor() const { return draggingFillColor_; }
    void setDraggingFillColor(const QColor& c) { draggingFillColor_ = c; }

    // ---- playback progress ----
    TimelineCellRateIndicator* progressView() const { return progressView_; }
    void playCellStart(double progress);
    void playCellUpdate(double progress);
    void playCellEnd(double ignored);
    // The progress line's x in bounds coordinates.
    double progressX() const { return progressX_; }

    // ---- context menu ----
    // x of the last context-menu click in the view's bounds.
    double rightClickPos() const { return rightClickPos_; }
    void setRightClickPos(double x) { rightClickPos_ = x; }
    // The menu for a click at a point of the bounds (y down); null shows none. The base: "Play
    // Clip", "Play Timeline", "Delete".
    virtual std::unique_ptr<QMenu> menuForEvent(QPointF boundsPoint);
    // Opens the context menu for a click at a point of the bounds (y down): records rightClickPos,
    // shows the snap line, selects the clip alone, builds and shows the menu (through the menu
    // runner) and hides the snap line.
    void showContextMenu(QPointF boundsPoint);
    // Enabling before the menu shows (the menu's aboutToShow); the base does nothing.
    virtual void menuWillOpen(QMenu* menu);
    // Enables the common items (copy, cut, paste and the layer items) by the clip's answers.
    void updateBaseMenuState(QMenu* menu);
    // Dispatch of a chosen item by its tag; kinds handle their own tags and pass the rest here.
    virtual void contextMenuClicked(QAction* item);

    // ---- actions and their questions (nothing or NO in the base) ----
    virtual void play(QAction* sender);
    virtual void playFile(QAction* sender);
    virtual void copy(QAction* sender) { (void)sender; }
    virtual void cut(QAction* sender) { (void)sender; }
    virtual void paste(QAction* sender) { (void)sender; }
    virtual void deleteClip(QAction* sender) { (void)sender; }
    virtual void rippleDelete(QAction* sender) { (void)sender; }
    virtual void changeProperty(QAction* sender) { (void)sender; }
    virtual bool canCopy() const { return false; }
    virtual bool canCut() const { return false; }
    virtual bool canPaste() const { return false; }
    virtual void arrangeClipLayer(int tag) { (void)tag; }
    virtual bool canClipArrange(int tag) const { (void)tag; return false; }

protected:
    bool event(QEvent* event) override;
    LTimelineClipView(QWidget* parent, bool setup);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Where the progress line stands after a change of frame or progress.
    void placeProgressView();
    bool movingFlag() const { return moving_; }
    // Replaces the cursor zones (bounds coordinates, y down); kinds that refuse trims clear them.
    void setCursorRects(std::vector<QRectF> rects) {
        cursorRects_ = std::move(rects);
        cursorRectsStale_ = false;
    }

    // After a change that may end what the row draws for the view (a move, the progress line): the
    // view becomes a widget of its own again.
    void leaveRowDrawingIfNeeded();

private:

    TimelineCellRateIndicator* progressView_ = nullptr;
    bool selected_ = false;
    bool moving_ = false;
    QColor backgroundColor_;
    QColor highlightedColor_;
    QColor normalBorderColor_;
    QColor highlightedBorderColor_;
    QColor draggingBorderColor_;
    QColor draggingFillColor_;
    double rightClickPos_ = 0.0;
    QDateTime dateWhenSelected_;
    uint64_t liveChangeMask_ = 0;
    QRectF frame_;
    double realisedOffset_ = 0.0;
    bool hiddenOutOfRange_ = false;
    bool drawnByRow_ = false;
    bool markAboveWidgets_ = false;
    unsigned realisationPass_ = 0;
    // The view is to repaint at its next realisation unless Qt repaints it then anyway: its frame
    // changed, or a live change ended while its row held the realisation (a repaint asked for
    // before a hide costs Qt a walk of its whole list of widgets to paint).
    bool repaintPending_ = false;
    double progressX_ = 0.0;
    std::vector<QRectF> cursorRects_;
    bool cursorRectsStale_ = false;
};
