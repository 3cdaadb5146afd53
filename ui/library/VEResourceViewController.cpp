#include "library/VEResourceViewController.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "bridge/VideoEditorAppWrapper.h"
#include "controls/UiHelpers.h"
#include "library/AppNodes.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"
#include "util/NotificationCenter.h"

namespace {

QSizeF gDefaultIconSize(156, 112);

QColor Hex(const char* text) { return NSColorFromHex(QString::fromLatin1(text)); }

}  // namespace

// ---- tiles ----

ResourceGridItem::ResourceGridItem(std::shared_ptr<ILibraryNode> node, QString addTitle, LabelCache* labels)
    : node_(std::move(node)), addTitle_(std::move(addTitle)), labels_(labels) {}

QRectF ResourceGridItem::imageRect(const QRectF& frame) { return frame.adjusted(4, 4, -4, -22); }

void ResourceGridItem::paint(QPainter& painter, const QRectF& frame) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    if (isAddTile()) {
        painter.fillRect(frame, isEntered() ? Hex("0x2f2f2f") : Hex("0x242424"));
        QPen dash(Hex("0x5a5a5a"), 1, Qt::DashLine);
        painter.setPen(dash);
        painter.drawRect(frame.adjusted(0.5, 0.5, -1.5, -1.5));
        const QRectF image = imageRect(frame);
        const QPointF c = image.center();
        painter.fillRect(QRectF(c.x() - 12, c.y() - 1.5, 24, 3), Hex("0x9a9a9a"));
        painter.fillRect(QRectF(c.x() - 1.5, c.y() - 12, 3, 24), Hex("0x9a9a9a"));
        painter.setPen(Hex("0x9a9a9a"));
        painter.drawText(QRectF(frame.left(), frame.bottom() - 20, frame.width(), 18), Qt::AlignCenter, addTitle_);
        return;
    }
    painter.fillRect(frame, isSelected() ? Hex("0x3d3d3d") : (isEntered() ? Hex("0x303030") : Hex("0x262626")));
    const QRectF image = imageRect(frame);
    AppNodeBase* node = AppNode(node_.get());
    const QImage thumb = node != nullptr ? node->thumb() : QImage();
    if (thumb.isNull()) {
        painter.fillRect(image, Hex("0x3a3a3a"));  // placeholder until a picture exists
    } else {
        painter.fillRect(image, Qt::black);
        painter.drawImage(AspectFitRect(QSizeF(thumb.size()), image), thumb);
    }
    if (isSelected()) {
        painter.setPen(QPen(Hex("0x2ea6ff"), 2));
        painter.drawRect(frame.adjusted(1, 1, -1, -1));
    }
    painter.setPen(Hex("0xbdbdbd"));
    const QRectF label(frame.left() + 4, frame.bottom() - 20, frame.width() - 8, 18);
    LabelCache own;
    LabelCache& cache = labels_ != nullptr ? *labels_ : own;
    auto it = cache.find(node_.get());
    if (it == cache.end() || it->first != label.width()) {
        const QFontMetricsF metrics(font);
        QStaticText text(metrics.elidedText(node_->name(), Qt::ElideMiddle, label.width()));
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font);
        it = cache.insert(node_.get(), {label.width(), text});
    }
    const QSizeF size = it->second.size();
    painter.drawStaticText(QPointF(label.center().x() - size.width() / 2, label.center().y() - size.height() / 2),
                           it->second);
}

// ---- grid ----

void VEResourceViewController::setDefaultIconSize(QSizeF size) { gDefaultIconSize = size; }

QSizeF VEResourceViewController::defaultIconSize() { return gDefaultIconSize; }

VEResourceViewController::VEResourceViewController(int type, VideoEditorAppWrapper* app, QWidget* parent)
    : QWidget(parent), type_(type), app_(app), view_(new MouseTrackingCollectionView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->setStyleSheet(QStringLiteral("QListView { background: #1e1e1e; }"));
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
    view_->setAllowsMultipleSelection(type != 3);
    view_->setCollectionDelegate(this);
    NotificationCenter::defaultCenter().observe(QStringLiteral("AVAddRemove"), this,
                                                [this](QObject*, const QVariantMap&) {
                                                    updateSortType(sortType_, keywords_, ascend_, false);
                                                });
}

