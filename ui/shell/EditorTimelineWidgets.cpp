#include "shell/EditorTimelineWidgets.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "bridge/TimelineWrapper.h"
#include "controls/ColorBGButtons.h"
#include "controls/Stepper.h"
#include "controls/TitleColorButtons.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineViewAdapters.h"
#include "shell/EditorTrackHeaders.h"
#include "shell/VE2ViewController.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/TrackCellSupport.h"
#include "timeline/VEHeaderItemBaseViewController.h"
#include "timeline/VEMediaCellView.h"
#include "timeline/VEVideoOverlayCellView.h"

#include <QLabel>

namespace {

// The clip a clip view shows (its first represented clip), or null.
TimelineClipData* ClipOfView(const QWidget* widget) {
    const auto* view = qobject_cast<const LTimelineClipView*>(widget);
    if (view == nullptr) {
        return nullptr;
    }
    const std::vector<TimelineClipData*> clips = view->representedMedias();
    return clips.empty() ? nullptr : clips.front();
}

std::vector<TimelineClipMirror*> Mirrors(const std::vector<TimelineClipData*>& clips) {
    return {clips.begin(), clips.end()};
}

}  // namespace

// ---- the editor's interfaces over the table, the column and the scroll bars ----

class EditorTimelineWidgets::TableAdapter : public EditorTimelineTable {
public:
    explicit TableAdapter(EditorTimelineWidgets& owner) : owner_(owner) {}
    void setUsesStaticContents(bool on) override {
        if (LTimelineTableView* table = owner_.table_) {
            table->viewport()->setAttribute(Qt::WA_StaticContents, on);
        }
    }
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
    QRectF frame() const override { return owner_.table_ != nullptr ? owner_.table_->frame() : QRectF(); }
    QRectF visibleRect() const override { return owner_.table_ != nullptr ? owner_.table_->visibleRect() : QRectF(); }
    void scrollPoint(const QPointF& point) override {
        if (owner_.table_ != nullptr) {
            owner_.table_->scrollPoint(point);
        }
    }
    void configureTimelineTableHeader(double headerHeight) override {
        (void)headerHeight;  // the column sits below the table's ruler whatever its height
        owner_.reloadAll();
    }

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
    void scrollWheel(QWheelEvent* event) override {
        if (owner_.table_ != nullptr && event != nullptr) {
            QCoreApplication::sendEvent(owner_.table_->viewport(), event);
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
    row->addWidget(table_, 1);

    const auto timeline = [&view] { return view.timelineController(); };
    ruler_ = std::make_unique<EditorRulerAdapter>(table_->rulerView(), timeline);
    pointer_ = std::make_unique<EditorPointerAdapter>(table_->pointerView(), timeline);
    tableAdapter_ = std::make_unique<TableAdapter>(*this);
    columnAdapter_ = std::make_unique<ColumnAdapter>(*this);
    scrollAdapter_ = std::make_unique<ScrollAdapter>(*this);

    syncColumnTop();

    // The headers follow the rows; the thumbnails of the clips follow the visible time.
    QObject::connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, pane_, [this] { syncColumnOffset(); });
    QScrollBar* horizontal = table_->horizontalScrollBar();
    QObject::connect(horizontal, &QScrollBar::sliderPressed, pane_, [this] {
        if (EditorTimelineArea* area = view_.timelineArea()) {
            area->scrollViewWillStartNotification();
        }
    });
    QObject::connect(horizontal, &QScrollBar::valueChanged, pane_, [this, horizontal] {
        if (EditorTimelineArea* area = view_.timelineArea(); area != nullptr && !horizontal->isSliderDown()) {
            area->scrollViewDidEndNotification();
        }
    });
    QObject::connect(horizontal, &QScrollBar::sliderReleased, pane_, [this] {
        if (EditorTimelineArea* area = view_.timelineArea()) {
            area->scrollViewDidEndNotification();
        }
    });
}

void EditorTimelineWidgets::attach() {
    table_->setDelegate(this);
    column_->setExchangeDelegate(this);
    column_->setTableView(this);
}

EditorTimelineWidgets::~EditorTimelineWidgets() {
    // The widgets may outlive this object a little (they go with the editor view's widget tree):
    // nothing of theirs reaches it from now on.
    if (table_ != nullptr) {
        table_->setDelegate(nullptr);
        for (LTimelineTableCellView* cell : table_->findChildren<LTimelineTableCellView*>()) {
            if (cell->delegate() == this) {
                cell->setDelegate(nullptr);
            }
        }
    }
    if (column_ != nullptr) {
        column_->setExchangeDelegate(nullptr);
        column_->setTableView(nullptr);
    }
}

EditorTimelineViews EditorTimelineWidgets::views() {
    return {scrollAdapter_.get(), ruler_.get(), pointer_.get(), tableAdapter_.get(), columnAdapter_.get()};
}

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
    columnHolder_->layout()->setContentsMargins(0, top, 0, 0);
}

