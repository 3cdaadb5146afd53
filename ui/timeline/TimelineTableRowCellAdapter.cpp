// The program's row cells (LTimelineTableCellView and its kinds) as the track table sees them: the
// table reaches a cell and its clip views through TimelineTableRowCell, the cell reaches the table
// through TimelineCellTable, and the cell hands its mouse and key events to the clip tracking.
#include "timeline/LTimelineTableView.h"


#include <QPointer>

#include <algorithm>

#include "timeline/ClipMouseTracking.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableViewDelegate.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineTableCellViewDelegate.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/VEMediaCellView.h"

namespace {

// Translates between the track table, which handles clip views as plain QWidget pointers, and the
// row cells, which work with LTimelineClipView. CellAdapter carries the table's calls down to a
// cell, the CellTable inside it carries the cell's requests back up, and TrackingHandler passes
// the cell's input events to the clip tracking. Table and cell are watched through QPointer, so a
// call that arrives after either widget is gone does nothing or gives a neutral answer. View does
// the downcast and yields null for a null pointer or a widget of another class, which its callers
// must expect.
LTimelineClipView* View(const QWidget* widget) { return qobject_cast<LTimelineClipView*>(const_cast<QWidget*>(widget)); }

// Keeps the order but leaves out what is not a clip view, so the result can be shorter than the
// input.
std::vector<LTimelineClipView*> Views(const TimelineClipViews& widgets) {
    std::vector<LTimelineClipView*> views;
    for (QWidget* widget : widgets) {
        if (LTimelineClipView* view = View(widget)) {
            views.push_back(view);
        }
    }
    return views;
}

TimelineClipViews Widgets(const std::vector<LTimelineClipView*>& views) { return {views.begin(), views.end()}; }

// What the cell asks of its table.
class CellTable : public TimelineCellTable {
public:
    explicit CellTable(LTimelineTableView* table) : table_(table) {}
    LTimelineRulerView* tableRulerView() const override { return table_ != nullptr ? table_->rulerView() : nullptr; }
    LTimelinePointer* pointerView() const override { return table_ != nullptr ? table_->pointerView() : nullptr; }
    double enclosingContentWidth() const override { return table_ != nullptr ? table_->viewport()->width() : 0.0; }
    int rowOfCell(const LTimelineTableCellView* cell) const override {
        return table_ != nullptr ? table_->rowForCell(cell) : -1;
    }
    void selectClips(const std::vector<LTimelineClipView*>& clips, bool extending) override {
        if (table_ != nullptr) {
            table_->selectClips(Widgets(clips), extending);
        }
    }
    std::vector<LTimelineClipView*> selectedClips() const override {
        // The table answers with an optional; the cell's interface has no such distinction, so "no
        // value" and "nothing selected" both reach the cell as an empty vector.
        return table_ != nullptr ? Views(table_->selectedClips().value_or(TimelineClipViews())) : std::vector<LTimelineClipView*>();
    }
    void deselectClipsExcept(const std::vector<LTimelineClipView*>* keep) override {
        if (table_ == nullptr) {
            return;
        }
        // A null `keep` and a pointer to an empty vector stay different for the table: the first
        // becomes nullopt, the second a list that is present but has no clips.
        if (keep != nullptr) {
            table_->deselectClipsExcept(Widgets(*keep));
        } else {
            table_->deselectClipsExcept(std::nullopt);
        }
    }
    void resetTimelineScrollRect() override {
        if (table_ != nullptr) {
            table_->resetTimelineScrollRect();
        }
    }
    void timelineTableViewPlay(double position) override {
        // The table adds itself as the sender here, because the cell's message carries only the
        // position.
        if (table_ != nullptr && table_->delegate() != nullptr) {
            table_->delegate()->timelineTableViewPlay(table_, position);
        }
    }
    void timelineTableViewPlayFile(double position) override {
        if (table_ != nullptr && table_->delegate() != nullptr) {
            table_->delegate()->timelineTableViewPlayFile(table_, position);
        }
    }

private:
    // Turns null when the table is destroyed, without owning it. Each method above tests it first,
    // so a cell that calls in later reaches nobody instead of a dead widget.
    QPointer<LTimelineTableView> table_;
};

// Lets a ClipMouseTracking sit in the cell's mouse handler slot. The bool of each call is the
// tracking's own answer, passed back unchanged, and the tracking must not be null because nothing
// here tests it.
class TrackingHandler : public RowCellMouseHandler {
public:
    explicit TrackingHandler(std::unique_ptr<ClipMouseTracking> tracking) : tracking_(std::move(tracking)) {}
    bool mousePress(QMouseEvent* event) override { return tracking_->mousePress(event); }
    bool mouseMove(QMouseEvent* event) override { return tracking_->mouseMove(event); }
    bool mouseRelease(QMouseEvent* event) override { return tracking_->mouseRelease(event); }
    bool keyPress(QKeyEvent* event) override { return tracking_->keyPress(event); }

private:
    // Owned here, so the tracking lives exactly as long as the handler that the cell was given.
    std::unique_ptr<ClipMouseTracking> tracking_;
};

// One adapter serves one cell and does not own its widget. Queries about a clip view go to the
// view itself, queries about the row go to the cell, and trimming goes to the clip's data object.
class CellAdapter : public TimelineTableRowCell {
public:
    CellAdapter(LTimelineTableView* table, LTimelineTableCellView* cell) : cell_(cell), bridge_(table) {
        // Done in the body, when bridge_ is already constructed. From here on the cell can reach
        // its table, and it holds the address of a member of this adapter.
        cell->setTableView(&bridge_);
    }
    ~CellAdapter() override {
        // A cell that outlives the adapter must be unhooked, since bridge_ is destroyed right
        // after this body and the cell would be left with a dangling table pointer. If the widget
        // went first there is nothing to unhook.
        if (cell_ != nullptr) {
            cell_->setMouseHandler(nullptr);
            cell_->setTableView(nullptr);
        }
    }

