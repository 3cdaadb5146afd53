#pragma once
// The video-effect links one command adds to and removes from the timeline. The sets are filled
// on the command's first run; every later run replays them without looking at the timeline again.
//
// Ownership follows the command's state: after Apply the removed links are out of the timeline and
// belong to this object, after Revert the added ones. The destructor deletes exactly those.

#include <map>

#include "edit/VideoEffectConnectUtil.h"

class ConnectInfoBase;
class TimelineBase;

class VideoEffectConnectSwap {
public:
    VideoEffectConnectSwap() = default;
    ~VideoEffectConnectSwap();
    VideoEffectConnectSwap(const VideoEffectConnectSwap&) = delete;
    VideoEffectConnectSwap& operator=(const VideoEffectConnectSwap&) = delete;

    VideoEffectConnectSet& Added() { return added_; }
    VideoEffectConnectSet& Removed() { return removed_; }
    bool IsEmpty() const { return added_.empty() && removed_.empty(); }
    bool IsUndone() const { return undone_; }

    // The last step of Execute: the removed links leave (unregistered, detached from their items),
    // the added ones enter (registered and, when the registry takes them, attached). Runs with the
    // timeline's link batch flag set.
    void Apply(TimelineBase* timeline);
    // The last step of Unexecute: the reverse. Removed links go back to their old registry places.
    void Revert(TimelineBase* timeline);

private:
    void Swap(TimelineBase* timeline, VideoEffectConnectSet& leaving, VideoEffectConnectSet& entering);

    VideoEffectConnectSet added_;
    VideoEffectConnectSet removed_;
    // Registry position of each link when it left, so that it can return to the same place.
    std::map<const ConnectInfoBase*, int> positions_;
    bool undone_ = false;
};
