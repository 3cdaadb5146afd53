// The library grid's drag and drop: items dragged out (to the timeline or onto a folder of the same
// grid), files dropped from the file manager, and the mouse handling that starts drags and presses
// the tiles' buttons.
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

#include <filesystem>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/JsonReader.h"
#include "controls/UiHelpers.h"
#include "library/AppNodes.h"
#include "library/LibraryFolderWalker.h"
#include "library/LibraryIcons.h"
#include "library/ResourceCollectionViewItem.h"
#include "library/VEResourceViewController.h"
#include "util/DNLogger.h"
#include "util/DragToken.h"
#include "util/DragTypes.h"
#include "util/NativeFileNames.h"

namespace {

// The format of files dropped from a file manager. A drop that carries it leads to an import,
// while the library's own drag types lead to a move into a folder.
const QString kUriList = QStringLiteral("text/uri-list");

// The drag data of a library drag: the grid it came from travels with it inside this process.
class LibraryDragData : public QMimeData {
public:
    // The constructor takes a const grid because writeItemsAtIndexPaths is const, while the stored
    // pointer is a plain one. It turns null when the grid is destroyed, so a drag that outlives
    // its grid gives no nodes.
    explicit LibraryDragData(const VEResourceViewController* grid) : grid_(const_cast<VEResourceViewController*>(grid)) {}
    VEResourceViewController* grid() const { return grid_.data(); }

private:
    QPointer<VEResourceViewController> grid_;
};


// Item 3 of section 0 with the uuid "ab" is written as [0,3,"ab"] in "items". A payload holds the
// items of one drag type; writeItemsAtIndexPaths calls this once per type.
QByteArray Payload(const std::vector<std::pair<CVIndexPath, QString>>& items) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("token");
    // Hex keeps the token valid inside a JSON string, which its raw bytes need not be; ReadPayload
    // turns it back with fromHex.
    const QByteArray token = ProcessDragToken().toHex();
    writer.String(token.constData(), static_cast<rapidjson::SizeType>(token.size()));
    writer.Key("items");
    writer.StartArray();
    for (const auto& [path, uuid] : items) {
        writer.StartArray();
        writer.Int(path.section);
        writer.Int(path.item);
        const QByteArray text = uuid.toUtf8();
        writer.String(text.constData(), static_cast<rapidjson::SizeType>(text.size()));
        writer.EndArray();
    }
    writer.EndArray();
    writer.EndObject();
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

// The entries of a payload; empty unless it carries this process's token and is well formed.
std::vector<std::pair<CVIndexPath, QString>> ReadPayload(const QByteArray& bytes) {
    rapidjson::Document doc;
    // The bytes can have any shape, so the type of each value is tested before it is read;
    // RapidJSON's getters require the matching type.
    if (!ParseJson(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), doc).ok ||
        !doc.IsObject()) {
        return {};
    }
    const auto token = doc.FindMember("token");
    // The token is compared as bytes after decoding, so the letter case of the hex digits does not
    // matter. It is tested before the items are looked at.
    if (token == doc.MemberEnd() || !token->value.IsString() ||
        !IsProcessDragToken(QByteArray::fromHex(QByteArray(token->value.GetString(), token->value.GetStringLength())))) {
        return {};
    }
    const auto items = doc.FindMember("items");
    if (items == doc.MemberEnd() || !items->value.IsArray()) {
        return {};
    }
    std::vector<std::pair<CVIndexPath, QString>> entries;
    for (const auto& entry : items->value.GetArray()) {
        // A malformed entry is skipped by itself: [0,3,"ab"] is kept and [0,"3","ab"] is not. An
        // empty result can thus mean a refused payload or one without a usable entry, and callers
        // treat both alike.
        if (!entry.IsArray() || entry.Size() != 3 || !entry[0].IsInt() || !entry[1].IsInt() || !entry[2].IsString()) {
            continue;
        }
        entries.push_back({{entry[0].GetInt(), entry[1].GetInt()},
                           QString::fromUtf8(entry[2].GetString(), static_cast<qsizetype>(entry[2].GetStringLength()))});
    }
    return entries;
}

// A node of the class of `first` or of a subclass (pictures are video nodes too).
bool IsKindOf(const std::shared_ptr<ILibraryNode>& node, const std::shared_ptr<ILibraryNode>& first) {
    if (!node || !first || node->kind() != LibraryNodeKind::MediaBase) {
        return false;
    }
    // The match is one-sided. When the first node is of class Media, pictures match too; when the
    // first is a picture, other media do not. A null first node matches nothing.
    if (first->nodeClass() == LibraryNodeClass::Media) {
        return node->nodeClass() == LibraryNodeClass::Media || node->nodeClass() == LibraryNodeClass::Image;
    }
    return node->nodeClass() == first->nodeClass();
}

