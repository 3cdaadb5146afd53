/*
 * Builds a sectioned collection view on top of QListView: a flat model has one row per header,
 * item and footer, and rows_ and frames_ run in parallel under the same index. A reload reads the
 * delegate's counts, has the layout compute the frames and resets the model; the list view's later
 * layout pass then moves the rows to their frames. Item objects sit in live_, made on demand and
 * dropped once they are far out of view. Selection and pointer changes are passed both to the
 * delegate and to the live items.
 */
#include "controls/MouseTrackingCollectionView.h"

#include <QAbstractListModel>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "util/NSColorFromHex.h"

// ---- item ----

MouseTrackingCollectionViewItem::MouseTrackingCollectionViewItem(QObject* parent) : QObject(parent) {}

void MouseTrackingCollectionViewItem::paint(QPainter&, const QRectF&) {}

// A double click is forwarded only from an item that a view has taken over, since view_ is filled
// in by itemAtIndexPath, and only while that view can select.
void MouseTrackingCollectionViewItem::mouseDown(int clickCount) {
    if (clickCount == 2 && view_ != nullptr && view_->isSelectable() && view_->collectionDelegate() != nullptr) {
        view_->collectionDelegate()->doubleClickedItem(view_, this);
    }
}

// ---- the rows behind the list view ----

class CollectionRowsModel : public QAbstractListModel {
public:
    explicit CollectionRowsModel(MouseTrackingCollectionView* view) : QAbstractListModel(view), view_(view) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // The list is flat: only the invisible root has children, so a valid parent has none.
        return parent.isValid() ? 0 : static_cast<int>(view_->rows_.size());
    }
    // An item's row shows the text of its item object, while it has one (the items in view).
    QVariant data(const QModelIndex& index, int role) const override {
        const bool answered = role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::FontRole ||
                              role == MouseTrackingCollectionView::kTextRoomRole;
        if (!answered || !index.isValid() || static_cast<size_t>(index.row()) >= view_->rows_.size()) {
            return {};
        }
        const auto& row = view_->rows_[static_cast<size_t>(index.row())];
        if (row.kind != CVElementKind::Item) {
            return {};
        }
        // Looks only among the live items and never makes one. Creating items here would let a
        // mere query for data fill live_ with rows that are out of sight.
        const auto live = view_->live_.find(row.path);
        if (live == view_->live_.end() || !live->second) {
            return {};
        }
        const MouseTrackingCollectionViewItem& item = *live->second;
        if (role == Qt::ToolTipRole) {
            const QString tip = item.toolTip();
            return tip.isEmpty() ? QVariant() : QVariant(tip);
        }
        // Font and text room go together: an item that reports an empty room answers neither,
        // which tells the caller that no text position is known.
        if (role == Qt::FontRole || role == MouseTrackingCollectionView::kTextRoomRole) {
            const QRectF room = item.shownTextRoom();
            if (room.isEmpty()) {
                return {};
            }
            return role == Qt::FontRole ? QVariant(item.shownTextFont()) : QVariant(room);
        }
        const QString text = item.shownText();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid() || static_cast<size_t>(index.row()) >= view_->rows_.size()) {
            return Qt::NoItemFlags;
        }
        // Headers and footers are enabled but not selectable, so selecting a range or everything
        // passes over them.
        if (view_->rows_[static_cast<size_t>(index.row())].kind != CVElementKind::Item) {
            return Qt::ItemIsEnabled;
        }
        return view_->selectable_ ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::ItemIsEnabled;
    }

    using QAbstractListModel::beginInsertRows;
    using QAbstractListModel::beginRemoveRows;
    using QAbstractListModel::beginResetModel;
    using QAbstractListModel::endInsertRows;
    using QAbstractListModel::endRemoveRows;
    using QAbstractListModel::endResetModel;

private:
    MouseTrackingCollectionView* view_;
};

