#pragma once
// The timeline's copy buffer: per track that had selected clips at the last copy, the track, its
// type name and clones of those clips in children order. The paste command reads it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BlockResource;
class MainTimeline;
class TrackBase;

class TimelineClipboard {
public:
    struct Entry {
        TrackBase* track = nullptr;  // not owned
        std::string trackTypeName;
        std::vector<std::unique_ptr<BlockResource>> blocks;
    };

    TimelineClipboard() = default;
    ~TimelineClipboard();
    TimelineClipboard(const TimelineClipboard&) = delete;
    TimelineClipboard& operator=(const TimelineClipboard&) = delete;

    // Clones the selected clips of every track; true when at least one was copied.
    bool CopyFrom(const MainTimeline& timeline);
    void Clear();
    size_t Size() const { return entries_.size(); }
    const Entry* At(size_t index) const;
    // The source track of the first entry copied from a track of that type name, or null.
    TrackBase* FindByTrackType(const std::string& trackTypeName) const;
    // Media-file clips among the copied clips (pictures, titles and effects are not counted).
    uint64_t GetMediaCount() const { return mediaCount_; }

private:
    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t mediaCount_ = 0;
};
