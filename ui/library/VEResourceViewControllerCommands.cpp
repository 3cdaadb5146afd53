// The library grid's context menu and the commands it runs on the selection.
#include <QAction>
#include <QCursor>
#include <QMenu>

#include "bridge/VideoEditorAppWrapper.h"
#include "bridgeviews/MediaInfoWndController.h"
#include "controls/RevealInFileManager.h"
#include "controls/CNAlert.h"
#include "controls/MenuRunner.h"
#include "controls/ModalRunner.h"
#include "controls/StateTextField.h"
#include "library/AppNodes.h"
#include "library/ResourceCollectionViewItem.h"
#include "library/VEResourceViewController.h"
#include "util/Localize.h"

namespace {

// The command name travels as the action's data, so the title can be translated freely.
// validateMenuItem and performCommand read the name back and compare it as an exact string,
// trailing colon included, so a new entry needs its name in both.
void AddCommand(QMenu& menu, const char* title, const char* command) {
    QAction* action = menu.addAction(LocalizedString(QString::fromLatin1(title)));
    action->setData(QString::fromLatin1(command));
}

bool IsPicture(const std::shared_ptr<ILibraryNode>& node) {
    return node && node->kind() == LibraryNodeKind::MediaBase && node->nodeClass() == LibraryNodeClass::Image;
}

// Lets the menu give subtitles the media commands in grids whose type is not 1.
bool IsSubtitle(const std::shared_ptr<ILibraryNode>& node) {
    return node && node->kind() == LibraryNodeKind::MediaBase && node->nodeClass() == LibraryNodeClass::Subtitle;
}

}  // namespace

// The order is that of the set, by index path and not by time of click, so commands that take the
// first entry act on the lowest path. The result is a copy and stays as it is while a command
// changes the selection.
std::vector<CVIndexPath> VEResourceViewController::orderedSelection() const {
    const std::set<CVIndexPath> selected = view_->selectionIndexPaths();
    return {selected.begin(), selected.end()};
}

// Null when the view gives no item for the path or one of another class, so callers test it before
// use.
ResourceCollectionViewItem* VEResourceViewController::nodeItemAt(CVIndexPath path) {
    return dynamic_cast<ResourceCollectionViewItem*>(view_->itemAtIndexPath(path));
}

// The node decides which entries appear, but the current selection decides which are enabled. The
// caller must therefore have the node selected first, as rightMouseDownItem does. A null node
// gives an empty menu.
std::unique_ptr<QMenu> VEResourceViewController::properMenuForSpecificItem(const std::shared_ptr<ILibraryNode>& node) {
    // No parent: the caller owns the menu, even when the grid goes while it is open.
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QString());
    if (!node) {
        return menu;
    }
    if (node->kind() != LibraryNodeKind::MediaBase) {
        AddCommand(*menu, "Open", "openGroup:");
        AddCommand(*menu, "Ungroup", "ungroup:");
        AddCommand(*menu, "Group", "groupFromItemSelection:");
        AddCommand(*menu, "Rename", "renameGroup:");
        menu->addSeparator();
        AddCommand(*menu, "Delete", "delete:");
    } else if (type_ == 1 || IsSubtitle(node)) {
        AddCommand(*menu, "Play", "play:");
        AddCommand(*menu, "View MediaInfo", "mediaInfo:");
        AddCommand(*menu, "Show in Folder", "showInFinder:");
        // Pictures can be grouped at the top level; while a folder is open the entry is left out.
        if (IsPicture(node) && !displayFolder_) {
            AddCommand(*menu, "Group", "groupFromItemSelection:");
        }
        menu->addSeparator();
        AddCommand(*menu, "Delete", "delete:");
    } else {
        // The title shows the state at the time the menu is built. Both titles carry the same
        // command, because addToFavorite swaps whatever state it finds.
        AppNodeBase* app = AppNode(node.get());
        AddCommand(*menu, "Play", "play:");
        AddCommand(*menu, app != nullptr && app->favorite() ? "Remove from Favorite" : "Add to Favorite",
                   "addToFavorite:");
    }
    // Enabled states are set once, here. With three pictures selected, "Play" is disabled because
    // it needs exactly one item, while "Group" is enabled because it needs two or more.
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            action->setEnabled(validateMenuItem(action));
        }
    }
    // The grid is the connection's context object, so if the grid is destroyed while the menu is
    // open the connection goes too, and the lambda does not run on a dead grid.
    connect(menu.get(), &QMenu::triggered, this, [this](QAction* action) { performCommand(action->data().toString()); });
    return menu;
}

