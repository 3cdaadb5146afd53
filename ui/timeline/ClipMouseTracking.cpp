/*
 * Turns the mouse events of one row cell into clicks, trims, seeks and moves of clips. A press
 * picks the clip, its edge and the kind of drag and enters Pressed, or Band when the table is to
 * handle it. Moves lead from Pressed to Started and then update the drag; a release, Escape or a
 * new press ends it. Trims and moves record their start state and work out each update from the
 * total distance since the press, snapping to the table's points. Direct and routed events meet in
 * moveTo and releaseAt.
 */
#include "timeline/ClipMouseTracking.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/LTimelineTableViewDelegate.h"

namespace {

// Moves the left edge and keeps the right one, so the width takes up the difference: a rect at 10
// with width 30 whose left goes to 15 gets width 25. A left beyond the right edge gives a negative
// width.
QRectF WithLeft(QRectF r, double x) {
    const double right = r.right();
    r.setX(x);
    r.setWidth(right - x);
    return r;
}

}  // namespace

ClipMouseTracking::ClipMouseTracking(LTimelineTableView* table, TimelineTableRowCell* cell) : table_(table), cell_(cell) {}

// The table may still hold a pointer to this object as its active tracking, which would dangle
// without this call.
ClipMouseTracking::~ClipMouseTracking() { detach(); }

