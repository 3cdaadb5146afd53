// The media library node model of the application wrapper, the engine watchers that keep it in
// step with the resource lists, the effect catalogues and the media commands.
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <utility>

#include "app/CMacApplication.h"
#include "base/Md5.h"
#include "bridge/AppConfWrapper.h"
#include "util/MainThread.h"
#include "util/NativeFileNames.h"
#include "util/NotificationCenter.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "model/GraphicItemStatus.h"
#include "resource/MediaFileResource.h"
#include "resource/Resource.h"
#include "resource/ResourceList.h"
#include "resource/ResourceLists.h"

namespace {

// Status bit that addNodeFor sets on media files that were imported as recordings.
constexpr uint64_t kVoiceMemoFlag = 0x8000;

// Ties an engine list to the name, tag and node class of its group. The row's index is also passed
// to mediaGroup, so the rows must keep the order of videoGroup (0), pictureGroup (1), audioGroup
// (2) and localSubtitleGroup (3).
struct MediaRow {
    int list;
    const char* name;
    int tag;
    LibraryNodeClass nodeClass;
};

// The four media groups, in the order of mediaNodes.
constexpr MediaRow kMediaRows[] = {
    {CApplication::LIST_VIDEO, "Video", 1, LibraryNodeClass::Media},
    {CApplication::LIST_IMAGE, "Picture", 2, LibraryNodeClass::Image},
    {CApplication::LIST_AUDIO, "Music", 3, LibraryNodeClass::Audio},
    {CApplication::LIST_SUBTITLE, "Subtitle", 4, LibraryNodeClass::Subtitle},
};

// The type decides, not the number of children: an empty folder is still a folder. Null gives
// false.
bool IsFolder(GraphicItem* item) { return dynamic_cast<ResourceList*>(item) != nullptr; }

// Sort weight of a title group, higher first. Names not listed get 0 and so come after all the
// listed ones.
int TitleRank(const QString& name) {
    if (name == QLatin1String("Favorite")) {
        return 11;
    }
    if (name == QLatin1String("Credits Title")) {
        return 10;
    }
    if (name == QLatin1String("Title")) {
        return 8;
    }
    if (name == QLatin1String("Subtitle")) {
        return 7;
    }
    if (name == QLatin1String("Mark")) {
        return 6;
    }
    return 0;
}

// The reason is 1 for an added node and 2 for a removed one. The parent entry is left out when
// there is no container, so a listener must allow for its absence.
void PostAddRemove(const std::shared_ptr<ILibraryNode>& node, unsigned reason,
                   const std::shared_ptr<ILibraryGroup>& container) {
    QVariantMap info;
    info.insert(QStringLiteral("AVChangedReason"), reason);
    if (container) {
        info.insert(QStringLiteral("MediaItemParent"), QVariant::fromValue<QObject*>(container.get()));
    }
    NotificationCenter::defaultCenter().post(QStringLiteral("AVAddRemove"), node.get(), info);
}

}  // namespace

// ---- building ----

void VideoEditorAppWrapper::parseResourceData() {
    // Groups are appended to mediaNodesList_ without clearing it, so the list has to be empty when
    // this starts.
    ILibraryNodeFactory* factory = LibraryNodeFactory();
    for (const MediaRow& row : kMediaRows) {
        ResourceLists* list = appHandle_->GetResourceLists(row.list);
        if (list == nullptr) {
            continue;
        }
        LibraryNodeList nodes;
        for (int i = 0; i < list->GetChildCount(); ++i) {
            GraphicItem* child = list->GetChild(i);
            if (child == nullptr || child->HasStatusFlag(GIS_HIDDEN)) {
                continue;
            }
            if (auto node = parseItem(child, row.nodeClass)) {
                nodes.push_back(node);
            }
        }
        // The factory is checked only after the children were walked, because parseItem also sets
        // their watchers, and those are wanted even when no node can be made.
        if (factory == nullptr) {
            continue;
        }
        std::shared_ptr<ILibraryGroup> group = factory->makeGroup(list, QString::fromLatin1(row.name), nodes);
        if (group) {
            group->setTag(row.tag);
            mediaNodesList_.push_back(group);
        }
    }
}

