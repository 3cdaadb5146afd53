/*
 * Builds the timeline pane, a header column of fixed width beside a track table that takes the
 * remaining space, and lets the editor drive both through small adapters. The adapters keep no
 * widget pointer of their own but look at the owner's table or column when called, so a call made
 * after a widget has gone does nothing or returns an empty value. The constructor makes widgets,
 * adapters and scroll bar connections; attach() comes later and makes the delegate. Vertical
 * scrolling moves the headers with the rows, while horizontal scrolling is reported to the
 * timeline area as start, live or end.
 */
#include "shell/EditorTimelineWidgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

#include "bridge/TimelineMirror.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineCoordinator.h"
#include "shell/EditorTimelineViewAdapters.h"
#include "shell/VE2ViewController.h"
#include "shell/timelineviews/EditorTimelineViewsAdapter.h"
#include "timeline/ClipThumbnailTasks.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/TrackCellSupport.h"
#include "timeline/VEMediaCellView.h"
#include "timeline/VEVideoOverlayCellView.h"

// ---- the editor's interfaces over the table, the column and the scroll bars ----

class EditorTimelineWidgets::TableAdapter : public EditorTimelineTable {
public:
    explicit TableAdapter(EditorTimelineWidgets& owner) : owner_(owner) {}
    void setUsesStaticContents(bool on) override {
        // table_ is a QPointer, which turns null when Qt deletes the table. The test therefore
        // covers a table that went first with the widget tree, and the forwards below rest on the
        // same check.
        if (LTimelineTableView* table = owner_.table_) {
            table->viewport()->setAttribute(Qt::WA_StaticContents, on);
        }
    }
    // The ruler passed in is ignored: the table is handed its own ruler view, the same one that
    // the ruler adapter wraps.
    void rulerViewStartScale(EditorTimelineRuler*) override {
        if (LTimelineTableView* table = owner_.table_) {
            table->rulerViewStartScale(table->rulerView());
        }
    }
    void willChangeVisibleRect() override {
        if (owner_.table_ != nullptr) {
            owner_.table_->willChangeVisibleRect();
        }
    }
    void didLiveChangeVisibleRect() override {
        if (owner_.table_ != nullptr) {
            owner_.table_->didLiveChangeVisibleRect();
        }
    }
    void didEndChangeVisibleRect() override {
        if (owner_.table_ != nullptr) {
            owner_.table_->didEndChangeVisibleRect();
        }
    }
    // Without a table the answer is a null rectangle, so callers must cope with zero width and
    // height.
    QRectF frame() const override { return owner_.table_ != nullptr ? owner_.table_->frame() : QRectF(); }
    QRectF visibleRect() const override { return owner_.table_ != nullptr ? owner_.table_->visibleRect() : QRectF(); }
    void scrollPoint(const QPointF& point) override {
        if (owner_.table_ != nullptr) {
            owner_.table_->scrollPoint(point);
        }
    }
    // Goes to the owner because rows, headers and offsets have to be rebuilt together. reloadAll()
    // passes the height on to the delegate's method of the same name, so calling back here from
    // that step would loop without end.
    void configureTimelineTableHeader(double headerHeight) override { owner_.reloadAll(headerHeight); }

private:
    EditorTimelineWidgets& owner_;
};

class EditorTimelineWidgets::ColumnAdapter : public EditorTimelineHeaderColumn {
public:
    explicit ColumnAdapter(EditorTimelineWidgets& owner) : owner_(owner) {}
    void setContentOffset(double y) override {
        if (owner_.column_ != nullptr) {
            owner_.column_->setContentOffset(y);
        }
    }
    void setTableView(EditorTimelineTable*) override {}  // always the table beside it
    void connectDefaultNewTrackTarget(std::function<void(QWidget* sender)> action) override {
        if (owner_.column_ != nullptr) {
            owner_.column_->connectDefaultNewTrackTarget(std::move(action));
        }
    }
    void removeAllTrackHeaders() override {
        if (owner_.column_ != nullptr) {
            owner_.column_->removeAllTrackHeaders();
        }
    }

private:
    EditorTimelineWidgets& owner_;
};