// Reads the data without a null test; both callers make that test first.
bool HasAcceptedType(const QMimeData* data) {
    const QStringList& accepted = VEResourceViewController::acceptedDragTypes();
    return std::any_of(accepted.begin(), accepted.end(), [data](const QString& type) { return data->hasFormat(type); });
}

}  // namespace

const QStringList& VEResourceViewController::acceptedDragTypes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList types = {kVideoDragType, kAudioDragType, kImageDragType, kTextTitleDragType,
                                      kFolderDragType};
    return types;
}

bool VEResourceViewController::canDragItemsAtIndexPaths(const std::vector<CVIndexPath>& paths) const {
    // One path without an app node refuses the drag as a whole. The empty list needs its own test,
    // because all_of is true for an empty range.
    return !paths.empty() && std::all_of(paths.begin(), paths.end(),
                                         [this](CVIndexPath path) { return AppNode(baseNodeAtIndexPath(path).get()) != nullptr; });
}

std::unique_ptr<QMimeData> VEResourceViewController::writeItemsAtIndexPaths(const std::vector<CVIndexPath>& paths) const {
    // A list of pairs, not a sorted map, so the types stay in the order in which they first
    // appear. Dragging a video, a sound and another video gives two formats, with two entries
    // under the first and one under the second.
    std::vector<std::pair<QString, std::vector<std::pair<CVIndexPath, QString>>>> lists;
    for (const CVIndexPath& path : paths) {
        const std::shared_ptr<ILibraryNode> node = baseNodeAtIndexPath(path);
        AppNodeBase* app = AppNode(node.get());
        const QString type = app != nullptr ? app->dragURI() : QString();
        // An item without a drag type is left out, and the others are still dragged.
        if (type.isEmpty()) {
            continue;
        }
        auto it = std::find_if(lists.begin(), lists.end(), [&type](const auto& list) { return list.first == type; });
        if (it == lists.end()) {
            lists.push_back({type, {}});
            it = std::prev(lists.end());
        }
        it->second.push_back({path, node->UUID()});
    }
    // Null tells startDrag that there is nothing to carry.
    if (lists.empty()) {
        return nullptr;
    }
    // The class matters as well as the content: isOwnDragData and draggedNodes recognise a library
    // drag by casting to it, so a plain QMimeData with the same formats would be refused.
    auto data = std::make_unique<LibraryDragData>(this);
    for (const auto& [type, items] : lists) {
        data->setData(type, Payload(items));
    }
    return data;
}

QImage VEResourceViewController::draggingImageForItemsAtIndexPaths(const std::vector<CVIndexPath>& paths) const {
    // The first path that has a node supplies the picture for the whole drag.
    for (const CVIndexPath& path : paths) {
        AppNodeBase* node = AppNode(baseNodeAtIndexPath(path).get());
        if (node == nullptr) {
            continue;
        }
        QImage image = node->thumb();
        if (image.isNull()) {
            image = LibraryImageNamed(QStringLiteral("musicIcon"));
        }
        const double w = image.width();
        const double h = image.height();
        // Without this test an image of zero size, the fallback icon included, would lead to a
        // division by zero below.
        if (w < 1 || h < 1) {
            return {};
        }
        // Upright pictures become 30 high and the others 40 wide: 60 x 120 gives 15 x 30, and 160
        // x 90 gives 40 x 22.5. A strip of 1000 x 10 comes to 40 x 0.4, whose height rounds to 0
        // and is raised to 1, because scaling to an empty size gives a null image.
        const QSizeF size = h > w ? QSizeF(30 * w / h, 30) : QSizeF(40, 40 * h / w);
        const QImage sized = image.scaled(size.toSize().expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio,
                                          Qt::SmoothTransformation);
        return DimmedImage(sized);
    }
    return {};
}

bool VEResourceViewController::isOwnDragData(const QMimeData* data) const {
    const auto* own = dynamic_cast<const LibraryDragData*>(data);
    // Data of another program fails the cast, and data of another grid fails the comparison. One
    // readable entry under any drag type is then enough.
    if (own == nullptr || own->grid() != this) {
        return false;
    }
    const QStringList& types = LibraryDragTypes();
    return std::any_of(types.begin(), types.end(),
                       [data](const QString& type) { return !ReadPayload(data->data(type)).empty(); });
}

