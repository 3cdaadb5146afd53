#pragma once
// The first track of a kind on a timeline, and a track's block by index.

#include "model/BlockBase.h"
#include "model/MainTimeline.h"
#include "model/TrackBase.h"

namespace fwbench {

template <typename Track>
Track* TrackOf(MainTimeline* timeline) {
    for (int i = 0; i < timeline->GetChildCount(); ++i) {
        if (auto* track = dynamic_cast<Track*>(timeline->GetChild(i))) {
            return track;
        }
    }
    return nullptr;
}

// Null past the track's end.
inline BlockBase* BlockAt(TrackBase* track, int index) {
    return track != nullptr && index >= 0 && index < track->GetChildCount() ? dynamic_cast<BlockBase*>(track->GetChild(index))
                                                                           : nullptr;
}

}  // namespace fwbench
