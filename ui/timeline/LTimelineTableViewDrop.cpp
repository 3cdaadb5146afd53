// The track table as a drop target for the media library, its context menu and its edit actions.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

#include <cmath>

#include "controls/MenuRunner.h"
#include "library/AppNodes.h"
#include "library/VEResourceViewController.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/LTimelineTableViewDelegate.h"
#include "util/Localize.h"
#include "util/DragTypes.h"

// Returns a reference to one static list. dragEnterEvent takes begin() and end() from two separate
// calls, which only works because both refer to the same object.
const QStringList& LTimelineTableView::draggedTypes() {
    static const QStringList types = {
        kVideoDragType, kTextTitleDragType,   kTextOpenerDragType, kTextRemarkDragType, kAudioDragType,
        kVideoEffectDragType, kImageDragType, kTransitionDragType, kFolderDragType};
    return types;
}

// A drag that carries several types yields the nodes of each, in the order of draggedTypes(). Null
// data gives an empty list, which dragLeaveEvent relies on when dragData_ no longer points to
// anything.
LibraryNodeList LTimelineTableView::draggedMediaNodes(const QMimeData* data) {
    LibraryNodeList nodes;
    if (data == nullptr) {
        return nodes;
    }
    // The library reads its own drag data only: this process's token, every index checked against
    // the grid and a node whose identity changed since the drag began skipped.
    for (const QString& type : draggedTypes()) {
        if (data->hasFormat(type)) {
            nodes += VEResourceViewController::draggedNodes(data, type);
        }
    }
    return nodes;
}

// Finds the row from the pointer's y and the time from its x, then lets a snap point replace the
// time. Only the first node counts for snapping, even when several are dragged.
LTimelineTableView::DropTarget LTimelineTableView::dropTargetAt(const QPointF& p, const LibraryNodeList& nodes) const {
    DropTarget target;
    // The item's left edge is taken 20 points left of the pointer.
    const double x0 = p.x() - 20.0;
    // A fixed x just right of the ruler's origin stands in for the pointer's x, so the pointer's
    // height alone picks the row.
    const double testX = ruler_->originOffset() + 3.0;
    for (int i = 0; i < numberOfRows(); ++i) {
        const QRectF R = rectOfRow(i);
        if (testX >= R.x() && testX < R.x() + R.width() && p.y() >= R.y() && p.y() < R.y() + R.height() && R.height() > 0) {
            // Row index plus fraction: 30 points down in row 2 with a height of 120 gives 2.25. A
            // y on the edge shared by two rows belongs to the row that starts there.
            target.rowPosition = i + (p.y() - R.y()) / R.height();
            break;
        }
    }
    // The unsnapped time, kept when no snap point is close enough.
    target.time = ruler_->msecFromPos(x0);
    const std::shared_ptr<ILibraryNode> first = nodes.isEmpty() ? nullptr : nodes.front();
    AppNodeBase* node = AppNode(first.get());
    if (dynamic_cast<AppVideoTransNode*>(node) != nullptr) {
        return target;  // a transition never snaps
    }
    const auto points = timestampsOfTableView();
    if (!points.has_value()) {
        return target;
    }
    // The node's duration is scaled to the milliseconds the ruler works in, so 2.5 becomes 2500.
    // Without a node the length is 0.
    const double durationMs = node != nullptr ? static_cast<double>(node->duration()) * 1000.0 : 0.0;
    const double x1 = x0 + ruler_->pixelsFromMsec(durationMs);
    const QRectF V = visibleRect();
    // The first point in reach wins, not the nearest one, so the order of timestampsOfTableView()
    // matters. For each point the left edge is tried before the right edge.
    for (const TableSnapPoint& s : *points) {
        if (s.position < V.x() || s.position > V.x() + V.width()) {
            continue;  // points outside the visible area never attract
        }
        if (std::fabs(s.position - x0) < kSnapDistance) {
            target.time = s.time;
            target.snap = s;
            break;
        }
        if (std::fabs(s.position - x1) < kSnapDistance) {
            // The right edge meets the point, but the time still names the left edge: a point at
            // 5000 ms and an item of 2000 ms give 3000. The snap keeps the point itself, so the
            // line is drawn at the right edge.
            target.time = s.time - durationMs;
            target.snap = s;
            break;
        }
    }
    // Over the upper part of row 0, such as 0.5, no line shows; at the top of row 1, which is 1.0,
    // it does. The time stays snapped either way.
    target.showLine = target.rowPosition > 0.999 && target.snap.has_value();
    return target;
}

void LTimelineTableView::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    const bool offered = data != nullptr && std::any_of(draggedTypes().begin(), draggedTypes().end(),
                                                        [data](const QString& type) { return data->hasFormat(type); });
    if (!offered) {
        event->ignore();
        return;
    }
    // Accepted so that the movements arrive; whether a drop is possible is decided by them.
    event->accept();
    // Kept because a leave event carries no mime data, while dragLeaveEvent still has to tell the
    // delegate which nodes are leaving.
    dragData_ = const_cast<QMimeData*>(data);
    if (delegate_ != nullptr && delegate_->timelineTableViewDragMediaEnter(this, draggedMediaNodes(data))) {
        // Starts the snap line display with no line in it; dragMoveEvent fills it and endDrag
        // closes it.
        pointer_->displaySnapLineBegin({});
        event->setDropAction(Qt::CopyAction);
    } else {
        event->setDropAction(Qt::IgnoreAction);
    }
}