LibraryNodeList VEResourceViewController::draggedNodes(const QMimeData* data, const QString& type) {
    const auto* own = dynamic_cast<const LibraryDragData*>(data);
    // The paths belong to the grid where the drag began, so that grid resolves them, whichever
    // grid or view receives the drop.
    VEResourceViewController* grid = own != nullptr ? own->grid() : nullptr;
    if (grid == nullptr) {
        return {};
    }
    LibraryNodeList nodes;
    for (const QString& each : type.isEmpty() ? LibraryDragTypes() : QStringList{type}) {
        if (!data->hasFormat(each)) {
            continue;
        }
        for (const auto& [path, uuid] : ReadPayload(data->data(each))) {
            // A path whose node changed since the drag began (the grid changed) is skipped.
            std::shared_ptr<ILibraryNode> node = grid->baseMediaAtIndexPath(path);
            if (node && node->UUID() == uuid) {
                nodes.push_back(node);
            }
        }
    }
    return nodes;
}

void VEResourceViewController::updateDraggingItemsForDrag(QPoint viewportPoint, const QMimeData* data, bool fromSelf) {
    // A drag from elsewhere leaves the highlight as it is, because the folder icon stands for a
    // move within this grid.
    if (!fromSelf || data == nullptr || !HasAcceptedType(data)) {
        return;
    }
    // The old icon goes before the new one is set, so at most one folder shows it. The path must
    // be cleared here, before it is replaced below.
    clearDragHighlight();
    if (const auto path = view_->indexPathForItemAt(viewportPoint)) {
        ResourceCollectionViewItem* item = nodeItemAt(*path);
        if (item != nullptr && item->representedNode() &&
            item->representedNode()->kind() == LibraryNodeKind::Folder) {
            // With a folder open the call passes false, so the icon appears at the top level
            // alone.
            item->displayFolderAddIcon(!displayFolder_);
        }
        // Remembered for items that are not folders too; clearing later just switches off an icon
        // that was not shown.
        lastDragEntered_ = path;
    }
    view_->viewport()->update();
}

Qt::DropAction VEResourceViewController::validateDrop(const QMimeData* data, Qt::DropActions sourceActions) const {
    // Grids of the other types take no drops at all.
    if (type_ != 1 || data == nullptr) {
        return Qt::IgnoreAction;
    }
    // A file list is tested before the library types and reported as a copy, since a move would
    // tell the source that it may remove its files. A list offered as a move alone falls through
    // to the library types.
    if ((sourceActions & (Qt::LinkAction | Qt::CopyAction)) && data->hasFormat(kUriList)) {
        return Qt::CopyAction;
    }
    return HasAcceptedType(data) ? Qt::MoveAction : Qt::IgnoreAction;
}

// The result is true on every path, so it does not tell whether anything was imported or joined.
bool VEResourceViewController::acceptDrop(const QMimeData* data, QPoint viewportPoint, bool fromSelf) {
    if (data == nullptr) {
        return true;
    }
    if (fromSelf) {
        const std::optional<CVIndexPath> path = view_->indexPathForItemAt(viewportPoint);
        if (path) {
            auto folder = std::dynamic_pointer_cast<AppMediaFolder>(AppNode(baseNodeAtIndexPath(*path)));
            if (folder) {
                const LibraryNodeList members = folder->medias();
                // The folder's first member sets the class of loose nodes that can join, through
                // IsKindOf.
                const std::shared_ptr<ILibraryNode> first = members.isEmpty() ? nullptr : members.front();
                QString firstType;
                // Of several library types in the data, the first one listed is used. A drag with
                // videos and sounds therefore offers the folder the nodes of one of the two.
                for (const QString& format : data->formats()) {
                    if (LibraryDragTypes().contains(format)) {
                        firstType = format;
                        break;
                    }
                }
                LibraryNodeList joined;
                for (const auto& node : firstType.isEmpty() ? LibraryNodeList() : draggedNodes(data, firstType)) {
                    // A dropped folder contributes its members, not itself, and they are added
                    // without the class test.
                    if (const auto group = std::dynamic_pointer_cast<ILibraryGroup>(node);
                        node->kind() == LibraryNodeKind::Folder && group != nullptr) {
                        joined += group->medias();
                    } else if (IsKindOf(node, first)) {
                        joined.push_back(node);
                    }
                }
                if (!joined.isEmpty()) {
                    folder->joinIn(joined);
                }
            }
            view_->reloadData();
        }
        clearDragHighlight();
        return true;
    }
    // Library items of another grid come this far and end here without effect, unless the data has
    // a file list as well.
    if (!data->hasFormat(kUriList)) {
        return true;
    }
    // Local files only, each name with its own bytes (read from the list itself: Qt's URLs turn bytes
    // that are not UTF-8 into U+FFFD).
    QStringList paths;
    bool folders = false;
    for (const QString& path : LocalPathsOfUriList(data->data(kUriList))) {
        const NativeFileKind kind = NativeFileKindOf(path);
        // Missing files are dropped before the count below, so one existing and one missing path
        // count as a single file.
        if (kind == NativeFileKind::Missing) {
            continue;
        }
        folders = folders || kind == NativeFileKind::Folder;
        paths << path;
    }
    // One folder is enough to send the whole list through the walker, plain files included, so
    // that everything dropped arrives in one import.
    if (folders) {
        importWalking(paths, false);
    } else {
        // A single file is passed on whatever its extension, leaving the import to judge it. From
        // two files on, those with unsupported extensions are left out beforehand.
        loadMediaFromPathOrURL(paths.size() >= 2 ? supportedPaths(paths) : paths);
    }
    return true;
}

