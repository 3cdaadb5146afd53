/*
 * Feeds a collection view with library nodes and answers its questions as its delegate.
 * updateSortType() is the centre: it fetches the nodes, filters them into displayGroups_, or into
 * displayNodes_ while a folder is open, and reloads the view, which asks back for sections, items,
 * sizes and headers. baseNodeAtIndexPath() and indexPathOfBaseNode() convert between positions and
 * nodes and allow for the add tile of the media grid. lastSelected_ ties a selection to one
 * section, so it is cleared when paths change their meaning. Opening or leaving a folder sets
 * displayFolder_ first and then runs updateSortType() again.
 */
#include "library/VEResourceViewController.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "bridge/VideoEditorAppWrapper.h"
#include "controls/OverlayScrollView.h"
#include "controls/OverlayScroller.h"
#include "controls/UiHelpers.h"
#include "library/AppNodes.h"
#include "library/LibraryFolderWalker.h"
#include "library/ResourceAddIconItem.h"
#include "library/ResourceCollectionViewItem.h"
#include "library/ResourceHeaderView.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"
#include "util/NotificationCenter.h"

namespace {

// Shared by all grids. Changing it does not invalidate a layout, so an existing grid picks it up
// when it next asks for resourceItemSize().
QSizeF gDefaultIconSize(156, 112);

QColor VEResourceViewControllerHex(const char* text) { return NSColorFromHex(QString::fromLatin1(text)); }

}  // namespace

// ---- grid ----

void VEResourceViewController::setDefaultIconSize(QSizeF size) { gDefaultIconSize = size; }

QSizeF VEResourceViewController::defaultIconSize() { return gDefaultIconSize; }

// Fetches the nodes but fills no sections; the grid stays without content until updateSortType()
// has run.
VEResourceViewController::VEResourceViewController(int type, VideoEditorAppWrapper* app, QWidget* parent)
    : QWidget(parent),
      type_(type),
      app_(app),
      view_(new MouseTrackingCollectionView(this)),
      folderWalker_(std::make_unique<LibraryFolderWalker>(
          [](const QString& folder, const std::atomic<bool>& stop) { return traverseFolder(folder, 1, &stop); })) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->setStyleSheet(QStringLiteral("QListView { background: #1e1e1e; }"));
    // The grid keeps its full width; a thin scroller floats over its right edge while it scrolls.
    OverlayScrollAdaptor::Install(view_, Qt::Vertical)->verticalScroller()->setKnobWidth(6);
    // Starting order for each type, kept until updateSortType() replaces it.
    switch (type) {
    case 1:
        ascend_ = false;
        sortType_ = 2;
        break;
    case 3:
        ascend_ = true;
        sortType_ = 2;
        break;
    default:
        ascend_ = true;
        sortType_ = 0;
        break;
    }
    mediaResource_ = appMediaSource();
    auto flow = std::make_unique<FlowCollectionViewLayout>();
    flow->setMinimumInteritemSpacing(10);
    flow->setMinimumLineSpacing(10);
    view_->setCollectionViewLayout(std::move(flow));
    // Type 3, the transitions, allows a single selected item at a time.
    view_->setAllowsMultipleSelection(type != 3);
    view_->setCollectionDelegate(this);
    view_->setMouseTracking(true);
    view_->installEventFilter(this);
    // In a Qt scroll area mouse and drag events arrive at the viewport and not at the view, so
    // both need the filter.
    view_->viewport()->installEventFilter(this);
    view_->viewport()->setAcceptDrops(true);
    view_->setAcceptDrops(true);
    // A post from another thread reaches the handler queued on this grid's (the GUI) thread.
    NotificationCenter::defaultCenter().observe(QStringLiteral("AVAddRemove"), this,
                                                [this](QObject* sender, const QVariantMap& info) {
                                                    onAddOrRemoveVideoNotification(sender, info);
                                                });
    // Only the media grid follows the used status of files.
    if (type_ == 1) {
        NotificationCenter::defaultCenter().observe(QStringLiteral("AppNotificationMediaItemUsedStatusChanged"), this,
                                                    [this](QObject* sender, const QVariantMap&) {
                                                        onItemUsedStatusChangedNotification(sender);
                                                    });
    }
}

VEResourceViewController::~VEResourceViewController() {
    // The walker goes first, while the members of the grid still exist.
    folderWalker_.reset();
    view_->viewport()->removeEventFilter(this);
    view_->removeEventFilter(this);
    // The view is a child widget and is deleted by QWidget's destructor, after this class's
    // members are gone. It must no longer call back into the grid by then.
    view_->setCollectionDelegate(nullptr);
    if (fileLoadWindowController_) {
        delete fileLoadWindowController_.data();
    }
}

