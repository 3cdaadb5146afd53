#pragma once
// A title clip, which may stand on the main video track or an overlay track.

#include <cstdint>

#include "model/AbleVideoTrackBlock.h"
#include "model/BlockResource.h"

class TitleBlock : public BlockResource, public AbleVideoTrackBlock {
public:
    static constexpr uint64_t kTypeId = 0x60e4a77f1dd2ed2eULL;

    explicit TitleBlock(Resource* resource);
    TitleBlock(const TitleBlock& other);

    uint64_t GetTypeid() const override { return kTypeId; }
    BlockResource* Clone() const override;
    // The stored form is the block's own; the video-track part stores nothing.
    using BlockResource::Deserialization;
    using BlockResource::Serialization;
};
