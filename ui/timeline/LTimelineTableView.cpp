// The track table: rows and their cells, scrolling over the document, the mouse on empty space
// (row selection, rubber band, blank), keys, zoom, content size and snap points. Drops, the context
// menu and the edit actions are in LTimelineTableViewDrop.cpp.
#include "timeline/LTimelineTableView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/TimeText.h"
#include "bridge/TimelineWrapper.h"
#include "model/GraphicItemStatus.h"
#include "model/MainTimeline.h"
#include "timeline/ClipMouseTracking.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableViewDelegate.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

// The widest a widget may be.
constexpr double kMaxWidgetSize = 16777215.0;

// Holds at most one pending call. Starting again while one waits replaces the closure and restarts
// the delay, so a series of starts ends in a single run after the last of them.
class TimerCall : public TimelineDeferredCall {
public:
    TimerCall() {
        timer_.setSingleShot(true);
        // The lambda captures this, and the timer that fires it is a member, so the connection
        // goes away together with the object it points to.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (call_) {
                // The closure is moved out and the slot emptied before it runs. A call that starts
                // a new one from inside itself would otherwise have the new closure wiped or
                // overwritten while it still executes.
                auto call = std::move(call_);
                call_ = nullptr;
                call();
            }
        });
    }
    void start(int delayMs, std::function<void()> call) override {
        call_ = std::move(call);
        timer_.start(delayMs);
    }
    void cancel() override {
        timer_.stop();
        call_ = nullptr;
    }

private:
    QTimer timer_;
    std::function<void()> call_;
};

}  // namespace

LTimelineTableView::LTimelineTableView(QWidget* parent)
    : QScrollArea(parent), endLiveZoomCall_(std::make_unique<TimerCall>()) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, QColor(0x1a, 0x1a, 0x1a));
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);

    // The ruler is a child of the table itself while the pointer is a child of the viewport. The
    // ruler therefore sits in the margin above the scrolled area, and the pointer lies over the
    // rows.
    ruler_ = new LTimelineRulerView(this);
    ruler_->setRulerCell(std::make_unique<LTimelineMainRulerCell>(ruler_));
    ruler_->setScrollView(this);
    ruler_->setClient(this);
    // Keeps a strip free above the viewport, as high as the ruler. placeOverlays() puts the ruler
    // into exactly this strip, so both must use the same size hint.
    setViewportMargins(0, ruler_->sizeHint().height(), 0, 0);

    pointer_ = new LTimelinePointer(viewport());
    pointer_->setScrollView(this);
    pointer_->setTrackedViewport(viewport());
    // The play-head moves many times a second while playing: on its own surface it moves alone and
    // no row beneath it repaints.
    pointer_->setPlayHeadOnOwnSurface(true);
    pointer_->raise();

    // While a drag holds the pointer near an edge the table keeps scrolling.
    autoscrollTimer_ = new QTimer(this);
    autoscrollTimer_->setInterval(50);
    // Each tick, 50 ms apart, repeats the step for the last point given to autoscroll(), so
    // scrolling goes on while the mouse rests near an edge. It ends once neither the left nor the
    // right button is held, or once the point lies outside the edge zone.
    connect(autoscrollTimer_, &QTimer::timeout, this, [this] {
        if (!(QGuiApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton)) || !autoscrollStep(autoscrollPoint_)) {
            stopAutoscroll();
        }
    });

    // Builds one action, connects it to its slot and records it in actions_, which event() and
    // keyPressEvent() search for a matching shortcut. An action added with UnknownKey keeps an
    // empty shortcut, and both searches skip it.
    const auto add = [this](Action action, const QString& text, QKeySequence::StandardKey key,
                            void (LTimelineTableView::*slot)()) {
        auto* qaction = new QAction(LocalizedString(text), this);
        if (key != QKeySequence::UnknownKey) {
            qaction->setShortcut(key);
            qaction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        qaction->setProperty("tableAction", static_cast<int>(action));
        connect(qaction, &QAction::triggered, this, slot);
        addAction(qaction);
        actions_.push_back({action, qaction});
    };
    add(Action::Undo, QStringLiteral("Undo"), QKeySequence::Undo, &LTimelineTableView::undo);
    add(Action::Redo, QStringLiteral("Redo"), QKeySequence::Redo, &LTimelineTableView::redo);
    add(Action::Delete, QStringLiteral("Delete"), QKeySequence::UnknownKey, &LTimelineTableView::deleteSelection);
    add(Action::Copy, QStringLiteral("Copy"), QKeySequence::Copy, &LTimelineTableView::copy);
    add(Action::Cut, QStringLiteral("Cut"), QKeySequence::Cut, &LTimelineTableView::cut);
    add(Action::Paste, QStringLiteral("Paste"), QKeySequence::Paste, &LTimelineTableView::paste);
    add(Action::SelectAll, QStringLiteral("Select All"), QKeySequence::SelectAll, &LTimelineTableView::selectAll);
    add(Action::Split, QStringLiteral("Split"), QKeySequence::UnknownKey, &LTimelineTableView::split);
    add(Action::SplitAll, QStringLiteral("Split All"), QKeySequence::UnknownKey, &LTimelineTableView::splitAll);

    // Must come after the ruler and the pointer exist: layoutRows() ends in placeOverlays(), which
    // uses both.
    layoutRows();
}

LTimelineTableView::~LTimelineTableView() {
    // The pending end of a wheel zoom holds a closure over this table, so it is dropped before
    // anything else is taken apart.
    endLiveZoomCall_.reset();
    // The row cells (and the trackings they own) go while the table is still whole.
    for (Row& row : rows_) {
        // The wrapper goes before the widget it was made around. For a row whose widget is its own
        // cell there is no wrapper, and the delete alone ends both.
        row.wrapper.reset();
        delete row.widget.data();
    }
    rows_.clear();
}

// ---------------------------------------------------------------------------------------------
// Rows

LTimelineTableView::Row LTimelineTableView::makeRow(int index) {
    Row row;
    row.height = delegate_ != nullptr ? std::max(0.0, delegate_->tableViewHeightOfRow(this, index)) : 0.0;
    QWidget* widget = delegate_ != nullptr ? delegate_->tableViewCellForRow(this, index) : nullptr;
    if (widget == nullptr) {
        return row;
    }
    widget->setParent(viewport());
    row.widget = widget;
    // A widget that implements the row interface is its own cell. Any other widget gets a wrapper
    // owned by the row, and row.cell is then only a plain pointer to that wrapper.
    row.cell = dynamic_cast<TimelineTableRowCell*>(widget);
    if (row.cell == nullptr) {
        row.wrapper = MakeTimelineTableRowCell(this, widget);
        row.cell = row.wrapper.get();
    }
    if (row.cell != nullptr) {
        row.cell->installClipMouseTracking(std::make_unique<ClipMouseTracking>(this, row.cell));
    }
    // Needed even for a widget that was visible before, because setParent() hides the widget it
    // moves.
    widget->show();
    return row;
}

// Takes the widget and cell out of a row but leaves the entry in rows_, which the caller erases.
// The order matters: the delegate is told while widget and cell still work, then a gesture running
// on this row ends, and only then are the wrapper and widget released. For a row without a widget
// the delegate hears nothing.
void LTimelineTableView::dropRow(Row& row, int index) {
    if (row.widget == nullptr) {
        return;
    }
    if (delegate_ != nullptr) {
        delegate_->tableViewDidRemoveRowCell(this, row.widget, index);
    }
    if (activeTracking_ != nullptr && activeTracking_->cell() == row.cell) {
        // The press's row goes: its gesture ends (cancelled) while the row is whole.
        activeTracking_->endGesture(false);
        // Also takes the event filter off the application, so that no later event is routed to a
        // tracking whose cell is about to go.
        setActiveClipTracking(nullptr);
    }
    row.wrapper.reset();
    row.cell = nullptr;
    QWidget* widget = row.widget;
    row.widget = nullptr;
    widget->hide();
    // Deferred deletion lets an event handler of this widget that may still be on the call stack
    // return before the widget disappears. Hiding it first takes it off the screen at once.
    widget->deleteLater();
}

