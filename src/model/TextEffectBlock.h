#pragma once
// An animated text effect on a subtitle track.

#include <cstdint>

#include "model/BlockCanTrime.h"

class TextEffectBlock : public BlockCanTrime {
public:
    static constexpr uint64_t kTypeId = 0x437884548c888931ULL;

    explicit TextEffectBlock(Resource* resource);
    TextEffectBlock(const TextEffectBlock& other);

    uint64_t GetTypeid() const override { return kTypeId; }
    BlockResource* Clone() const override;
};
