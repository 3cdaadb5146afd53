#pragma once
// A track of video effects applied over time ranges.

#include <cstdint>

#include "model/MainTrackBase.h"

class VideoEffectTrack : public MainTrackBase {
public:
    static constexpr uint64_t kTypeId = 0x6ea302671ef00926ULL;

    VideoEffectTrack();

    uint64_t GetTypeid() const override { return kTypeId; }
};