// The table scrolls itself (it is its own scroll area): the visible document is its visible rect.
class EditorTimelineWidgets::ScrollAdapter : public EditorTimelineScrollView {
public:
    explicit ScrollAdapter(EditorTimelineWidgets& owner) : owner_(owner) {}
    QRectF documentVisibleRect() const override {
        return owner_.table_ != nullptr ? owner_.table_->visibleRect() : QRectF();
    }
    double topContentInset() const override { return 0.0; }
    // The event is delivered to the viewport at once and stays the caller's property, since
    // sendEvent() does not take it over. The scroll bars then move as for a wheel turn over the
    // table itself, and their signals drive the connections made in the constructor.
    void scrollWheel(QWheelEvent* event) override {
        if (owner_.table_ != nullptr && event != nullptr) {
            QCoreApplication::sendEvent(owner_.table_->viewport(), event);
        }
    }

private:
    EditorTimelineWidgets& owner_;
};

// The table's editing switches as the toolbar sets them (magnet, lock, edge drags).
class EditorTimelineWidgets::SwitchesAdapter : public EditorTableSwitches {
public:
    explicit SwitchesAdapter(EditorTimelineWidgets& owner) : owner_(owner) {}
    void setEnableMagnetic(bool on) override {
        if (owner_.table_ != nullptr) {
            owner_.table_->setEnableMagnetic(on);
        }
    }
    // -1 stands for no selected row, and it is also the value deselectRow() passes to clear the
    // selection.
    int selectedRow() const override { return owner_.table_ != nullptr ? owner_.table_->selectedRow() : -1; }
    // Clears the selection only if that row still holds it. With row 3 selected, deselectRow(2)
    // changes nothing and deselectRow(3) clears, so an outdated row number cannot remove a newer
    // selection.
    void deselectRow(int row) override {
        if (owner_.table_ != nullptr && owner_.table_->selectedRow() == row) {
            owner_.table_->selectRowIndexes(-1, false);
        }
    }
    void deselectClipsExcept(QObject* except, bool notify) override {
        if (owner_.table_ == nullptr) {
            return;
        }
        // The cast gives null for a null pointer and also for an object that is not a widget. Both
        // end as nullopt below, meaning that no clip is exempted.
        auto* kept = qobject_cast<QWidget*>(except);
        owner_.table_->deselectClipsExcept(
            kept != nullptr ? std::optional<TimelineClipViews>(TimelineClipViews{kept}) : std::nullopt, notify);
    }
    bool resizeAdjustSpeed() const override {
        return owner_.table_ != nullptr && owner_.table_->resizeAdjustSpeed();
    }
    void setResizeAdjustSpeed(bool on) override {
        if (owner_.table_ != nullptr) {
            owner_.table_->setResizeAdjustSpeed(on);
        }
    }
    void setMoveSeekVideo(bool on) override {
        if (owner_.table_ != nullptr) {
            owner_.table_->setMoveSeekVideo(on);
        }
    }

private:
    EditorTimelineWidgets& owner_;
};

// ---- building ----