void EditorTimelineWidgets::reloadAll() {
    if (table_ == nullptr || column_ == nullptr) {
        return;
    }
    syncColumnTop();
    column_->removeAllTrackHeaders();
    table_->reloadData();
    const int rows = numberOfRowsInTableView(table_);
    for (int row = 0; row < rows; ++row) {
        TimelineTrackWrapper* track = view_.coordinator()->trackAt(row);
        if (track == nullptr) {
            continue;
        }
        column_->insertHeaderItemType(track->type(), EditorTrackHeaders::RebuildHeaderHeight(track->height()), row, false);
    }
    for (int row = 0; row < static_cast<int>(column_->count()); ++row) {
        initializeHeader(row);
    }
    for (int type = 1; type <= 5; ++type) {
        view_.coordinator()->updateTrackHeaderDragStatusWithType(type);
    }
    syncColumnOffset();
    table_->resetTimelineScrollRect();
}

VEHeaderItemBaseViewController* EditorTimelineWidgets::headerAt(int row) const {
    return column_ != nullptr ? column_->headerItemAtIndex(row) : nullptr;
}

TimelineTrackMirror* EditorTimelineWidgets::trackOfCell(const QWidget* cell) const {
    const auto* rowCell = qobject_cast<const LTimelineTableCellView*>(cell);
    return rowCell != nullptr ? rowCell->objectValue() : nullptr;
}

int EditorTimelineWidgets::rowOfHeader(const VEHeaderItemBaseViewController* header) const {
    return column_ != nullptr ? static_cast<int>(column_->itemViewAtIndex(header)) : -1;
}

// ---- the table's data source and delegate ----

int EditorTimelineWidgets::numberOfRowsInTableView(LTimelineTableView*) {
    return view_.coordinator()->numberOfRows();
}

double EditorTimelineWidgets::tableViewHeightOfRow(LTimelineTableView*, int row) {
    return view_.coordinator()->heightOfRow(row);
}

QWidget* EditorTimelineWidgets::tableViewCellForRow(LTimelineTableView* table, int row) {
    TimelineTrackWrapper* track = view_.coordinator()->trackAt(row);
    if (track == nullptr || EditorTimelineCoordinator::CellIdentifier(track->type()).isEmpty()) {
        return nullptr;
    }
    LTimelineTableCellView* cell = MakeTrackRowCell(track->type());
    if (cell == nullptr) {
        return nullptr;
    }
    cell->setDelegate(this);
    // Dragging inside a video clip seeks in it while the table's mode says so.
    const QPointer<LTimelineTableView> owner(table);
    const auto moveSeeks = [owner] { return owner != nullptr && owner->moveSeekVideo(); };
    if (auto* media = qobject_cast<VEMediaCellView*>(cell)) {
        media->setMoveSeekVideoSource(moveSeeks);
    } else if (auto* overlay = qobject_cast<VEVideoOverlayCellView*>(cell)) {
        overlay->setMoveSeekVideoSource(moveSeeks);
    }
    cell->setObjectValue(track);
    return cell;
}

void EditorTimelineWidgets::tableViewDidRemoveRowCell(LTimelineTableView*, QWidget* cell, int) {
    if (auto* rowCell = qobject_cast<LTimelineTableCellView*>(cell); rowCell != nullptr && rowCell->delegate() == this) {
        rowCell->setDelegate(nullptr);
    }
    view_.coordinator()->didRemoveRowView();
}

bool EditorTimelineWidgets::tableViewShouldSelectRow(LTimelineTableView*, int row) {
    return view_.coordinator()->shouldSelectRow(row);
}

