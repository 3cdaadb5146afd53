#pragma once
// An imported subtitle file on a subtitle track.

#include <cstdint>

#include "model/BlockResource.h"

class StrFileBlock : public BlockResource {
public:
    static constexpr uint64_t kTypeId = 0x3effa3319e2b3493ULL;

    explicit StrFileBlock(Resource* resource);
    StrFileBlock(const StrFileBlock& other);

    uint64_t GetTypeid() const override { return kTypeId; }
    BlockResource* Clone() const override;
};
