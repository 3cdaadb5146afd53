#pragma once
// The main timeline's copy buffer: for each track that had selected clips, the track, its type
// name and copies of its selected resource clips, plus how many media-file clips were copied.
// Pasting hands out fresh copies of these, so the buffer can be pasted any number of times.

#include <cstdint>
#include <string>
#include <vector>

class BlockResource;
class TimelineBase;
class TrackBase;

class TimelineClipboard {
public:
    struct Entry {
        TrackBase* track = nullptr;
        std::string trackTypeName;
        std::vector<BlockResource*> blocks;  // owned
    };

    TimelineClipboard() = default;
    ~TimelineClipboard();
    TimelineClipboard(const TimelineClipboard&) = delete;
    TimelineClipboard& operator=(const TimelineClipboard&) = delete;

    // Deletes every entry with its copies.
    void Clear();
    // One entry per track of the timeline with selected resource clips, in track and clip order.
    void CopyFrom(const TimelineBase* timeline);

    size_t Size() const { return entries_.size(); }
    // Null out of range.
    const Entry* At(size_t index) const;
    // The source track of the first entry copied from a track of that type name, or null.
    TrackBase* FindByTrackType(const std::string& typeName) const;
    uint64_t GetMediaFileCount() const { return mediaFileCount_; }

private:
    std::vector<Entry> entries_;
    uint64_t mediaFileCount_ = 0;
};
