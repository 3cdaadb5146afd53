#pragma once
// What the track table and the clip mouse tracking ask of a row cell and of the clip views it holds.
//
// The table holds each track's row cell as a widget (made by its delegate) and reaches it through
// this interface: a row cell widget either implements it itself, or the table wraps it with
// MakeTimelineTableRowCell (see LTimelineTableView.h). Clip views are the row cell's child widgets;
// the table hands them around as QWidget pointers and asks the row cell about them.
//
// Geometry: a row cell spans the table's viewport horizontally; its points and clip frames are in
// document coordinates: x along the table's x axis (the ruler's origin offset is time 0), y from
// the cell's top edge. Times are milliseconds. GUI thread only.

#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "util/TLWRange.h"

class BlockBase;
class ClipMouseTracking;
class LTimelineTableView;
class QWidget;
class TimelineClipData;

// A place things snap to: x in the table's document coordinates and its time (ms).
struct TableSnapPoint {
    double position = 0.0;
    double time = 0.0;
    bool operator==(const TableSnapPoint&) const = default;
};

using TimelineClipViews = std::vector<QWidget*>;

class TimelineTableRowCell {
public:
    virtual ~TimelineTableRowCell() = default;

    // The row cell's widget (the one the table places in the row).
    virtual QWidget* cellWidget() = 0;

    // ---- the clip views of the row ----
    // The views laid out by time (index 0: the most recently clicked) and the further views that
    // take part in selection and hit testing only.
    virtual TimelineClipViews clipCells() const = 0;
    virtual TimelineClipViews overlayCells() const = 0;
    virtual bool clipSelected(const QWidget* clip) const = 0;
    virtual bool clipMoving(const QWidget* clip) const = 0;
    virtual void setClipMoving(QWidget* clip, bool moving) = 0;
    // One snap point at each edge of the clip.
    virtual std::vector<TableSnapPoint> clipRefPoints(const QWidget* clip) const = 0;
    virtual QDateTime clipDateWhenSelected(const QWidget* clip) const = 0;
    // The clip data objects the view shows, the clip's own last (empty without clip data).
    virtual std::vector<TimelineClipData*> clipRepresentedMedias(const QWidget* clip) const = 0;
    // The engine block of the clip's own clip data (null without one).
    virtual BlockBase* clipBlock(const QWidget* clip) const = 0;
    // The clip view's frame in the cell (document x).
    virtual QRectF clipFrame(const QWidget* clip) const = 0;
    virtual double clipStartTime(const QWidget* clip) const = 0;
    virtual double clipEndTime(const QWidget* clip) const = 0;
    // 0: not on an edge; 1: on the left edge; 2: on the right edge (point in the cell).
    virtual int clipClickPointCanResize(const QWidget* clip, QPointF point) const = 0;
    // Whether the point (in the cell) hits the clip's drawn shape.
    virtual bool clipHitTest(const QWidget* clip, QPointF point) const = 0;
    // The clip view a press at the point (in the cell) lands on: of the views whose shape the point
    // hits, the one drawn topmost, so that where clips overlap a click takes the clip it is seen on.
    // Null for none. This base takes overlayCells before clipCells, each in order: a cell whose
    // views may overlap and stack otherwise answers by its stacking.
    virtual QWidget* clipAtPoint(QPointF point) const {
        for (const TimelineClipViews& views : {overlayCells(), clipCells()}) {
            for (QWidget* view : views) {
                if (clipHitTest(view, point)) {
                    return view;
                }
            }
        }
        return nullptr;
    }
    // Where the clip's edge (1 left, 2 right) may be dragged (ms); a zero range without clip data.
    virtual TLWRange clipResizeRange(const QWidget* clip, int edge, bool changeSpeed) const = 0;
    // Trims the clip's edge by deltaMs through one undoable model command.
    virtual void clipResize(QWidget* clip, int edge, double deltaMs, bool changeSpeed) = 0;