    QWidget* cellWidget() override { return cell_; }
    TimelineClipViews clipCells() const override { return cell_ != nullptr ? Widgets(cell_->clipCells()) : TimelineClipViews(); }
    TimelineClipViews overlayCells() const override {
        return cell_ != nullptr ? Widgets(cell_->overlayCells()) : TimelineClipViews();
    }
    bool clipSelected(const QWidget* clip) const override { return View(clip) != nullptr && View(clip)->selected(); }
    bool clipMoving(const QWidget* clip) const override { return View(clip) != nullptr && View(clip)->moving(); }
    void setClipMoving(QWidget* clip, bool moving) override {
        if (LTimelineClipView* view = View(clip)) {
            view->setMoving(moving);
        }
    }
    std::vector<TableSnapPoint> clipRefPoints(const QWidget* clip) const override {
        std::vector<TableSnapPoint> points;
        if (LTimelineClipView* view = View(clip)) {
            // The view has its own snap point type, so position and time are copied field by
            // field, in the view's order.
            for (const auto& point : view->refPoints()) {
                points.push_back({point.position, point.time});
            }
        }
        return points;
    }
    QDateTime clipDateWhenSelected(const QWidget* clip) const override {
        return View(clip) != nullptr ? View(clip)->dateWhenSelected() : QDateTime();
    }
    std::vector<TimelineClipData*> clipRepresentedMedias(const QWidget* clip) const override {
        return View(clip) != nullptr ? View(clip)->representedMedias() : std::vector<TimelineClipData*>();
    }
    BlockBase* clipBlock(const QWidget* clip) const override {
        // The block belongs to the clip's own data, not to the other data objects the view may
        // represent.
        TimelineClipData* data = own(clip);
        return data != nullptr ? data->c_pointer() : nullptr;
    }
    QRectF clipFrame(const QWidget* clip) const override { return View(clip) != nullptr ? View(clip)->frame() : QRectF(); }
    double clipStartTime(const QWidget* clip) const override { return View(clip) != nullptr ? View(clip)->startTime() : 0.0; }
    double clipEndTime(const QWidget* clip) const override { return View(clip) != nullptr ? View(clip)->endTime() : 0.0; }
    int clipClickPointCanResize(const QWidget* clip, QPointF point) const override {
        return View(clip) != nullptr ? View(clip)->clickPointCanResize(point) : 0;
    }
    bool clipHitTest(const QWidget* clip, QPointF point) const override {
        LTimelineClipView* view = View(clip);
        // The view's frame is handed along with the point, so both are in the cell's coordinates
        // and the view decides on its drawn shape.
        return view != nullptr && view->mouseInRect(point, view->frame());
    }
    QWidget* clipAtPoint(QPointF point) const override {
        // The row stacks its views (a clicked or newly added one on top, transitions above all).
        return cell_ != nullptr ? cell_->clipViewAtPoint(point) : nullptr;
    }
    TLWRange clipResizeRange(const QWidget* clip, int edge, bool changeSpeed) const override {
        TimelineClipData* data = own(clip);
        return data != nullptr ? data->resizeRange(edge, changeSpeed) : TLWRange{};
    }
    void clipResize(QWidget* clip, int edge, double deltaMs, bool changeSpeed) override {
        // Without clip data there is nothing to trim and the call is dropped, which matches the
        // zero range that clipResizeRange gives for the same view.
        if (TimelineClipData* data = own(clip)) {
            data->resize(edge, deltaMs, changeSpeed);
        }
    }
    void clearBlank() override {
        if (cell_ != nullptr) {
            cell_->clearBlank();
        }
    }
    bool testAndDisplayBlank(double x) override { return cell_ != nullptr && cell_->testAndDisplayBlank(x); }
    QRectF blankFrame() const override {
        // Whether the blank is shown is asked before blankView is dereferenced; a hidden blank
        // gives an empty rectangle.
        return cell_ != nullptr && cell_->blankShown() ? cell_->blankView()->frame() : QRectF();
    }
    std::optional<TimelineClipViews> boxSelectSlicesInRect(const QRectF& rect) override {
        if (cell_ == nullptr) {
            return std::nullopt;
        }
        const auto touched = cell_->boxSelectSlicesInRect(rect);
        // No value is kept apart from an empty list: nullopt means the row took no part in the box
        // selection, an empty list means that it did but no clip was touched.
        return touched.has_value() ? std::optional<TimelineClipViews>(Widgets(*touched)) : std::nullopt;
    }
    void selectSlices(const TimelineClipViews& clips, bool extending) override {
        if (cell_ != nullptr) {
            cell_->selectSlices(Views(clips), extending);
        }
    }
    void deselectAllExcept(const TimelineClipViews& clips) override {
        if (cell_ != nullptr) {
            cell_->deselectAllExcept(Views(clips));
        }
    }
    void doSelectAll(LTimelineTableView* table) override {
        (void)table;  // the cell asks its table (the bridge) itself
        if (cell_ != nullptr) {
            cell_->doSelectAll();
        }
    }
    void cellWillStartLiveChangeVisibleRect() override {
        if (cell_ != nullptr) {
            cell_->cellWillStartLiveChangeVisibleRect();
        }
    }
    void cellDidLiveChangeVisibleRect() override {
        if (cell_ != nullptr) {
            cell_->cellDidLiveChangeVisibleRect();
        }
    }
    void cellDidEndChangeVisibleRect() override {
        if (cell_ != nullptr) {
            cell_->cellDidEndChangeVisibleRect();
        }
    }
    void cellWillStartLiveZoom() override {
        if (cell_ != nullptr) {
            cell_->cellWillStartLiveZoom();
        }
    }
    void cellDidEndLiveZoom() override {
        if (cell_ != nullptr) {
            cell_->cellDidEndLiveZoom();
        }
    }
    void layoutSubViews(bool animate, bool updateScrollerFrame) override {
        if (cell_ != nullptr) {
            cell_->layoutSubViews(animate, updateScrollerFrame);
        }
    }
    void setVisibleDocumentRect(double scrollX, double viewportWidth) override {
        if (cell_ != nullptr) {
            cell_->setVisibleDocumentRect(scrollX, viewportWidth);
        }
    }
    int64_t maxTime() const override { return cell_ != nullptr ? cell_->maxTime() : 0; }
    bool trackLocked() const override { return cell_ != nullptr && cell_->trackLocked(); }
    bool trackHidden() const override { return cell_ != nullptr && cell_->trackHidden(); }
    void raiseClip(QWidget* clip) override {
        LTimelineClipView* view = View(clip);
        // Both are needed: the view to raise and the cell whose stacking and list change.
        if (cell_ == nullptr || view == nullptr) {
            return;
        }
        cell_->raiseSubview(view);
        // Must be a reference to the cell's own list, as reordering a copy would change nothing.
        auto& cells = cell_->mutableClipCells();
        const auto it = std::find(cells.begin(), cells.end(), view);
        // A view that is not in this list, such as an overlay, has been raised above but has no
        // index to change.
        if (it != cells.end()) {
            // Moves the one view to the front and shifts those before it back by one, keeping
            // their order. With {A, B, C, D} and C clicked, the range A to C is rotated and the
            // list becomes {C, A, B, D}; a view already at index 0 stays put.
            std::rotate(cells.begin(), it, it + 1);
        }
    }
    int dragTypeForClipView(const QWidget* clip) const override {
        // 0 means no drag, so a foreign widget or a vanished cell starts neither a seek nor a
        // move.
        return cell_ != nullptr && View(clip) != nullptr ? cell_->dragTypeForClipView(View(clip)) : 0;
    }
    bool isMainMediaCell() const override {
        // Either sign is enough: the cell's class, or a track object of type 1 shown by a cell of
        // another class. The cast accepts null, while the second test has to check the cell and
        // its object before asking for the type.
        return qobject_cast<VEMediaCellView*>(cell_.data()) != nullptr ||
               (cell_ != nullptr && cell_->objectValue() != nullptr && cell_->objectValue()->type() == 1);
    }
    void dragImagesStart(const TimelineClipViews& clips, QWidget* clicked, QPointF point) override {
        // This goes by class alone, as in the two methods below, because the dragSlices calls
        // exist on VEMediaCellView. For other cells the drag goes on without images from the cell.
        if (auto* media = qobject_cast<VEMediaCellView*>(cell_.data())) {
            media->dragSlicesStart(Views(clips), View(clicked), point);
        }
    }
    void dragImagesUpdate(const TimelineClipViews& clips, QWidget* clicked, QSizeF total) override {
        if (auto* media = qobject_cast<VEMediaCellView*>(cell_.data())) {
            media->dragSlicesUpdate(Views(clips), View(clicked), total);
        }
    }
    void dragImagesEnd(const TimelineClipViews& clips, QWidget* clicked, QPointF point, bool confirm) override {
        if (auto* media = qobject_cast<VEMediaCellView*>(cell_.data())) {
            media->dragSlicesEnd(Views(clips), View(clicked), point, confirm);
        }
    }
    void seekSliceStart(QWidget* clip, QPointF point) override {
        // A seek needs a real clip view, so the three seek calls drop anything else before the
        // cell sees it.
        if (cell_ != nullptr && View(clip) != nullptr) {
            cell_->seekSliceStart(View(clip), point);
        }
    }
    void seekSliceUpdate(QWidget* clip, QSizeF total, QSizeF current) override {
        if (cell_ != nullptr && View(clip) != nullptr) {
            cell_->seekSliceUpdate(View(clip), total, current);
        }
    }
    void seekSliceEnd(QWidget* clip, QPointF point, bool confirm) override {
        if (cell_ != nullptr && View(clip) != nullptr) {
            cell_->seekSliceEnd(View(clip), point, confirm);
        }
    }
    void reportClickSlice(QWidget* clip, double x) override {
        if (TimelineTableCellViewDelegate* d = delegate()) {
            // A clip that is null or no clip view still gets reported, as a null view: the
            // delegate reads that as a click on no clip. A delegate that is not null also proves
            // that cell_ is alive.
            d->timelineCellViewClickSlice(cell_, View(clip), x);
        }
    }
    void reportDoubleClickSlice(QWidget* clip, double x) override {
        if (TimelineTableCellViewDelegate* d = delegate()) {
            d->timelineCellViewDoubleClickSlice(cell_, View(clip), x);
        }
    }
    void reportDragClipBegin(QWidget* clip) override {
        if (TimelineTableCellViewDelegate* d = delegate()) {
            // The drag reports name data objects instead of views: those the clicked view
            // represents, its own last. The list is empty when the widget is no clip view.
            d->timelineCellViewDragClipBegin(cell_, clipRepresentedMedias(clip));
        }
    }
    void reportDragClipUpdate(double rowPosition, double destTime) override {
        if (TimelineTableCellViewDelegate* d = delegate()) {
            d->timelineCellViewDragClipUpdate(cell_, rowPosition, destTime);
        }
    }
    void reportDragClipEnd(QWidget* clip) override {
        if (TimelineTableCellViewDelegate* d = delegate()) {
            d->timelineCellViewDragClipEnd(cell_, clipRepresentedMedias(clip));
        }
    }
    void reportDragClipLeave(QWidget* clip) override {
        if (TimelineTableCellViewDelegate* d = delegate()) {
            d->timelineCellViewDragClipLeave(cell_, clipRepresentedMedias(clip));
        }
    }
    void installClipMouseTracking(std::unique_ptr<ClipMouseTracking> tracking) override {
        if (cell_ != nullptr) {
            // The handler takes over ownership. If the cell is already gone, the tracking is
            // destroyed when this call ends.
            cell_->setMouseHandler(std::make_unique<TrackingHandler>(std::move(tracking)));
        }
    }

private:
    TimelineTableCellViewDelegate* delegate() const { return cell_ != nullptr ? cell_->delegate() : nullptr; }
    // The clip's own clip data (the last it represents), or null.
    TimelineClipData* own(const QWidget* clip) const {
        // The list is a local copy, but the pointer taken from it stays good because the list does
        // not own the data objects. With {a, b, c} the answer is c; back() on an empty vector is
        // undefined, hence the test.
        const auto medias = clipRepresentedMedias(clip);
        return medias.empty() ? nullptr : medias.back();
    }

    // Qt clears this when the widget is destroyed, which can happen before the adapter goes, so
    // methods that call into the cell test it first.
    QPointer<LTimelineTableCellView> cell_;
    // Held by value while the cell keeps its address, so the adapter must stay where it was built
    // and not be copied or moved.
    CellTable bridge_;
};

}  // namespace

// The caller owns the adapter, while the cell stays with its widget parent. Keep one adapter per
// cell at a time: the destructor clears the cell's table and handler without asking who set them,
// so a late destroyed older adapter would unhook a newer one.
std::unique_ptr<TimelineTableRowCell> MakeTimelineTableRowCell(LTimelineTableView* table, QWidget* cell) {
    auto* rowCell = qobject_cast<LTimelineTableCellView*>(cell);
    // The cast also turns a null cell into null. CellAdapter's constructor uses the cell unchecked
    // and relies on this test.
    if (rowCell == nullptr || table == nullptr) {
        return nullptr;
    }
    return std::make_unique<CellAdapter>(table, rowCell);
}