EditorTimelineWidgets::EditorTimelineWidgets(VE2ViewController& view, QWidget* parent) : view_(view) {
    pane_ = new QWidget(parent);
    pane_->setObjectName(QStringLiteral("timelinePane"));
    auto* row = new QHBoxLayout(pane_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    table_ = new LTimelineTableView(pane_);
    table_->setObjectName(QStringLiteral("timelineTableView"));

    // The holder is there so that its layout's top margin can lower the column alone;
    // syncColumnTop() sets that margin while the table beside it keeps the full height.
    columnHolder_ = new QWidget(pane_);
    columnHolder_->setObjectName(QStringLiteral("timelineHeaderHolder"));
    columnHolder_->setFixedWidth(kHeaderColumnWidth);
    auto* column = new QVBoxLayout(columnHolder_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column_ = new HeaderColumnView(columnHolder_);
    column_->setObjectName(QStringLiteral("timelineHeaderColumn"));
    column_->setInsertButton(true);
    column->addWidget(column_, 1);
    row->addWidget(columnHolder_);
    // With stretch 1 here and a fixed width on the holder, a change of the pane's width goes to
    // the table.
    row->addWidget(table_, 1);

    // The timeline is looked up when an adapter asks, not stored, so the adapters follow whatever
    // timeline the view has at that moment.
    const auto timeline = [&view] { return view.timelineController(); };
    ruler_ = std::make_unique<EditorRulerAdapter>(table_->rulerView(), timeline);
    // The clips' thumbnail requests measure their slots on this ruler.
    if (TimelineWrapper* wrapper = view.timelineController()) {
        // This runs once, so the view needs its timeline before the widgets are built for the
        // ruler to be set here.
        TimelineScreenShot::of(wrapper)->setRuler(table_->rulerView());
    }
    pointer_ = std::make_unique<EditorPointerAdapter>(table_->pointerView(), timeline);
    tableAdapter_ = std::make_unique<TableAdapter>(*this);
    columnAdapter_ = std::make_unique<ColumnAdapter>(*this);
    scrollAdapter_ = std::make_unique<ScrollAdapter>(*this);
    switchesAdapter_ = std::make_unique<SwitchesAdapter>(*this);

    syncColumnTop();

    // The headers follow the rows; the thumbnails of the clips follow the visible time.
    QObject::connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, pane_, [this] { syncColumnOffset(); });
    QScrollBar* horizontal = table_->horizontalScrollBar();
    // A drag of the handle is reported in three parts: start on the press, live on value changes
    // while the handle is down, end on the release.
    QObject::connect(horizontal, &QScrollBar::sliderPressed, pane_, [this] {
        if (EditorTimelineArea* area = view_.timelineArea()) {
            area->scrollViewWillStartNotification();
        }
    });
    QObject::connect(horizontal, &QScrollBar::valueChanged, pane_, [this, horizontal] {
        EditorTimelineArea* area = view_.timelineArea();
        if (area == nullptr) {
            return;
        }
        // A wheel turn or a value set by code arrives with the handle up. There is no start or
        // live phase then, so such a change is reported directly as an end.
        if (horizontal->isSliderDown()) {
            area->scrollViewDidLiveScrollNotification();
        } else {
            area->scrollViewDidEndNotification();
        }
    });
    // Letting go of the handle does not change the value when the bar tracks the drag, so without
    // this connection the end of a drag would go unreported.
    QObject::connect(horizontal, &QScrollBar::sliderReleased, pane_, [this] {
        if (EditorTimelineArea* area = view_.timelineArea()) {
            area->scrollViewDidEndNotification();
        }
    });
}

EditorTableSwitches* EditorTimelineWidgets::switches() const {
    return switchesAdapter_.get();
}

// The column gets this object as its table, through which it selects rows and fetches row images.
// A second call would build the new delegate before the old one is destroyed.
void EditorTimelineWidgets::attach() {
    column_->setTableView(this);
    // The factory captures this object, which owns the delegate and drops it first in the
    // destructor.
    delegate_ = std::make_unique<EditorTimelineViewsAdapter>(
        view_, table_, column_, [this](const QString& identifier) { return makeRowCell(identifier); });
}

// Maps the identifier back to a track kind by asking the coordinator for the identifier of one
// kind after another and comparing. A new track kind has to be added to this list, or its rows get
// null instead of a cell.
LTimelineTableCellView* EditorTimelineWidgets::makeRowCell(const QString& identifier) const {
    for (const int type : {TRACK_KIND_VIDEO, TRACK_KIND_AUDIO, TRACK_KIND_SUBTITLE, TRACK_KIND_OVERLAY,
                           TRACK_KIND_VIDEO_EFFECT}) {
        if (EditorTimelineCoordinator::CellIdentifier(type) != identifier) {
            continue;
        }
        LTimelineTableCellView* cell = MakeTrackRowCell(type);
        // Dragging inside a video clip seeks in it while the table's mode says so.
        const QPointer<LTimelineTableView> owner(table_);
        // The mode is read at the moment of the question, so switching it affects existing cells
        // without a reload. The guarded pointer is captured instead of this object, and a cell
        // that asks after the table has gone gets false.
        const auto moveSeeks = [owner] { return owner != nullptr && owner->moveSeekVideo(); };
        // These two cell classes take the mode source; cells of other classes are returned as they
        // were made.
        if (auto* media = qobject_cast<VEMediaCellView*>(cell)) {
            media->setMoveSeekVideoSource(moveSeeks);
        } else if (auto* overlay = qobject_cast<VEVideoOverlayCellView*>(cell)) {
            overlay->setMoveSeekVideoSource(moveSeeks);
        }
        return cell;
    }
    return nullptr;
}

EditorTimelineWidgets::~EditorTimelineWidgets() {
    // The widgets may outlive this object a little (they go with the editor view's widget tree):
    // nothing of theirs reaches it or the editor from now on.
    delegate_.reset();
    if (table_ != nullptr) {
        // findChildren() searches at any depth, so cells nested inside other widgets of the table
        // lose their delegate pointer too.
        for (LTimelineTableCellView* cell : table_->findChildren<LTimelineTableCellView*>()) {
            cell->setDelegate(nullptr);
        }
    }
    if (column_ != nullptr) {
        column_->setTableView(nullptr);
    }
}

// The pointers are borrowed: the adapters stay owned here and the set must not be used after this
// object is gone. Their order is positional and has to match EditorTimelineViews.
EditorTimelineViews EditorTimelineWidgets::views() {
    return {scrollAdapter_.get(), ruler_.get(), pointer_.get(), tableAdapter_.get(), columnAdapter_.get()};
}

// The offset is passed on unchanged, so a table scrolled down by 120 puts the column at 120 and a
// header stays level with its row.
void EditorTimelineWidgets::syncColumnOffset() {
    if (column_ != nullptr && table_ != nullptr) {
        column_->setContentOffset(table_->verticalOffset());
    }
}

void EditorTimelineWidgets::syncColumnTop() {
    if (table_ == nullptr || columnHolder_ == nullptr) {
        return;
    }
    // The column starts where the rows start: below the ruler in the table's top margin.
    const int top = table_->rulerView() != nullptr ? table_->rulerView()->sizeHint().height() : 0;
    // The size hint is used instead of the actual height because the constructor calls this before
    // the pane has been laid out. A hint of 30 gives the margins 0, 30, 0, 0.
    columnHolder_->layout()->setContentsMargins(0, top, 0, 0);
}

void EditorTimelineWidgets::reloadAll(double rulerHeight) {
    if (table_ == nullptr || column_ == nullptr) {
        return;
    }
    syncColumnTop();
    table_->reloadData();
    // Before attach() there is no delegate; the rows are then reloaded without the header step.
    if (delegate_ != nullptr) {
        delegate_->configureTimelineTableHeader(rulerHeight);
    }
    // Comes after the rebuild because new rows can change how far the table is scrolled.
    syncColumnOffset();
    table_->resetTimelineScrollRect();
}

void EditorTimelineWidgets::selectRowAlone(int64_t row) {
    if (table_ != nullptr) {
        // The row is narrowed to int, so it has to fit one; -1 would clear the selection.
        table_->selectRowIndexes(static_cast<int>(row), false);
    }
}

// A QPixmap may be made on the GUI thread only, which is where this has to be called. Without a
// table the result is a null pixmap.
QPixmap EditorTimelineWidgets::rowImageAtIndex(int64_t row) {
    return table_ != nullptr ? QPixmap::fromImage(table_->rowImageAtIndex(static_cast<int>(row))) : QPixmap();
}

QWidget* EditorTimelineWidgets::enclosingScrollView() {
    // The table is its own scroll area, so it is returned directly, or null once it has been
    // deleted.
    return table_;
}