void ClipMouseTracking::detach() {
    // Clears the registration only while it names this object, so ending this gesture cannot
    // remove another cell's tracking.
    if (table_ != nullptr && table_->activeClipTracking() == this) {
        table_->setActiveClipTracking(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Snapping

std::optional<TableSnapPoint> ClipMouseTracking::testPositionAutoAlign(
    double x, const std::optional<std::vector<TableSnapPoint>>& points) {
    if (!points.has_value()) {
        return std::nullopt;
    }
    // The first point in reach wins, not the nearest, so the order of the list decides between two
    // that are both close enough.
    for (const TableSnapPoint& point : *points) {
        if (std::fabs(point.position - x) < kSnapDistance) {
            return point;
        }
    }
    return std::nullopt;
}

std::optional<TableSnapPoint> ClipMouseTracking::testFrameAutoAlign(
    QRectF& frame, int direction, const std::optional<std::vector<TableSnapPoint>>& points) {
    // With direction 2 only the right edge may snap, with 1 only the left, and the opposite edge
    // stays where it is. The frame is changed only when a point is returned.
    const double x = frame.x();
    const double w = frame.width();
    if (direction == 2) {
        if (auto p = testPositionAutoAlign(x + w, points)) {
            frame.setWidth(p->position - x);
            return p;
        }
        return std::nullopt;
    }
    if (direction == 1) {
        if (auto p = testPositionAutoAlign(x, points)) {
            frame = WithLeft(frame, p->position);
            return p;
        }
        return std::nullopt;
    }
    // For other directions the whole frame shifts and keeps its width. The left edge is tried
    // first and wins if both are in reach; a frame 40 wide whose right edge catches a point at 200
    // lands at 160.
    if (auto p = testPositionAutoAlign(x, points)) {
        frame.moveLeft(p->position);
        return p;
    }
    if (auto p = testPositionAutoAlign(x + w, points)) {
        frame.moveLeft(p->position - w);
        return p;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Events

QPointF ClipMouseTracking::cellPoint(const QMouseEvent* event) const {
    // The row cell spans the viewport: its widget x plus the horizontal scroll is document x.
    return event->position() + QPointF(table_->horizontalOffset(), 0.0);
}

namespace {

// Cell and table points share their x, so only the row's top is added: 10 down in a row that
// begins at 120 is 130 in the table.
QPointF TablePoint(const LTimelineTableView& table, TimelineTableRowCell* cell, QPointF cellPoint) {
    const int row = table.rowForCell(cell->cellWidget());
    return cellPoint + QPointF(0.0, table.rectOfRow(row).y());
}

}  // namespace

bool ClipMouseTracking::mousePress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || table_ == nullptr) {
        return false;
    }
    const QPointF p = cellPoint(event);
    table_->setFocus(Qt::MouseFocusReason);
    if (tracking()) {
        // A press while one runs: the release of the running one never came.
        endGesture(true);
    }
    // Cleared ahead of the early returns below, so that a band or a double-click does not keep the
    // clip of the gesture before it.
    phase_ = Phase::Idle;
    clip_ = nullptr;
    block_ = nullptr;
    if (cell_->trackLocked() || cell_->trackHidden()) {
        // The table handles the press (its rubber band).
        table_->tableMousePress(TablePoint(*table_, cell_, p), event->button(), event->modifiers());
        // While the phase is Band, mouseMove and mouseRelease pass their points on to the table,
        // and the release sets it back to Idle.
        phase_ = Phase::Band;
        return true;
    }
    table_->selectRowIndexes(table_->rowForCell(cell_->cellWidget()), false);
    command_ = (event->modifiers() & Qt::ControlModifier) != 0;

    // The view seen under the pointer: where clips overlap, the one drawn on top.
    QWidget* hit = cell_->clipAtPoint(p);
    const TimelineClipViews clips = cell_->clipCells();
    const bool inClipCells = hit != nullptr && std::find(clips.begin(), clips.end(), hit) != clips.end();
    // direction_ is 1 to trim the left edge, 2 for the right edge and 0 for no trim. A nonzero
    // direction takes precedence over dragKind_, where 1 is a seek carried out by the cell and 2 a
    // move of the selected clips.
    direction_ = 0;
    dragKind_ = 0;
    if (hit != nullptr) {
        if (inClipCells) {
            cell_->raiseClip(hit);
            dragKind_ = cell_->dragTypeForClipView(hit);
        } else {
            dragKind_ = 2;
        }
        direction_ = cell_->clipClickPointCanResize(hit, p);
        if (!cell_->clipSelected(hit)) {
            table_->selectClips({hit}, command_);
            // A trim changes one clip, so the others leave the selection already at the press.
            if (direction_ == 1 || direction_ == 2) {
                table_->deselectClipsExcept(TimelineClipViews{hit});
            }
        } else if (command_ && direction_ == 0) {
            // Ctrl on a selected clip, away from its edges, takes it out: with A, B and C
            // selected, a Ctrl-press on B leaves A and C. The gesture still goes on with B, which
            // dragSlicesStart then adds to the move itself.
            TimelineClipViews rest = table_->selectedClips().value_or(TimelineClipViews());
            std::erase(rest, hit);
            table_->deselectClipsExcept(rest, true);
        } else if (direction_ == 1 || direction_ == 2) {
            table_->deselectClipsExcept(TimelineClipViews{hit});
        }
        table_->clearBlanks();
    }
    clip_ = hit;
    // Kept beside the view because the view may be rebuilt during the drag; clickedClip() uses the
    // block to find the new one.
    block_ = hit != nullptr ? cell_->clipBlock(hit) : nullptr;

    // Qt sends a double-click in place of the second press, so the first press and release have
    // already been handled. The phase stays Idle here, and no drag or click is prepared.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (cell_->blankFrame().contains(p)) {
            return true;
        }
        if (hit == nullptr) {
            table_->deselectClipsExcept(std::nullopt);
        }
        // hit may be null: a double-click on an empty part of the track is reported with its
        // position too.
        cell_->reportDoubleClickSlice(hit, table_->rulerView()->uniformPos(p.x()));
        return true;
    }
    if (hit == nullptr) {
        table_->tableMousePress(TablePoint(*table_, cell_, p), event->button(), event->modifiers());
        phase_ = Phase::Band;
        return true;
    }
    // Whether this becomes a click or a drag is decided by the moves that follow, so the press
    // only stores what both need. The table keeps the registration until detach().
    phase_ = Phase::Pressed;
    pressPoint_ = p;
    lastPoint_ = p;
    ignored_ = 0;
    firstResizeEvent_ = true;
    table_->setActiveClipTracking(this);
    return true;
}

bool ClipMouseTracking::mouseMove(QMouseEvent* event) {
    if (table_ == nullptr) {
        return false;
    }
    const QPointF q = cellPoint(event);
    if (phase_ == Phase::Band) {
        table_->tableMouseMove(TablePoint(*table_, cell_, q));
        return true;
    }
    if (!tracking()) {
        return false;
    }
    moveTo(q, event->buttons());
    return true;
}

QPointF ClipMouseTracking::cellPoint(QWidget* receiver, const QMouseEvent& event) const {
    QWidget* cell = cell_->cellWidget();
    // The event may have reached a widget other than the row's cell. Its local point then goes
    // through screen coordinates into the cell's, and the scroll offset makes it document x as in
    // the other overload. A null receiver counts as the cell.
    if (receiver == cell || receiver == nullptr || cell == nullptr) {
        return cellPoint(&event);
    }
    const QPointF global = receiver->mapToGlobal(event.position());
    return cell->mapFromGlobal(global) + QPointF(table_->horizontalOffset(), 0.0);
}

QPointF ClipMouseTracking::cellPointOfGlobal(QPointF global) const {
    QWidget* cell = cell_->cellWidget();
    const QPointF local = cell != nullptr ? cell->mapFromGlobal(global) : global;
    return local + QPointF(table_->horizontalOffset(), 0.0);
}

void ClipMouseTracking::routedMouseMoveAt(QPointF global, Qt::MouseButtons buttons) {
    if (table_ != nullptr && tracking()) {
        moveTo(cellPointOfGlobal(global), buttons);
    }
}

void ClipMouseTracking::routedMouseReleaseAt(QPointF global) {
    if (table_ != nullptr && tracking()) {
        releaseAt(cellPointOfGlobal(global));
    }
}

void ClipMouseTracking::routedMouseMove(QWidget* receiver, const QMouseEvent& event) {
    if (table_ != nullptr && tracking()) {
        moveTo(cellPoint(receiver, event), event.buttons());
    }
}

void ClipMouseTracking::routedMouseRelease(QWidget* receiver, const QMouseEvent& event) {
    if (table_ != nullptr && tracking() && event.button() == Qt::LeftButton) {
        releaseAt(cellPoint(receiver, event));
    }
}

void ClipMouseTracking::moveTo(QPointF q, Qt::MouseButtons buttons) {
    if (!(buttons & Qt::LeftButton)) {
        // The button is up: its release went elsewhere (another program, a window that closed).
        releaseAt(q);
        return;
    }
    // total runs from the press and current from the last move: pressed at 100, last seen at 130
    // and now at 135 gives 35 and 5. Trims and moves use total alone, so rounding in one update
    // does not carry into the next.
    const QSizeF total(q.x() - pressPoint_.x(), q.y() - pressPoint_.y());
    const QSizeF current(q.x() - lastPoint_.x(), q.y() - lastPoint_.y());
    lastPoint_ = q;
    startOrUpdate(total, current);
    // startOrUpdate calls into the cell and its reports, which may end the gesture, so the state
    // is tested again before scrolling.
    if (table_ != nullptr && tracking()) {
        table_->autoscroll(table_->viewportPointFromTable(TablePoint(*table_, cell_, q)));
    }
}

QWidget* ClipMouseTracking::clickedClip() {
    if (clip_ == nullptr && block_ != nullptr && table_ != nullptr) {
        // The old view is gone but its block is known, so the view now showing that block takes
        // over. In a started drag it must be marked as moving as well, since the mark was set on
        // the old view. With no view yet the result stays null, and callers have to allow for
        // that.
        if (QWidget* view = table_->timelineClipViewForObj(block_)) {
            clip_ = view;
            if (TimelineTableRowCell* owner = table_->rowCellOfClip(view); owner != nullptr && phase_ == Phase::Started) {
                owner->setClipMoving(view, true);
            }
        }
    }
    return clip_;
}

void ClipMouseTracking::startOrUpdate(QSizeF total, QSizeF current) {
    QWidget* clip = clickedClip();
    if (clip == nullptr && !(phase_ == Phase::Started && dragKind_ == 2)) {
        return;  // a move goes on while its clip's view is rebuilt; a trim or a seek waits for it
    }
    if (direction_ != 0) {
        // A trim starts with the first move, without the ignored moves of the other drags. That
        // move only records the start state; its distance is not lost, because the next update
        // takes the total from the press.
        if (phase_ == Phase::Pressed) {
            table_->deselectClipsExcept(TimelineClipViews{clip});
            resizeSliceStart(clip, direction_, pressPoint_);
            phase_ = Phase::Started;
        } else {
            resizeSliceUpdate(clip, direction_, total);
        }
        return;
    }
    if (phase_ == Phase::Pressed) {
        // The first kIgnoredDrags moves are only counted, the next one starts the drag and the one
        // after it brings the first update. A release during the count still ends as a click, so a
        // slight shake of the hand moves nothing.
        if (ignored_ < kIgnoredDrags) {
            ++ignored_;
            return;
        }
        if (dragKind_ == 1) {
            cell_->seekSliceStart(clip, pressPoint_);
        } else if (dragKind_ == 2) {
            dragSlicesStart(clip);
        }
        phase_ = Phase::Started;
        return;
    }
    if (dragKind_ == 1) {
        cell_->seekSliceUpdate(clip, total, current);
    } else if (dragKind_ == 2) {
        dragSlicesUpdate(clip, total);
    }
}

bool ClipMouseTracking::mouseRelease(QMouseEvent* event) {
    if (table_ == nullptr || event->button() != Qt::LeftButton) {
        return false;
    }
    const QPointF q = cellPoint(event);
    if (phase_ == Phase::Band) {
        phase_ = Phase::Idle;
        table_->tableMouseRelease(TablePoint(*table_, cell_, q));
        return true;
    }
    if (!tracking()) {
        return false;
    }
    releaseAt(q);
    return true;
}

void ClipMouseTracking::releaseAt(QPointF q) {
    if (phase_ == Phase::Started) {
        // The ends of a seek and of a move read lastPoint_. No update runs for the release point
        // itself, so a trim keeps the edge found by the last move.
        lastPoint_ = q;
        finish(true);
    } else if (phase_ == Phase::Pressed) {
        click(q);
    }
}

// Ends the gesture without a release event. With confirm a started drag keeps what its last update
// reached, as mousePress wants for a drag left running; without it the drag is cancelled as by
// Escape.
void ClipMouseTracking::endGesture(bool confirm) {
    if (table_ == nullptr) {
        return;
    }
    if (phase_ == Phase::Started) {
        if (confirm) {
            finish(true);
        } else {
            cancelByEscape();
        }
    } else if (phase_ == Phase::Pressed) {
        // Nothing started: the press ends without a click.
        phase_ = Phase::Idle;
        detach();
        table_->stopAutoscroll();
    }
}

bool ClipMouseTracking::keyPress(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || table_ == nullptr) {
        return false;
    }
    if (phase_ == Phase::Started) {
        cancelByEscape();
        return true;
    }
    // Escape before the drag has started counts as a click at the last point, whereas endGesture
    // drops such a press.
    if (phase_ == Phase::Pressed) {
        click(lastPoint_);
        return true;
    }
    return false;
}

