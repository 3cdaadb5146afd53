#include "player/ItemWatcher.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "attr/CMediaAttribute.h"
#include "model/BlockResource.h"
#include "model/GraphicItemEventType.h"
#include "model/ImageFileBlock.h"
#include "model/MediaFileBlock.h"
#include "model/TrackBase.h"
#include "player/FileFmt.h"
#include "player/PlayerEffects.h"
#include "player/PlayerSource.h"

namespace {

std::mutex registryLock;
std::map<int32_t, ItemWatcher*> watcherRegistry;
int32_t lastWatcherId = 0;  // ids start at 1: a zero user value would match no registration

std::mutex dataLock;
// How many watchers hold each attribute (guarded by dataLock). The attribute's heldByPlayer flag
// is set while the count is positive; the last watcher to let go decides its fate.
std::map<ObjectAttribute*, int> holdCounts;

void Hold(ObjectAttribute* attribute) {
    if (attribute != nullptr) {
        ++holdCounts[attribute];
        attribute->SetHeldByPlayer(true);
    }
}

// Drops one hold; true when it was the last one (the flag is then cleared).
bool Unhold(ObjectAttribute* attribute) {
    const auto found = holdCounts.find(attribute);
    if (found == holdCounts.end()) {
        return true;
    }
    if (--found->second > 0) {
        return false;
    }
    holdCounts.erase(found);
    attribute->SetHeldByPlayer(false);
    return true;
}

void* UserValue(int32_t id) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(id));
}

// Runs `handler` on the watcher registered under `user`; a registration of a watcher that no longer
// exists removes itself (and every registration of that watcher) from the item.
template <typename Handler>
void Dispatch(GraphicItem* item, void* user, Handler handler) {
    std::lock_guard<std::mutex> registry(registryLock);
    const auto found = watcherRegistry.find(static_cast<int32_t>(reinterpret_cast<intptr_t>(user)));
    if (found == watcherRegistry.end()) {
        item->RemoveEventWatchers(nullptr, user);
        return;
    }
    handler(found->second);
}

void DestroyedCallback(GraphicItem* item, void* /*data*/, int event, void* user) {
    if (event == GIET_DESTROY && item != nullptr) {
        Dispatch(item, user, [item](ItemWatcher* watcher) { watcher->onItemDestroyed(item); });
    }
}

void ResourceChangeCallback(GraphicItem* item, void* /*data*/, int event, void* user) {
    if (event == GIET_RESOURCE_CHANGE && item != nullptr) {
        Dispatch(item, user, [item](ItemWatcher* watcher) { watcher->onResourceChange(item); });
    }
}

void ChildRemovedCallback(GraphicItem* item, void* data, int event, void* user) {
    if (event == GIET_CHILD_REMOVE && item != nullptr && data != nullptr) {
        auto* child = static_cast<GraphicItem*>(data);
        Dispatch(item, user, [child](ItemWatcher* watcher) { watcher->onChildRemoved(child); });
    }
}

void ChildAddedCallback(GraphicItem* item, void* data, int event, void* user) {
    if (event == GIET_CHILD_ADD && item != nullptr && data != nullptr) {
        auto* child = static_cast<GraphicItem*>(data);
        Dispatch(item, user, [child](ItemWatcher* watcher) { watcher->onChildAdded(child); });
    }
}

bool IsMediaOrPictureBlock(GraphicItem* item) {
    return dynamic_cast<MediaFileBlock*>(item) != nullptr || dynamic_cast<ImageFileBlock*>(item) != nullptr;
}

void CloseRecord(FileFmt*& record) {
    if (record != nullptr) {
        closeAVInput(&record->formatContext);
        releaseFileFmt(&record);
    }
    delete record;  // a record with a placeholder id is not deleted by releaseFileFmt
    record = nullptr;
}

void TakeTimeBase(FileFmt* file) {
    if (file->formatContext != nullptr && file->streamIndex >= 0 &&
        file->streamIndex < static_cast<int>(file->formatContext->nb_streams)) {
        file->timeBase = file->formatContext->streams[file->streamIndex]->time_base;
    }
}

}  // namespace