class CollectionElementPainter : public QStyledItemDelegate {
public:
    explicit CollectionElementPainter(MouseTrackingCollectionView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const size_t row = static_cast<size_t>(index.row());
        if (row >= view_->rows_.size()) {
            return;
        }
        const auto& element = view_->rows_[row];
        // Items and delegates may change pen, clip or transform freely; without the save and
        // restore that state would leak into the next row.
        painter->save();
        if (element.kind == CVElementKind::Item) {
            if (MouseTrackingCollectionViewItem* item = view_->itemAtIndexPath(element.path)) {
                item->paint(*painter, QRectF(option.rect));
            }
        } else if (view_->delegate_ != nullptr) {
            view_->delegate_->paintSupplementary(view_, *painter, element.kind, element.path.section,
                                                 QRectF(option.rect));
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const size_t row = static_cast<size_t>(index.row());
        if (row >= view_->frames_.size()) {
            return {};
        }
        // The frame is rounded to whole points, so 99.6 by 80.2 gives 100 by 80. The exact place
        // comes later from placeRows.
        return view_->frames_[row].size().toSize();
    }

private:
    MouseTrackingCollectionView* view_;
};

// ---- view ----

namespace {

// Gives the order of the elements within a section. rowOfElement searches by it, so it must agree
// with the order in which the layout lists its elements.
int KindRank(CVElementKind kind) {
    switch (kind) {
    case CVElementKind::Header:
        return 0;
    case CVElementKind::Item:
        return 1;
    case CVElementKind::Footer:
        return 2;
    }
    return 1;
}

}  // namespace

MouseTrackingCollectionView::MouseTrackingCollectionView(QWidget* parent)
    : QListView(parent), layout_(std::make_unique<FlowCollectionViewLayout>()) {
    setViewMode(QListView::IconMode);
    // Free movement is what lets setPositionForIndex place rows; with static movement that call
    // has no effect.
    setMovement(QListView::Free);
    setResizeMode(QListView::Adjust);
    // Set after the view mode, because icon mode switches drag and drop on by itself.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // Scrolling per pixel makes the scroll bar's value an offset in content coordinates, which the
    // conversions between frames and the viewport rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Without tracking, moves would arrive only while a button is held and hover would go
    // unnoticed.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    model_ = new CollectionRowsModel(this);
    setModel(model_);
    setItemDelegate(new CollectionElementPainter(this));
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MouseTrackingCollectionView::onSelectionChanged);
}

MouseTrackingCollectionView::~MouseTrackingCollectionView() {
    // Items point back to the view, so they are destroyed while it is still whole rather than
    // during the destruction of its members.
    live_.clear();
}

void MouseTrackingCollectionView::setCollectionDelegate(MouseTrackingCollectionViewDelegate* delegate) {
    delegate_ = delegate;
    reloadData();
}

void MouseTrackingCollectionView::setCollectionViewLayout(std::unique_ptr<CollectionViewLayout> layout) {
    // A null layout is ignored, so that prepare() still has one to ask.
    if (!layout) {
        return;
    }
    layout_ = std::move(layout);
    invalidateLayout();
}

// ---- layout source: the counts the rows were built from ----

int MouseTrackingCollectionView::layoutSectionCount() const { return static_cast<int>(sectionCounts_.size()); }

int MouseTrackingCollectionView::layoutItemCount(int section) const {
    // A section outside the counts has no items, so callers may ask for any number.
    if (section < 0 || static_cast<size_t>(section) >= sectionCounts_.size()) {
        return 0;
    }
    return sectionCounts_[static_cast<size_t>(section)];
}

std::optional<QMarginsF> MouseTrackingCollectionView::layoutInsets(int section) const {
    // The layout asks through a const interface while the delegate expects a mutable view, hence
    // the cast here and in the next three methods.
    return delegate_ != nullptr ? delegate_->insetForSection(const_cast<MouseTrackingCollectionView*>(this), section)
                                : std::nullopt;
}

std::optional<QSizeF> MouseTrackingCollectionView::layoutItemSize(int section) const {
    return delegate_ != nullptr
               ? delegate_->itemSizeForSection(const_cast<MouseTrackingCollectionView*>(this), section)
               : std::nullopt;
}

