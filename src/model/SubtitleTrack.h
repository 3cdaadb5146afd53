#pragma once
// A track of text effects and imported subtitle files.

#include <cstdint>

#include "model/MainTrackBase.h"

class SubtitleTrack : public MainTrackBase {
public:
    static constexpr uint64_t kTypeId = 0x4f45b3184c941d47ULL;

    SubtitleTrack();

    uint64_t GetTypeid() const override { return kTypeId; }
};