bool VEResourceViewController::validateMenuItem(const QAction* item) const {
    const std::set<CVIndexPath> selected = view_->selectionIndexPaths();
    if (item == nullptr || selected.empty()) {
        return false;
    }
    const QString command = item->data().toString();
    const size_t count = selected.size();
    if (command == QLatin1String("openGroup:") || command == QLatin1String("ungroup:") ||
        command == QLatin1String("renameGroup:") || command == QLatin1String("play:") ||
        command == QLatin1String("mediaInfo:")) {
        return count == 1;
    }
    if (command == QLatin1String("groupFromItemSelection:")) {
        return count > 1;
    }
    // One entry that cannot be removed disables Delete for the whole selection. deleteSelection
    // tests again, since it is public and can run without the menu.
    if (command == QLatin1String("delete:")) {
        return std::all_of(selected.begin(), selected.end(), [this](CVIndexPath path) {
            AppNodeBase* node = AppNode(baseNodeAtIndexPath(path).get());
            return node != nullptr && node->canRemove();
        });
    }
    // These two accept a selection of any size above zero; an unknown command name ends up
    // disabled.
    return command == QLatin1String("addToFavorite:") || command == QLatin1String("showInFinder:");
}

void VEResourceViewController::performCommand(const QString& command) {
    using Command = void (VEResourceViewController::*)();
    static const std::pair<const char*, Command> commands[] = {
        {"openGroup:", &VEResourceViewController::openGroup},
        {"ungroup:", &VEResourceViewController::ungroup},
        {"groupFromItemSelection:", &VEResourceViewController::groupFromItemSelection},
        {"renameGroup:", &VEResourceViewController::renameGroup},
        {"delete:", &VEResourceViewController::deleteSelection},
        {"play:", &VEResourceViewController::play},
        {"mediaInfo:", &VEResourceViewController::mediaInfo},
        {"showInFinder:", &VEResourceViewController::showInFinder},
        {"addToFavorite:", &VEResourceViewController::addToFavorite},
    };
    for (const auto& [name, run] : commands) {
        if (command == QLatin1String(name)) {
            (this->*run)();
            // Returns at once, touching no member after the command has run.
            return;
        }
    }
}

void VEResourceViewController::rightMouseDownItem(ResourceGridItem* item) {
    // Path and node are copied up front, because a command run from the menu can rebuild the
    // items; the item itself is not used after this.
    const CVIndexPath path = item->indexPath();
    const std::shared_ptr<ILibraryNode> node = item->representedNode();
    if (!node) {
        return;
    }
    // A right click inside a selection of five keeps all five, so the menu acts on them together.
    // A click outside it makes the clicked item the whole selection.
    if (!view_->selectionIndexPaths().contains(path)) {
        selectOnly(path);
    }
    QPointer<VEResourceViewController> self(this);
    std::unique_ptr<QMenu> menu = properMenuForSpecificItem(node);
    CurrentMenuRunner().popUp(*menu, this, mapFromGlobal(QCursor::pos()));
    // The grid can go while the menu is open, so the guard is tested before a member is read. The
    // owner hears of the click, with count 1, after the menu has closed.
    if (self && selectBlock_) {
        selectBlock_(node, 1);
    }
}

