#pragma once
// What one conversion of the player's data transformer fills in, and the call that fills it.

#include <utility>

#include "player/DataTransformer.h"
#include "player/SourceMap.h"

namespace fwtest {

struct Conversion {
    SourceMap video;
    SourceMap audio;
    double videoDuration = -1;
    double audioDuration = -1;
    double startOffset = -1;
    FrameRatePair rate{0, 1};
};

// Converts `timeline`, or with `item` that clip (in `timeline`) or library resource alone.
inline void Convert(DataTransformer& transformer, Conversion& out, GraphicItem* timeline, GraphicItem* item = nullptr,
                    std::pair<int, int> canvas = {1920, 1080}, bool keepSpeed = false) {
    transformer.transform(canvas, timeline, item, &out.video, &out.audio, &out.videoDuration, &out.audioDuration,
                          &out.startOffset, &out.rate, keepSpeed, false);
}

}  // namespace fwtest