// Drops all rows and builds them anew from the delegate. The messages about added rows come in a
// second pass, after every row exists and has its geometry, so the delegate can look up any row
// while it handles one. The selection is cleared without a tableViewSelectionDidChange() message.
void LTimelineTableView::reloadData() {
    for (size_t i = 0; i < rows_.size(); ++i) {
        dropRow(rows_[i], static_cast<int>(i));
    }
    rows_.clear();
    const int count = delegate_ != nullptr ? std::max(0, delegate_->numberOfRowsInTableView(this)) : 0;
    for (int i = 0; i < count; ++i) {
        rows_.push_back(makeRow(i));
    }
    selectedRow_ = -1;
    layoutRows();
    for (int i = 0; i < count; ++i) {
        if (rows_[static_cast<size_t>(i)].widget != nullptr && delegate_ != nullptr) {
            delegate_->tableViewDidAddRowCell(this, rows_[static_cast<size_t>(i)].widget, i);
        }
    }
}

// The index is clamped, so a value past the end appends: with 3 rows, 7 becomes 3. The delegate is
// asked for the height and cell of the new index here, so its own data must already contain the
// row when this is called.
void LTimelineTableView::insertRowAtIndex(int row) {
    row = std::clamp(row, 0, numberOfRows());
    rows_.insert(rows_.begin() + row, makeRow(row));
    // The selection stays on the same row, not on the same index: with row 2 selected, an
    // insertion at 1 moves the selection to 3.
    if (selectedRow_ >= row) {
        ++selectedRow_;
    }
    layoutRows();
    if (rows_[static_cast<size_t>(row)].widget != nullptr && delegate_ != nullptr) {
        delegate_->tableViewDidAddRowCell(this, rows_[static_cast<size_t>(row)].widget, row);
    }
}

void LTimelineTableView::removeRowAtIndex(int row) {
    if (row < 0 || row >= numberOfRows()) {
        return;
    }
    // Dropped before the erase, while the index passed to the delegate still names this row.
    dropRow(rows_[static_cast<size_t>(row)], row);
    rows_.erase(rows_.begin() + row);
    // Removing the selected row leaves none selected, and the delegate gets no selection message
    // for it. A selected row further down moves up by one with its row.
    if (selectedRow_ == row) {
        selectedRow_ = -1;
    } else if (selectedRow_ > row) {
        --selectedRow_;
    }
    layoutRows();
}

// The target is the index the row has afterwards, because the row is taken out before it is put
// back. Moving 0 to 2 in A, B, C gives B, C after the erase and B, C, A after the insert. The
// widget is not rebuilt, so its state survives the move.
void LTimelineTableView::moveRowAtIndex(int from, int to) {
    if (from < 0 || from >= numberOfRows() || to < 0 || to >= numberOfRows() || from == to) {
        return;
    }
    Row moved = std::move(rows_[static_cast<size_t>(from)]);
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + to, std::move(moved));
    if (selectedRow_ == from) {
        selectedRow_ = to;
    }
    layoutRows();
}

// Reads all heights again and lays out the rows. Widgets, cells and the selection stay as they
// are, which makes this much lighter than reloadData().
void LTimelineTableView::noteHeightOfRowsChanged() {
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].height = delegate_ != nullptr ? std::max(0.0, delegate_->tableViewHeightOfRow(this, static_cast<int>(i))) : 0.0;
    }
    layoutRows();
}

// The rectangle is in table coordinates, so scrolling does not change it. With heights 40, 60 and
// 50, row 2 starts at y 100 and is 50 high. Its width is the document's, but at least the
// viewport's. An index out of range gives an empty rectangle.
QRectF LTimelineTableView::rectOfRow(int row) const {
    if (row < 0 || row >= numberOfRows()) {
        return {};
    }
    double y = 0.0;
    for (int i = 0; i < row; ++i) {
        y += rows_[static_cast<size_t>(i)].height;
    }
    return {0.0, y, std::max(frame_.width(), static_cast<double>(viewport()->width())), rows_[static_cast<size_t>(row)].height};
}

int LTimelineTableView::rowAtPoint(const QPointF& point) const {
    double y = 0.0;
    for (int i = 0; i < numberOfRows(); ++i) {
        const double h = rows_[static_cast<size_t>(i)].height;
        // The top edge belongs to the row and the bottom edge to the next one: with heights 40 and
        // 60, y 40 finds row 1 and y 100 finds none. Only y counts, and a row of height zero is
        // never found.
        if (point.y() >= y && point.y() < y + h) {
            return i;
        }
        y += h;
    }
    return -1;
}

QWidget* LTimelineTableView::viewAtRow(int row) const {
    return row >= 0 && row < numberOfRows() ? rows_[static_cast<size_t>(row)].widget.data() : nullptr;
}

TimelineTableRowCell* LTimelineTableView::rowCellAtRow(int row) const {
    if (row < 0 || row >= numberOfRows()) {
        return nullptr;
    }
    const Row& r = rows_[static_cast<size_t>(row)];
    // The widget is checked first because the cell may be the widget itself. Without the widget
    // the cell pointer must not be handed out.
    return r.widget != nullptr ? r.cell : nullptr;
}

int LTimelineTableView::rowForCell(const QWidget* cell) const {
    for (int i = 0; i < numberOfRows(); ++i) {
        const Row& r = rows_[static_cast<size_t>(i)];
        // A row may be known by the widget the delegate gave or by the one its cell reports as its
        // own, and either of them matches.
        if (cell != nullptr && (r.widget == cell || (r.cell != nullptr && r.cell->cellWidget() == cell))) {
            return i;
        }
    }
    return -1;
}

// Passing -1 clears the selection. Selecting the row that is already selected returns early, so
// the delegate hears of real changes only.
void LTimelineTableView::selectRowIndexes(int row, bool extending) {
    (void)extending;  // one row at most is selected
    if (row < -1 || row >= numberOfRows() || row == selectedRow_) {
        return;
    }
    selectedRow_ = row;
    if (delegate_ != nullptr) {
        delegate_->tableViewSelectionDidChange(this);
    }
    viewport()->update();
}

// Gives a snapshot of plain pointers to the cells that exist now, in row order. It does not keep
// them alive: a caller must not hold the list beyond the pass it was taken for.
std::vector<TimelineTableRowCell*> LTimelineTableView::existingCells() const {
    // Read the count again after every row: a message to a cell may change the rows.
    std::vector<TimelineTableRowCell*> cells;
    for (int i = 0; i < numberOfRows(); ++i) {
        if (TimelineTableRowCell* cell = rowCellAtRow(i)) {
            cells.push_back(cell);
        }
    }
    return cells;
}

// ---------------------------------------------------------------------------------------------
// Geometry and scrolling

double LTimelineTableView::horizontalOffset() const { return horizontalScrollBar()->value(); }

double LTimelineTableView::verticalOffset() const { return verticalScrollBar()->value(); }

QRectF LTimelineTableView::visibleRect() const {
    return {horizontalOffset(), verticalOffset(), static_cast<double>(viewport()->width()),
            static_cast<double>(viewport()->height())};
}

// Table coordinates are document pixels with the scroll position added. Scrolled 300 to the right,
// x 20 in the viewport is x 320 in the table. The table mouse handlers, rectOfRow() and the rubber
// band all work in table coordinates.
QPointF LTimelineTableView::tablePointFromViewport(const QPointF& point) const {
    return point + QPointF(horizontalOffset(), verticalOffset());
}