double MouseTrackingCollectionView::layoutHeaderHeight(int section) const {
    return delegate_ != nullptr ? delegate_->headerHeight(const_cast<MouseTrackingCollectionView*>(this), section)
                                : 0;
}

double MouseTrackingCollectionView::layoutFooterHeight(int section) const {
    return delegate_ != nullptr ? delegate_->footerHeight(const_cast<MouseTrackingCollectionView*>(this), section)
                                : 0;
}

double MouseTrackingCollectionView::layoutViewWidth() const { return viewport()->width(); }

// ---- building rows and frames ----

void MouseTrackingCollectionView::readCounts() {
    // The counts are cached so that the layout, the rows and the queries agree with each other
    // until the next reload, even if the delegate's data changes in between. Negative answers
    // become 0.
    sectionCounts_.clear();
    if (delegate_ == nullptr) {
        return;
    }
    const int sections = std::max(0, delegate_->numberOfSections(this));
    for (int s = 0; s < sections; ++s) {
        sectionCounts_.push_back(std::max(0, delegate_->numberOfItemsInSection(this, s)));
    }
}

// Recomputes frames_ and contentHeight_ and returns the matching rows without touching rows_. The
// caller decides whether to take them, because rows_ may change only between the model's begin and
// end calls.
std::vector<MouseTrackingCollectionView::Row> MouseTrackingCollectionView::prepare() {
    layout_->prepareLayout(*this);
    preparedWidth_ = viewport()->width();
    const auto& all = layout_->allAttributes();
    std::vector<Row> rows;
    rows.reserve(all.size());
    for (const CVLayoutAttributes& element : all) {
        rows.push_back({element.kind, element.indexPath});
    }
    // The layout may move elements (centred columns): take its placement of every element.
    const QRectF everything(-1e7, -1e7, 2e7, 2e7 + layout_->contentSize().height());
    const std::vector<CVLayoutAttributes> placed = layout_->layoutAttributesForElementsInRect(everything);
    frames_.assign(all.size(), QRectF());
    contentHeight_ = layout_->contentSize().height();
    // Both lists are matched by index, which needs equal lengths. If the layout returns fewer or
    // more placed elements, the unmoved frames are used instead. When they match, an element
    // reaching below the layout's own size extends the height: with a size of 400 and a bottom
    // edge at 420, contentHeight_ is 420.
    if (placed.size() == all.size()) {
        for (size_t i = 0; i < placed.size(); ++i) {
            frames_[i] = placed[i].frame;
            contentHeight_ = std::max(contentHeight_, placed[i].frame.bottom());
        }
    } else {
        for (size_t i = 0; i < all.size(); ++i) {
            frames_[i] = all[i].frame;
        }
    }
    return rows;
}

// Overrides the positions the list view chose with the layout's frames. Moving a row can run a
// pending layout, which comes back here through doItemsLayout, so placing_ stops the nested call.
void MouseTrackingCollectionView::placeRows() {
    if (placing_) {
        return;
    }
    placing_ = true;
    for (size_t i = 0; i < rows_.size() && i < frames_.size(); ++i) {
        setPositionForIndex(frames_[i].topLeft().toPoint(), model_->index(static_cast<int>(i)));
    }
    placing_ = false;
    updateGeometries();
    viewport()->update();
}