void ClipMouseTracking::cancelByEscape() {
    QWidget* clip = clickedClip();
    if (clip != nullptr) {
        // One update with no movement, then the operation ends unconfirmed.
        if (direction_ != 0) {
            resizeSliceUpdate(clip, direction_, QSizeF(0, 0));
        } else if (dragKind_ == 1) {
            cell_->seekSliceUpdate(clip, QSizeF(0, 0), QSizeF(0, 0));
        } else if (dragKind_ == 2) {
            dragSlicesUpdate(clip, QSizeF(0, 0));
        }
    }
    // Runs even when the clip's view cannot be found, because the table's registration, the
    // autoscroll and the pointer's marks have to be cleared in that case too.
    finish(false);
}

void ClipMouseTracking::click(QPointF point) {
    // The gesture is closed before anything is reported, so a handler that reacts to the click
    // finds the phase Idle and the table without this tracking.
    phase_ = Phase::Idle;
    detach();
    table_->stopAutoscroll();
    QWidget* clip = clickedClip();
    // A Ctrl-click only changed the selection.
    if (!command_) {
        // The selection shrinks to the clicked clip here and not at the press. With A and B
        // selected, a press on A keeps both so that a drag can move both; only a release without a
        // drag leaves A alone.
        table_->deselectClipsExcept(TimelineClipViews{clip});
        cell_->reportClickSlice(clip, table_->rulerView()->uniformPos(point.x()));
    }
}