QPointF LTimelineTableView::viewportPointFromTable(const QPointF& point) const {
    return point - QPointF(horizontalOffset(), verticalOffset());
}

QRectF LTimelineTableView::pointerRectFromTable(const QRectF& rect) const {
    // The overlay spans the viewport's height with its y growing upward.
    const double top = rect.y() - verticalOffset();
    // Example: with an overlay 400 high and the table scrolled down by 100, a rectangle at y 150
    // and 30 high has its top at 50, which gives 400 - 50 - 30 = 320. The x is not shifted,
    // because placeOverlays() has already moved the overlay itself by the horizontal scroll.
    return {rect.x(), static_cast<double>(pointer_->height()) - top - rect.height(), rect.width(), rect.height()};
}

// The scroll bars clamp to their ranges, so a point beyond the document ends at its edge. Each bar
// whose value changes lays out the rows through scrollContentsBy().
void LTimelineTableView::scrollPoint(const QPointF& point) {
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(point.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(point.y())));
}

// Moves the bars by as many pixels as the point lies inside the 20 pixel edge zone, so scrolling
// gets faster further out: x 5 scrolls 15 pixels to the left, and x -30 scrolls 50. In a viewport
// 800 wide, x 795 scrolls 15 to the right. The answer says whether the point is in the zone, not
// whether a bar moved, so it stays true at the end of the range.
bool LTimelineTableView::autoscrollStep(const QPointF& viewportPoint) {
    constexpr double kEdge = 20.0;
    const double w = viewport()->width();
    const double h = viewport()->height();
    int dx = 0;
    int dy = 0;
    if (viewportPoint.x() < kEdge) {
        dx = -static_cast<int>(std::ceil(kEdge - viewportPoint.x()));
    } else if (viewportPoint.x() > w - kEdge) {
        dx = static_cast<int>(std::ceil(viewportPoint.x() - (w - kEdge)));
    }
    if (viewportPoint.y() < kEdge) {
        dy = -static_cast<int>(std::ceil(kEdge - viewportPoint.y()));
    } else if (viewportPoint.y() > h - kEdge) {
        dy = static_cast<int>(std::ceil(viewportPoint.y() - (h - kEdge)));
    }
    if (dx != 0) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    }
    if (dy != 0) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
    }
    return dx != 0 || dy != 0;
}

// Takes one step at once and leaves the following ones to the timer. The point is in viewport
// coordinates.
void LTimelineTableView::autoscroll(const QPointF& viewportPoint) {
    autoscrollPoint_ = viewportPoint;
    if (!autoscrollStep(viewportPoint)) {
        stopAutoscroll();
        return;
    }
    // A running timer is not started again. Restarting it at every mouse move would push its tick
    // back, and a quick series of moves could keep it from firing.
    if (!autoscrollTimer_->isActive()) {
        autoscrollTimer_->start();
    }
}

void LTimelineTableView::stopAutoscroll() { autoscrollTimer_->stop(); }

bool LTimelineTableView::autoscrolling() const { return autoscrollTimer_->isActive(); }

void LTimelineTableView::updateScrollBars() {
    const double vw = viewport()->width();
    const double vh = viewport()->height();
    const double limit = static_cast<double>(std::numeric_limits<int>::max());
    const double w = std::max(frame_.width(), vw);
    double h = 0.0;
    for (const Row& row : rows_) {
        h += row.height;
    }
    // The document is as high as the larger of the rows' total and the content frame, which
    // carries the free space below the last track.
    h = std::max(h, frame_.height());
    // The range is the part that does not fit: a document 2000 wide in a viewport of 800 scrolls
    // from 0 to 1200. The value is clamped before the cast, since converting a double beyond the
    // range of int is undefined.
    horizontalScrollBar()->setRange(0, static_cast<int>(std::clamp(std::ceil(w - vw), 0.0, limit)));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, static_cast<int>(std::clamp(std::ceil(h - vh), 0.0, limit)));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
    verticalScrollBar()->setSingleStep(20);
}

// Brings everything into line with the current heights, frame and scroll position. It computes
// each position from scratch, so it may be called at any time and repeatedly.
void LTimelineTableView::layoutRows() {
    // Comes before the offsets are read. A smaller range can pull the scroll position back, and
    // the rows must be placed for the position that results.
    updateScrollBars();
    const int width = viewport()->width();
    // The rows start above the viewport by the amount scrolled: heights 40 and 60 scrolled by 30
    // give tops at -30 and 10. The running sum stays unrounded and only the geometry is rounded,
    // so rounding errors do not add up over many rows.
    double y = -verticalOffset();
    for (Row& row : rows_) {
        if (row.widget != nullptr) {
            row.widget->setGeometry(0, static_cast<int>(std::lround(y)), width, static_cast<int>(std::lround(row.height)));
            if (row.cell != nullptr) {
                // Row widgets are only as wide as the viewport and stay at x 0. Sideways scrolling
                // reaches them as the start and width of the document part to show, not as a move
                // of the widget.
                row.cell->setVisibleDocumentRect(horizontalOffset(), width);
            }
        }
        y += row.height;
    }
    placeOverlays();
}

// Places the pointer over the whole document, shifted left by the scroll position, so that a
// document x is also an x in the pointer. Scrolled by 300 it starts at -300, and its x 320 appears
// at viewport x 20. The width is capped, because Qt does not take wider widgets.
void LTimelineTableView::placeOverlays() {
    const double documentWidth = std::max(frame_.width(), static_cast<double>(viewport()->width()));
    pointer_->setGeometry(static_cast<int>(-horizontalOffset()), 0, static_cast<int>(std::min(documentWidth, kMaxWidgetSize)),
                          viewport()->height());
    pointer_->setOriginOffset(ruler_->originOffset());
    // Row widgets made since the last layout are stacked above their older siblings, so the
    // pointer is lifted over them again.
    pointer_->raise();
    // This geometry is in the table's coordinates, which are also the ruler's, since the table is
    // its parent. The ruler ends exactly where the viewport begins.
    const QRect margin = viewport()->geometry();
    ruler_->setGeometry(margin.x(), margin.y() - ruler_->sizeHint().height(), margin.width(), ruler_->sizeHint().height());
}

// Paints on the viewport, beneath the row widgets: the background of the selected row and lines
// along the edges of rows that hold clips. Whatever a row widget paints itself lies on top.
void LTimelineTableView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRectF dirty = event->rect();
    const double offset = verticalOffset();
    for (int i = 0; i < numberOfRows(); ++i) {
        if (viewAtRow(i) == nullptr) {
            continue;
        }
        const QRectF r = rectOfRow(i);
        // The row's band is cut to the width of the dirty area and moved by the vertical scroll
        // only. Fill and lines look the same at every x, so the horizontal position does not
        // matter.
        const QRectF row(dirty.x(), r.y() - offset, dirty.width(), r.height());
        if (!row.intersects(dirty)) {
            continue;
        }
        if (i == selectedRow_) {
            painter.fillRect(row, NSColorFromHex(QStringLiteral("0x212121")));
        }
        TimelineTableRowCell* cell = rowCellAtRow(i);
        if (cell != nullptr && !cell->clipCells().empty()) {
            painter.setPen(QPen(QColor::fromRgbF(0.2F, 0.2F, 0.2F, 1.0F), 1.0));
            // The half pixel puts a pen one pixel wide on the middle of a pixel row, inside the
            // band at top and bottom alike.
            painter.drawLine(QPointF(row.left(), row.top() + 0.5), QPointF(row.right(), row.top() + 0.5));
            painter.drawLine(QPointF(row.left(), row.bottom() - 0.5), QPointF(row.right(), row.bottom() - 0.5));
        }
    }
}

