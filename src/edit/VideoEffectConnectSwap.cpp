#include "edit/VideoEffectConnectSwap.h"

#include <algorithm>
#include <vector>

#include "base/CLog.h"
#include "model/TimelineBase.h"
#include "model/VideoEffectConnectInfo.h"

VideoEffectConnectSwap::~VideoEffectConnectSwap() {
    for (VideoEffectConnectInfo* link : undone_ ? added_ : removed_) {
        delete link;
    }
}

void VideoEffectConnectSwap::Apply(TimelineBase* timeline) {
    Swap(timeline, removed_, added_);
    undone_ = false;
}

void VideoEffectConnectSwap::Revert(TimelineBase* timeline) {
    Swap(timeline, added_, removed_);
    undone_ = true;
}

void VideoEffectConnectSwap::Swap(TimelineBase* timeline, VideoEffectConnectSet& leaving,
                                  VideoEffectConnectSet& entering) {
    if (timeline == nullptr || (leaving.empty() && entering.empty())) {
        return;
    }
    timeline->SetStatusFlag(GIS_BATCH_CONNECT);
    for (VideoEffectConnectInfo* link : leaving) {
        positions_[link] = timeline->IndexOfConnect(link);
    }
    for (VideoEffectConnectInfo* link : leaving) {
        timeline->UnregisterConnect(link);
        link->Disconnect();
    }
    // Links that were registered before go back in ascending order of their old places, which
    // rebuilds the registry list as it was; new links are appended in set order.
    std::vector<VideoEffectConnectInfo*> order(entering.begin(), entering.end());
    const auto placeOf = [this](const VideoEffectConnectInfo* link) {
        const auto it = positions_.find(link);
        return it == positions_.end() || it->second < 0 ? -1 : it->second;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](const VideoEffectConnectInfo* a, const VideoEffectConnectInfo* b) {
                         const int placeA = placeOf(a);
                         const int placeB = placeOf(b);
                         if ((placeA < 0) != (placeB < 0)) {
                             return placeB < 0;
                         }
                         return placeA < placeB;
                     });
    for (VideoEffectConnectInfo* link : order) {
        const int place = placeOf(link);
        const bool registered =
            place >= 0 ? timeline->RegisterConnectAt(link, place) : timeline->RegisterConnect(link);
        if (registered) {
            link->Connect();
            continue;
        }
        if (timeline->IndexOfConnect(link) >= 0) {
            continue;  // entered already
        }
        // An equal link is registered already: this one has no part to play and nobody else
        // holds it, so it goes now rather than lingering unattached in the set.
        FW_LOG(LOG_DEBUG, "%p: link %p equals a registered one, dropped", static_cast<void*>(timeline),
               static_cast<void*>(link));
        entering.erase(link);
        positions_.erase(link);
        delete link;
    }
    timeline->ClearStatusFlag(GIS_BATCH_CONNECT);
}