void ClipMouseTracking::finish(bool confirm) {
    QWidget* clip = clickedClip();
    phase_ = Phase::Idle;
    detach();
    table_->stopAutoscroll();
    if (direction_ != 0) {
        resizeSliceEnd(clip, direction_, confirm);
    } else if (dragKind_ == 1) {
        cell_->seekSliceEnd(clip, lastPoint_, confirm);
    } else if (dragKind_ == 2) {
        dragSlicesEnd(clip, confirm);
    }
    // Emitted for confirmed and cancelled drags alike, after their end has been handled, but not
    // for a plain click.
    Q_EMIT table_->didEndLiveScroll();
}

void ClipMouseTracking::showSnapLines(bool begin, std::vector<LTimelinePointer::SnapLine> lines) {
    // Copied before the list is moved into the pointer view below, after which lines no longer
    // holds it.
    lastSnapLines_ = lines;
    if (begin) {
        table_->pointerView()->displaySnapLineBegin(std::move(lines));
    } else {
        table_->pointerView()->displaySnapLineUpdate(std::move(lines));
    }
}

void ClipMouseTracking::endSnapLines() {
    lastSnapLines_.clear();
    table_->pointerView()->displaySnapLineEnd();
}

// ---------------------------------------------------------------------------------------------
// Trimming