void LTimelineTableView::resizeEvent(QResizeEvent* event) {
    // The rows follow every resize. The delegate's frame messages belong to a user's live resize
    // of the window, which has no counterpart here: a resize of a table not yet laid out in its
    // window would hand the timeline a visible region of that passing size.
    willChangeVisibleRect();
    // The base class resizes first, so the layout that follows reads the new size. The cells hear
    // of the start before any geometry changes and of the end after the rows are placed.
    QScrollArea::resizeEvent(event);
    layoutRows();
    resetTimelineScrollRect();
    didEndChangeVisibleRect();
}

void LTimelineTableView::scrollContentsBy(int dx, int dy) {
    (void)dx, (void)dy;
    // The rows follow: each is told the part of the document now in view.
    layoutRows();
    viewport()->update();
}

void LTimelineTableView::willChangeVisibleRect() {
    for (TimelineTableRowCell* cell : existingCells()) {
        cell->cellWillStartLiveChangeVisibleRect();
    }
}

void LTimelineTableView::didLiveChangeVisibleRect() {
    for (TimelineTableRowCell* cell : existingCells()) {
        cell->cellDidLiveChangeVisibleRect();
    }
}

void LTimelineTableView::didEndChangeVisibleRect() {
    for (TimelineTableRowCell* cell : existingCells()) {
        cell->cellDidEndChangeVisibleRect();
    }
    // Runs after the cells have been told, and may lay the rows out once more if the content frame
    // has changed enough.
    resetTimelineScrollRect();
}

TimelineTableContent LTimelineTableView::content() const {
    if (delegate_ == nullptr) {
        return {};
    }
    // The delegate's interface takes a table that is not const, hence the cast. Without a delegate
    // an empty content is returned instead of a failure.
    return delegate_->timelineTableViewContent(const_cast<LTimelineTableView*>(this));
}

// Derives the scrollable size from the content: the duration in pixels plus nearly one table
// width, so the end of the timeline can be scrolled far into the view. With 3000 pixels of
// content, a table 1000 wide and a scroll bar of 15, the width is 3000 + 1000 - 20 = 3980. The
// height is the sum of the delegate's track heights, not of rows_.
void LTimelineTableView::resetTimelineScrollRect() {
    const double S = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const TimelineTableContent c = content();
    const double L = ruler_->pixelsFromMsec(c.durationMs);
    double H = 0.0;
    for (double h : c.trackHeights) {
        H += h;
    }
    const QRectF r = contentFrameForScroll_;
    setContentFrameForScroll(QRectF(r.topLeft(), QSizeF(L + width() - (S + 5.0), H)));
}

// Raises the size to at least the area visible in the table, and adds 50 pixels of room below the
// tracks. For a table 500 high with T 30 and S 20, tracks of 300 give max(450, 350) = 450.
void LTimelineTableView::setContentFrameForScroll(const QRectF& r) {
    const double S = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 5.0;
    const double T = ruler_->ruleThickness() + ruler_->reservedThicknessForMarkers();
    const double W = std::max(width() - S, r.width());
    const double H = std::max(height() - T - S, r.height() + 50.0);
    // Differences of up to 5 pixels in both directions are ignored. The old frame then stays in
    // force and no layout runs, which spares the rows needless work for tiny changes.
    if (std::fabs(frame_.width() - W) > 5.0 || std::fabs(frame_.height() - H) > 5.0) {
        contentFrameForScroll_ = QRectF(r.x(), r.y(), W, H);
        frame_ = contentFrameForScroll_;
        layoutRows();
    }
}

// ---------------------------------------------------------------------------------------------
// Selection

std::optional<TimelineClipViews> LTimelineTableView::selectedClips() const {
    TimelineClipViews selected;
    for (TimelineTableRowCell* cell : existingCells()) {
        for (QWidget* clip : cell->clipCells()) {
            if (cell->clipSelected(clip)) {
                selected.push_back(clip);
            }
        }
        for (QWidget* clip : cell->overlayCells()) {
            if (cell->clipSelected(clip)) {
                selected.push_back(clip);
            }
        }
    }
    if (selected.empty()) {
        return std::nullopt;
    }
    return selected;
}

bool LTimelineTableView::hasSelectedClips() const {
    // The model's list of selected blocks answers at once; every clip view is asked only when the
    // table shows no model (a table over stand-in rows).
    TimelineWrapper* timeline =
        delegate_ != nullptr ? delegate_->timelineTableViewRepresentTimeline(const_cast<LTimelineTableView*>(this)) : nullptr;
    if (timeline != nullptr && timeline->c_timeline() != nullptr) {
        return timeline->hasSelectedBlocks();
    }
    return selectedClips().has_value();
}

TimelineTableRowCell* LTimelineTableView::rowCellOfClip(const QWidget* clip) const {
    for (TimelineTableRowCell* cell : existingCells()) {
        // Each list is taken once into a local, so that begin() and end() belong to the same
        // vector.
        const TimelineClipViews a = cell->clipCells();
        const TimelineClipViews b = cell->overlayCells();
        if (std::find(a.begin(), a.end(), clip) != a.end() || std::find(b.begin(), b.end(), clip) != b.end()) {
            return cell;
        }
    }
    return nullptr;
}