// A source_ function wins over the app, so a grid can be filled with app_ null. With neither, or
// with an unknown type, the list is empty.
LibraryNodeList VEResourceViewController::appMediaSource() const {
    if (source_) {
        return source_();
    }
    if (app_ == nullptr) {
        return {};
    }
    switch (type_) {
    case 1:
        return app_->mediaNodes();
    case 2:
        return app_->titleEffect();
    case 3:
        return app_->videoTransition();
    case 4:
        return app_->videoEffect();
    default:
        return {};
    }
}

// Stores the order and the filter, then rebuilds the shown lists from fresh nodes. Other methods
// call it with the stored values to refresh the grid after a change. While a folder is open only
// displayNodes_ is filled and displayGroups_ stays empty.
void VEResourceViewController::updateSortType(int sortType, const QString& keywords, bool ascend,
                                              bool lossSelection) {
    sortType_ = sortType;
    keywords_ = keywords;
    ascend_ = ascend;
    mediaResource_ = appMediaSource();
    displayGroups_.clear();
    displayNodes_.clear();
    // The cache is keyed by node address. Once nodes are replaced, a new one could get the address
    // of a freed one and would show its name.
    labels_.clear();
    if (displayFolder_) {
        displayFolder_->filter(keywords_, sortType_, ascend_);
        displayNodes_ = displayFolder_->contents();
    } else {
        // Only groups make sections; a plain node list among them is skipped.
        for (const auto& entry : mediaResource_) {
            auto group = std::dynamic_pointer_cast<ILibraryGroup>(entry);
            if (group && group->kind() == LibraryNodeKind::Group) {
                // filter() works on the group itself, and later calls to contents() return its
                // result. Paths are therefore valid only until the next filtering.
                group->filter(keywords_, sortType_, ascend_);
                displayGroups_.push_back(group);
            }
        }
    }
    if (lossSelection) {
        view_->reloadData();
    } else {
        view_->reloadWithoutLossSelection();
    }
    showOrHidePlaceholderView();
    Q_EMIT refiltered();
}

void VEResourceViewController::setIconSizeValue(double value) {
    iconSizeValue_ = std::clamp(value, 0.0, 4.0);
    view_->invalidateLayout();
}

// Two straight lines that meet at 1, each covering a quarter of the default size. From 156 by 112,
// the value 0 gives 117 by 84, 0.5 gives 136.5 by 98, 1 leaves the size as it is and 4 gives 195
// by 140. The narrow band around 1 absorbs rounding in the value.
QSizeF VEResourceViewController::resourceItemSize() const {
    const double v = iconSizeValue_;
    QSizeF size = gDefaultIconSize;
    if (v < 0.99999) {
        size *= 0.75 + 0.25 * v;
    } else if (v > 1.00001) {
        size *= 1 + 0.25 * (v - 1) / 3;
    }
    return size;
}

// Only drops the state. The lists still hold the folder's nodes until updateSortType() runs, so a
// caller has to follow up with it, as parentFolderNameBtnAction() does.
void VEResourceViewController::resetDisplayFolder() {
    lastSelected_.reset();
    displayFolder_.reset();
}

void VEResourceViewController::resetData() {
    // The lists are emptied before the reload, because the view asks for its sections and items
    // again from them.
    displayGroups_.clear();
    displayNodes_.clear();
    mediaResource_.clear();
    // The last import's nodes: an import that did not start here never cleared them, and each held
    // a closed project's media (and its engine resource's address) for the rest of the run.
    latestAddMedias_.clear();
    labels_.clear();
    view_->reloadData();
    lastSelected_.reset();
}

// Gives null while a folder is open, since the single section then belongs to the folder and not
// to a group.
std::shared_ptr<ILibraryGroup> VEResourceViewController::groupOfSection(int section) const {
    if (displayFolder_ || section < 0 || section >= displayGroups_.size()) {
        return nullptr;
    }
    return displayGroups_[section];
}

// Null means that the path has no node, which is how the other methods recognise the add tile.
std::shared_ptr<ILibraryNode> VEResourceViewController::baseNodeAtIndexPath(CVIndexPath path) const {
    if (displayFolder_) {
        return path.section == 0 ? displayNodes_.value(path.item) : nullptr;
    }
    std::shared_ptr<ILibraryGroup> group = groupOfSection(path.section);
    if (!group) {
        return nullptr;
    }
    // Item 0 of a media section is the add tile: item 3 is shown[2], and item 0 becomes -1 and
    // fails the range check below. A folder has no add tile, so its items map straight to
    // displayNodes_.
    const int index = type_ == 1 ? path.item - 1 : path.item;
    const LibraryNodeList shown = group->contents();
    return index >= 0 && index < shown.size() ? shown[index] : nullptr;
}