void EditorTimelineWidgets::tableViewSelectionDidChange(LTimelineTableView* table) {
    view_.coordinator()->tableSelectionDidChange(table->selectedRow());
}

TimelineWrapper* EditorTimelineWidgets::timelineTableViewRepresentTimeline(LTimelineTableView*) {
    return view_.timelineController();
}

void EditorTimelineWidgets::timelineTableViewFrameDidChange(LTimelineTableView* table) {
    if (pointer_ != nullptr) {
        pointer_->setFrame(table->frame());
    }
    view_.coordinator()->frameDidChange();
}

void EditorTimelineWidgets::timelineTableViewWillBatchSelect(LTimelineTableView*) {
    view_.coordinator()->willBatchSelect();
}

void EditorTimelineWidgets::timelineTableViewFinishBatchSelect(LTimelineTableView*) {
    view_.coordinator()->finishBatchSelect();
}

void EditorTimelineWidgets::timelineTableViewSelectionChanged(LTimelineTableView*,
                                                              const std::optional<TimelineClipViews>& clips) {
    std::vector<TimelineClipMirror*> selected;
    for (QWidget* view : clips.value_or(TimelineClipViews())) {
        if (TimelineClipData* clip = ClipOfView(view)) {
            selected.push_back(clip);
        }
    }
    view_.coordinator()->selectionChanged(selected);
}

void EditorTimelineWidgets::timelineTableViewDelete(LTimelineTableView*) {
    view_.coordinator()->deleteSelection();
}

void EditorTimelineWidgets::handleAppMenuEvent(int event) {
    view_.handleAppMenuEvent(static_cast<unsigned>(event));
}

void EditorTimelineWidgets::timelineTableRulerDidChangeScale(LTimelineTableView*) {
    view_.coordinator()->rulerDidChangeScale();
}

void EditorTimelineWidgets::timelineTableRulerDidEndChangeScale(LTimelineTableView*) {
    view_.coordinator()->rulerDidEndChangeScale();
}

void EditorTimelineWidgets::timelineTableViewDidChangeLocation(LTimelineTableView*, double x, bool moreEvent) {
    view_.coordinator()->didChangeLocation(x, moreEvent);
}

bool EditorTimelineWidgets::timelineTableViewDragMediaEnter(LTimelineTableView*, const LibraryNodeList& nodes) {
    view_.coordinator()->dragMediaEnter(nodes);
    return true;
}

bool EditorTimelineWidgets::timelineTableViewDragMediaUpdate(LTimelineTableView*, double rowPosition, double destTime) {
    view_.coordinator()->dragMediaUpdate(rowPosition, destTime);
    return true;
}

void EditorTimelineWidgets::timelineTableViewDragMediaLeave(LTimelineTableView*, const LibraryNodeList& nodes) {
    view_.coordinator()->dragMediaLeave(nodes);
}

bool EditorTimelineWidgets::timelineTableViewDragMediaEnd(LTimelineTableView*, const LibraryNodeList& nodes) {
    return view_.coordinator()->dragMediaEnd(nodes);
}

bool EditorTimelineWidgets::timelineTableViewCanAcceptPaste(LTimelineTableView*, QWidget* cell, double x) {
    return view_.coordinator()->canAcceptPaste(trackOfCell(cell), x);
}

void EditorTimelineWidgets::timelineTableViewPasteAt(LTimelineTableView*, QWidget* cell, double x) {
    view_.coordinator()->pasteAt(trackOfCell(cell), x);
}

void EditorTimelineWidgets::timelineTableViewPaste(LTimelineTableView*) {
    view_.coordinator()->paste();
}

bool EditorTimelineWidgets::timelineTableViewCanAddMarker(LTimelineTableView*, double position) {
    return view_.coordinator()->canAddMarker(position);
}

void EditorTimelineWidgets::timelineTableViewAddMarker(LTimelineTableView*, double position) {
    view_.coordinator()->addMarker(position);
}

void EditorTimelineWidgets::timelineTableViewPlay(LTimelineTableView*, double position) {
    view_.coordinator()->playFrom(position);
}

void EditorTimelineWidgets::timelineTableViewPlayFile(LTimelineTableView*, double) {
    view_.coordinator()->playFile();
}

void EditorTimelineWidgets::timelineTableViewUndo(LTimelineTableView*) {
    view_.coordinator()->undo();
}