namespace {

// Sorted by the date each clip view was selected, oldest first (stable).
TimelineClipViews SortedBySelection(const LTimelineTableView& table, TimelineClipViews clips) {
    // One clip (a click) or none has no order to find: no walk of every row for it.
    if (clips.size() < 2) {
        return clips;
    }
    // Each clip's row (the first that shows it, as rowCellOfClip finds it): the clips sorted by
    // view, each row's views looked up among them once, so that the walk costs the rows' views a
    // search among the clips asked about, not a sort of every view of the table.
    std::vector<std::pair<const QWidget*, TimelineTableRowCell*>> rowOf;
    rowOf.reserve(clips.size());
    for (QWidget* clip : clips) {
        rowOf.emplace_back(clip, nullptr);
    }
    const auto byView = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::sort(rowOf.begin(), rowOf.end(), byView);
    // A clip that is passed twice gets one entry here, but the result is built from clips further
    // down and keeps both: for B, A, B the lookup holds two entries and the sorted list three.
    rowOf.erase(std::unique(rowOf.begin(), rowOf.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                rowOf.end());
    const auto entryOf = [&](const QWidget* clip) {
        const auto found = std::lower_bound(rowOf.begin(), rowOf.end(),
                                            std::pair<const QWidget*, TimelineTableRowCell*>{clip, nullptr}, byView);
        // lower_bound() gives the first entry not less than the clip, which may be a different
        // view, so equality is checked before it counts as found.
        return found != rowOf.end() && found->first == clip ? found : rowOf.end();
    };
    for (int row = 0; row < table.numberOfRows(); ++row) {
        TimelineTableRowCell* cell = table.rowCellAtRow(row);
        if (cell == nullptr) {
            continue;
        }
        for (const TimelineClipViews& views : {cell->clipCells(), cell->overlayCells()}) {
            for (QWidget* view : views) {
                const auto entry = entryOf(view);
                if (entry != rowOf.end() && entry->second == nullptr) {
                    entry->second = cell;
                }
            }
        }
    }
    std::vector<std::pair<QDateTime, QWidget*>> dated;
    dated.reserve(clips.size());
    for (QWidget* clip : clips) {
        const auto entry = entryOf(clip);
        TimelineTableRowCell* cell = entry != rowOf.end() ? entry->second : nullptr;
        // A clip that no row shows is kept with a null date and not dropped, so the result has as
        // many entries as the input.
        dated.push_back({cell != nullptr ? cell->clipDateWhenSelected(clip) : QDateTime(), clip});
    }
    // Only the dates are compared, never the pointers. Clips with equal dates keep the order in
    // which they were passed, which a plain comparison of the pairs would lose.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    TimelineClipViews sorted;
    sorted.reserve(dated.size());
    for (const auto& [date, clip] : dated) {
        sorted.push_back(clip);
    }
    return sorted;
}

}  // namespace

// One batch of the engine's selection while it lives: what depends on the selection (the buttons'
// states) is refreshed once, when the batch ends, instead of once per clip selected or deselected.
class LTimelineTableView::SelectionBatch {
public:
    explicit SelectionBatch(const LTimelineTableView& table) {
        TimelineWrapper* timeline =
            table.delegate_ != nullptr
                ? table.delegate_->timelineTableViewRepresentTimeline(const_cast<LTimelineTableView*>(&table))
                : nullptr;
        MainTimeline* model = timeline != nullptr ? timeline->c_timeline() : nullptr;
        // A batch already under way (Select All inside a rubber band) is the one that refreshes.
        if (model != nullptr && !model->HasStatusFlag(GIS_SELECT_ALL)) {
            model_ = model;
            model_->SetStatusFlag(GIS_SELECT_ALL);
        }
    }
    ~SelectionBatch() {
        if (model_ != nullptr) {
            model_->ClearStatusFlag(GIS_SELECT_ALL);
        }
    }
    SelectionBatch(const SelectionBatch&) = delete;
    SelectionBatch& operator=(const SelectionBatch&) = delete;

private:
    MainTimeline* model_ = nullptr;
};

// Lets every row apply the selection, also rows that hold none of the clips, and then reports the
// clips to the delegate. An empty list goes through the same path but leaves the marked blanks
// alone.
void LTimelineTableView::selectClips(const TimelineClipViews& clips, bool extending) {
    {
        // The inner block ends the batch before the delegate is called, so the delegate finds the
        // selection complete and the flag cleared.
        const SelectionBatch batch(*this);
        for (TimelineTableRowCell* cell : existingCells()) {
            cell->selectSlices(clips, extending);
            if (!clips.empty()) {
                cell->clearBlank();
            }
        }
    }
    // Sorted only after the rows have selected, because the order is read from the dates the cells
    // keep for their selected clips.
    const TimelineClipViews sorted = SortedBySelection(*this, clips);
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewSelectionChanged(this, sorted);
    }
}

// With nullopt everything is deselected and the delegate receives nullopt. With a list, the clips
// in it are kept and reported in the order of their selection. An empty list also deselects
// everything but is reported as a list. Without needNotify the delegate is not told at all.
void LTimelineTableView::deselectClipsExcept(const std::optional<TimelineClipViews>& clips, bool needNotify) {
    const TimelineClipViews kept = clips.value_or(TimelineClipViews());
    {
        const SelectionBatch batch(*this);
        for (TimelineTableRowCell* cell : existingCells()) {
            cell->deselectAllExcept(kept);
        }
    }
    if (needNotify && delegate_ != nullptr) {
        if (clips.has_value()) {
            delegate_->timelineTableViewSelectionChanged(this, SortedBySelection(*this, *clips));
        } else {
            delegate_->timelineTableViewSelectionChanged(this, std::nullopt);
        }
    }
}

// Takes the rubber band in table coordinates and collects what each row reports as touched. Every
// row with a cell is asked, including those the band misses.
TimelineClipViews LTimelineTableView::updateSlicesState(const QRectF& rect) {
    TimelineClipViews touched;
    for (int i = 0; i < numberOfRows(); ++i) {
        TimelineTableRowCell* cell = rowCellAtRow(i);
        if (cell == nullptr) {
            continue;
        }
        const QRectF row = rectOfRow(i);
        // The cell expects its own coordinates, so the top of the row is subtracted: for a row at
        // y 100, a band from 120 to 150 becomes 20 to 50.
        if (auto answer = cell->boxSelectSlicesInRect(rect.translated(0.0, -row.y()))) {
            touched.insert(touched.end(), answer->begin(), answer->end());
        }
    }
    return SortedBySelection(*this, touched);
}

void LTimelineTableView::clearBlanks() {
    for (TimelineTableRowCell* cell : existingCells()) {
        cell->clearBlank();
    }
}

// The delegate is told before and after, and the selection is reported last, in row order and not
// by date. Each row selects its own clips through doSelectAll().
void LTimelineTableView::selectAll() {
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewWillBatchSelect(this);
    }
    {
        const SelectionBatch batch(*this);
        for (TimelineTableRowCell* cell : existingCells()) {
            cell->doSelectAll(this);
        }
    }
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewFinishBatchSelect(this);
        delegate_->timelineTableViewSelectionChanged(this, selectedClips());
    }
}

// Compares the block pointer itself, and searches the clip cells only. A block shown by an overlay
// cell is not found.
QWidget* LTimelineTableView::timelineClipViewForObj(const BlockBase* block) const {
    if (block == nullptr) {
        return nullptr;
    }
    for (TimelineTableRowCell* cell : existingCells()) {
        for (QWidget* clip : cell->clipCells()) {
            if (cell->clipBlock(clip) == block) {
                return clip;
            }
        }
    }
    return nullptr;
}

// Renders the row's widget at the viewport's width, so the picture shows the part of the document
// now in view. A row without a widget gives a null image.
QImage LTimelineTableView::rowImageAtIndex(int row) {
    QWidget* cell = viewAtRow(row);
    if (cell == nullptr) {
        return {};
    }
    return cell->grab(QRect(0, 0, viewport()->width(), cell->height())).toImage();
}

// ---------------------------------------------------------------------------------------------
// Snap points

std::optional<std::vector<TableSnapPoint>> LTimelineTableView::timestampsOfTableView() const {
    if (!enableMagnetic_) {
        return std::nullopt;
    }
    std::vector<TableSnapPoint> points;
    const double origin = ruler_->originOffset();
    const double marker = ruler_->markerLocation();
    // The play-head: its position and the time at that position.
    points.push_back({marker + origin, ruler_->msecFromPos(marker + origin)});
    for (const auto& flag : ruler_->rulerCell()->allFlagMarkerPosition()) {
        points.push_back({flag.position, flag.time});
    }
    if (marker > origin) {
        points.push_back({origin, 0.0});
    }
    for (TimelineTableRowCell* cell : existingCells()) {
        for (QWidget* clip : cell->clipCells()) {
            // A clip that is being moved is left out, otherwise it would snap to its own edges and
            // could hardly be moved away.
            if (!cell->clipMoving(clip)) {
                const auto ref = cell->clipRefPoints(clip);
                points.insert(points.end(), ref.begin(), ref.end());
            }
        }
        for (QWidget* clip : cell->overlayCells()) {
            if (!cell->clipMoving(clip)) {
                const auto ref = cell->clipRefPoints(clip);
                points.insert(points.end(), ref.begin(), ref.end());
            }
        }
    }
    return points;
}

// The snap points for the ruler: the origin, the flags and the clips. Unlike in
// timestampsOfTableView(), the play-head is not among them, and the origin is present whatever the
// marker's position.
std::optional<std::vector<TableSnapPoint>> LTimelineTableView::rulerSnapPoints() const {
    if (!enableMagnetic_) {
        return std::nullopt;
    }
    std::vector<TableSnapPoint> points;
    points.push_back({ruler_->originOffset(), 0.0});
    for (const auto& flag : ruler_->rulerCell()->allFlagMarkerPosition()) {
        points.push_back({flag.position, flag.time});
    }
    for (TimelineTableRowCell* cell : existingCells()) {
        for (QWidget* clip : cell->clipCells()) {
            if (!cell->clipMoving(clip)) {
                const auto ref = cell->clipRefPoints(clip);
                points.insert(points.end(), ref.begin(), ref.end());
            }
        }
        for (QWidget* clip : cell->overlayCells()) {
            const auto ref = cell->clipRefPoints(clip);
            points.insert(points.end(), ref.begin(), ref.end());
        }
    }
    return points;
}