void VEResourceViewController::importWalking(const QStringList& paths, bool filterAlways) {
    // The size tested in the callback is that of the files found, not of the paths dropped: with
    // filterAlways off, a folder that holds one file passes it on unfiltered. The call returns
    // before the import takes place.
    folderWalker_->start(paths, [this, filterAlways](const QStringList& found) {
        // On the GUI thread; the walker dies with the grid, so the grid is alive here.
        loadMediaFromPathOrURL(filterAlways || found.size() >= 2 ? supportedPaths(found) : found);
    });
}

QStringList VEResourceViewController::supportedPaths(const QStringList& paths) {
    const QStringList formats = supportedFormats();
    QStringList kept;
    for (const QString& path : paths) {
        // suffix() gives the part after the last dot, so "a.b.ASF" is compared as "asf". The order
        // of the paths is kept.
        if (formats.contains(QFileInfo(path).suffix().toLower())) {
            kept << path;
        }
    }
    return kept;
}

QStringList VEResourceViewController::traverseFolder(const QString& path, int /*level*/, const std::atomic<bool>* stop) {
    namespace fs = std::filesystem;
    // Works on locals and the stop flag, without a grid, so it can run on a worker thread. When it
    // is stopped or reaches a limit it returns the files found so far.
    QStringList files;
    std::error_code error;
    // Names are turned into native bytes here and back when they are listed, so a name that is not
    // valid UTF-8 still leads to its file.
    const fs::path root(NativeFileName(path).toStdString());
    // Links to directories are listed but not entered, so a link loop ends.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    int entries = 0;
    // increment() reports a failure in the error code where ++ would throw. Such an error, or one
    // from opening the root, ends the loop and keeps what was found.
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        // Tested at each entry, so the owner does not have to wait for a large tree to be finished
        // when it stops the walk.
        if (stop != nullptr && stop->load()) {
            break;
        }
        // Folders count here too, which bounds a tree of many folders with few files; the walk
        // ends at entry 200001.
        if (++entries > kMaxFolderEntries) {
            DNRoughLog("folder import stopped after %d entries: %s", kMaxFolderEntries, path.toUtf8().constData());
            break;
        }
        // A separate code, so that an entry whose status cannot be read does not end the walk
        // through the loop's own test; it is listed as a file. The test follows links, so a link
        // to a folder is left out of the list.
        std::error_code statError;
        if (it->is_directory(statError)) {
            continue;
        }
        // Tested before adding, so the list holds at most 10000 names. A folder with exactly 10000
        // files is listed in full and logs nothing.
        if (files.size() >= kMaxFolderFiles) {
            DNRoughLog("folder import stopped at %d files: %s", kMaxFolderFiles, path.toUtf8().constData());
            break;
        }
        files << FileNameFromNative(QByteArray::fromStdString(it->path().native()));
    }
    return files;
}

void VEResourceViewController::clearDragHighlight() {
    if (!lastDragEntered_) {
        return;
    }
    // The item is looked up again by its path and not held as a pointer, since a reload may have
    // replaced it since the last drag move.
    if (ResourceCollectionViewItem* item = nodeItemAt(*lastDragEntered_)) {
        item->displayFolderAddIcon(false);
    }
    lastDragEntered_.reset();
    view_->viewport()->update();
}

// ---- mouse and drag events of the collection view ----