VEResourceViewController::~VEResourceViewController() { view_->setCollectionDelegate(nullptr); }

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

void VEResourceViewController::updateSortType(int sortType, const QString& keywords, bool ascend,
                                              bool lossSelection) {
    sortType_ = sortType;
    keywords_ = keywords;
    ascend_ = ascend;
    mediaResource_ = appMediaSource();
    displayGroups_.clear();
    displayNodes_.clear();
    labels_.clear();
    if (displayFolder_) {
        displayFolder_->filter(keywords_, sortType_, ascend_);
        displayNodes_ = displayFolder_->contents();
    } else {
        // Only groups make sections; a plain node list among them is skipped.
        for (const auto& entry : mediaResource_) {
            auto group = std::dynamic_pointer_cast<ILibraryGroup>(entry);
            if (group && group->kind() == LibraryNodeKind::Group) {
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
}

void VEResourceViewController::setIconSizeValue(double value) {
    iconSizeValue_ = std::clamp(value, 0.0, 4.0);
    view_->invalidateLayout();
}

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

void VEResourceViewController::resetDisplayFolder() {
    lastSelected_.reset();
    displayFolder_.reset();
}

void VEResourceViewController::resetData() {
    displayGroups_.clear();
    displayNodes_.clear();
    mediaResource_.clear();
    labels_.clear();
    view_->reloadData();
    lastSelected_.reset();
}

std::shared_ptr<ILibraryGroup> VEResourceViewController::groupOfSection(int section) const {
    if (displayFolder_ || section < 0 || section >= displayGroups_.size()) {
        return nullptr;
    }
    return displayGroups_[section];
}

std::shared_ptr<ILibraryNode> VEResourceViewController::baseNodeAtIndexPath(CVIndexPath path) const {
    if (displayFolder_) {
        return path.section == 0 ? displayNodes_.value(path.item) : nullptr;
    }
    std::shared_ptr<ILibraryGroup> group = groupOfSection(path.section);
    if (!group) {
        return nullptr;
    }
    const int index = type_ == 1 ? path.item - 1 : path.item;
    const LibraryNodeList shown = group->contents();
    return index >= 0 && index < shown.size() ? shown[index] : nullptr;
}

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
        if (auto node = baseNodeAtIndexPath(path)) {
            nodes.push_back(node);
        }
    }
    return nodes;
}

QString VEResourceViewController::addTitleOfGroup(const std::shared_ptr<ILibraryGroup>& group) {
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
    std::shared_ptr<ILibraryGroup> group = groupOfSection(section);
    if (!group) {
        return {};
    }
    return QStringLiteral(" %1 (%2)").arg(LocalizedString(group->name())).arg(group->medias().size());
}

// ---- data source ----

int VEResourceViewController::numberOfSections(MouseTrackingCollectionView*) {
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
    auto* app = dynamic_cast<AppMediaGroup*>(group.get());
    if (app != nullptr && app->collapsed()) {
        return 0;
    }
    return static_cast<int>(group->contents().size()) + (type_ == 1 ? 1 : 0);
}

std::unique_ptr<MouseTrackingCollectionViewItem> VEResourceViewController::itemForIndexPath(
    MouseTrackingCollectionView*, CVIndexPath path) {
    std::shared_ptr<ILibraryNode> node = baseNodeAtIndexPath(path);
    if (node) {
        return std::make_unique<ResourceGridItem>(node, QString(), &labels_);
    }
    return std::make_unique<ResourceGridItem>(nullptr, addTitleOfGroup(groupOfSection(path.section)));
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

QRectF VEResourceViewController::collapseButtonRect(double width) { return QRectF(width - 34, 8, 20, 20); }

QRectF VEResourceViewController::backButtonRect() { return QRectF(10, 10, 24, 24); }

void VEResourceViewController::paintSupplementary(MouseTrackingCollectionView*, QPainter& painter,
                                                  CVElementKind kind, int section, const QRectF& frame) {
    if (kind == CVElementKind::Footer) {
        painter.fillRect(frame, Hex("0x191818"));
        return;
    }
    painter.fillRect(frame, Hex("0x1e1e1e"));
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Hex("0xd0d0d0"));
    if (displayFolder_) {
        const QRectF back = backButtonRect().translated(frame.topLeft());
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath arrow;
        arrow.moveTo(back.center() + QPointF(4, -7));
        arrow.lineTo(back.center() + QPointF(-4, 0));
        arrow.lineTo(back.center() + QPointF(4, 7));
        painter.setPen(QPen(Hex("0xd0d0d0"), 2));
        painter.drawPath(arrow);
        painter.drawText(QRectF(back.right() + 8, frame.top(), frame.width() / 2, frame.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, displayFolder_->name());
        painter.setPen(Hex("0x8a8a8a"));
        painter.drawText(QRectF(frame.left(), frame.top(), frame.width() - 24, frame.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1").arg(displayFolder_->medias().size()));
        return;
    }
    painter.drawText(QRectF(frame.left() + 12, frame.top(), frame.width() - 60, frame.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, headerTitle(section));
    // The collapse button: a triangle down when expanded, right when folded.
    auto* group = dynamic_cast<AppMediaGroup*>(groupOfSection(section).get());
    const QRectF button = collapseButtonRect(frame.width()).translated(frame.topLeft());
    QPainterPath triangle;
    const QPointF c = button.center();
    if (group != nullptr && group->collapsed()) {
        triangle.moveTo(c + QPointF(-3, -5));
        triangle.lineTo(c + QPointF(4, 0));
        triangle.lineTo(c + QPointF(-3, 5));
    } else {
        triangle.moveTo(c + QPointF(-5, -3));
        triangle.lineTo(c + QPointF(5, -3));
        triangle.lineTo(c + QPointF(0, 4));
    }
    triangle.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(triangle, Hex("0xa0a0a0"));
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
    if (collapseButtonRect(view_->viewport()->width()).contains(point)) {
        headerCollapseExpandAction(section);
    }
}

// ---- selection ----

std::optional<bool> VEResourceViewController::shouldResponseSelectAll(MouseTrackingCollectionView*) { return true; }

std::set<CVIndexPath> VEResourceViewController::shouldSelectItems(MouseTrackingCollectionView*,
                                                                  const std::set<CVIndexPath>& paths) {
    std::set<CVIndexPath> accepted;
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
        lastSelected_ = *paths.rbegin();
    }
}

void VEResourceViewController::didDeselectItems(MouseTrackingCollectionView*, const std::set<CVIndexPath>& paths) {
    if (lastSelected_ && paths.contains(*lastSelected_)) {
        lastSelected_.reset();
    }
}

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
    if (tile->isAddTile()) {
        if (button == Qt::LeftButton && clickCount == 1) {
            collectionViewItemClickButton(tile, 3);
        }
        return;
    }
    std::shared_ptr<ILibraryNode> node = tile->representedNode();
    if (button == Qt::RightButton) {
        if (!view_->selectionIndexPaths().contains(tile->indexPath())) {
            selectOnly(tile->indexPath());
        }
        if (selectBlock_) {
            selectBlock_(node, 1);
        }
        return;
    }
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
    switch (tag) {
    case 1: {
        selectOnly(tile->indexPath());
        const LibraryNodeList nodes = selectedMedias();
        if (deleteBlock_) {
            deleteBlock_(nodes);
        }
        if (deleteCommand_) {
            deleteCommand_(nodes);
        }
        updateSortType(sortType_, keywords_, ascend_, true);
        break;
    }
    case 2:
        selectOnly(tile->indexPath());
        if (infoCommand_) {
            infoCommand_(selectedMedias());
        }
        break;
    case 3:
        if (addCommand_) {
            addCommand_(groupOfSection(tile->indexPath().section));
        }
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
    group->setCollapsed(!group->collapsed());
    view_->reloadSections({section});
    if (lastSelected_ && lastSelected_->section == section) {
        lastSelected_.reset();
    }
}

void VEResourceViewController::openFolder(const std::shared_ptr<AppMediaFolder>& folder) {
    if (!folder || type_ != 1) {
        return;
    }
    displayFolder_ = folder;
    lastSelected_.reset();
    updateSortType(sortType_, keywords_, ascend_, true);
}

void VEResourceViewController::parentFolderNameBtnAction() {
    resetDisplayFolder();
    keywords_.clear();
    updateSortType(sortType_, keywords_, ascend_, true);
    NotificationCenter::defaultCenter().post(QStringLiteral("ResourceFolderBack2GroupNotification"), nullptr);
}