QString LTimelineTableView::timeLabel(double ms) const {
    // Fractions of a millisecond are cut off toward zero before the text is made, so 1999.9 is
    // shown as 1999 ms.
    const auto whole = static_cast<int64_t>(std::trunc(ms));
    return QString::fromStdString(MsToTimecode(whole, static_cast<double>(ruler_->rulerCell()->framerate())));
}

// ---------------------------------------------------------------------------------------------
// The mouse on empty space

void LTimelineTableView::sendScrollNotification(bool ended) {
    if (ended) {
        Q_EMIT didEndLiveScroll();
    } else {
        Q_EMIT didLiveScroll();
    }
}

// Starts a press at p, given in table coordinates. Moves and the release do nothing until
// press_.down is set at the end, so every early return also switches off the rest of the press.
void LTimelineTableView::tableMousePress(const QPointF& p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    (void)modifiers;
    if (button != Qt::LeftButton && button != Qt::RightButton) {
        return;
    }
    if (button == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
    }
    if (content().locked) {
        // On locked content an older press is forgotten as well, so no rubber band or context menu
        // can follow. A right press has already taken the focus by then, while a left press has
        // not.
        press_ = {};
        return;
    }
    setFocus(Qt::MouseFocusReason);
    if (button == Qt::LeftButton) {
        // The row under the press is selected (strictly inside it).
        for (int i = 0; i < numberOfRows(); ++i) {
            if (viewAtRow(i) == nullptr) {
                continue;
            }
            const QRectF r = rectOfRow(i);
            // Both edges are excluded, so a press exactly on the border between two rows selects
            // neither, unlike rowAtPoint(), which gives the border to the lower row.
            if (r.y() < p.y() && p.y() < r.y() + r.height()) {
                if (delegate_ == nullptr || delegate_->tableViewShouldSelectRow(this, i)) {
                    selectRowIndexes(i, false);
                }
            }
        }
        viewport()->update();
    }
    pointer_->setSelectBox(QRectF());
    press_ = {};
    press_.down = true;
    press_.button = button;
    press_.point = p;
}

void LTimelineTableView::tableMouseMove(const QPointF& q) {
    if (!press_.down) {
        return;
    }
    ++press_.drags;
    // The first four moves of a press are ignored and the fifth starts the band, so a click with a
    // slightly unsteady hand remains a click.
    if (press_.drags < 5) {
        return;
    }
    const QPointF& p = press_.point;
    // The corners are put in order, so the band may be drawn in any direction: from (100, 80) to
    // (60, 120) it becomes x 60, y 80, 40 wide and 40 high.
    const QRectF r(std::min(p.x(), q.x()), std::min(p.y(), q.y()), std::fabs(q.x() - p.x()), std::fabs(q.y() - p.y()));
    pointer_->setSelectBox(pointerRectFromTable(r));
    // Kept with the press, because the release reports this result and does not test the rows
    // again.
    press_.result = updateSlicesState(r);
    // Runs once per press, at the first move that draws the band. The matching
    // timelineTableViewFinishBatchSelect() comes from the release, and only if band was set.
    if (!press_.band) {
        clearBlanks();
        if (delegate_ != nullptr) {
            delegate_->timelineTableViewWillBatchSelect(this);
        }
    }
    autoscroll(viewportPointFromTable(q));
    sendScrollNotification(false);
    press_.band = true;
}

void LTimelineTableView::tableMouseRelease(const QPointF& q) {
    if (!press_.down) {
        return;
    }
    // The press is copied and cleared before anything is called. The delegate or the context menu
    // may cause further mouse events, and those must find no press in progress.
    const Press press = press_;
    press_ = {};
    stopAutoscroll();
    pointer_->setSelectBox(QRectF());
    if (press.band) {
        if (delegate_ != nullptr) {
            delegate_->timelineTableViewFinishBatchSelect(this);
            delegate_->timelineTableViewSelectionChanged(this, press.result);
        }
        sendScrollNotification(true);
        return;
    }
    // A right click without a band opens the menu at the point of release, whereas the blank test
    // for a left click uses the point of the press.
    if (press.button == Qt::RightButton) {
        openContextMenu(q);
        return;
    }
    const QPointF& p = press.point;
    for (int i = 0; i < numberOfRows(); ++i) {
        TimelineTableRowCell* cell = rowCellAtRow(i);
        if (cell == nullptr) {
            continue;
        }
        // Blanks are cleared in every row, but only the row strictly containing the press is asked
        // to show a new one. At most one row is marked this way.
        cell->clearBlank();
        const QRectF r = rectOfRow(i);
        if (r.y() < p.y() && p.y() < r.y() + r.height()) {
            cell->testAndDisplayBlank(p.x());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The running clip gesture

// Hands the application's events to the table while a clip gesture runs.
class ClipGestureRouter : public QObject {
public:
    // The table is both the parent and the target, so the router cannot outlive the table it
    // points to.
    explicit ClipGestureRouter(LTimelineTableView* table) : QObject(table), table_(table) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return table_->routeClipGestureEvent(watched, event); }

private:
    LTimelineTableView* table_;  // the parent
};

// The filter on the whole application is in place only while a gesture runs, since every event of
// the program passes through it. Installing the same router again does not stack it: Qt moves a
// filter that is already installed to the front.
void LTimelineTableView::setActiveClipTracking(ClipMouseTracking* tracking) {
    activeTracking_ = tracking;
    if (tracking != nullptr) {
        if (gestureRouter_ == nullptr) {
            gestureRouter_ = new ClipGestureRouter(this);
        }
        QCoreApplication::instance()->installEventFilter(gestureRouter_);
    } else if (gestureRouter_ != nullptr) {
        QCoreApplication::instance()->removeEventFilter(gestureRouter_);
    }
}

void LTimelineTableView::endClipGesture(bool confirm) {
    if (ClipMouseTracking* tracking = activeTracking_) {
        tracking->endGesture(confirm);
    }
}

namespace {

// Whether `watched` is the window `own` or one of its native child windows. The system hands the
// pointer's events to the innermost native window under the pointer (or to the one that took the
// press): a native widget makes its ancestors native too, so the table may sit in a child window.
bool IsWindowOrChildOf(const QObject* watched, const QWindow* own) {
    // The type is checked before the cast below, because the filter sees every kind of object. A
    // table whose window has no native window yet matches nothing.
    if (own == nullptr || !watched->isWindowType()) {
        return false;
    }
    for (const QWindow* w = static_cast<const QWindow*>(watched); w != nullptr; w = w->parent()) {
        if (w == own) {
            return true;
        }
    }
    return false;
}

// A key that only changes modifiers: it does not end a gesture.
bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

}  // namespace

// Returning true swallows the event, returning false lets it go on its normal way. One mouse event
// usually comes by twice, first at the native window and then as a copy at a widget, and must move
// the gesture only once.
bool LTimelineTableView::routeClipGestureEvent(QObject* watched, QEvent* event) {
    ClipMouseTracking* tracking = activeTracking_;
    if (tracking == nullptr) {
        return false;
    }
    // The pointer's events are taken where the window (or a native child window of it) receives
    // them: once the clicked view is gone (the model rebuilt it in another row), Qt hands them to no
    // widget at all. Their copies that then reach a widget of the window are kept from it; an event
    // sent straight to a widget (not through the window, whether or not it is marked as coming from
    // the system) is taken there.
    const QWindow* own = window()->windowHandle();
    const bool atWindow = IsWindowOrChildOf(watched, own);
    QWidget* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
    const bool inWindow = widget != nullptr && widget->window() == window();
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (atWindow) {
                // Type, timestamp and global position identify the event, so that the copy
                // reaching a widget afterwards can be recognised.
                routedAtWindow_ = {event->type(), mouse->timestamp(), mouse->globalPosition()};
                // The position is relative to the window that received the event, which may be a
                // child window, so that window does the conversion and not the table's own.
                const QPointF global = static_cast<const QWindow*>(watched)->mapToGlobal(mouse->position());
                if (event->type() == QEvent::MouseMove) {
                    tracking->routedMouseMoveAt(global, mouse->buttons());
                } else if (mouse->button() == Qt::LeftButton) {
                    tracking->routedMouseReleaseAt(global);
                }
                return false;  // Qt goes on with its own bookkeeping of the buttons
            }
            if (!inWindow) {
                return false;
            }
            const RoutedEvent seen{event->type(), mouse->timestamp(), mouse->globalPosition()};
            // Only an event that comes from the system and equals the one just seen at the window
            // counts as a copy. It is not handed to the tracking again, but it is still accepted
            // and swallowed, so the widget under the pointer does not react to it.
            if (!event->spontaneous() || !(seen == routedAtWindow_)) {
                if (event->type() == QEvent::MouseMove) {
                    tracking->routedMouseMove(widget, *mouse);
                } else {
                    tracking->routedMouseRelease(widget, *mouse);
                }
            }
            event->accept();
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                if (atWindow || (inWindow && !event->spontaneous())) {
                    // The left button went down again: the running press's release never came.
                    tracking->endGesture(true);
                }
                // The press itself goes on, so it can start a new gesture or click after the old
                // one has been confirmed.
                return false;
            }
            if (!inWindow) {
                return false;
            }
            // Other buttons wait until the gesture ends (no context menu over a running move).
            event->accept();
            return true;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            if (!inWindow) {
                return false;
            }
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Escape) {
                // Any other key (a shortcut, a menu's key, typing) finds the gesture ended: it is
                // confirmed first, as its release would confirm it, and the key goes on.
                if (!IsModifierKey(key)) {
                    tracking->endGesture(true);
                }
                return false;
            }
            // Escape arrives first as a ShortcutOverride. Accepting that makes Qt deliver it as a
            // key press and not as a shortcut, and only the key press cancels, so the tracking is
            // asked once.
            if (event->type() == QEvent::KeyPress) {
                tracking->keyPress(static_cast<QKeyEvent*>(event));
            }
            event->accept();
            return true;
        }
        case QEvent::Close:
            if (widget != nullptr && widget == window()) {
                tracking->endGesture(true);  // the window's close question sees the finished move
            }
            return false;
        case QEvent::FocusOut:
            if (watched == this) {
                // Losing the focus or the active window cancels the gesture, in contrast to
                // another key, a new left press or closing the window, which confirm it.
                tracking->endGesture(false);
            }
            return false;
        case QEvent::WindowDeactivate:
            if (widget != nullptr && widget == window()) {
                tracking->endGesture(false);
            }
            return false;
        default:
            return false;
    }
}