// Does two jobs: it sets the watchers on the item and builds its node. Without a node class or a
// factory only the watchers are set, so a null result does not mean that nothing happened.
std::shared_ptr<ILibraryNode> VideoEditorAppWrapper::parseItem(GraphicItem* item,
                                                               std::optional<LibraryNodeClass> nodeClass) {
    if (item == nullptr) {
        return nullptr;
    }
    ILibraryNodeFactory* factory = LibraryNodeFactory();
    if (IsFolder(item)) {
        watchFolder(item);
        LibraryNodeList contents;
        for (int i = 0; i < item->GetChildCount(); ++i) {
            GraphicItem* child = item->GetChild(i);
            // Children go straight to makeNode and not back through parseItem, so a folder is
            // opened one level deep only. They are watched whether or not a node is made.
            watchItem(child);
            if (nodeClass && factory != nullptr) {
                if (auto node = factory->makeNode(*nodeClass, child)) {
                    contents.push_back(node);
                }
            }
        }
        if (!nodeClass || factory == nullptr) {
            return nullptr;
        }
        return factory->makeFolder(item, contents);
    }
    watchItem(item);
    if (!nodeClass || factory == nullptr) {
        return nullptr;
    }
    return factory->makeNode(*nodeClass, item);
}

void VideoEditorAppWrapper::parseEffectData() {
    ILibraryNodeFactory* factory = LibraryNodeFactory();
    if (factory == nullptr) {
        return;
    }
    QStringList favourites;
    // The favourites are read once, as a list of resource ids, and compared with each node's UUID
    // below.
    if (AppConfWrapper* settings = appSetting()) {
        favourites = settings->getConfigureValue(QStringLiteral("FavoriteResIDs"), AppConfWrapper::kStringArray)
                         .toStringList();
    }
    struct Catalogue {
        int list;
        LibraryNodeClass nodeClass;
        LibraryNodeList* target;
        bool titles;
    };
    const Catalogue catalogues[] = {
        {CApplication::LIST_TEXT_EFFECTS, LibraryNodeClass::TextEffect, &titleEffectList_, true},
        {CApplication::LIST_VIDEO_EFFECTS, LibraryNodeClass::VideoEffect, &videoEffectList_, false},
        {CApplication::LIST_VIDEO_TRANSITIONS, LibraryNodeClass::VideoTransition, &videoTransitionList_, false},
    };
    for (const Catalogue& catalogue : catalogues) {
        ResourceLists* list = appHandle_->GetResourceLists(catalogue.list);
        if (list == nullptr) {
            continue;
        }
        // The favourites group has no engine list behind it, hence the null. It is pushed before
        // the engine's groups, so it stands first in the catalogue.
        std::shared_ptr<ILibraryGroup> favouriteGroup = factory->makeGroup(nullptr, QStringLiteral("Favorite"), {});
        catalogue.target->push_back(favouriteGroup);
        for (int i = 0; i < list->GetChildCount(); ++i) {
            GraphicItem* group = list->GetChild(i);
            // Only children that are lists themselves become groups; a loose resource at this
            // level is passed over.
            if (dynamic_cast<ResourceListBase*>(group) == nullptr) {
                continue;
            }
            LibraryNodeList nodes;
            for (int k = 0; k < group->GetChildCount(); ++k) {
                auto node = factory->makeNode(catalogue.nodeClass, group->GetChild(k));
                if (!node) {
                    continue;
                }
                // The node learns its favourites group before it is marked, so the group is
                // already known when setFavorite runs.
                node->setFavoriteGroup(favouriteGroup);
                if (favourites.contains(node->UUID())) {
                    node->setFavorite(true);
                }
                nodes.push_back(node);
            }
            const QString title = QString::fromStdString(group->GetTitle());
            // The title list named "Text" does not become a group of the catalogue: its nodes go
            // to glTitleEffect_ instead. They were still given the favourites group of the titles
            // above.
            if (catalogue.titles && title == QLatin1String("Text")) {
                glTitleEffect_ = nodes;
            } else if (auto made = factory->makeGroup(group, title, nodes)) {
                catalogue.target->push_back(made);
            }
        }
        if (catalogue.titles) {
            // The sort is stable, so groups of equal rank keep the engine's order. For example
            // Favorite, Foo, Mark, Bar, Title has the ranks 11, 0, 6, 0, 8 and becomes Favorite,
            // Title, Mark, Foo, Bar.
            std::stable_sort(catalogue.target->begin(), catalogue.target->end(),
                             [](const std::shared_ptr<ILibraryNode>& a, const std::shared_ptr<ILibraryNode>& b) {
                                 return TitleRank(a->name()) > TitleRank(b->name());
                             });
        }
    }
    // Audio effects form one flat list, without groups or favourites.
    if (ResourceLists* list = appHandle_->GetResourceLists(CApplication::LIST_AUDIO_EFFECTS)) {
        for (int i = 0; i < list->GetChildCount(); ++i) {
            if (auto node = factory->makeNode(LibraryNodeClass::AudioEffect, list->GetChild(i))) {
                audioEffectList_.push_back(node);
            }
        }
    }
}

