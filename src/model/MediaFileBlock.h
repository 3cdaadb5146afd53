#pragma once
// A clip of a video or audio file: splittable; the track it stands on switches its audio and video use.

#include <cstdint>

#include "model/AbleVideoTrackBlock.h"
#include "model/BlockCanClip.h"

class MediaFileBlock : public BlockCanClip, public AbleVideoTrackBlock {
public:
    AbleVideoTrackBlock* AsVideoTrackBlock() override { return this; }
    static constexpr uint64_t kTypeId = 0x6dec90319c5ac85aULL;

    explicit MediaFileBlock(Resource* resource);
    MediaFileBlock(const MediaFileBlock& other);
    // A clip deleted on a live track leaves it first, while the track still sees a media clip.
    ~MediaFileBlock() override;

    uint64_t GetTypeid() const override { return kTypeId; }
    BlockResource* Clone() const override;
    // The stored form is the block's own; the video-track part stores nothing.
    using BlockCanClip::Deserialization;
    using BlockCanClip::Serialization;
    // False when the clip shows no picture; otherwise the layer-order answer of the track.
    bool CanBringForward() const override;
    bool CanSendBackward() const override;
};