void LTimelineTableView::mousePressEvent(QMouseEvent* event) {
    tableMousePress(tablePointFromViewport(event->position()), event->button(), event->modifiers());
    event->accept();
}

void LTimelineTableView::mouseMoveEvent(QMouseEvent* event) {
    tableMouseMove(tablePointFromViewport(event->position()));
    event->accept();
}

void LTimelineTableView::mouseReleaseEvent(QMouseEvent* event) {
    // Only the button that began the press can finish it. Releasing another one meanwhile leaves
    // the band running.
    if (event->button() == press_.button) {
        tableMouseRelease(tablePointFromViewport(event->position()));
    }
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// Keys, wheel and gestures

bool LTimelineTableView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // The table's own keys go to keyPressEvent, never to an application shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Space) {
            event->accept();
            return true;
        }
        for (const auto& [action, qaction] : actions_) {
            // Uses the same comparison as keyPressEvent(). A key accepted here but not handled
            // there would be lost to the application's shortcuts as well.
            if (!qaction->shortcut().isEmpty() && QKeySequence(key->keyCombination()) == qaction->shortcut()) {
                event->accept();
                return true;
            }
        }
    }
    // A native gesture may be delivered to the table or to its viewport, so viewportEvent()
    // catches it in the same way.
    if (event->type() == QEvent::NativeGesture) {
        gestureEvent(event);
        return true;
    }
    return QScrollArea::event(event);
}

bool LTimelineTableView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        gestureEvent(event);
        return true;
    }
    return QScrollArea::viewportEvent(event);
}

// The checks run in order of precedence: Escape for a running gesture, Delete with selected clips,
// Space, then the shortcuts in actions_. Delete with nothing selected falls through to the base
// class like any unknown key.
void LTimelineTableView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && activeTracking_ != nullptr) {
        activeTracking_->keyPress(event);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && selectedClips().has_value()) {
        if (delegate_ != nullptr) {
            delegate_->timelineTableViewDelete(this);
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (delegate_ != nullptr) {
            delegate_->handleAppMenuEvent(1);
        }
        event->accept();
        return;
    }
    for (const auto& [action, qaction] : actions_) {
        if (!qaction->shortcut().isEmpty() && QKeySequence(event->keyCombination()) == qaction->shortcut()) {
            // Whether the action is allowed is decided at the moment of the key press. The action
            // is then enabled explicitly, because trigger() does nothing on a disabled one. A
            // refused shortcut still counts as handled and goes no further.
            if (validateMenuItem(action, 0)) {
                qaction->setEnabled(true);
                qaction->trigger();
            }
            event->accept();
            return;
        }
    }
    QScrollArea::keyPressEvent(event);
}

void LTimelineTableView::wheelEvent(QWheelEvent* event) {
    if ((event->modifiers() & Qt::ShiftModifier) && !(event->modifiers() & Qt::ControlModifier) &&
        std::abs(event->angleDelta().y()) > std::abs(event->angleDelta().x())) {
        // Shift turns an upright wheel sideways: the timeline scrolls along its time axis. The
        // modifier is taken off, or the scroll bar would step whole pages.
        const auto sideways = [](QPoint p) { return QPoint(p.y(), p.x()); };
        QWheelEvent turned(event->position(), event->globalPosition(), sideways(event->pixelDelta()),
                           sideways(event->angleDelta()), event->buttons(),
                           event->modifiers() & ~Qt::ShiftModifier, event->phase(), event->inverted(),
                           event->source());
        QCoreApplication::sendEvent(horizontalScrollBar(), &turned);
        // The scroll bar's answer is passed back, so a wheel it did not use can still be offered
        // to the parent.
        event->setAccepted(turned.isAccepted());
        return;
    }
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    // The pixel delta is preferred and the angle used where the device gives none. Only direction
    // and main axis matter below: each event changes the scale by one step, however large the
    // delta is.
    const QPointF delta = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta());
    const bool vertical = std::fabs(delta.y()) > std::fabs(delta.x());
    const double step = delta.y() > 0 ? 1.0 : -1.0;
    switch (event->phase()) {
        case Qt::ScrollBegin:
            // A wheel with phases starts from the ruler's scale and then counts in wheelPercent_.
            // The updates are live, and the end sets the same value once more with false to close
            // the series.
            wheelPercent_ = ruler_->scalePercent();
            break;
        case Qt::ScrollUpdate:
            if (vertical) {
                wheelPercent_ += step;
                ruler_->setScalePercent(wheelPercent_, true);
            }
            break;
        case Qt::ScrollEnd:
            ruler_->setScalePercent(wheelPercent_, false);
            break;
        case Qt::NoScrollPhase: {
            // A wheel without phases: each notch steps, and the series closes 1 s after the last.
            if (!vertical) {
                break;
            }
            // Without a begin phase the scale is read anew at each notch. From 50, one notch up
            // sets 51 live and arms the delayed end with 51. A second notch within the second sets
            // 52, cancels that end and arms a new one.
            wheelPercent_ = ruler_->scalePercent() + step;
            ruler_->setScalePercent(wheelPercent_, true);
            // Copied for the closure, so the delayed end uses the value of this notch even if
            // wheelPercent_ has changed by then.
            const double percent = wheelPercent_;
            endLiveZoomCall_->cancel();
            endLiveZoomCall_->start(1000, [this, percent] { endLiveZoom(percent); });
            break;
        }
        default:
            break;
    }
}