void EditorTimelineWidgets::timelineTableViewRedo(LTimelineTableView*) {
    view_.coordinator()->redo();
}

void EditorTimelineWidgets::timelineTableViewCopy(LTimelineTableView*) {
    view_.coordinator()->copy();
}

void EditorTimelineWidgets::timelineTableViewCut(LTimelineTableView*) {
    view_.coordinator()->cut();
}

void EditorTimelineWidgets::timelineTableViewSplitAll(LTimelineTableView*) {
    view_.coordinator()->splitAll();
}

// ---- the row cells ----

LTimelineRulerView* EditorTimelineWidgets::timelineTableViewRuler(LTimelineTableCellView*) {
    return table_ != nullptr ? table_->rulerView() : nullptr;
}

void EditorTimelineWidgets::timelineCellViewAttributeChanged(LTimelineTableCellView* cell) {
    view_.coordinator()->cellAttributeChanged(cell->objectValue());
}

void EditorTimelineWidgets::timelineCellViewRemoveSpace(LTimelineTableCellView* cell, TLWRange range) {
    view_.coordinator()->removeSpace(cell->objectValue(), range);
}

void EditorTimelineWidgets::timelineCellViewClickSlice(LTimelineTableCellView*, LTimelineClipView* clip,
                                                       double position) {
    view_.coordinator()->clickSlice(ClipOfView(clip), position);
}

void EditorTimelineWidgets::timelineCellViewDoubleClickSlice(LTimelineTableCellView*, LTimelineClipView* clip,
                                                             double) {
    view_.coordinator()->doubleClickSlice(ClipOfView(clip));
}

void EditorTimelineWidgets::timelineCellViewDragClipBegin(LTimelineTableCellView*,
                                                          const std::vector<TimelineClipData*>& clips) {
    view_.coordinator()->dragClipBegin(Mirrors(clips));
}

void EditorTimelineWidgets::timelineCellViewDragClipUpdate(LTimelineTableCellView*, double position,
                                                           double destTimeMs) {
    view_.coordinator()->dragClipUpdate(position, destTimeMs);
}

void EditorTimelineWidgets::timelineCellViewDragClipEnd(LTimelineTableCellView*, const std::vector<TimelineClipData*>&) {
    view_.coordinator()->dragClipEnd();
}

void EditorTimelineWidgets::timelineCellViewDragClipLeave(LTimelineTableCellView*,
                                                          const std::vector<TimelineClipData*>&) {
    view_.coordinator()->dragClipLeave();
}

// ---- the header column ----

void EditorTimelineWidgets::timelineRowHeaderDragBegin(int64_t index) {
    view_.coordinator()->headerDragBegin(static_cast<int>(index));
}

void EditorTimelineWidgets::timelineRowHeaderUpdate(double row) {
    view_.coordinator()->headerDragUpdate(row);
}

void EditorTimelineWidgets::timelineRowHeaderEnd() {
    view_.coordinator()->headerDragEnd();
}

void EditorTimelineWidgets::timelineRowHeaderDragExit() {
    view_.coordinator()->headerDragExit();
}

void EditorTimelineWidgets::timelineHeaderScrolled(QWheelEvent* event) {
    view_.coordinator()->headerScrolled(event);
}

void EditorTimelineWidgets::selectRowAlone(int64_t row) {
    if (table_ != nullptr) {
        table_->selectRowIndexes(static_cast<int>(row), false);
    }
}

QPixmap EditorTimelineWidgets::rowImageAtIndex(int64_t row) {
    return table_ != nullptr ? QPixmap::fromImage(table_->rowImageAtIndex(static_cast<int>(row))) : QPixmap();
}

QWidget* EditorTimelineWidgets::enclosingScrollView() {
    return table_;
}

// ---- row changes ----

void EditorTimelineWidgets::insertRow(int index) {
    if (table_ != nullptr) {
        table_->insertRowAtIndex(index);
    }
}

void EditorTimelineWidgets::removeRow(int index) {
    if (table_ != nullptr) {
        table_->removeRowAtIndex(index);
    }
}

void EditorTimelineWidgets::beginUpdates() {
    ++updateDepth_;
}

void EditorTimelineWidgets::moveRow(int from, int to) {
    if (table_ != nullptr) {
        table_->moveRowAtIndex(from, to);
    }
}