bool VEResourceViewController::pressItemButton(QPoint viewportPoint) {
    const std::optional<CVIndexPath> path = view_->indexPathForItemAt(viewportPoint);
    ResourceCollectionViewItem* item = path ? nodeItemAt(*path) : nullptr;
    if (item == nullptr) {
        return false;
    }
    // The point and the tile's rectangle are both in viewport coordinates, as buttonAt needs them
    // in the same system.
    ResourceCollectionViewItem::Button* button =
        item->buttonAt(QPointF(viewportPoint), QRectF(view_->viewportRectForItem(*path)));
    if (button == nullptr) {
        return false;
    }
    item->pressButton(*button);  // may rebuild the grid's items: nothing of the item is used after
    // True makes eventFilter swallow the press, so the view does not handle it and no drag starts
    // from the button.
    return true;
}

void VEResourceViewController::startDrag() {
    // The drag carries the whole selection, not just the item under the pointer. eventFilter let
    // the press through, so the view has had the chance to update the selection by now.
    const std::vector<CVIndexPath> paths = orderedSelection();
    if (!canDragItemsAtIndexPaths(paths)) {
        return;
    }
    std::unique_ptr<QMimeData> data = writeItemsAtIndexPaths(paths);
    if (!data) {
        return;
    }
    auto* drag = new QDrag(view_);  // the view owns it
    // The drag takes ownership of the data, hence the release.
    drag->setMimeData(data.release());
    const QImage image = draggingImageForItemsAtIndexPaths(paths);
    if (!image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(image));
        drag->setHotSpot(QPoint(0, 0));
    }
    // exec() returns when the drag has ended, and the grid can be destroyed meanwhile, so no
    // member is used after it without this guard.
    QPointer<VEResourceViewController> self(this);
    // Copy is offered beside move for receivers that want it, with move as the default.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    if (self) {
        clearDragHighlight();
    }
}

bool VEResourceViewController::handleDragEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        const Qt::DropAction action = validateDrop(move->mimeData(), move->possibleActions());
        if (action == Qt::IgnoreAction) {
            move->ignore();
            // A refused event still counts as handled, which keeps the collection view from
            // answering the drag in its own way.
            return true;
        }
        // Entering just answers whether a drop is possible; the folder icon follows from the first
        // move on.
        if (event->type() == QEvent::DragMove) {
            updateDraggingItemsForDrag(move->position().toPoint(), move->mimeData(), isOwnDragData(move->mimeData()));
        }
        // The action is set first and then confirmed with accept(); acceptProposedAction() would
        // replace it with the one the source proposed.
        move->setDropAction(action);
        move->accept();
        return true;
    }
    case QEvent::DragLeave:
        clearDragHighlight();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The drop is an event of its own with its own data and actions, so it is validated again.
        const Qt::DropAction action = validateDrop(drop->mimeData(), drop->possibleActions());
        if (action == Qt::IgnoreAction) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(action);
        drop->accept();
        acceptDrop(drop->mimeData(), drop->position().toPoint(), isOwnDragData(drop->mimeData()));
        return true;
    }
    default:
        return false;
    }
}

bool VEResourceViewController::eventFilter(QObject* watched, QEvent* event) {
    // Both are watched because the viewport can change size while the view does not, for example
    // when a scroll bar appears. The resize is not consumed, so normal handling goes on.
    if (watched == view_ || watched == view_->viewport()) {
        if (event->type() == QEvent::Resize) {
            collectionViewBoundsChanged();
        }
    }
    if (watched != view_->viewport()) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it is treated as a press; otherwise
    // the second of two quick clicks on a tile's button would be lost.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = mouse->position().toPoint();
        // Forgets an earlier press first, so a press on empty space or on a button cannot start a
        // drag from an old point.
        dragPress_.reset();
        if (mouse->button() == Qt::LeftButton && pressItemButton(point)) {
            return true;
        }
        if (mouse->button() == Qt::LeftButton && view_->indexPathForItemAt(point)) {
            // Just the point is stored; the press goes on to the view, which handles the
            // selection.
            dragPress_ = point;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The distance is the sum of both axes. With a start distance of 10, a move by (6, 4)
        // begins the drag and one by (6, 3) does not.
        if (dragPress_ && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - *dragPress_).manhattanLength() >= QApplication::startDragDistance()) {
            // Reset before the drag starts: startDrag does not return until the drag is over, the
            // button's release may not arrive here, and the grid may be gone afterwards.
            dragPress_.reset();
            startDrag();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        dragPress_.reset();
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return handleDragEvent(event);
    default:
        return false;
    }
}
