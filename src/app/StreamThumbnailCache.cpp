/*
 * Keeps probe outcomes in a list ordered by time of storing, with a map from key to list position
 * for lookup. The two containers and the byte total change together under one mutex, and each
 * removal goes through EraseLocked. Pictures go in and out as av_frame_clone references, so the
 * cache and its callers each free their own frame.
 */
#include "app/StreamThumbnailCache.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <sys/stat.h>

// Sets only the file fields; the stream and request fields are the caller's to fill. Anything but
// a regular file is refused, with `key` unchanged.
bool StreamThumbnailFileIdentity(const std::string& path, StreamThumbnailKey& key) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    key.path = path;
    key.device = static_cast<uint64_t>(info.st_dev);
    key.inode = static_cast<uint64_t>(info.st_ino);
    key.size = static_cast<int64_t>(info.st_size);
    key.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    key.changedNs = static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return true;
}

StreamThumbnailCache& StreamThumbnailCache::Instance() {
    static auto* cache = new StreamThumbnailCache();  // lives to the very end: probes may run at exit
    return *cache;
}

StreamThumbnailCache::~StreamThumbnailCache() { Clear(); }

bool StreamThumbnailCache::Find(const StreamThumbnailKey& key, StreamThumbnailOutcome& out) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = index_.find(key);
    if (found == index_.end()) {
        return false;
    }
    const StreamThumbnailOutcome& stored = found->second->outcome;
    AVFrame* picture = nullptr;
    if (stored.picture != nullptr) {
        // Cloned before `out` is touched: a failed clone counts as a miss and leaves `out` as it
        // was.
        picture = av_frame_clone(stored.picture);
        if (picture == nullptr) {
            return false;
        }
    }
    out = stored;
    out.picture = picture;
    ++hits_;
    return true;
}

void StreamThumbnailCache::Store(const StreamThumbnailKey& key, const StreamThumbnailOutcome& outcome,
                                 const AVFrame* picture) {
    Entry entry;
    entry.key = key;
    entry.outcome = outcome;
    entry.outcome.picture = nullptr;
    if (picture != nullptr) {
        entry.outcome.picture = av_frame_clone(picture);
        if (entry.outcome.picture == nullptr) {
            return;
        }
        // Row bytes times rows: 1280 bytes a row and 180 rows count as 230400.
        entry.bytes = static_cast<size_t>(picture->linesize[0]) * static_cast<size_t>(picture->height);
    }
    std::lock_guard<std::mutex> guard(mutex_);
    // The old entry goes first, or its bytes would stay counted and its list node would lose its
    // index entry.
    if (const auto old = index_.find(key); old != index_.end()) {
        EraseLocked(old->second);
    }
    bytes_ += entry.bytes;
    entries_.push_back(std::move(entry));
    index_[key] = std::prev(entries_.end());
    // Age is the time of storing, as Find does not reorder. A picture above the byte limit on its
    // own empties the cache, itself included.
    while (!entries_.empty() && (bytes_ > kByteLimit || entries_.size() > kEntryLimit)) {
        EraseLocked(entries_.begin());
    }
}

// The caller holds mutex_. The index entry goes before the list node, because the key used to find
// it lives in that node.
void StreamThumbnailCache::EraseLocked(std::list<Entry>::iterator entry) {
    bytes_ -= entry->bytes;
    av_frame_free(&entry->outcome.picture);
    index_.erase(entry->key);
    entries_.erase(entry);
}

void StreamThumbnailCache::Clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    while (!entries_.empty()) {
        EraseLocked(entries_.begin());
    }
    hits_ = 0;
}

size_t StreamThumbnailCache::EntryCount() {
    std::lock_guard<std::mutex> guard(mutex_);
    return entries_.size();
}

size_t StreamThumbnailCache::Hits() {
    std::lock_guard<std::mutex> guard(mutex_);
    return hits_;
}
