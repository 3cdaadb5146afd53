#pragma once
// A video effect over a time range of the effect track; ticked while it is applied.

#include <cstdint>

#include "model/BlockCanTrime.h"

class VideoEffectBlock : public BlockCanTrime {
public:
    static constexpr uint64_t kTypeId = 0xd73bcc64202f3d00ULL;

    explicit VideoEffectBlock(Resource* resource);
    VideoEffectBlock(const VideoEffectBlock& other);

    uint64_t GetTypeid() const override { return kTypeId; }
    BlockResource* Clone() const override;
    // The effect is applied while GIS_TICKED is set (set when made from a resource).
    void SetTick(bool ticked);
};