void LTimelineTableView::dragMoveEvent(QDragMoveEvent* event) {
    // The nodes are read anew on each movement, as the target depends on the first node's kind and
    // length.
    const LibraryNodeList nodes = draggedMediaNodes(event->mimeData());
    const DropTarget target = dropTargetAt(tablePointFromViewport(event->position()), nodes);
    if (delegate_ == nullptr) {
        event->ignore();
        return;
    }
    // showLine is only set together with a snap point, so dereferencing target.snap is valid here.
    if (target.showLine) {
        pointer_->displaySnapLineUpdate({LTimelinePointer::SnapLine{target.snap->position, timeLabel(target.snap->time), true}});
    } else {
        pointer_->displaySnapLineUpdate({});
    }
    // The delegate receives the snapped time and answers for this movement only; a refusal here
    // does not prevent a later position from being accepted.
    if (delegate_->timelineTableViewDragMediaUpdate(this, target.rowPosition, target.time)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void LTimelineTableView::dragLeaveEvent(QDragLeaveEvent* event) {
    (void)event;
    // Must come before endDrag(), which clears the dragData_ that the nodes are read from.
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewDragMediaLeave(this, draggedMediaNodes(dragData_.data()));
    }
    endDrag();
}

void LTimelineTableView::dropEvent(QDropEvent* event) {
    const LibraryNodeList nodes = draggedMediaNodes(event->mimeData());
    // The delegate gets no position with the drop, so the row and time it was last given by
    // timelineTableViewDragMediaUpdate have to serve.
    if (delegate_ != nullptr && delegate_->timelineTableViewDragMediaEnd(this, nodes)) {
        // Only a handled drop reports the selection; a refused one leaves the delegate's view of
        // it alone.
        delegate_->timelineTableViewSelectionChanged(this, selectedClips());
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    endDrag();
}

// Common end of a leave and a drop. It also runs when the delegate refused the drag on entry, so
// the snap line can be ended without having been begun.
void LTimelineTableView::endDrag() {
    dragData_ = nullptr;
    pointer_->displaySnapLineEnd();
}

// ---------------------------------------------------------------------------------------------
// The context menu

std::unique_ptr<QMenu> LTimelineTableView::menuForEvent() {
    auto menu = std::make_unique<QMenu>();
    // The action is stored on the item and read back when it is triggered, not captured by the
    // handler. This lets menuWillOpen disarm an item by overwriting its action with None, which
    // then falls through to the default case.
    const auto add = [this, &menu](const QString& key, Action action, int tag) {
        QAction* item = menu->addAction(LocalizedString(key));
        item->setProperty("tableAction", static_cast<int>(action));
        item->setProperty("tag", tag);
        connect(item, &QAction::triggered, this, [this, item] {
            switch (static_cast<Action>(item->property("tableAction").toInt())) {
                case Action::Play:
                    play();
                    break;
                case Action::ContextPaste:
                    contextMenuPaste();
                    break;
                case Action::AddMarker:
                    contextMenuAddTimelineMarker();
                    break;
                case Action::Delete:
                    deleteSelection();
                    break;
                default:
                    break;
            }
        });
    };
    add(QStringLiteral("Play Timeline"), Action::Play, kTagPlayTimeline);
    menu->addSeparator();
    add(QStringLiteral("Paste"), Action::ContextPaste, kTagPaste);
    add(QStringLiteral("Add Marker in Timeline"), Action::AddMarker, kTagAddTimelineMarker);
    menu->addSeparator();
    add(QStringLiteral("Delete"), Action::Delete, kTagDelete);
    return menu;
}

// Relies on rightClickedPos_, so openContextMenu has to store the point first. A click outside the
// rows leaves the cell null.
void LTimelineTableView::menuWillOpen(QMenu* menu) {
    const int row = rowAtPoint(rightClickedPos_);
    QWidget* cell = row >= 0 ? viewAtRow(row) : nullptr;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator()) {
            continue;
        }
        const int tag = item->property("tag").toInt();
        // A refused item loses its action and stays disabled; the others are validated.
        bool enabled = validateAction(item);
        if (tag == kTagPlayTimeline) {
            // Playing needs at least one clip, counted over the cells that exist now; rows without
            // a cell add nothing.
            size_t clips = 0;
            for (TimelineTableRowCell* each : existingCells()) {
                clips += each->clipCells().size();
            }
            enabled = clips > 0;
        } else if (tag == kTagPaste) {
            enabled = delegate_ != nullptr &&
                      delegate_->timelineTableViewCanAcceptPaste(this, cell, rightClickedPos_.x() - ruler_->originOffset());
        } else if (tag == kTagAddTimelineMarker) {
            enabled = delegate_ != nullptr && delegate_->timelineTableViewCanAddMarker(this, ruler_->markerLocation());
        }
        if (!enabled) {
            item->setProperty("tableAction", static_cast<int>(Action::None));
        }
        item->setEnabled(enabled);
    }
}