void ClipMouseTracking::resizeSliceStart(QWidget* clip, int direction, QPointF point) {
    (void)point;
    const QRectF frame = cell_->clipFrame(clip);
    resizeStart_ = {frame, cell_->clipStartTime(clip), cell_->clipEndTime(clip)};
    // Starting out equal to resizeStart_, the update state gives a difference of zero if the drag
    // ends before its first update, and so no trim.
    resizeUpdate_ = resizeStart_;
    cell_->setClipMoving(clip, true);
    LTimelinePointer* pointer = table_->pointerView();
    pointer->resizeStartInRect(table_->pointerRectFromTable(TablePointRect(frame)));
    const double edge = direction == 1 ? frame.x() : frame.right();
    showSnapLines(true, {LTimelinePointer::SnapLine{edge, table_->timeLabel(table_->rulerView()->msecFromPos(edge)), false}});
}

QRectF ClipMouseTracking::TablePointRect(const QRectF& cellRect) const {
    const int row = table_->rowForCell(cell_->cellWidget());
    return cellRect.translated(0.0, table_->rectOfRow(row).y());
}

void ClipMouseTracking::resizeSliceUpdate(QWidget* clip, int direction, QSizeF total) {
    // Any other direction leaves resizeUpdate_ as it was, so that resizeSliceEnd finds no change.
    if (direction != 1 && direction != 2) {
        return;
    }
    LTimelineRulerView* ruler = table_->rulerView();
    const double dx = total.width();
    // The range holds the times the dragged edge may take, from location to location + length; lo
    // and hi are the same limits as document positions.
    const TLWRange range = cell_->clipResizeRange(clip, direction == 2 ? 2 : 1, table_->resizeAdjustSpeed());
    const double lo = ruler->posFromMsec(range.location);
    const double hi = lo + ruler->pixelsFromMsec(range.length);
    const QRectF start = resizeStart_.frame;
    QRectF frame = start;
    // The edge held at a limit stands at the limit's own time, and an edge that did not move keeps
    // its time: neither is read back from rounded pixels, so a drag that changes nothing makes no
    // trim.
    std::optional<double> heldTime;
    if (direction == 2) {
        // The limits apply to the right edge, not the width. With the clip at 100, 50 wide, dx 30
        // and hi 170, the edge would reach 180, so the width becomes 70 and the time is the end of
        // the range.
        double w = start.width() + dx;
        if (start.x() + w > hi) {
            w = hi - start.x();
            heldTime = range.location + range.length;
        } else if (start.x() + w < lo) {
            w = lo - start.x();
            heldTime = range.location;
        }
        frame.setWidth(ruler->uniformPixels(w));
        // This test comes after the limits and overrides their time: an edge that ends less than
        // half a pixel from its start gets its exact original frame and time back.
        if (std::fabs(frame.width() - start.width()) < 0.5) {
            frame.setWidth(start.width());
            heldTime = resizeStart_.end;
        }
    } else {
        double x = start.x() + dx;
        if (x > hi) {
            x = hi;
            heldTime = range.location + range.length;
        } else if (x < lo) {
            x = lo;
            heldTime = range.location;
        }
        x = ruler->uniformPos(x);
        // The same rule as for the right edge, applied to the position because here the left edge
        // moves and the width follows from it.
        if (std::fabs(x - start.x()) < 0.5) {
            x = start.x();
            heldTime = resizeStart_.start;
        }
        frame = WithLeft(start, x);
    }
    const auto snap = testFrameAutoAlign(frame, direction, table_->timestampsOfTableView());
    const double edge = direction == 1 ? frame.x() : frame.right();
    // A snap point's own time comes first, then the time of a limit or of the unmoved edge. Only a
    // freely dragged edge takes its time from the pixel position.
    const double edgeTime = snap.has_value() ? snap->time : heldTime.has_value() ? *heldTime : ruler->msecFromPos(edge);
    if (direction == 1) {
        resizeUpdate_.start = edgeTime;
    } else {
        resizeUpdate_.end = edgeTime;
    }
    resizeUpdate_.frame = frame;

    QRectF r = table_->pointerRectFromTable(TablePointRect(frame));
    double labelPosition = direction == 1 ? r.x() : r.right();
    const double origin = ruler->originOffset();
    if (r.x() < origin) {
        // Cut at the time origin: the part left of it is dropped.
        r = WithLeft(r, origin);
        labelPosition = r.right();
    }
    LTimelinePointer* pointer = table_->pointerView();
    pointer->resizeUpdate(r);
    const double labelTime = snap.has_value() ? snap->time : ruler->msecFromPos(labelPosition);
    showSnapLines(false, {LTimelinePointer::SnapLine{labelPosition, table_->timeLabel(labelTime), snap.has_value()}});
}