void VEResourceViewController::openGroup() {
    for (const CVIndexPath& path : orderedSelection()) {
        if (auto folder = std::dynamic_pointer_cast<AppMediaFolder>(AppNode(baseNodeAtIndexPath(path)))) {
            openFolder(folder);
            // Opening a folder changes what the grid shows, so the remaining paths would no longer
            // name the same nodes; the first folder found ends the loop.
            return;
        }
    }
}

void VEResourceViewController::ungroup() {
    for (const CVIndexPath& path : orderedSelection()) {
        if (auto folder = std::dynamic_pointer_cast<AppMediaFolder>(AppNode(baseNodeAtIndexPath(path)))) {
            folder->upgroup();
            if (app_ != nullptr) {
                app_->setNeedSaveProject(true);
            }
            // The library has changed, so the other selected paths may now stand for different
            // nodes and are not followed.
            return;
        }
    }
}

void VEResourceViewController::groupFromItemSelection() {
    LibraryNodeList nodes;
    std::set<int> sections;
    for (const CVIndexPath& path : orderedSelection()) {
        // Paths without a node, such as the add tile, are dropped before the sections are counted.
        if (auto node = baseNodeAtIndexPath(path)) {
            nodes.push_back(node);
            sections.insert(path.section);
        }
    }
    // A group is made inside one section. Zero sections means that no selected path had a node,
    // and two or more have no common group to work on.
    if (sections.size() != 1) {
        return;
    }
    auto* group = dynamic_cast<AppMediaGroup*>(groupOfSection(*sections.begin()).get());
    if (group != nullptr && group->tag() == 2) {
        group->groupMediaNodes(nodes);
    }
    if (app_ != nullptr) {
        app_->setNeedSaveProject(true);
    }
}

void VEResourceViewController::renameGroup() {
    const std::vector<CVIndexPath> selected = orderedSelection();
    // One name field can be open at a time; a second rename is ignored until the first has ended.
    if (selected.empty() || editor_) {
        return;
    }
    const CVIndexPath path = selected.front();
    ResourceCollectionViewItem* item = nodeItemAt(path);
    if (item == nullptr) {
        return;
    }
    // Scrolling has to come before the frame is read, because the field is placed in viewport
    // coordinates and the scroll can move the tile.
    view_->scrollToItem(path);
    const QRect frame = view_->viewportRectForItem(path);
    auto* field = new StateTextField(view_->viewport());
    editor_ = field;
    // The field is 2 pixels taller than the label at the top and at the bottom, so a text
    // rectangle 16 high gives a field 20 high.
    field->setGeometry(ResourceGridItem::textRect(QRectF(frame)).adjusted(0, -2, 0, 2).toRect());
    field->setText(item->text());
    item->beginEditing();
    field->show();
    field->setEditing(true);
    // The node is captured instead of the path, since a refresh during editing can move it to
    // another place. The shared pointer keeps it alive until the field's connection is gone.
    const std::shared_ptr<ILibraryNode> node = item->representedNode();
    connect(field, &QLineEdit::editingFinished, this, [this, field, node] {
        if (editor_ != field) {
            return;  // already ended
        }
        // Cleared before the field is hidden: hiding takes the focus away, which can make the line
        // edit emit editingFinished again, and that second call must stop at the test above.
        editor_.clear();
        const QString text = field->text();
        field->setEditing(false);
        field->hide();
        // This runs inside the field's own signal, so the field is deleted later, from the event
        // loop, and not under its caller.
        field->deleteLater();
        // The old name is kept to tell a real rename from a field closed unchanged or a name the
        // node did not take; in those cases the project is not marked for saving.
        const QString before = node->name();
        // The node is looked up again because it may have moved or been filtered out. A shown tile
        // takes the text through its own handler; a folder without a tile is renamed directly.
        const auto at = indexPathOfBaseNode(node);
        if (ResourceCollectionViewItem* shown = at ? nodeItemAt(*at) : nullptr) {
            shown->controlTextDidEndEditing(text);
        } else if (auto folder = std::dynamic_pointer_cast<AppMediaFolder>(AppNode(node))) {
            folder->rename(text);
        }
        if (node->name() != before) {
            // The tile's laid-out name is stale, and the project has a change to save.
            labels_.remove(node.get());
            if (app_ != nullptr) {
                app_->setNeedSaveProject(true);
            }
        }
        view_->viewport()->update();
    });
}