ItemWatcher::ItemWatcher() {
    std::lock_guard<std::mutex> registry(registryLock);
    id = ++lastWatcherId;
    watcherRegistry[id] = this;
}

ItemWatcher::~ItemWatcher() {
    {
        std::lock_guard<std::mutex> registry(registryLock);
        watcherRegistry.erase(id);
    }
    std::lock_guard<std::mutex> data(dataLock);
    for (auto& [sourceId, record] : fileCache) {
        CloseRecord(record);
    }
    fileCache.clear();
    for (auto& [attribute, inUse] : candidateAttributes) {
        releaseAttribute(attribute);
    }
    candidateAttributes.clear();
    // Blocks that are still alive own their attributes again once no player holds them.
    for (auto& [item, attribute] : watchedItems) {
        if (attribute != nullptr) {
            Unhold(attribute);
        }
    }
    for (auto& [attribute, inUse] : replacedAttributes) {
        Unhold(attribute);
    }
}

void ItemWatcher::setCtrlMgr(VideoAttributeRelease release) {
    std::lock_guard<std::mutex> data(dataLock);
    ctrlMgr = std::move(release);
}

void ItemWatcher::watch(BlockSource* source) {
    GraphicItem* item = source != nullptr ? source->getItem() : nullptr;
    if (item == nullptr) {
        return;
    }
    BlockResource* block = source->getBlock();
    ObjectAttribute* current = block != nullptr ? block->GetAttribute() : nullptr;
    std::lock_guard<std::mutex> data(dataLock);
    const auto found = watchedItems.find(item);
    if (found == watchedItems.end()) {
        Hold(current);
        item->AddEventWatcher(&DestroyedCallback, GIET_DESTROY, UserValue(id));
        item->AddEventWatcher(&ResourceChangeCallback, GIET_RESOURCE_CHANGE, UserValue(id));
        watchedItems.emplace(item, current);
    } else if (found->second != current) {
        // The block's attribute was replaced: whoever replaced it owns the old one; the player lets
        // go of it once a refresh no longer uses it.
        if (found->second != nullptr) {
            replacedAttributes[found->second] = false;
        }
        Hold(current);
        found->second = current;
    }
    // The sources of one track come one after another: its parent is looked at once per run.
    GraphicItem* parent = item->GetParent();
    if (parent == lastParent) {
        return;
    }
    lastParent = parent;
    auto* track = dynamic_cast<TrackBase*>(parent);
    if (track != nullptr && watchedItems.find(track) == watchedItems.end()) {
        track->AddEventWatcher(&ChildRemovedCallback, GIET_CHILD_REMOVE, UserValue(id));
        track->AddEventWatcher(&ChildAddedCallback, GIET_CHILD_ADD, UserValue(id));
        track->AddEventWatcher(&DestroyedCallback, GIET_DESTROY, UserValue(id));
        watchedItems[track] = nullptr;
    }
}

bool ItemWatcher::openShared(FileFmt* file, bool takeLock) {
    if (file == nullptr) {
        return false;
    }
    if (file->streamIndex < 0 || file->kind == FILE_KIND_PICTURE) {
        return true;
    }
    std::unique_lock<std::mutex> data(dataLock, std::defer_lock);
    if (takeLock) {
        data.lock();
    }
    if (file->fileId <= kSharedFileIdFloor) {
        ensureFileOpen(file);
        TakeTimeBase(file);
        return true;
    }
    FileFmt*& cached = fileCache[file->fileId];
    lastHandedOut[file->fileId] = ++handOuts;
    bool result = true;
    if (cached == nullptr) {
        cached = new FileFmt();
        initFileFmt(cached);
        *cached = *file;
        result = ensureFileOpen(cached);
    }
    file->formatContext = cached->formatContext;
    TakeTimeBase(file);
    return result;
}

void ItemWatcher::beginUpdate() {
    valid.store(true);
    dataLock.lock();
    heldOpen.clear();
}

