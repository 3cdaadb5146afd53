#pragma once
// The clips a timeline track holds, for the timeline tests over real media.

#include <vector>

#include "model/BlockResource.h"
#include "model/GraphicItem.h"

// The track's clips in its order, its other children left out.
inline std::vector<BlockResource*> ClipsOf(const GraphicItem* track) {
    std::vector<BlockResource*> clips;
    for (int i = 0; i < track->GetChildCount(); ++i) {
        if (auto* clip = dynamic_cast<BlockResource*>(track->GetChild(i))) {
            clips.push_back(clip);
        }
    }
    return clips;
}