// Takes new frames only; the rows that prepare() returns are dropped. It suits changes of size or
// spacing, while a change in the set of elements needs reloadData. The rows move when the delayed
// layout runs.
void MouseTrackingCollectionView::invalidateLayout() {
    prepare();
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void MouseTrackingCollectionView::reloadData() {
    ++fullReloads_;
    // The grid stays where it was scrolled to: the reset below lets the list view shrink the
    // scroller's range to the rows it has laid out so far, which would move the content under
    // a pointer that is about to press a tile.
    if (!keptScroll_) {
        keptScroll_ = verticalScrollBar()->value();
    }
    // The order matters. Old items go before the delegate is asked for anything, the counts are
    // read before the layout uses them, and rows_ changes only inside the reset, when the list
    // view holds no indexes into it.
    model_->beginResetModel();
    live_.clear();
    readCounts();
    rows_ = prepare();
    model_->endResetModel();
    // The hovered item object is gone, so the hover is forgotten without a leave call to the
    // delegate; the next pointer move reports the item under it afresh.
    setHoverPath(std::nullopt);
    scheduleDelayedItemsLayout();
}

void MouseTrackingCollectionView::reloadWithoutLossSelection() {
    // The model reset clears the selection, so the paths are saved first and set again afterwards
    // without asking or telling the delegate. Paths that no longer exist are skipped.
    const std::set<CVIndexPath> kept = selectionIndexPaths();
    reloadData();
    setSelectionIndexPaths(kept);
}

// Replaces the rows of some sections and leaves the objects and the selection of the others alone.
// Say three sections have a header each and 3, 4 and 2 items: section 1 fills rows 4 to 8. Those
// are removed, and if it now has 5 items, rows 4 to 9 are inserted.
void MouseTrackingCollectionView::reloadSections(const std::set<int>& sections) {
    if (sections.empty()) {
        return;
    }
    // Take the old rows of the sections out, from the last so earlier row numbers stay.
    for (auto s = sections.rbegin(); s != sections.rend(); ++s) {
        const int section = *s;
        auto first = std::find_if(rows_.begin(), rows_.end(), [section](const Row& row) { return row.path.section == section; });
        auto last = std::find_if(first, rows_.end(), [section](const Row& row) { return row.path.section != section; });
        if (first == last) {
            continue;
        }
        // Announced before the erase: the selection model deselects the doomed rows at this
        // moment, and onSelectionChanged must still find their paths in rows_.
        model_->beginRemoveRows(QModelIndex(), static_cast<int>(first - rows_.begin()),
                                static_cast<int>(last - rows_.begin()) - 1);
        rows_.erase(first, last);
        model_->endRemoveRows();
    }
    // Items of the reloaded sections are dropped so that the delegate builds them again from the
    // new data.
    for (auto it = live_.begin(); it != live_.end();) {
        it = sections.contains(it->first.section) ? live_.erase(it) : std::next(it);
    }
    const std::vector<int> before = sectionCounts_;
    readCounts();
    const std::vector<Row> fresh = prepare();
    // The partial update holds only if the number of sections and the counts of the untouched ones
    // are unchanged. Reloading section 1 with counts going from 3, 4 to 3, 6 passes; going to 5, 6
    // does not, because section 0 changed as well.
    bool othersSame = before.size() == sectionCounts_.size();
    for (size_t s = 0; othersSame && s < before.size(); ++s) {
        othersSame = sections.contains(static_cast<int>(s)) || before[s] == sectionCounts_[s];
    }
    if (!othersSame) {
        // The other sections changed too: nothing short of a full reload is right.
        reloadData();
        return;
    }
    // Put the new rows of each section in, from the first.
    for (int section : sections) {
        auto first = std::find_if(fresh.begin(), fresh.end(), [section](const Row& row) { return row.path.section == section; });
        auto last = std::find_if(first, fresh.end(), [section](const Row& row) { return row.path.section != section; });
        if (first == last) {
            continue;
        }
        // The position in the complete list is also right for the incomplete rows_, since the set
        // runs in ascending order and everything before this section is already in place.
        const int at = static_cast<int>(first - fresh.begin());
        model_->beginInsertRows(QModelIndex(), at, at + static_cast<int>(last - first) - 1);
        rows_.insert(rows_.begin() + at, first, last);
        model_->endInsertRows();
    }
    reloadedSections_ += static_cast<int>(sections.size());
    scheduleDelayedItemsLayout();
}

// The inherited pass lays the rows out in its own flow, so placeRows must come after it to have
// the last word. Frames are recomputed first if the viewport's width is no longer the one they
// were made for.
void MouseTrackingCollectionView::doItemsLayout() {
    if (preparedWidth_ != viewport()->width()) {
        prepare();
    }
    QListView::doItemsLayout();
    placeRows();
    pruneLiveItems();
}

void MouseTrackingCollectionView::updateGeometries() {
    // The list view's own range (from the item positions it knows) may cut the value: the value
    // is taken again once the range follows the content.
    const int value = keptScroll_.value_or(verticalScrollBar()->value());
    // A kept value serves once; later calls start from the scroll bar's own value, or the user
    // could not scroll away from it.
    keptScroll_.reset();
    QListView::updateGeometries();
    const int visible = viewport()->height();
    verticalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setPageStep(visible);
    // A content height of 1200.4 in a viewport of 500 gives 1201 - 500 = 701, so the last fraction
    // of a point can still be reached. Content shorter than the viewport gives 0.
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(contentHeight_)) - visible));
    verticalScrollBar()->setValue(value);
    horizontalScrollBar()->setRange(0, 0);
}

