// The library grid following the library: nodes added or removed, in-use changes, the empty-library
// placeholder and scrolling to newly imported media.
#include <QScrollBar>

#include <typeinfo>

#include "controls/CollectionViewLayout.h"
#include "library/AppNodes.h"
#include "library/ResourceAddButton.h"
#include "library/ResourceCollectionViewItem.h"
#include "library/VEResourcePlaceHolderViewController.h"
#include "library/VEResourceViewController.h"
#include "util/DNLogger.h"
#include "util/MainThread.h"

namespace {

// The node among `nodes` (and one level into their folders) whose object is `object`.
std::shared_ptr<ILibraryNode> FindIn(const LibraryNodeList& nodes, const QObject* object) {
    // Each node is compared first, then the children of a group, and a child that is a folder is
    // searched by calling this function again on its contents. The address passed in is compared
    // and not dereferenced, so it may belong to an object already destroyed.
    for (const auto& node : nodes) {
        if (node.get() == object) {
            return node;
        }
        if (auto group = std::dynamic_pointer_cast<ILibraryGroup>(node)) {
            for (const auto& child : group->medias()) {
                if (child.get() == object) {
                    return child;
                }
                const auto folder = std::dynamic_pointer_cast<ILibraryGroup>(child);
                // Both tests count: a child that is a group of another kind is compared but not
                // entered from here.
                if (child->kind() == LibraryNodeKind::Folder && folder != nullptr) {
                    if (auto found = FindIn(folder->medias(), object)) {
                        return found;
                    }
                }
            }
        }
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<ILibraryNode> VEResourceViewController::findShownNode(const QObject* object) const {
    // Only pointers are compared: an object that is gone by now is simply not found.
    return object != nullptr ? FindIn(appMediaSource(), object) : nullptr;
}

// Reason 1 means an addition: the sender is collected for the running import and the search words
// are dropped. Whatever the reason, the grid is sorted again at the end, after displayFolder_ has
// been settled.
void VEResourceViewController::onAddOrRemoveVideoNotification(QObject* sender, const QVariantMap& userInfo) {
    if (!IsGuiThread()) {
        // The whole handler runs on the GUI thread; the objects are looked up there by address.
        QPointer<VEResourceViewController> self(this);
        // Carried as a bare address because the sender may be destroyed before the GUI thread gets
        // to this. The second call passes the thread test and looks the address up with
        // findShownNode(), which gives null for a node no longer in the library.
        const void* from = sender;
        DispatchAsyncToMain([self, from, userInfo] {
            if (self) {
                self->onAddOrRemoveVideoNotification(const_cast<QObject*>(static_cast<const QObject*>(from)), userInfo);
            }
        });
        return;
    }
    // A notification without the key reads as 0 and leads to a refresh without collecting
    // anything.
    const int reason = userInfo.value(QStringLiteral("AVChangedReason")).toInt();
    const auto* parent = userInfo.value(QStringLiteral("MediaItemParent")).value<QObject*>();
    if (reason == 1) {
        if (sender != nullptr) {
            if (auto node = findShownNode(sender)) {
                latestAddMedias_.push_back(node);
            }
        }
        // The refresh below then runs without search words, so an active search cannot hide what
        // was just added.
        keywords_.clear();
    }
    // Applies only while a folder is open: the grid then shows the folder the change happened in.
    // With no folder open, displayFolder_ stays unset.
    if (parent != nullptr && displayFolder_) {
        // Exactly a folder (not a subclass of one).
        auto found = std::dynamic_pointer_cast<AppMediaFolder>(AppNode(findShownNode(parent)));
        // The null test has to come first, since typeid on a dereferenced null pointer throws. The
        // cast alone would also let subclasses through.
        if (found && typeid(*found) == typeid(AppMediaFolder)) {
            displayFolder_ = found;
        }
    }
    updateSortType(sortType_, keywords_, ascend_, true);
}

void VEResourceViewController::onItemUsedStatusChangedNotification(QObject* sender) {
    const std::shared_ptr<ILibraryNode> node = findShownNode(sender);
    AppNodeBase* app = AppNode(node.get());
    if (const auto path = node ? indexPathOfBaseNode(node) : std::nullopt) {
        // A node that is not in the grid has no path, and a path may have no item of this type. In
        // either case the badge is left alone and just the log line is written.
        if (auto* item = dynamic_cast<ResourceCollectionViewItem*>(view_->itemAtIndexPath(*path))) {
            ResourceCollectionViewItem::Button& badge = item->favoriteButton();
            badge.image = QStringLiteral("VEResourceInused");
            badge.enabled = false;
            badge.hidden = app == nullptr || !app->inUse();
            // The badge fields are plain assignments that trigger no repaint of their own.
            view_->viewport()->update();
        }
    }
    DNRoughLog("%s", app != nullptr && app->inUse() ? "item in use" : "not in use");
}

// Displaying the placeholder again recomputes its centred position. The test matters because the
// same call would otherwise create or show it over a filled grid.
void VEResourceViewController::collectionViewBoundsChanged() {
    if (isPlaceholderShown()) {
        displayResourcePlaceHolderView();
    }
}

bool VEResourceViewController::isPlaceholderShown() const {
    // isHidden() tells whether the placeholder itself was hidden, so this stays true while the
    // window around it is not on screen.
    return placeHolderVC_ != nullptr && !placeHolderVC_->isHidden();
}

void VEResourceViewController::showOrHidePlaceholderView() {
    if (type_ != 1) {
        removePlaceHolderView();
        return;
    }
    // Counts the direct children of the top-level groups. A folder counts as one even when it is
    // empty, so a library holding a single empty folder shows no placeholder.
    qsizetype total = 0;
    for (const auto& entry : appMediaSource()) {
        if (auto group = std::dynamic_pointer_cast<ILibraryGroup>(entry)) {
            total += group->medias().size();
        }
    }
    if (total == 0) {
        displayResourcePlaceHolderView();
    } else {
        removePlaceHolderView();
    }
}

void VEResourceViewController::displayResourcePlaceHolderView() {
    if (placeHolderVC_ == nullptr) {
        placeHolderVC_ = new VEResourcePlaceHolderViewController(view_);
        // Connected once, when the placeholder is created. The clicked signal carries a bool; the
        // lambda takes no argument, so that it cannot arrive as onlyFolder.
        connect(placeHolderVC_->addResourceButton(), &QAbstractButton::clicked, this, [this] { addNewMedias(); });
    }
    const QSize size = placeHolderVC_->sizeHint().expandedTo(placeHolderVC_->minimumSizeHint());
    placeHolderVC_->resize(size);
    // In a view of 800 by 600 a placeholder of 300 by 200 lands at (250, 200). One larger than the
    // view gets a negative offset and stays centred.
    placeHolderVC_->move((view_->width() - size.width()) / 2, (view_->height() - size.height()) / 2);
    placeHolderVC_->show();
    placeHolderVC_->raise();
}

void VEResourceViewController::removePlaceHolderView() {
    if (placeHolderVC_ != nullptr) {
        placeHolderVC_->hide();  // kept for the grid's life
    }
}

// Refreshes the grid without search words, then brings the nodes of the last import into view.
// With a folder open it stops after the refresh.
void VEResourceViewController::scrollToNewMedia() {
    lastSelected_.reset();
    keywords_.clear();
    updateSortType(sortType_, keywords_, ascend_, true);
    if (displayFolder_) {
        return;
    }
    std::vector<CVIndexPath> paths;
    std::set<int> expanded;
    // A new node is looked up in every section, so it can add several paths. Nodes that are not
    // shown are skipped.
    for (int s = 0; s < displayGroups_.size(); ++s) {
        const LibraryNodeList shown = displayGroups_[s]->contents();
        for (const auto& node : latestAddMedias_) {
            const qsizetype at = shown.indexOf(node);
            if (at < 0) {
                continue;
            }
            auto* group = dynamic_cast<AppMediaGroup*>(displayGroups_[s].get());
            // A collapsed section is opened for the new media inside it. The set keeps each
            // section number once, so a section with many new nodes is reloaded a single time.
            if (group != nullptr && group->collapsed()) {
                group->setCollapsed(false);
                expanded.insert(s);
            }
            // With type_ 1 item numbers start one higher than node positions: the node at position
            // 4 is item 5, and item 4 for other types.
            paths.push_back({s, static_cast<int>(at) + (type_ == 1 ? 1 : 0)});
        }
    }
    if (!expanded.empty()) {
        view_->reloadSections(expanded);
    }
    if (paths.empty()) {
        return;
    }
    // The frames and the scroll range read below must belong to the new contents, so the layout is
    // done now instead of at the next event. It is called through the base class, where the method
    // is public.
    static_cast<QAbstractItemView*>(view_)->doItemsLayout();
    QRectF around;
    for (const CVIndexPath& path : paths) {
        if (const auto frame = view_->frameForItem(path)) {
            around = around.isNull() ? *frame : around.united(*frame);
        }
    }
    if (around.isNull()) {
        return;
    }
    QScrollBar* bar = view_->verticalScrollBar();
    // Puts the middle of the box around all new items in the middle of the viewport. A box from
    // 1200 to 1400 in a viewport 600 high gives 1300 - 300 = 1000, then limited to the range of
    // the bar.
    const double target = around.center().y() - view_->viewport()->height() / 2.0;
    bar->setValue(std::clamp(static_cast<int>(std::lround(target)), bar->minimum(), bar->maximum()));
}
