#pragma once
// The arithmetic of the motion editor's strip, kept free of widgets: where the add button puts a
// key frame, how far a dragged flag may go, which key frame the previous and next buttons step to,
// and the span a motion preset is applied over. Clip times
// count from the clip's first frame; file times from the start of its media file (ms).

#include <cstdint>
#include <vector>

#include "util/TLWRange.h"

namespace motionstrip {

// The most key frames the editor lets a clip have.
constexpr int kMaxKeyFrames = 99;

// The file time the add button asks for with the play-head at clip time `playheadMs`: never past
// the clip's end, and the end itself when the play-head lies less than one frame before it.
double AddButtonFileTime(double playheadMs, TLWRange clipValidRange, long framesPerSecond);

// A dragged flag's clip time at `wantedMs` within its bounds (the lower bound wins when they cross).
double ClampFlagTime(double wantedMs, double minTime, double maxTime);

// The tag the previous (`next` false) or next button steps to: with a selected index its
// neighbour in the list; without one the last tag strictly before `playheadMs` or the first one
// strictly after it. -1 when there is none (the editor then goes to the clip's start or end).
int NeighbourTag(const std::vector<double>& tagTimes, int selectedIndex, double playheadMs, bool next);

// The span (file ms, whole milliseconds) a preset is applied over: from the play-head, or the
// visible start when that is later, to the first key frame more than 500 ms after that, the
// visible end or the clip's end, whichever comes first. {0, 0} when nothing is left.
struct PresetRange {
    uint64_t location = 0;
    uint64_t length = 0;
    bool operator==(const PresetRange&) const = default;
};
PresetRange ActiveMotionRange(double playheadFileMs, double visibleStartFileMs, double visibleEndFileMs,
                              TLWRange clipValidRange, const std::vector<double>& keyFrameFileTimes);

// The preview and the insert need this many entries at most / fewer than kMaxKeyFrames.
constexpr int kMaxPreviewEntries = kMaxKeyFrames - 1;
// A preset is inserted only over a span this long at least (ms).
constexpr uint64_t kMinPresetSpan = 10;

}  // namespace motionstrip