void MouseTrackingCollectionView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Only the width affects the frames, so a change of height alone needs no new layout here.
    if (preparedWidth_ != viewport()->width()) {
        scheduleDelayedItemsLayout();
    }
}

void MouseTrackingCollectionView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    pruneLiveItems();
}

// ---- queries ----

int MouseTrackingCollectionView::numberOfSections() const { return static_cast<int>(sectionCounts_.size()); }

int MouseTrackingCollectionView::numberOfItemsInSection(int section) const { return layoutItemCount(section); }

// A binary search, so rows_ must be sorted by section, kind and item number. Item 3 of section 1
// has the key (1, 1, 3), the section's header (1, 0, 0) and its footer (1, 2, 0).
std::vector<MouseTrackingCollectionView::Row>::const_iterator MouseTrackingCollectionView::rowOfElement(
    CVElementKind kind, CVIndexPath path) const {
    const auto key = std::make_tuple(path.section, KindRank(kind), kind == CVElementKind::Item ? path.item : 0);
    auto it = std::lower_bound(rows_.begin(), rows_.end(), key, [](const Row& row, const auto& wanted) {
        return std::make_tuple(row.path.section, KindRank(row.kind), row.kind == CVElementKind::Item ? row.path.item : 0) <
               wanted;
    });
    // The search stops at the first row not below the key, which is a neighbour when the element
    // is missing: asking for item 9 of a section with 4 items may land on the footer. The match is
    // therefore checked in full.
    if (it != rows_.end() && it->kind == kind && it->path.section == path.section &&
        (kind != CVElementKind::Item || it->path.item == path.item)) {
        return it;
    }
    return rows_.end();
}

int MouseTrackingCollectionView::rowForItem(CVIndexPath path) const {
    auto it = rowOfElement(CVElementKind::Item, path);
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

std::optional<QRectF> MouseTrackingCollectionView::frameForItem(CVIndexPath path) const {
    const int row = rowForItem(path);
    if (row < 0 || static_cast<size_t>(row) >= frames_.size()) {
        return std::nullopt;
    }
    return frames_[static_cast<size_t>(row)];
}

std::optional<QRectF> MouseTrackingCollectionView::frameForSupplementary(CVElementKind kind, int section) const {
    auto it = rowOfElement(kind, {section, 0});
    if (it == rows_.end()) {
        return std::nullopt;
    }
    return frames_[static_cast<size_t>(it - rows_.begin())];
}

QRect MouseTrackingCollectionView::viewportRectForItem(CVIndexPath path) const {
    const auto frame = frameForItem(path);
    if (!frame) {
        return {};
    }
    // Frames are in content coordinates: a top edge at 640 with the view scrolled by 600 is at 40
    // in the viewport.
    return frame->translated(0, -verticalScrollBar()->value()).toRect();
}

QRectF MouseTrackingCollectionView::visibleContentRect() const {
    return QRectF(0, verticalScrollBar()->value(), viewport()->width(), viewport()->height());
}

std::optional<CVIndexPath> MouseTrackingCollectionView::indexPathForItemAt(QPoint viewportPoint) const {
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid() || static_cast<size_t>(index.row()) >= rows_.size()) {
        return std::nullopt;
    }
    const Row& row = rows_[static_cast<size_t>(index.row())];
    // A point on a header or footer counts as no item, just like empty ground.
    if (row.kind != CVElementKind::Item) {
        return std::nullopt;
    }
    return row.path;
}