// The inverse of baseNodeAtIndexPath(), with the same shift of 1 in the media grid: the node at 2
// in its group is item 3. A node that the filter hides has no path.
std::optional<CVIndexPath> VEResourceViewController::indexPathOfBaseNode(
    const std::shared_ptr<ILibraryNode>& node) const {
    if (!node) {
        return std::nullopt;
    }
    if (displayFolder_) {
        const qsizetype at = displayNodes_.indexOf(node);
        return at >= 0 ? std::optional<CVIndexPath>(CVIndexPath{0, static_cast<int>(at)}) : std::nullopt;
    }
    for (int s = 0; s < displayGroups_.size(); ++s) {
        const qsizetype at = displayGroups_[s]->contents().indexOf(node);
        if (at >= 0) {
            return CVIndexPath{s, static_cast<int>(at) + (type_ == 1 ? 1 : 0)};
        }
    }
    return std::nullopt;
}

LibraryNodeList VEResourceViewController::selectedMedias() const {
    LibraryNodeList nodes;
    for (const CVIndexPath& path : view_->selectionIndexPaths()) {
        // A selected path without a node is left out.
        if (auto node = baseNodeAtIndexPath(path)) {
            nodes.push_back(node);
        }
    }
    return nodes;
}

QString VEResourceViewController::addTitleOfGroup(const std::shared_ptr<ILibraryGroup>& group) {
    // A null group counts as tag 0 and gets an empty title.
    switch (group ? group->tag() : 0) {
    case 1:
        return LocalizedString(QStringLiteral("Add Video"));
    case 2:
        return LocalizedString(QStringLiteral("Add Picture"));
    case 3:
        return LocalizedString(QStringLiteral("Add Music"));
    case 4:
        return LocalizedString(QStringLiteral("Add Subtitle"));
    default:
        return {};
    }
}

QString VEResourceViewController::headerTitle(int section) const {
    if (displayFolder_) {
        return displayFolder_->name();
    }
    ResourceHeaderView header;
    header.setupHeaderViewWithGroup(groupOfSection(section));
    return header.title();
}

// ---- data source ----

int VEResourceViewController::numberOfSections(MouseTrackingCollectionView*) {
    // An open folder is one section even when it has no nodes, so its header with the back button
    // stays reachable.
    if (displayFolder_) {
        return 1;
    }
    if (type_ != 1) {
        return static_cast<int>(displayGroups_.size());
    }
    // The media grid shows its sections once any group holds a file, whatever the filter.
    const bool any = std::any_of(displayGroups_.begin(), displayGroups_.end(),
                                 [](const auto& group) { return !group->medias().isEmpty(); });
    return any ? static_cast<int>(displayGroups_.size()) : 0;
}

int VEResourceViewController::numberOfItemsInSection(MouseTrackingCollectionView*, int section) {
    if (displayFolder_) {
        return static_cast<int>(displayNodes_.size());
    }
    std::shared_ptr<ILibraryGroup> group = groupOfSection(section);
    if (!group) {
        return 0;
    }
    // Only an AppMediaGroup can be collapsed. Collapsing hides the add tile too, while the section
    // and its header remain.
    auto* app = dynamic_cast<AppMediaGroup*>(group.get());
    if (app != nullptr && app->collapsed()) {
        return 0;
    }
    // The 1 is the add tile: three shown files make four items, and a group whose files are all
    // filtered out still has one.
    return static_cast<int>(group->contents().size()) + (type_ == 1 ? 1 : 0);
}