// ---- watchers ----

void VideoEditorAppWrapper::watchItem(GraphicItem* item) {
    if (item == nullptr) {
        return;
    }
    // One callback is registered for four events, with the wrapper as user data. unwatchItem names
    // the same pair of callback and wrapper, so both must stay alike in the two methods.
    item->AddEventWatcher(&OnItemEvent, GIET_STATUS_CHANGE, this);
    item->AddEventWatcher(&OnItemEvent, GIET_PARENT_CHANGE, this);
    item->AddEventWatcher(&OnItemEvent, GIET_RESOURCE_USED, this);
    item->AddEventWatcher(&OnItemEvent, GIET_RESOURCE_UNUSED, this);
}

void VideoEditorAppWrapper::unwatchItem(GraphicItem* item) {
    if (item != nullptr) {
        item->RemoveEventWatchers(&OnItemEvent, this);
    }
}

void VideoEditorAppWrapper::watchFolder(GraphicItem* folder) {
    // Changes among the children go to OnListEvent, while hiding or showing the folder itself goes
    // to OnItemEvent. That is why unwatchFolder has to remove both callbacks.
    folder->AddEventWatcher(&OnListEvent, GIET_CHILD_ADD, this);
    folder->AddEventWatcher(&OnListEvent, GIET_CHILD_REMOVE, this);
    folder->AddEventWatcher(&OnItemEvent, GIET_STATUS_CHANGE, this);
}

void VideoEditorAppWrapper::unwatchFolder(GraphicItem* folder) {
    folder->RemoveEventWatchers(&OnListEvent, this);
    folder->RemoveEventWatchers(&OnItemEvent, this);
}

void VideoEditorAppWrapper::watchLists() {
    for (const MediaRow& row : kMediaRows) {
        // Only the top-level lists are watched here, for children coming and going. The items and
        // folders inside them get their watchers from parseItem.
        if (ResourceLists* list = appHandle_->GetResourceLists(row.list)) {
            list->AddEventWatcher(&OnListEvent, GIET_CHILD_ADD, this);
            list->AddEventWatcher(&OnListEvent, GIET_CHILD_REMOVE, this);
        }
    }
}

void VideoEditorAppWrapper::clearWatcher() {
    for (const MediaRow& row : kMediaRows) {
        ResourceLists* list = appHandle_->GetResourceLists(row.list);
        if (list == nullptr) {
            continue;
        }
        // Walks the lists the same way the watchers were set: the children of a folder, then the
        // folder, then the top-level list. The callbacks hold a bare pointer to this wrapper, so
        // none may be left on the lists when it goes.
        for (int i = 0; i < list->GetChildCount(); ++i) {
            GraphicItem* child = list->GetChild(i);
            if (IsFolder(child)) {
                for (int k = 0; k < child->GetChildCount(); ++k) {
                    unwatchItem(child->GetChild(k));
                }
                unwatchFolder(child);
            } else {
                unwatchItem(child);
            }
        }
        list->RemoveEventWatchers(&OnListEvent, this);
    }
    clearTimelineWatcher();
}

// Engine side: runs on the thread that changed the list, with the item's lock held. Only
// addresses travel; the GUI side checks an addition's item is still in its list before reading it.
void VideoEditorAppWrapper::OnListEvent(GraphicItem* list, void* data, int event, void* user) {
    auto* self = static_cast<VideoEditorAppWrapper*>(user);
    auto* child = static_cast<GraphicItem*>(data);
    // Once closing_ is set, new events are dropped here, before any work is queued for a wrapper
    // that is being destroyed.
    if (self == nullptr || self->closing_.load() || (event != GIET_CHILD_ADD && event != GIET_CHILD_REMOVE)) {
        return;
    }
    // On the GUI thread the change is applied at once, so the node model is already up to date
    // when the engine call that caused it returns.
    if (IsGuiThread()) {
        self->mediaListItemChanged(list, child, event);
        return;
    }
    self->hopAsync([list, child, event](VideoEditorAppWrapper* wrapper) {
        // Only additions are checked. A removed item is expected to be out of its list by now, so
        // the same check would throw its removal away.
        if (event == GIET_CHILD_ADD && !wrapper->isLiveLibraryItem(child)) {
            return;
        }
        wrapper->mediaListItemChanged(list, child, event);
    });
}