    // ---- what the table drives row by row ----
    virtual void clearBlank() = 0;
    // Shows the blank (the empty gap) around document x; false when there is none there.
    virtual bool testAndDisplayBlank(double x) = 0;
    // The blank's frame in the cell (empty while hidden).
    virtual QRectF blankFrame() const = 0;
    // Selects the clip views the rectangle (in the cell) touches, deselects the others and answers
    // the touched ones; none for a locked or hidden track.
    virtual std::optional<TimelineClipViews> boxSelectSlicesInRect(const QRectF& rect) = 0;
    virtual void selectSlices(const TimelineClipViews& clips, bool extending) = 0;
    virtual void deselectAllExcept(const TimelineClipViews& clips) = 0;
    // Asks the table to select every clip of the row (nothing for a locked or hidden track).
    virtual void doSelectAll(LTimelineTableView* table) = 0;
    virtual void cellWillStartLiveChangeVisibleRect() = 0;
    virtual void cellDidLiveChangeVisibleRect() = 0;
    virtual void cellDidEndChangeVisibleRect() = 0;
    virtual void cellWillStartLiveZoom() = 0;
    virtual void cellDidEndLiveZoom() = 0;
    virtual void layoutSubViews(bool animate, bool updateScrollerFrame) = 0;
    // The part of the document in view: from scrollX, as wide as the viewport.
    virtual void setVisibleDocumentRect(double scrollX, double viewportWidth) { (void)scrollX, (void)viewportWidth; }
    // The right end (points) of the row's content.
    virtual int64_t maxTime() const = 0;

    // ---- what the clip mouse tracking needs ----
    virtual bool trackLocked() const = 0;
    virtual bool trackHidden() const = 0;
    // Raises a clicked clip view above its siblings and to index 0 of clipCells.
    virtual void raiseClip(QWidget* clip) = 0;
    // 0 nothing, 1 seek inside the clip, 2 move.
    virtual int dragTypeForClipView(const QWidget* clip) const = 0;
    // The main media track's cell places moved clips itself: no snapping entries, no labels.
    virtual bool isMainMediaCell() const { return false; }
    // Seeking inside a clip (the media and overlay cells).
    virtual void seekSliceStart(QWidget* clip, QPointF point) { (void)clip, (void)point; }
    virtual void seekSliceUpdate(QWidget* clip, QSizeF total, QSizeF current) { (void)clip, (void)total, (void)current; }
    virtual void seekSliceEnd(QWidget* clip, QPointF point, bool confirm) { (void)clip, (void)point, (void)confirm; }
    // Moving clips: the cell's own images of the dragged views (the main media cell's).
    virtual void dragImagesStart(const TimelineClipViews& clips, QWidget* clicked, QPointF point) {
        (void)clips, (void)clicked, (void)point;
    }
    virtual void dragImagesUpdate(const TimelineClipViews& clips, QWidget* clicked, QSizeF total) {
        (void)clips, (void)clicked, (void)total;
    }
    virtual void dragImagesEnd(const TimelineClipViews& clips, QWidget* clicked, QPointF point, bool confirm) {
        (void)clips, (void)clicked, (void)point, (void)confirm;
    }
    // Reports to the cell's delegate (the main editor view); x already snapped to the ruler grid.
    virtual void reportClickSlice(QWidget* clip, double x) = 0;
    virtual void reportDoubleClickSlice(QWidget* clip, double x) = 0;
    virtual void reportDragClipBegin(QWidget* clip) = 0;
    virtual void reportDragClipUpdate(double rowPosition, double destTime) = 0;
    virtual void reportDragClipEnd(QWidget* clip) = 0;
    virtual void reportDragClipLeave(QWidget* clip) = 0;
    // The cell hands its mouse and key events to `tracking` from now on (before its own handling).
    virtual void installClipMouseTracking(std::unique_ptr<ClipMouseTracking> tracking) = 0;
};