void VEResourceViewController::deleteSelection() {
    LibraryNodeList nodes;
    bool inUse = false;
    const std::vector<CVIndexPath> selected = orderedSelection();
    // The loop collects and tests without changing anything, so a refusal leaves the library as it
    // was and the paths stay valid throughout.
    for (const CVIndexPath& path : selected) {
        if (auto node = baseMediaAtIndexPath(path)) {
            nodes.push_back(node);
            AppNodeBase* app = AppNode(node.get());
            // A node that has no app node counts as in use, so it blocks the deletion as well.
            inUse = inUse || app == nullptr || !app->canRemove();
        }
    }
    if (inUse) {
        CNAlert alert(window());
        alert.setMessageText(LocalizedString(QStringLiteral("The media resource can't be deleted because it's in use.")));
        CurrentModalRunner().runModal(alert);
        return;
    }
    if (nodes.isEmpty()) {
        return;
    }
    // The owner is told before the app deletes the nodes, so it can still react to them while they
    // are in the library.
    if (deleteBlock_) {
        deleteBlock_(nodes);
    }
    // A remembered path of a deleted item is dropped, since another item can move into that place.
    if (lastSelected_ && std::find(selected.begin(), selected.end(), *lastSelected_) != selected.end()) {
        lastSelected_.reset();
    }
    if (app_ != nullptr) {
        app_->deleteMedias(nodes);
    }
}

void VEResourceViewController::play() {
    const std::vector<CVIndexPath> selected = orderedSelection();
    if (selected.empty() || !selectBlock_) {
        return;
    }
    if (auto node = baseNodeAtIndexPath(selected.front())) {
        // Click count 2 marks a request to play; the context menu reports its plain click through
        // the same callback with 1.
        selectBlock_(node, 2);
    }
}

void VEResourceViewController::mediaInfo() {
    const LibraryNodeList nodes = selectedMedias();
    if (nodes.isEmpty()) {
        return;
    }
    auto* media = dynamic_cast<AppMediaBase*>(AppNode(nodes.back().get()));
    // Effect nodes are turned away even if they pass the first cast, before a file path is asked
    // of them.
    if (media == nullptr || dynamic_cast<AppEffectNode*>(media) != nullptr) {
        return;
    }
    if (auto window = MediaInfoWndController::initWithMediaFilePath(media->filePath(), this->window())) {
        window->showWindow();
    }
}

void VEResourceViewController::showInFinder() {
    QStringList paths;
    for (const auto& node : selectedMedias()) {
        if (auto* media = dynamic_cast<AppMediaBase*>(AppNode(node.get()))) {
            const QString path = media->filePath();
            // Nodes without a file are left out and the rest are still shown, so the list passed
            // on can be empty.
            if (!path.isEmpty()) {
                paths << path;
            }
        }
    }
    RevealInFileManager(window(), paths);
}

void VEResourceViewController::addToFavorite() {
    // Each node swaps its own state; the grid refreshes as the favourites change.
    const LibraryNodeList nodes = selectedMedias();
    // The loop runs over the list taken beforehand, since a refresh can change the selection
    // midway. In a mixed selection each node flips by itself: a favourite A and a plain B become a
    // plain A and a favourite B.
    for (const auto& node : nodes) {
        if (AppNodeBase* app = AppNode(node.get())) {
            node->setFavorite(!app->favorite());
        }
    }
}