// Zooms with the same scheme as a wheel with phases, but counts in its own field, so the two
// cannot disturb each other's running value. The size of a zoom event is ignored and only its sign
// counts.
void LTimelineTableView::gestureEvent(QEvent* event) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            magnifyPercent_ = ruler_->scalePercent();
            break;
        case Qt::ZoomNativeGesture:
            magnifyPercent_ += gesture->value() > 0 ? 1.0 : -1.0;
            ruler_->setScalePercent(magnifyPercent_, true);
            break;
        case Qt::EndNativeGesture:
            ruler_->setScalePercent(magnifyPercent_, false);
            break;
        default:
            break;
    }
    event->accept();
}

void LTimelineTableView::endLiveZoom(double percent) { ruler_->setScalePercent(static_cast<float>(percent), false); }

// Replaces the way the delayed end is timed. A null is ignored, so wheelEvent() can use the call
// without a check. A call still pending in a TimerCall is dropped with the old object.
void LTimelineTableView::setEndLiveZoomCall(std::unique_ptr<TimelineDeferredCall> call) {
    if (call != nullptr) {
        endLiveZoomCall_ = std::move(call);
    }
}

// ---------------------------------------------------------------------------------------------
// The ruler's client

void LTimelineTableView::rulerViewDidMoveMarker(LTimelineRulerView* ruler, double location, bool more) {
    (void)ruler;
    if (delegate_ != nullptr) {
        delegate_->timelineTableViewDidChangeLocation(this, location, more);
    }
}

void LTimelineTableView::rulerViewStartScale(LTimelineRulerView* ruler) {
    for (TimelineTableRowCell* cell : existingCells()) {
        cell->cellWillStartLiveZoom();
    }
    if (delegate_ != nullptr) {
        delegate_->timelineTableRulerWillChangeScale(this);
    }
    // The scale at the start of the zoom is the reference for zoomString(), so the percentage
    // shown is relative to this zoom and not to a fixed scale.
    currentUnitLength_ = (ruler != nullptr ? ruler : ruler_)->unitConversionFactor();
}

QString LTimelineTableView::zoomString() const {
    const double factor = ruler_->unitConversionFactor();
    // Example: a zoom that started at factor 0.5 and has reached 0.75 gives 150.00%. Before the
    // first zoom there is no reference, and the text says 100%.
    const float quotient = currentUnitLength_ > 0.0 ? static_cast<float>(factor / currentUnitLength_) : 1.0F;
    const float percent = quotient * 100.0F;
    // The translated text is a printf pattern filled in by plain replacement, so a translation has
    // to keep "%.2f" and "%%" exactly as they are.
    return LocalizedString(QStringLiteral(" Zoom : %.2f%% ")).replace(QStringLiteral("%.2f"), QString::number(percent, 'f', 2)).replace(QStringLiteral("%%"), QStringLiteral("%"));
}

QString LTimelineTableView::zoomText() const { return zoomString(); }

void LTimelineTableView::rulerViewScaleToFactor(LTimelineRulerView* ruler, double factor) {
    (void)ruler, (void)factor;
    if (delegate_ != nullptr) {
        delegate_->timelineTableRulerDidChangeScale(this);
    }
    // M becomes the latest time any row reports, collected in the same pass that lays the cells
    // out for the new scale.
    int64_t M = 0;
    for (TimelineTableRowCell* cell : existingCells()) {
        cell->layoutSubViews(false, false);
        M = std::max(M, cell->maxTime());
    }
    // While zooming, the scrollable size follows at once only for short content: in a table 1000
    // wide the limit is 50000, so an M of 40000 recomputes it. For longer content this is left to
    // rulerViewEndScale().
    if (50.0 * width() > static_cast<double>(M)) {
        resetTimelineScrollRect();
    }
    placeOverlays();
    pointer_->display(true, zoomString());
}

void LTimelineTableView::rulerViewWillRescale(LTimelineRulerView* ruler) {
    (void)ruler;
    // Calls may nest, and only the outermost one holds the cells. A second hold would otherwise
    // need a second release.
    if (rescaleDepth_++ > 0) {
        return;
    }
    for (const Row& row : rows_) {
        if (auto* cell = qobject_cast<LTimelineTableCellView*>(row.widget.data())) {
            cell->holdRealisation();
            // The held cells are remembered because rows may be added or removed before the
            // rescale ends. Only these are released, so each release matches a hold.
            rescaleHeld_.emplace_back(cell);
        }
    }
}

void LTimelineTableView::rulerViewDidRescale(LTimelineRulerView* ruler) {
    (void)ruler;
    // An end without a start is ignored, which keeps the depth from falling below zero. Inner ends
    // only count down.
    if (rescaleDepth_ == 0 || --rescaleDepth_ > 0) {
        return;
    }
    // Taken out of the member before the releases run, so a rescale started from within one fills
    // a fresh list and does not alter the one being walked.
    const std::vector<QPointer<LTimelineTableCellView>> held = std::move(rescaleHeld_);
    rescaleHeld_.clear();
    for (const QPointer<LTimelineTableCellView>& cell : held) {
        // A cell deleted during the rescale has become null here and is skipped.
        if (cell) {
            cell->releaseRealisation();
        }
    }
}

// Closes the zoom: the cells are laid out for the final scale before they hear that it is over,
// and the scrollable size is recomputed whatever the length of the content. The delegate is told
// after that, so it sees the final frame.
void LTimelineTableView::rulerViewEndScale(LTimelineRulerView* ruler) {
    (void)ruler;
    for (TimelineTableRowCell* cell : existingCells()) {
        cell->layoutSubViews(false, false);
        cell->cellDidEndLiveZoom();
    }
    resetTimelineScrollRect();
    if (delegate_ != nullptr) {
        delegate_->timelineTableRulerDidEndChangeScale(this);
    }
    placeOverlays();
    pointer_->display(true, zoomString());
}

std::optional<std::vector<double>> LTimelineTableView::rulerViewAutoSnapLocations(LTimelineRulerView* ruler) {
    (void)ruler;
    // The ruler needs positions only, so the times are left out. With the magnet off the nullopt
    // is passed on.
    const auto points = rulerSnapPoints();
    if (!points.has_value()) {
        return std::nullopt;
    }
    std::vector<double> positions;
    positions.reserve(points->size());
    for (const auto& point : *points) {
        positions.push_back(point.position);
    }
    return positions;
}

std::optional<double> LTimelineTableView::rulerViewDocumentWidth(LTimelineRulerView* ruler) {
    (void)ruler;
    // The same width that placeOverlays() gives the pointer before its cap, so ruler and play-head
    // agree on where the document ends.
    return std::max(frame_.width(), static_cast<double>(viewport()->width()));
}
