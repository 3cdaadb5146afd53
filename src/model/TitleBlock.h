#pragma once
// A title clip, which may stand on the main video track or an overlay track. Its length is its
// own: either end is trimmed within its attribute's limits, as a text effect's.

#include <cstdint>

#include "model/AbleVideoTrackBlock.h"
#include "model/BlockCanTrime.h"

class TitleBlock : public BlockCanTrime, public AbleVideoTrackBlock {
public:
    AbleVideoTrackBlock* AsVideoTrackBlock() override { return this; }
    static constexpr uint64_t kTypeId = 0x60e4a77f1dd2ed2eULL;

    explicit TitleBlock(Resource* resource);
    TitleBlock(const TitleBlock& other);

    uint64_t GetTypeid() const override { return kTypeId; }
    BlockResource* Clone() const override;
    // The stored form is the block's own; the video-track part stores nothing.
    using BlockResource::Deserialization;
    using BlockResource::Serialization;
};