void MouseTrackingCollectionView::scrollToItem(CVIndexPath path) {
    keptScroll_.reset();  // scrolled on purpose: not back to where a reload found it
    const int row = rowForItem(path);
    if (row >= 0) {
        scrollTo(model_->index(row), QAbstractItemView::EnsureVisible);
    }
}

// Returns the live item or makes one, but only for a row that is in view now. The pointer belongs
// to live_ and dies with the next reload or pruning that drops the item, so callers must not keep
// it.
MouseTrackingCollectionViewItem* MouseTrackingCollectionView::itemAtIndexPath(CVIndexPath path) {
    if (auto it = live_.find(path); it != live_.end()) {
        return it->second.get();
    }
    const int row = rowForItem(path);
    if (row < 0 || delegate_ == nullptr || !frames_[static_cast<size_t>(row)].intersects(visibleContentRect())) {
        return nullptr;
    }
    std::unique_ptr<MouseTrackingCollectionViewItem> item = delegate_->itemForIndexPath(this, path);
    if (!item) {
        return nullptr;
    }
    // A fresh item has to catch up with the view's state, because the changes that led to it were
    // sent only to the items alive at the time.
    item->view_ = this;
    item->indexPath_ = path;
    item->setEnabled(selectable_);
    item->setSelected(selectionModel()->isSelected(model_->index(row)));
    item->setEntered(lastHovered_ == path && lastHoveredEntered_);
    MouseTrackingCollectionViewItem* raw = item.get();
    live_.emplace(path, std::move(item));
    return raw;
}

// Scrolled to 1000 in a viewport 400 high, items that touch 600 to 1800 stay. Items whose path no
// longer has a frame go as well.
void MouseTrackingCollectionView::pruneLiveItems() {
    // Keep a screen's worth above and below, so small scrolls reuse the items.
    const QRectF keep = visibleContentRect().adjusted(0, -viewport()->height(), 0, viewport()->height());
    for (auto it = live_.begin(); it != live_.end();) {
        const auto frame = frameForItem(it->first);
        it = (!frame || !frame->intersects(keep)) ? live_.erase(it) : std::next(it);
    }
}

// ---- selection ----

std::set<CVIndexPath> MouseTrackingCollectionView::pathsOf(const QItemSelection& selection) const {
    std::set<CVIndexPath> paths;
    for (const QModelIndex& index : selection.indexes()) {
        const size_t row = static_cast<size_t>(index.row());
        // Leaves out headers, footers and rows beyond the current list, so the delegate gets item
        // paths only.
        if (row < rows_.size() && rows_[row].kind == CVElementKind::Item) {
            paths.insert(rows_[row].path);
        }
    }
    return paths;
}

std::set<CVIndexPath> MouseTrackingCollectionView::selectionIndexPaths() const {
    return pathsOf(selectionModel()->selection());
}

void MouseTrackingCollectionView::setSelectionIndexPaths(const std::set<CVIndexPath>& paths) {
    QItemSelection selection;
    for (const CVIndexPath& path : paths) {
        const int row = rowForItem(path);
        if (row >= 0) {
            selection.select(model_->index(row), model_->index(row));
        }
    }
    // A selection set by code is not news to the delegate: adjusting_ makes onSelectionChanged
    // return at once. That also skips its update of the items, so syncItemSelection is called by
    // hand.
    adjusting_ = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    adjusting_ = false;
    syncItemSelection();
}

void MouseTrackingCollectionView::deselectAll() {
    adjusting_ = true;
    selectionModel()->clearSelection();
    adjusting_ = false;
    syncItemSelection();
}

void MouseTrackingCollectionView::selectAll() {
    // Selecting everything needs an explicit yes; no delegate or no answer means no. The inherited
    // call then goes through onSelectionChanged, so the delegate can still refuse single items.
    if (delegate_ == nullptr || !delegate_->shouldResponseSelectAll(this).value_or(false)) {
        return;
    }
    QListView::selectAll();
}