void ClipMouseTracking::resizeSliceEnd(QWidget* clip, int direction, bool confirm) {
    // A change of 1 ms or less counts as none. From a start of 2000, an update to 2001 makes no
    // trim, while one to 2500 on the left edge passes a delta of 500; a negative delta moves the
    // edge earlier.
    if (clip != nullptr && confirm &&
        (std::fabs(resizeUpdate_.start - resizeStart_.start) > 1.0 || std::fabs(resizeUpdate_.end - resizeStart_.end) > 1.0)) {
        const int edge = direction == 1 || direction == 2 ? direction : 0;
        const double delta = direction == 1   ? resizeUpdate_.start - resizeStart_.start
                             : direction == 2 ? resizeUpdate_.end - resizeStart_.end
                                              : 0.0;
        cell_->clipResize(clip, edge, delta, table_->resizeAdjustSpeed());
    }
    // The pointer's marks are removed whether the trim was confirmed, cancelled or lost its view;
    // only the moving flag needs a view to act on.
    LTimelinePointer* pointer = table_->pointerView();
    pointer->resizeEnd();
    endSnapLines();
    if (clip != nullptr) {
        cell_->setClipMoving(clip, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Moving

void ClipMouseTracking::dragSlicesStart(QWidget* clip) {
    cell_->setClipMoving(clip, true);
    cell_->reportDragClipBegin(clip);
    // In the main media cell a move has no outlines, no snapping and no lines at the clip's edges.
    const bool snap = !cell_->isMainMediaCell();
    std::vector<MoveEntry> entries;
    std::vector<QPainterPath> outlines;
    // Besides building the entry this adds the clip's outline when snapping is on, so it must run
    // once per clip. The row is taken from the owner, since selected clips may lie in other rows
    // than the clicked one.
    const auto entryOf = [&](QWidget* view, TimelineTableRowCell* owner) {
        const QRectF frame = owner->clipFrame(view);
        if (snap) {
            const int row = table_->rowForCell(owner->cellWidget());
            QPainterPath outline;
            outline.addRect(table_->pointerRectFromTable(frame.translated(0.0, table_->rectOfRow(row).y())));
            outlines.push_back(outline);
        }
        return MoveEntry{frame, snap, owner->clipStartTime(view), owner->clipEndTime(view)};
    };
    bool clickedIn = false;
    for (QWidget* view : table_->selectedClips().value_or(TimelineClipViews())) {
        TimelineTableRowCell* owner = table_->rowCellOfClip(view);
        if (owner == nullptr) {
            continue;
        }
        if (view == clip) {
            entries.insert(entries.begin(), entryOf(view, owner));
            clickedIn = true;
        } else {
            entries.push_back(entryOf(view, owner));
        }
    }
    if (!clickedIn) {
        // The clicked clip always leads the move.
        entries.insert(entries.begin(), entryOf(clip, cell_));
    }
    moveStartFrames_ = std::move(entries);
    LTimelinePointer* pointer = table_->pointerView();
    pointer->displayBezierPaths(std::move(outlines));
    showSnapLines(true, {});
    // The entries cover the selected clips of all rows, but the image drag takes only those of
    // this cell: with A and B here and C in another row there are three entries and two moved
    // views. The clicked clip is added if the selection lacks it.
    movedViews_.clear();
    bool clickedMoves = false;
    for (QWidget* view : table_->selectedClips().value_or(TimelineClipViews())) {
        if (table_->rowCellOfClip(view) == cell_) {
            movedViews_.emplace_back(view);
            clickedMoves = clickedMoves || view == clip;
        }
    }
    if (!clickedMoves) {
        movedViews_.insert(movedViews_.begin(), QPointer<QWidget>(clip));
    }
    cell_->dragImagesStart(movedViews(), clip, pressPoint_);
}

TimelineClipViews ClipMouseTracking::movedViews() const {
    TimelineClipViews views;
    for (const QPointer<QWidget>& view : movedViews_) {
        // A view destroyed since the drag began has turned its QPointer null and is left out, so
        // the list may shrink during a drag.
        if (view != nullptr) {
            views.push_back(view.data());
        }
    }
    return views;
}

void ClipMouseTracking::dragSlicesUpdate(QWidget* clip, QSizeF total) {
    // Holds back updates outside dragSlicesStart and dragSlicesEnd, and ensures that front() below
    // has an entry to return.
    if (!moveStartFrames_.has_value() || moveStartFrames_->empty()) {
        return;
    }
    // The images follow the plain mouse distance; snapping, worked out below, affects only the
    // reported time and the lines.
    cell_->dragImagesUpdate(movedViews(), clip, total);
    const std::vector<MoveEntry>& entries = *moveStartFrames_;
    LTimelineRulerView* ruler = table_->rulerView();
    const auto points = table_->timestampsOfTableView();
    const double dx = total.width();
    const double dy = total.height();
    const MoveEntry& first = entries.front();
    const double firstStart = first.start;
    QRectF F = first.frame.translated(dx, dy);
    double snapPos = kNoSnap;
    double snapTime = kNoSnap;
    double destTime = kNoSnap;
    // The entries are tried in order, the clicked clip first, and the first edge in reach settles
    // the snap for the whole group.
    for (const MoveEntry& e : entries) {
        if (!e.snap) {
            continue;
        }
        const QRectF g = e.frame.translated(dx, 0.0);
        const double d = e.frame.x() - first.frame.x();
        if (auto p = testPositionAutoAlign(g.left(), points)) {
            snapPos = p->position;
            snapTime = p->time;
            // The snap is carried back to the clicked clip. If that clip began at x 100 and 1000
            // ms and this one at 300 and 3000 ms, a catch at 350 and 3500 ms puts the clicked clip
            // at 150 and 1500 ms.
            destTime = p->time - (e.start - firstStart);
            F.moveLeft(p->position - d);
            break;
        }
        if (auto p = testPositionAutoAlign(g.right(), points)) {
            snapPos = p->position;
            snapTime = p->time;
            // For a right edge the span runs from the clicked clip's start to this clip's end: a
            // clicked clip from 1000 to 1400 ms whose end catches 3500 ms starts at 3100 ms.
            destTime = p->time - (e.end - firstStart);
            F.moveLeft(p->position - g.width() - d);
            break;
        }
    }
    // The clicked clip's centre decides the row.
    const QPointF centre = TablePointRect(QRectF(F.x(), F.y() + F.height() / 2.0, 0.0, 0.0)).topLeft();
    const double originX = ruler->originOffset();
    for (int i = 0; i < table_->numberOfRows(); ++i) {
        const QRectF R = table_->rectOfRow(i);
        // The bounds are half-open, so a centre on the border of two touching rows belongs to the
        // lower one, and the height test keeps the division below from dividing by zero. If no row
        // matches, this move is not reported.
        if (originX >= R.x() && originX < R.right() && centre.y() >= R.y() && centre.y() < R.bottom() && R.height() > 0) {
            // The whole part is the row and the fraction the depth within it: a centre at 150 in
            // row 2, which spans 120 to 160, gives 2.75.
            const double rowPosition = (centre.y() - R.y()) / R.height() + i;
            // Below zero means that no snap gave a time, so it is read from the frame's left edge.
            // kNoSnap has to be negative for this test, and for the one on snapTime further down,
            // to work.
            if (destTime < 0.0) {
                destTime = ruler->msecFromPos(F.x());
            }
            cell_->reportDragClipUpdate(rowPosition, destTime);
            break;
        }
    }
    std::vector<LTimelinePointer::SnapLine> lines;
    if (entries.size() < 2) {
        // The owner and the frame are read after the report above, so the two lines stand at the
        // edges the clip has now, which may be in another row. A line is highlighted when the snap
        // position lies at its edge.
        TimelineTableRowCell* owner = clip != nullptr ? table_->rowCellOfClip(clip) : nullptr;
        if (!cell_->isMainMediaCell() && owner != nullptr) {
            const QRectF now = owner->clipFrame(clip);
            lines.push_back({now.x(), table_->timeLabel(owner->clipStartTime(clip)),
                             std::fabs(snapPos - now.x()) < kHighlightTolerance});
            lines.push_back({now.right(), table_->timeLabel(owner->clipEndTime(clip)),
                             std::fabs(snapPos - now.right()) < kHighlightTolerance});
        }
    } else if (snapTime > -0.00001) {
        // A group shows a single line where it caught and none otherwise. The bound just below
        // zero lets a snap at time 0 count.
        lines.push_back({snapPos, table_->timeLabel(snapTime), true});
    }
    // An empty list is passed on as well, so that lastSnapLines_ does not keep the lines of an
    // earlier move.
    showSnapLines(false, std::move(lines));
}

void ClipMouseTracking::dragSlicesEnd(QWidget* clip, bool confirm) {
    if (clip != nullptr) {
        // The clip's view may be one rebuilt in another row.
        TimelineTableRowCell* owner = table_->rowCellOfClip(clip);
        (owner != nullptr ? owner : cell_)->setClipMoving(clip, false);
    }
    // From here on a late dragSlicesUpdate returns at its first test. movedViews_ is cleared only
    // after dragImagesEnd, which still needs the list.
    moveStartFrames_.reset();
    cell_->dragImagesEnd(movedViews(), clip, lastPoint_, confirm);
    movedViews_.clear();
    if (confirm) {
        cell_->reportDragClipEnd(clip);
    } else {
        cell_->reportDragClipLeave(clip);
    }
    LTimelinePointer* pointer = table_->pointerView();
    pointer->displayBezierPaths(std::nullopt);
    endSnapLines();
    // The selection is reported after confirmed and cancelled moves alike, once the end or leave
    // report has been made; a table without a delegate skips this.
    if (LTimelineTableViewDelegate* delegate = table_->delegate()) {
        delegate->timelineTableViewSelectionChanged(table_, table_->selectedClips());
    }
    table_->resetTimelineScrollRect();
}