void ItemWatcher::markInUseLists(const std::vector<MediaList*>& lists, bool video) {
    for (MediaList* list : lists) {
        for (PlayerSource* source : list->sources) {
            if (!valid.load()) {
                return;
            }
            auto* media = dynamic_cast<MediaSource*>(source);
            FileFmt* file = media != nullptr ? media->getMediaFile() : nullptr;
            if (file == nullptr) {
                continue;
            }
            if (video) {
                auto* picture = dynamic_cast<VideoSource*>(source);
                if (picture != nullptr && picture->isHeic()) {
                    continue;
                }
            }
            if (file->kind == FILE_KIND_PICTURE || file->fileId < 0 || file->streamIndex < 0) {
                continue;
            }
            const auto candidate = candidateIds.find(file->fileId);
            if (candidate != candidateIds.end()) {
                candidate->second = true;
            }
            const auto cached = fileCache.find(file->fileId);
            if (video && cached == fileCache.end()) {
                file->formatContext = nullptr;  // the next open goes through the cache again
            }
            if (cached != fileCache.end() && cached->second != nullptr && file->formatContext != nullptr &&
                file->formatContext == cached->second->formatContext) {
                heldOpen[file->fileId] = true;
            }
        }
    }
}

void ItemWatcher::markInUse(const std::vector<MediaList*>& videoLists, const std::vector<MediaList*>& audioLists,
                            const std::vector<ObjectAttribute*>& attributes) {
    markInUseLists(videoLists, true);
    markInUseLists(audioLists, false);
    for (ObjectAttribute* attribute : attributes) {
        if (!valid.load()) {
            return;
        }
        const auto candidate = candidateAttributes.find(attribute);
        if (candidate != candidateAttributes.end()) {
            candidate->second = true;
        }
        const auto replaced = replacedAttributes.find(attribute);
        if (replaced != replacedAttributes.end()) {
            replaced->second = true;
        }
    }
}

bool ItemWatcher::endUpdate() {
    // Only a refresh that saw all of the new maps knows what is unused: an interrupted one may not
    // have reached sources whose inputs and attributes are still needed.
    if (valid.load()) {
        releaseUnused();
    }
    const bool wasValid = valid.exchange(false);
    dataLock.unlock();
    return wasValid;
}

void ItemWatcher::releaseUnused() {
    // An id seen in use stays a candidate, unmarked again: the next refresh that does not use it
    // closes its input (the blocks that used it may be gone, so no edit would mark it again).
    for (auto it = candidateIds.begin(); it != candidateIds.end();) {
        if (it->second) {
            it->second = false;
            ++it;
            continue;
        }
        const auto cached = fileCache.find(it->first);
        if (cached != fileCache.end()) {
            CloseRecord(cached->second);
            fileCache.erase(cached);
            lastHandedOut.erase(it->first);
        }
        it = candidateIds.erase(it);
    }
    closeLeastRecentInputs();
    // Attributes of destroyed blocks: no edit can mark them again, so one that was in use waits
    // for the next refresh that does not use it.
    for (auto it = candidateAttributes.begin(); it != candidateAttributes.end();) {
        if (it->second) {
            it->second = false;
            ++it;
            continue;
        }
        releaseAttribute(it->first);
        it = candidateAttributes.erase(it);
    }
    // Replaced attributes belong to the edit that replaced them: the player only lets go.
    for (auto it = replacedAttributes.begin(); it != replacedAttributes.end();) {
        if (it->second) {
            it->second = false;
            ++it;
            continue;
        }
        Unhold(it->first);
        it = replacedAttributes.erase(it);
    }
}

void ItemWatcher::closeLeastRecentInputs() {
    if (fileCache.size() <= kMaxCachedInputs) {
        return;
    }
    // The decoders are stopped while a refresh runs; the new maps' records that do not point at a
    // cached input open theirs through the cache again.
    std::vector<std::pair<uint64_t, int64_t>> closable;
    for (const auto& [sourceId, record] : fileCache) {
        if (heldOpen.find(sourceId) == heldOpen.end()) {
            const auto used = lastHandedOut.find(sourceId);
            closable.emplace_back(used != lastHandedOut.end() ? used->second : 0, sourceId);
        }
    }
    std::sort(closable.begin(), closable.end());
    for (const auto& [used, sourceId] : closable) {
        if (fileCache.size() <= kMaxCachedInputs) {
            break;
        }
        const auto cached = fileCache.find(sourceId);
        CloseRecord(cached->second);
        fileCache.erase(cached);
        lastHandedOut.erase(sourceId);
    }
}