void EditorTimelineWidgets::endUpdates() {
    updateDepth_ = std::max(0, updateDepth_ - 1);
    if (updateDepth_ == 0 && table_ != nullptr) {
        table_->noteHeightOfRowsChanged();
    }
}

void EditorTimelineWidgets::resetTimelineScrollRect() {
    if (table_ != nullptr) {
        table_->resetTimelineScrollRect();
    }
}

void EditorTimelineWidgets::insertHeader(int type, double height, int index, bool animated) {
    if (column_ != nullptr) {
        column_->insertHeaderItemType(type, height, index, animated);
    }
}

void EditorTimelineWidgets::deleteHeader(int index) {
    if (column_ != nullptr) {
        column_->deleteItemAtIndex(index);
    }
}

void EditorTimelineWidgets::exchangeHeaders(int from, int to) {
    if (column_ != nullptr) {
        column_->exchangeItemAtIndex(from, to);
    }
}

int EditorTimelineWidgets::headerTypeCount(int type) const {
    return column_ != nullptr ? static_cast<int>(column_->headerTypeCount(type)) : 0;
}

void EditorTimelineWidgets::setAllSameTypeDragEnabled(int type, bool enabled) {
    if (column_ != nullptr) {
        column_->setAllSameType(type, enabled);
    }
}

void EditorTimelineWidgets::setHeaderRowSelected(int row) {
    if (column_ != nullptr) {
        column_->setRow(row, true);
    }
}

void EditorTimelineWidgets::initializeHeader(int index) {
    VEHeaderItemBaseViewController* header = headerAt(index);
    if (header == nullptr) {
        return;
    }
    const int type = header->headerType();
    const TrackHeaderWiring wiring = EditorTrackHeaders::WiringOf(type, headerTypeCount(type));
    EditorTrackHeaders* headers = view_.trackHeaders();
    // Every action finds its header's row when it runs: rows move under the headers.
    HeaderItemActions actions;
    actions.insert = [headers](VEHeaderItemBaseViewController* h) {
        headers->insertNewTrack(EditorTrackHeaders::InsertedTrackKind(h->headerType()));
    };
    if (wiring.deleteAction) {
        actions.deleteTrack = [this, headers](VEHeaderItemBaseViewController* h) {
            headers->removeTrack(rowOfHeader(h), pane_);
        };
    }
    actions.lock = [this, headers](VEHeaderItemBaseViewController* h) { headers->lockTrack(rowOfHeader(h)); };
    actions.hidden = [this, headers](VEHeaderItemBaseViewController* h) {
        headers->hiddenTrack(rowOfHeader(h), h->headerType());
    };
    actions.muteOrLink = [this, headers](VEHeaderItemBaseViewController* h) { headers->muteOrLinkTrack(rowOfHeader(h)); };
    if (wiring.transparency) {
        actions.transparency = [this, headers](VEHeaderItemBaseViewController* h, const HeaderTransparencyChange& change) {
            headers->transparencyTrack(rowOfHeader(h), change.toUserInfo());
        };
    }
    header->connectActions(std::move(actions));
    header->trackDeleteButton()->setVisible(!wiring.deleteHidden);
    header->setDragEnabled(wiring.dragEnabled);
    refreshHeader(index);
}

void EditorTimelineWidgets::refreshHeader(int row) {
    VEHeaderItemBaseViewController* header = headerAt(row);
    TimelineTrackWrapper* track = view_.coordinator()->trackAt(row);
    if (header == nullptr || track == nullptr) {
        return;
    }
    const TrackHeaderState state = EditorTrackHeaders::StateOf(*track, header->headerType());
    header->trackTitleLabel()->setText(state.title);
    header->trackLockButton()->setState(state.locked ? 1 : 0);
    header->trackDeleteButton()->setEnabled(state.deleteEnabled);
    header->trackVisibleButton()->setState(state.visibleState ? 1 : 0);
    if (state.hasMuteOrLink) {
        header->trackMuteOrLinkButton()->setState(state.muteOrLink ? 1 : 0);
    }
    if (!state.transparencyHidden) {
        header->trackTransparencyButton()->setTitle(state.transparencyTitle);
        header->trackTransparencyStepper()->setDoubleValue(state.stepperValue);
    }
}