void MouseTrackingCollectionView::syncItemSelection() {
    for (auto& [path, item] : live_) {
        const int row = rowForItem(path);
        item->setSelected(row >= 0 && selectionModel()->isSelected(model_->index(row)));
    }
    viewport()->update();
}

// Handles a change made by the user: reports what was deselected, asks which new items may be
// selected, takes back the refused ones and reports the rest. If items 1, 2 and 3 are proposed and
// the delegate answers 2 and 5, then 1 and 3 are deselected again and only 2 is reported.
void MouseTrackingCollectionView::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (adjusting_) {
        return;
    }
    const std::set<CVIndexPath> gone = pathsOf(deselected);
    if (delegate_ != nullptr && !gone.empty()) {
        delegate_->didDeselectItems(this, gone);
    }
    const std::set<CVIndexPath> proposed = pathsOf(selected);
    std::set<CVIndexPath> accepted = proposed;
    if (delegate_ != nullptr && !proposed.empty()) {
        accepted = delegate_->shouldSelectItems(this, proposed);
    }
    QItemSelection refused;
    for (const CVIndexPath& path : proposed) {
        if (!accepted.contains(path)) {
            const int row = rowForItem(path);
            refused.select(model_->index(row), model_->index(row));
        }
    }
    if (!refused.isEmpty()) {
        // Undoing the refused items changes the selection once more; without the flag that would
        // reach the delegate as a deselection of items it never accepted.
        adjusting_ = true;
        selectionModel()->select(refused, QItemSelectionModel::Deselect);
        adjusting_ = false;
    }
    std::set<CVIndexPath> taken;
    for (const CVIndexPath& path : accepted) {
        if (proposed.contains(path)) {
            taken.insert(path);
        }
    }
    if (delegate_ != nullptr && !taken.empty()) {
        delegate_->didSelectItems(this, taken);
    }
    syncItemSelection();
}

void MouseTrackingCollectionView::setSelectable(bool selectable) {
    selectable_ = selectable;
    // The multiple setting is remembered while selection is off and takes effect when it is turned
    // on again, which is why setAllowsMultipleSelection simply runs this method.
    setSelectionMode(selectable ? (multiple_ ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection)
                                : QAbstractItemView::NoSelection);
    for (auto& [path, item] : live_) {
        item->setEnabled(selectable);
    }
}

void MouseTrackingCollectionView::setAllowsMultipleSelection(bool multiple) {
    multiple_ = multiple;
    setSelectable(selectable_);
}

void MouseTrackingCollectionView::setDisplaySplitLine(bool on) {
    displaySplitLine_ = on;
    viewport()->update();
}

// ---- pointer ----

void MouseTrackingCollectionView::setHoverPath(std::optional<CVIndexPath> path) {
    lastHovered_ = path;
    lastHoveredEntered_ = false;
}

// Turns pointer positions into enter and leave news, the leave of the old item before the enter of
// the new. Further moves within an entered item, or over ground without items, change nothing.
void MouseTrackingCollectionView::judgeMousePointerPosition(QPoint viewportPoint) {
    const std::optional<CVIndexPath> now = indexPathForItemAt(viewportPoint);
    if (now == lastHovered_ && (lastHoveredEntered_ || !now)) {
        return;
    }
    if (lastHovered_ && lastHoveredEntered_ && now != lastHovered_) {
        const CVIndexPath left = *lastHovered_;
        if (auto it = live_.find(left); it != live_.end()) {
            it->second->setEntered(false);
        }
        // Cleared before the delegate is told, so that a call back into this method from there
        // does not report the same leave twice.
        lastHoveredEntered_ = false;
        if (delegate_ != nullptr) {
            delegate_->itemMouseHoverChanged(this, left, false);
        }
    }
    lastHovered_ = now;
    if (!now) {
        return;
    }
    // In a view that cannot select, the item stays not entered and every move repeats the news.
    lastHoveredEntered_ = selectable_;
    // An item not yet live is not created for this; itemAtIndexPath gives it the entered state
    // when it is made.
    if (auto it = live_.find(*now); it != live_.end()) {
        it->second->setEntered(selectable_);
    }
    if (delegate_ != nullptr) {
        delegate_->itemMouseHoverChanged(this, *now, true);
    }
    viewport()->update();
}