void ItemWatcher::releaseAttribute(ObjectAttribute* attribute) {
    if (!Unhold(attribute)) {
        return;  // another player still holds it
    }
    if (auto* media = dynamic_cast<CMediaAttribute*>(attribute)) {
        CMediaAttribute::destroy(media, true);
    } else if (playerEffects().isItemVideoEffect(attribute)) {
        playerEffects().releaseItemVideoEffect(attribute);
    } else {
        playerEffects().releaseSubtitle(attribute);
    }
}

void ItemWatcher::reset() {
    std::lock_guard<std::mutex> data(dataLock);
    for (auto& [sourceId, record] : fileCache) {
        CloseRecord(record);
    }
    fileCache.clear();
    lastHandedOut.clear();
    candidateIds.clear();
}

size_t ItemWatcher::cachedInputCount() const {
    std::lock_guard<std::mutex> data(dataLock);
    size_t open = 0;
    for (const auto& [sourceId, record] : fileCache) {
        if (record != nullptr && record->formatContext != nullptr) {
            ++open;
        }
    }
    return open;
}

bool ItemWatcher::holdsCandidate(const ObjectAttribute* attribute) const {
    std::lock_guard<std::mutex> data(dataLock);
    return candidateAttributes.find(const_cast<ObjectAttribute*>(attribute)) != candidateAttributes.end();
}

void ItemWatcher::markId(int64_t sourceId) {
    auto [entry, inserted] = candidateIds.emplace(sourceId, false);
    entry->second = false;
}

void ItemWatcher::onItemDestroyed(GraphicItem* item) {
    // Only items this watcher registered send this event, so the refresh is flagged at once.
    valid.store(false);
    std::lock_guard<std::mutex> data(dataLock);
    if (item == lastParent) {
        lastParent = nullptr;
    }
    const auto found = watchedItems.find(item);
    if (found == watchedItems.end()) {
        return;
    }
    ObjectAttribute* attribute = found->second;
    watchedItems.erase(found);
    if (attribute == nullptr) {
        return;  // a track
    }
    // The block is gone already (this runs in the item's destructor): its registered attribute
    // tells what it was.
    auto* media = dynamic_cast<CMediaAttribute*>(attribute);
    if (media != nullptr) {
        if (ctrlMgr) {
            ctrlMgr(media->getVideoAttribute());
        }
        markId(static_cast<int64_t>(media->getVideoSourceId()));
        markId(static_cast<int64_t>(media->getAudioSourceId()));
    }
    candidateAttributes[attribute] = false;
    if (media != nullptr) {
        media->releaseAudioSpeedFilters();
        media->releaseVideoResources();
    }
}

void ItemWatcher::onResourceChange(GraphicItem* item) {
    onChildRemoved(item);
}

void ItemWatcher::onChildRemoved(GraphicItem* child) {
    auto* block = dynamic_cast<BlockResource*>(child);
    if (block == nullptr) {
        return;
    }
    valid.store(false);
    std::lock_guard<std::mutex> data(dataLock);
    if (auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute())) {
        markId(static_cast<int64_t>(media->getVideoSourceId()));
        markId(static_cast<int64_t>(media->getAudioSourceId()));
        media->releaseAudioSpeedFilters();
    }
}

void ItemWatcher::onChildAdded(GraphicItem* child) {
    auto* block = dynamic_cast<BlockResource*>(child);
    if (block == nullptr) {
        return;
    }
    valid.store(false);
    std::lock_guard<std::mutex> data(dataLock);
    if (!IsMediaOrPictureBlock(child)) {
        return;
    }
    if (auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute())) {
        candidateIds.erase(static_cast<int64_t>(media->getVideoSourceId()));
        candidateIds.erase(static_cast<int64_t>(media->getAudioSourceId()));
    }
}
