#pragma once
// One per player: the cache of opened media inputs shared by source id, and the watch over the
// timeline blocks (and their tracks) that the player's source maps use. Attributes of destroyed
// blocks stay alive while the player may still render with them; they and the shared inputs that
// nothing uses any more are released at the end of the player's next successful refresh.
//
// Locks: the process-wide registry lock before the process-wide data lock. Event callbacks run on
// the editing thread; a refresh holds the data lock from beginUpdate to endUpdate.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

class BlockSource;
class GraphicItem;
class MediaList;
class ObjectAttribute;
struct FileFmt;

class ItemWatcher {
public:
    // Shared inputs kept open beyond what the maps of a refresh hold open: a refresh closes the ones
    // opened least recently past this many (each holds its demuxer's buffers and parsers; visiting
    // every clip of a long project would otherwise keep all of them).
    static constexpr size_t kMaxCachedInputs = 32;

    // Told when the video attribute of an edited block goes away (the GL controls let go of it).
    using VideoAttributeRelease = std::function<void(ObjectAttribute* videoAttribute)>;

    ItemWatcher();
    ~ItemWatcher();
    ItemWatcher(const ItemWatcher&) = delete;
    ItemWatcher& operator=(const ItemWatcher&) = delete;

    void setCtrlMgr(VideoAttributeRelease release);
    void watch(BlockSource* source);
    // Opens the record through the cache of shared inputs (ids above 1000) or on its own.
    bool openShared(FileFmt* file, bool takeLock);
    void beginUpdate();
    void markInUse(const std::vector<MediaList*>& videoLists, const std::vector<MediaList*>& audioLists,
                   const std::vector<ObjectAttribute*>& attributes);
    // Releases what the refresh did not find in use; false when an edit came in since beginUpdate.
    bool endUpdate();
    bool isValid() const { return valid.load(); }
    // Closes every cached input.
    void reset();
    int32_t getId() const { return id; }

    // State, for the player's diagnostics and for tests.
    size_t cachedInputCount() const;
    bool holdsCandidate(const ObjectAttribute* attribute) const;

    // Event handlers (called by the registered callbacks).
    void onItemDestroyed(GraphicItem* item);
    void onResourceChange(GraphicItem* item);
    void onChildRemoved(GraphicItem* child);
    void onChildAdded(GraphicItem* child);

private:
    void markId(int64_t sourceId);
    void releaseUnused();
    void releaseAttribute(ObjectAttribute* attribute);
    void markInUseLists(const std::vector<MediaList*>& lists, bool video);
    void closeLeastRecentInputs();

    std::map<int64_t, FileFmt*> fileCache;
    // When each cached input was last handed out (a count of the hand-outs), and the inputs the
    // refreshed maps hold open already (never closed by the bound).
    std::map<int64_t, uint64_t> lastHandedOut;
    uint64_t handOuts = 0;
    std::map<int64_t, bool> heldOpen;
    VideoAttributeRelease ctrlMgr;
    std::map<int64_t, bool> candidateIds;
    std::map<ObjectAttribute*, bool> candidateAttributes;
    // Attributes replaced on a still-watched block: let go of at the next successful refresh.
    std::map<ObjectAttribute*, bool> replacedAttributes;
    int32_t id = 0;
    std::atomic<bool> valid{false};
    std::unordered_map<GraphicItem*, ObjectAttribute*> watchedItems;
    GraphicItem* lastParent = nullptr;  // the parent of the last source watched, itself watched
};
