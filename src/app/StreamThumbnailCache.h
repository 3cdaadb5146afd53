#pragma once
// What the probe learns from a video stream's key frames (the library picture, the rotation it
// was made with and the colour description the decoded packets and frames completed), kept for
// the process per file identity: a project opened again, or a file imported again, gets the same
// result without decoding and scaling anew. A file that changed (another inode, size, change or
// modification time, or other stream properties) is a new key; the old entry ages out.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "frame/CColorParameter.h"

struct AVFrame;

struct StreamThumbnailKey {
    std::string path;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    // The stream as the container describes it.
    int stream = -1;
    int codec = 0;
    int width = 0;
    int height = 0;
    int64_t duration = 0;
    int64_t frames = 0;
    // The request: the thumbnail box, the track's rotation before the key frames, cover art.
    int boxWidth = 0;
    int boxHeight = 0;
    int rotation = 0;
    bool coverArt = false;

    // Whether `other` names the same file in the same state (the file part of the key).
    bool SameFileAs(const StreamThumbnailKey& other) const {
        return std::tie(device, inode, size, modifiedNs, changedNs) ==
               std::tie(other.device, other.inode, other.size, other.modifiedNs, other.changedNs);
    }

    auto Tie() const {
        return std::tie(path, device, inode, size, modifiedNs, changedNs, stream, codec, width, height, duration,
                        frames, boxWidth, boxHeight, rotation, coverArt);
    }
    bool operator<(const StreamThumbnailKey& other) const { return Tie() < other.Tie(); }
    bool operator==(const StreamThumbnailKey& other) const { return Tie() == other.Tie(); }
};

// The file part of a key from the file's status; false when the file cannot be looked at.
bool StreamThumbnailFileIdentity(const std::string& path, StreamThumbnailKey& key);

struct StreamThumbnailOutcome {
    CColorParameter colour;  // after the key frames
    bool framed = false;     // a key frame was found (the resource has a thumbnail object)
    bool decoded = false;    // the stream's decoder gave at least one frame
    int rotation = 0;        // the rotation the thumbnail was made with
    // The picture (RGBA, packed rows); null when none was made. Owned by whoever holds the outcome.
    AVFrame* picture = nullptr;
};

class StreamThumbnailCache {
public:
    static StreamThumbnailCache& Instance();

    // Copies the stored outcome into `out` (its picture a new reference to the stored pixels,
    // which never change) and returns true; false when the key is not stored.
    bool Find(const StreamThumbnailKey& key, StreamThumbnailOutcome& out);
    // Stores the outcome with a new reference to `picture` (may be null; outcome.picture is not
    // looked at), replacing an older one of the key; the oldest entries go when the pictures pass
    // the byte limit.
    void Store(const StreamThumbnailKey& key, const StreamThumbnailOutcome& outcome, const AVFrame* picture);
    void Clear();

    size_t EntryCount();
    size_t Hits();

    static constexpr size_t kByteLimit = 64u * 1024u * 1024u;
    static constexpr size_t kEntryLimit = 1024;

    StreamThumbnailCache() = default;
    ~StreamThumbnailCache();
    StreamThumbnailCache(const StreamThumbnailCache&) = delete;
    StreamThumbnailCache& operator=(const StreamThumbnailCache&) = delete;

private:
    struct Entry {
        StreamThumbnailKey key;
        StreamThumbnailOutcome outcome;
        size_t bytes = 0;
    };
    void EraseLocked(std::list<Entry>::iterator entry);

    std::mutex mutex_;
    std::list<Entry> entries_;  // oldest first
    std::map<StreamThumbnailKey, std::list<Entry>::iterator> index_;
    size_t bytes_ = 0;
    size_t hits_ = 0;
};
