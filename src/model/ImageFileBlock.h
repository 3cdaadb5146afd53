#pragma once
// A clip of a still picture: splittable; trimming its start keeps its bookmarks in place.

#include <cstdint>

#include "model/AbleVideoTrackBlock.h"
#include "model/BlockCanClip.h"

class ImageFileBlock : public BlockCanClip, public AbleVideoTrackBlock {
public:
    AbleVideoTrackBlock* AsVideoTrackBlock() override { return this; }
    static constexpr uint64_t kTypeId = 0x42fa84e5127d6ae6ULL;

    explicit ImageFileBlock(Resource* resource);
    ImageFileBlock(const ImageFileBlock& other);

    uint64_t GetTypeid() const override { return kTypeId; }
    BlockResource* Clone() const override;
    // The stored form is the block's own; the video-track part stores nothing.
    using BlockCanClip::Deserialization;
    using BlockCanClip::Serialization;
    // Plain bookmarks keep their place on the timeline when the start is trimmed.
    bool Trim(double startDeltaMs, double endDeltaMs) override;
};