void VideoEditorAppWrapper::OnItemEvent(GraphicItem* item, void* data, int event, void* user) {
    auto* self = static_cast<VideoEditorAppWrapper*>(user);
    if (self == nullptr || self->closing_.load() || item == nullptr) {
        return;
    }
    const bool main = IsGuiThread();
    // Runs the task at once on the GUI thread and queues it from any other thread, so each case
    // below is written only once.
    auto run = [self, main](std::function<void(VideoEditorAppWrapper*)> task) {
        if (main) {
            task(self);
        } else {
            self->hopAsync(std::move(task));
        }
    };
    // The parent is read now, during the event, because a queued task may run after the item has
    // moved on or gone.
    GraphicItem* parent = item->GetParent();
    switch (event) {
    case GIET_STATUS_CHANGE: {
        // Only a change of the hidden flag matters to the node model; a change of another status
        // flag ends here.
        if (item->GetLastChangedStatus() != GIS_HIDDEN) {
            return;
        }
        // The state is captured with the event. If an item is hidden and shown again before the
        // GUI thread gets to it, the two tasks still replay as a removal and then an addition.
        const bool hidden = item->HasStatusFlag(GIS_HIDDEN);
        run([parent, item, hidden](VideoEditorAppWrapper* wrapper) {
            wrapper->itemVisibleStatusChanged(parent, item, hidden);
        });
        break;
    }
    case GIET_PARENT_CHANGE: {
        // For this event the data pointer carries the former parent; the new one was read from the
        // item above.
        auto* oldParent = static_cast<GraphicItem*>(data);
        run([oldParent, parent, item](VideoEditorAppWrapper* wrapper) {
            // Both halves run in one task, the removal first, so an item that moves from a list
            // into a folder is not shown in both places in between. Only the addition needs a live
            // item, since it reads from it.
            wrapper->mediaListItemChanged(oldParent, item, GIET_CHILD_REMOVE);
            if (wrapper->isLiveLibraryItem(item)) {
                wrapper->mediaListItemChanged(parent, item, GIET_CHILD_ADD);
            }
        });
        break;
    }
    case GIET_RESOURCE_USED:
    case GIET_RESOURCE_UNUSED: {
        const bool inUse = event == GIET_RESOURCE_USED;
        run([item, inUse](VideoEditorAppWrapper* wrapper) {
            // itemUsedStatusChanged asks the item for its parent, so the item must be known to
            // exist first.
            if (wrapper->isLiveLibraryItem(item)) {
                wrapper->itemUsedStatusChanged(item, inUse);
            }
        });
        break;
    }
    default:
        break;
    }
}

// Searches the four media lists and the folders directly inside them. An item nested deeper, or
// one from an effect list, counts as not live.
bool VideoEditorAppWrapper::isLiveLibraryItem(GraphicItem* item) const {
    if (item == nullptr || !appHandle_) {
        return false;
    }
    // By address only: nothing of `item` is read until it is found in the tree.
    for (const MediaRow& row : kMediaRows) {
        ResourceLists* list = appHandle_->GetResourceLists(row.list);
        if (list == nullptr) {
            continue;
        }
        for (int i = 0; i < list->GetChildCount(); ++i) {
            GraphicItem* child = list->GetChild(i);
            if (child == item) {
                return true;
            }
            if (IsFolder(child) && child->IndexOfChild(item) >= 0) {
                return true;
            }
        }
    }
    return false;
}

// A top-level list gives its own group; a folder gives its folder node, with the node class of the
// group it lies in. A folder under Music thus takes Audio nodes.
VideoEditorAppWrapper::Container VideoEditorAppWrapper::containerOf(GraphicItem* list) const {
    for (size_t i = 0; i < std::size(kMediaRows); ++i) {
        if (appHandle_->GetResourceLists(kMediaRows[i].list) == list) {
            return {mediaGroup(i), kMediaRows[i].nodeClass};
        }
    }
    // Folders: groups in the order video, audio, picture, subtitle.
    for (size_t i : {0u, 2u, 1u, 3u}) {
        std::shared_ptr<ILibraryGroup> group = mediaGroup(i);
        if (!group) {
            continue;
        }
        for (const auto& node : group->medias()) {
            // The folder is found by comparing addresses, so the list pointer is not read here.
            if (node->kind() == LibraryNodeKind::Folder && node->c_resource() == list) {
                return {std::dynamic_pointer_cast<ILibraryGroup>(node), kMediaRows[i].nodeClass};
            }
        }
    }
    // Neither a group nor a class: parseItem then only sets watchers, and removeNodeFor does
    // nothing.
    return {};
}