std::unique_ptr<MouseTrackingCollectionViewItem> VEResourceViewController::itemForIndexPath(
    MouseTrackingCollectionView*, CVIndexPath path) {
    std::shared_ptr<ILibraryNode> node = baseNodeAtIndexPath(path);
    if (node) {
        // Items share the grid's label cache, so a name that was laid out once is found again when
        // its tile is rebuilt.
        auto item = std::make_unique<ResourceCollectionViewItem>(&labels_);
        // These tags select the cases in collectionViewItemClickButton().
        item->removeButton().tag = 1;
        item->infoButton().tag = 2;
        item->prepareForReuse();
        item->setRepresentedObject(node);
        // The item is new, so its selected state has to be taken from the view.
        item->setSelected(view_->selectionIndexPaths().contains(path));
        item->viewDidAppear();
        return item;
    }
    auto tile = std::make_unique<ResourceAddIconItem>();
    const QSizeF size = resourceItemSize();
    tile->updateAddButtonTitle(addTitleOfGroup(groupOfSection(path.section)));
    // With the default size, value 0 makes the tile 84 high and gives no offset; value 1 makes it
    // 112 high and the ratio applies.
    tile->updateAddButtonIconOffset(size.height() < 100 ? 0 : ResourceAddIconItem::kIconOffsetRatio * size.height());
    tile->viewBoundsChanged(size);
    return tile;
}

std::optional<QMarginsF> VEResourceViewController::insetForSection(MouseTrackingCollectionView*, int) {
    return QMarginsF(18, 10, 24, 10);
}

std::optional<QSizeF> VEResourceViewController::itemSizeForSection(MouseTrackingCollectionView*, int) {
    return resourceItemSize();
}

double VEResourceViewController::headerHeight(MouseTrackingCollectionView*, int) {
    return displayFolder_ ? kFolderHeaderHeight : kHeaderHeight;
}

double VEResourceViewController::footerHeight(MouseTrackingCollectionView* view, int section) {
    // Separator lines only between sections.
    return section + 1 < numberOfSections(view) ? 1 : 0;
}

QRectF VEResourceViewController::collapseButtonRect(double width) {
    return ResourceHeaderView::collapseIconRect(QRectF(0, 0, width, kHeaderHeight));
}

QRectF VEResourceViewController::backButtonRect() {
    // The width of 400 has no effect, because the button is placed from the left and sized by its
    // title. The result is relative to the header's own corner, so a point tested against it must
    // be too.
    return ResourceFolderHeaderView().backButtonRect(QRectF(0, 0, 400, kFolderHeaderHeight));
}

void VEResourceViewController::paintSupplementary(MouseTrackingCollectionView*, QPainter& painter,
                                                  CVElementKind kind, int section, const QRectF& frame) {
    if (kind == CVElementKind::Footer) {
        painter.fillRect(frame, VEResourceViewControllerHex("0x191818"));
        return;
    }
    if (displayFolder_) {
        ResourceFolderHeaderView header;
        header.updateGroupName(displayFolder_->name());
        // Counts medias() and not contents(), so the number does not shrink with a filter; a
        // group's header counts what is shown.
        header.setCount(QString::number(displayFolder_->medias().size()));
        header.paint(painter, frame);
        return;
    }
    ResourceHeaderView header;
    header.setSectionIndex(section);
    header.setupHeaderViewWithGroup(groupOfSection(section));
    // The temporary pointer ends with this statement; displayGroups_ keeps the group alive for the
    // lines below.
    auto* group = dynamic_cast<AppMediaGroup*>(groupOfSection(section).get());
    header.setCollapsed(group != nullptr && group->collapsed());
    header.paint(painter, frame);
}

void VEResourceViewController::supplementaryClicked(MouseTrackingCollectionView*, CVElementKind kind, int section,
                                                    QPointF point) {
    if (kind != CVElementKind::Header) {
        return;
    }
    if (displayFolder_) {
        if (backButtonRect().contains(point)) {
            parentFolderNameBtnAction();
        }
        return;
    }
    // The collapse button spans the header: its title and its image.
    headerCollapseExpandAction(section);
}

// ---- selection ----

std::optional<bool> VEResourceViewController::shouldResponseSelectAll(MouseTrackingCollectionView*) { return true; }

// Keeps a selection within one section: that of lastSelected_, or else that of the first path with
// a node. With lastSelected_ in section 1 of the media grid, the paths (0, 2), (1, 0) and (1, 3)
// leave only (1, 3), as (1, 0) is the add tile.
std::set<CVIndexPath> VEResourceViewController::shouldSelectItems(MouseTrackingCollectionView*,
                                                                  const std::set<CVIndexPath>& paths) {
    std::set<CVIndexPath> accepted;
    if (lastSelected_ && !view_->selectionIndexPaths().contains(*lastSelected_)) {
        // No longer selected (the grid was reloaded since): it binds no new selection.
        lastSelected_.reset();
    }
    std::optional<int> section = lastSelected_ ? std::optional<int>(lastSelected_->section) : std::nullopt;
    for (const CVIndexPath& path : paths) {
        if (!baseNodeAtIndexPath(path)) {
            continue;  // the add tile
        }
        if (!section) {
            section = path.section;
            lastSelected_ = path;
        }
        if (path.section == *section) {
            accepted.insert(path);
        }
    }
    return accepted;
}