bool MouseTrackingCollectionView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<CVIndexPath> path = indexPathForItemAt(help->pos());
        MouseTrackingCollectionViewItem* item = path ? itemAtIndexPath(*path) : nullptr;
        const QString tip = item != nullptr ? item->toolTip() : QString();
        if (tip.isEmpty()) {
            // Moving from an item with a tip to one without must take the old tip down.
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, viewport());
        }
        return true;
    }
    return QListView::viewportEvent(event);
}

void MouseTrackingCollectionView::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    judgeMousePointerPosition(event->position().toPoint());
}

void MouseTrackingCollectionView::leaveEvent(QEvent* event) {
    QListView::leaveEvent(event);
    // No further move arrives once the pointer is outside, so the last item's leave is reported
    // here.
    if (lastHovered_ && lastHoveredEntered_) {
        const CVIndexPath left = *lastHovered_;
        if (auto it = live_.find(left); it != live_.end()) {
            it->second->setEntered(false);
        }
        if (delegate_ != nullptr) {
            delegate_->itemMouseHoverChanged(this, left, false);
        }
    }
    setHoverPath(std::nullopt);
    viewport()->update();
}

// Shared by single and double presses. An item hears of the press before the selection changes,
// the delegate's itemPressed comes after it. A press on empty ground skips both and only goes to
// the list view.
void MouseTrackingCollectionView::pressAt(QMouseEvent* event, int clickCount) {
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    // The row count stands for no row, so the bounds check covers the empty case too.
    const size_t row = index.isValid() ? static_cast<size_t>(index.row()) : rows_.size();
    if (row < rows_.size() && rows_[row].kind != CVElementKind::Item) {
        // Headers and footers leave the selection alone.
        if (delegate_ != nullptr) {
            // The point is relative to the element's own corner: a press at (30, 50) on a header
            // drawn from (0, 40) is sent as (30, 10).
            delegate_->supplementaryClicked(this, rows_[row].kind, rows_[row].path.section,
                                            QPointF(point) - QPointF(visualRect(index).topLeft()));
        }
        return;
    }
    MouseTrackingCollectionViewItem* item = row < rows_.size() ? itemAtIndexPath(rows_[row].path) : nullptr;
    // The item's own handler or the selection callbacks may reload the view and destroy the item;
    // the guard then turns null and itemPressed is not sent.
    QPointer<MouseTrackingCollectionViewItem> guard(item);
    if (item != nullptr) {
        item->mouseDown(clickCount);
    }
    // The inherited press: selection follows the click.
    QListView::mousePressEvent(event);
    if (guard && delegate_ != nullptr) {
        delegate_->itemPressed(this, guard, clickCount, event->button());
    }
}

void MouseTrackingCollectionView::mousePressEvent(QMouseEvent* event) { pressAt(event, 1); }

void MouseTrackingCollectionView::mouseDoubleClickEvent(QMouseEvent* event) { pressAt(event, 2); }

// ---- painting ----

void MouseTrackingCollectionView::paintEvent(QPaintEvent* event) {
    // The rows are painted first, so the lines lie over them.
    QListView::paintEvent(event);
    if (displaySplitLine_) {
        const auto first = frameForItem({0, 0});
        const double w = first ? first->width() : 0;
        const QSizeF content = layout_->contentSize();
        QPainter painter(viewport());
        const QColor colour = NSColorFromHex(QStringLiteral("0x1e1e1e"));
        // The line rectangles are in content coordinates and move with the scroll position.
        // Without a first item the width passed is 0.
        for (const QRectF& line : SplitLineRects(w, content.width(), std::max(content.height(), contentHeight_))) {
            painter.fillRect(line.translated(0, -verticalScrollBar()->value()), colour);
        }
    }
}