void VideoEditorAppWrapper::addNodeFor(GraphicItem* list, GraphicItem* item, bool voiceMemoStep) {
    const Container container = containerOf(list);
    // Called even when no container was found, so that the item is watched all the same.
    std::shared_ptr<ILibraryNode> node = parseItem(item, container.nodeClass);
    if (!node) {
        return;
    }
    if (container.group) {
        container.group->addContentsObject(node);
    }
    // The step is on for items added to a list and off for items that merely became visible again.
    // The flag is set only when the file's path is among those of the latest recording import.
    if (voiceMemoStep) {
        if (auto* media = dynamic_cast<MediaFileResource*>(item);
            media != nullptr && recordAudioWillLoad_.contains(QString::fromUtf8(media->GetPath()))) {
            media->SetStatusFlag(kVoiceMemoFlag);
        }
    }
    // Posted after the node is in its container, so a listener that looks there finds it.
    PostAddRemove(node, 1, container.group);
}

void VideoEditorAppWrapper::removeNodeFor(GraphicItem* list, GraphicItem* item) {
    const Container container = containerOf(list);
    if (!container.group) {
        return;
    }
    // The item serves as a key here and may already be gone. The shared pointer keeps the removed
    // node alive until the notification has been posted.
    if (std::shared_ptr<ILibraryNode> node = container.group->removeContentCResource(item)) {
        PostAddRemove(node, 2, container.group);
    }
}

void VideoEditorAppWrapper::mediaListItemChanged(GraphicItem* list, GraphicItem* item, int event) {
    if (event == GIET_CHILD_ADD) {
        addNodeFor(list, item, true);
    } else if (event == GIET_CHILD_REMOVE) {
        removeNodeFor(list, item);
    }
}

void VideoEditorAppWrapper::itemVisibleStatusChanged(GraphicItem* parent, GraphicItem* item, bool hidden) {
    if (hidden) {
        // Hiding needs no check because the item is only looked up by address. Showing builds a
        // new node from the item, so it must still be in the library.
        removeNodeFor(parent, item);
    } else if (isLiveLibraryItem(item)) {
        addNodeFor(parent, item, false);
    }
}

void VideoEditorAppWrapper::itemUsedStatusChanged(GraphicItem* item, bool inUse) {
    const Container container = containerOf(item->GetParent());
    if (!container.group) {
        return;
    }
    for (const auto& node : container.group->contents()) {
        if (node->c_resource() == item) {
            // The node is updated before the notification, so listeners read the new state from
            // it.
            node->setInUse(inUse);
            PostNotificationOnMainThread(QStringLiteral("AppNotificationMediaItemUsedStatusChanged"),
                                                 node.get());
            return;
        }
    }
}

// ---- media commands ----

void VideoEditorAppWrapper::loadMediaFiles(const QStringList& paths, ILibraryNode* destGroup, bool recordAudio,
                                           StartBlock start, UpdateBlock update, EndBlock end) {
    // The handlers and the recording paths are stored before the engine is called, as its events
    // may arrive while the call is still running. They replace those of the previous import.
    startLoadFileProgressHandler_ = std::move(start);
    updateLoadFileProgressHandler_ = std::move(update);
    endLoadFileProgressHandler_ = std::move(end);
    // An ordinary import empties the list; otherwise a path left from an earlier recording would
    // be flagged again in addNodeFor.
    recordAudioWillLoad_ = recordAudio ? paths : QStringList();

    std::vector<std::string> files;
    std::vector<std::pair<QString, int>> counts;  // folder name, files; in first-seen order
    for (const QString& path : paths) {
        // The name's own bytes, also where they are not UTF-8.
        files.push_back(NativeFileName(path).toStdString());
        // Takes the name of the folder that holds the file: "/home/me/trip/a.mp4" gives "trip". A
        // file directly under the root has no such name and is not counted.
        const QString folder = QFileInfo(QFileInfo(path).path()).fileName();
        if (folder.isEmpty()) {
            continue;
        }
        auto it = std::find_if(counts.begin(), counts.end(), [&folder](const auto& entry) { return entry.first == folder; });
        if (it == counts.end()) {
            counts.emplace_back(folder, 1);
        } else {
            ++it->second;
        }
    }
    // With a destination the files go there. A single file without one is passed with a null list,
    // so no new folder is asked for on its account.
    if (destGroup != nullptr || paths.size() == 1) {
        appHandle_->LoadMediaFilesToGroup(files, destGroup != nullptr ? destGroup->c_resource() : nullptr);
        return;
    }
    QString best;
    int bestCount = -1;
    for (const auto& [name, count] : counts) {
        // The comparison is strict, so on a tie the folder seen first wins: trip 2, party 3, work
        // 3 gives "party". If no file had a folder name, the new folder's name is passed as empty.
        if (count > bestCount) {
            best = name;
            bestCount = count;
        }
    }
    appHandle_->LoadMediaFilesToNewFolder(files, best.toStdString());
}