void VEResourceViewController::didSelectItems(MouseTrackingCollectionView*, const std::set<CVIndexPath>& paths) {
    if (!paths.empty()) {
        // The last path in the set's order, which need not be the one clicked last.
        lastSelected_ = *paths.rbegin();
    }
}

void VEResourceViewController::didDeselectItems(MouseTrackingCollectionView*, const std::set<CVIndexPath>& paths) {
    // Without this path the next selection is free to start in another section.
    if (lastSelected_ && paths.contains(*lastSelected_)) {
        lastSelected_.reset();
    }
}

// Sets lastSelected_ itself instead of relying on didSelectItems(), so the path and the selection
// change together.
void VEResourceViewController::selectOnly(CVIndexPath path) {
    lastSelected_ = path;
    view_->setSelectionIndexPaths({path});
}

// ---- clicks ----

void VEResourceViewController::itemPressed(MouseTrackingCollectionView* view, MouseTrackingCollectionViewItem* item,
                                           int clickCount, Qt::MouseButton button) {
    auto* tile = qobject_cast<ResourceGridItem*>(item);
    if (view != view_ || tile == nullptr) {
        return;
    }
    // The add tile has no node, so it is handled before the node check; anything but a single left
    // click on it does nothing.
    if (auto* add = qobject_cast<ResourceAddIconItem*>(tile)) {
        if (button == Qt::LeftButton && clickCount == 1) {
            add->onAddMediaFile();
        }
        return;
    }
    std::shared_ptr<ILibraryNode> node = tile->representedNode();
    if (!node) {
        return;
    }
    if (button == Qt::RightButton) {
        rightMouseDownItem(tile);
        return;
    }
    // A double click that opens a folder ends here and does not reach selectBlock_. A double click
    // on another node goes on with a count of 2.
    if (clickCount == 2 && node->kind() == LibraryNodeKind::Folder) {
        if (auto folder = std::dynamic_pointer_cast<AppMediaFolder>(node)) {
            openFolder(folder);
            return;
        }
    }
    if (selectBlock_) {
        selectBlock_(node, clickCount);
    }
}

void VEResourceViewController::collectionViewItemClickButton(MouseTrackingCollectionViewItem* item, int tag) {
    auto* tile = qobject_cast<ResourceGridItem*>(item);
    if (tile == nullptr) {
        return;
    }
    // Taken by value up front, because the rebuild below can replace the tile.
    const CVIndexPath path = tile->indexPath();
    switch (tag) {
    case 1:
        // deleteSelection() and mediaInfo() take no node, so the clicked tile is first made the
        // only selected one; otherwise other selected files would be affected as well.
        selectOnly(path);
        deleteSelection();
        updateSortType(sortType_, keywords_, ascend_, true);
        break;
    case 2:
        selectOnly(path);
        mediaInfo();
        break;
    case 3:
        addNewMedias(false);
        break;
    default:
        break;
    }
}

void VEResourceViewController::headerCollapseExpandAction(int section) {
    auto* group = dynamic_cast<AppMediaGroup*>(groupOfSection(section).get());
    if (group == nullptr) {
        return;
    }
    // The flag changes before the reload, since the reload asks numberOfItemsInSection(), which
    // reads it.
    group->setCollapsed(!group->collapsed());
    view_->reloadSections({section});
    // The paths of this section no longer match its items, so it must not bind the next selection.
    if (lastSelected_ && lastSelected_->section == section) {
        lastSelected_.reset();
    }
}

void VEResourceViewController::openFolder(const std::shared_ptr<AppMediaFolder>& folder) {
    if (!folder || type_ != 1) {
        return;
    }
    // Set before the rebuild, which chooses between folder and groups by it. Old paths counted
    // sections and the add tile, so lastSelected_ goes as well.
    displayFolder_ = folder;
    lastSelected_.reset();
    updateSortType(sortType_, keywords_, ascend_, true);
}

void VEResourceViewController::parentFolderNameBtnAction() {
    resetDisplayFolder();
    // The search text is dropped with the folder, so the groups come back unfiltered.
    keywords_.clear();
    updateSortType(sortType_, keywords_, ascend_, true);
    // Posted last, so observers find the groups already rebuilt.
    NotificationCenter::defaultCenter().post(QStringLiteral("ResourceFolderBack2GroupNotification"), nullptr);
}