// The order matters: the point is stored, the menu built, its items validated against that point,
// then shown. The menu is destroyed when this method returns, so it must be finished by then.
void LTimelineTableView::openContextMenu(const QPointF& tablePoint) {
    rightClickedPos_ = tablePoint;
    std::unique_ptr<QMenu> menu = menuForEvent();
    menuWillOpen(menu.get());
    CurrentMenuRunner().popUp(*menu, viewport(), viewportPointFromTable(tablePoint).toPoint());
}

// One set of rules for the context menu, refreshEditActions and performEditAction. The latter two
// pass tag 0.
bool LTimelineTableView::validateMenuItem(Action action, int tag) const {
    switch (action) {
        case Action::Delete:
        case Action::Copy:
        case Action::Cut:
            return hasSelectedClips();
        case Action::Paste:
            // Asked without a cell and with x 0, since an edit action has no click position to
            // offer.
            return delegate_ != nullptr &&
                   delegate_->timelineTableViewCanAcceptPaste(const_cast<LTimelineTableView*>(this), nullptr, 0.0);
        case Action::SelectAll:
            return true;
        case Action::Undo:
        case Action::Redo:
            // Without a delegate undo and redo count as available, and triggering them then does
            // nothing.
            return delegate_ == nullptr ||
                   delegate_->timelineTableViewCanUndo(const_cast<LTimelineTableView*>(this), action == Action::Redo);
        case Action::None:
            return false;
        default:
            // Actions with no case of their own are judged by tag alone, and tag 0 is not among
            // those accepted.
            return tag == 1000 || tag == 1004 || tag == 1006 || tag == 2001 || tag == 1014;
    }
}

bool LTimelineTableView::validateAction(const QAction* action) const {
    if (action == nullptr) {
        return false;
    }
    // An item lacking either property reads as 0 for it, because toInt() on an invalid QVariant
    // returns 0.
    return validateMenuItem(static_cast<Action>(action->property("tableAction").toInt()), action->property("tag").toInt());
}

// Returns null for an action that has no entry in actions_, which performEditAction checks before
// use.
QAction* LTimelineTableView::editAction(Action action) const {
    for (const auto& [each, qaction] : actions_) {
        if (each == action) {
            return qaction;
        }
    }
    return nullptr;
}

// The enabled states hold only as of this call, so it has to be repeated after the selection or
// the undo state changes.
void LTimelineTableView::refreshEditActions() {
    for (const auto& [action, qaction] : actions_) {
        qaction->setEnabled(validateMenuItem(action, 0));
    }
}

void LTimelineTableView::performEditAction(Action action) {
    QAction* item = editAction(action);
    if (item != nullptr && validateMenuItem(action, 0)) {
        // QAction ignores trigger() while disabled, and the state left by the last refresh may be
        // out of date. Once validation has passed, the item is therefore enabled first.
        item->setEnabled(true);
        item->trigger();
    }
}

// ---------------------------------------------------------------------------------------------
// Actions

void LTimelineTableView::play() {
    // The start comes from the stored right click, not from the ruler's marker.
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewPlay(this, rightClickedPos_.x());
    }
}

void LTimelineTableView::contextMenuPaste() {
    // The row is looked up again from the stored point when the item is chosen. Outside the rows
    // this becomes a plain paste(), which passes no position.
    const int row = rowAtPoint(rightClickedPos_);
    if (row < 0) {
        paste();
        return;
    }
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewPasteAt(this, viewAtRow(row), rightClickedPos_.x());
    }
}

void LTimelineTableView::contextMenuAddTimelineMarker() {
    // Uses the ruler's marker, not the clicked point, in line with what menuWillOpen asked the
    // delegate about.
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewAddMarker(this, ruler_->markerLocation());
    }
}

// Like the other edit actions below, this changes nothing itself: the delegate does the work, and
// without one the call has no effect.
void LTimelineTableView::undo() {
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewUndo(this);
    }
}

void LTimelineTableView::redo() {
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewRedo(this);
    }
}

// Passes only the table, so the delegate has to know the selected clips by itself.
void LTimelineTableView::deleteSelection() {
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewDelete(this);
    }
}

void LTimelineTableView::copy() {
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewCopy(this);
    }
}

void LTimelineTableView::cut() {
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewCut(this);
    }
}

// Names no cell or position, leaving the delegate to decide where the clips go.
void LTimelineTableView::paste() {
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewPaste(this);
    }
}

// Both names end in the same delegate message, whose default body does nothing.
void LTimelineTableView::split() { splitAll(); }

void LTimelineTableView::splitAll() {
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewSplitAll(this);
    }
}