namespace {

// A completion the engine may call on any thread: saves the project, waiting, on the GUI thread.
CApplication::Completion SaveAfterRemoval(VideoEditorAppWrapper* wrapper) {
    QPointer<VideoEditorAppWrapper> guard(wrapper);
    return [guard] {
        DispatchAsyncToMain([guard] {
            // The guard is tested on the GUI thread right before its use. It turns null when the
            // wrapper is destroyed, so a removal that ends late saves nothing.
            if (guard) {
                guard->saveProject(true);
            }
        });
    };
}

}  // namespace

void VideoEditorAppWrapper::deleteMedias(const LibraryNodeList& nodes) {
    for (const auto& node : nodes) {
        if (!node) {
            continue;
        }
        // Plain media and folders are removed through different engine calls; nodes of another
        // kind, such as the four groups, are ignored. No node is taken out of the model here: that
        // follows from the watchers once the engine changes its lists.
        if (node->kind() == LibraryNodeKind::MediaBase) {
            if (auto* resource = dynamic_cast<Resource*>(node->c_resource())) {
                appHandle_->RemoveResource(resource, false, SaveAfterRemoval(this));
            }
        } else if (node->kind() == LibraryNodeKind::Folder) {
            if (auto* folder = dynamic_cast<ResourceList*>(node->c_resource())) {
                appHandle_->RemoveList(folder, SaveAfterRemoval(this));
            }
        }
    }
}

void VideoEditorAppWrapper::removeUnusedResource() {
    uint64_t index = 0;
    for (const MediaRow& row : kMediaRows) {
        // The index runs from 0 to 3 with a total of 4, which tells the engine where each call
        // stands in the series. Each call carries its own completion.
        appHandle_->CleanUpUnused(appHandle_->GetResourceLists(row.list), SaveAfterRemoval(this), index++,
                                  std::size(kMediaRows));
    }
}

std::shared_ptr<ILibraryNode> VideoEditorAppWrapper::searchMediaNode(const QString& path) const {
    // An MD5 digest has 32 hex digits, plus one byte for the terminating zero.
    char digest[33] = {};
    GetMD5HexDigest(path.toUtf8().constData(), digest);
    // The engine looks media up by the digest of the path's UTF-8 bytes, so the path must be
    // spelled exactly as it was when the key was made; another spelling of the same file finds
    // nothing.
    Resource* resource = appHandle_->FindMediaResource(digest);
    if (resource == nullptr) {
        return nullptr;
    }
    for (const auto& entry : mediaNodesList_) {
        auto group = std::dynamic_pointer_cast<ILibraryGroup>(entry);
        if (!group) {
            continue;
        }
        for (const auto& node : group->contents()) {
            if (node->c_resource() == resource) {
                return node;
            }
        }
    }
    // The engine may know a resource that has no node in the groups' contents, for instance a
    // hidden one. That also gives null.
    return nullptr;
}

LibraryNodeList VideoEditorAppWrapper::filterMediaSource(const LibraryNodeList& source, const QString& keywords,
                                                         int sortType, bool ascend) const {
    LibraryNodeList filtered;
    for (const auto& node : source) {
        auto group = std::dynamic_pointer_cast<ILibraryGroup>(node);
        // A folder node can be cast to a group as well, so its kind is checked too. A source
        // holding anything but groups is handed back as the same list.
        if (!group || group->kind() != LibraryNodeKind::Group) {
            return source;
        }
        // The filter acts on the group itself and not on a copy, so others who hold the same group
        // see the result too.
        group->filter(keywords, sortType, ascend);
        filtered.push_back(group);
    }
    return filtered;
}
