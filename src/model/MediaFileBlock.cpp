/*
 * Builds, copies and removes the clip, and lets it change layer only while its media attribute has
 * video enabled.
 */
#include "model/MediaFileBlock.h"

#include "attr/MediaAttribute.h"

MediaFileBlock::MediaFileBlock(Resource* resource) : BlockCanClip(resource), AbleVideoTrackBlock(this) {
    SetTypeName("MediaFileBlock");
}

// The video-track part is built anew with this copy's address, not taken from other.
MediaFileBlock::MediaFileBlock(const MediaFileBlock& other)
    : BlockCanClip(other), AbleVideoTrackBlock(this) {}

MediaFileBlock::~MediaFileBlock() {
    if (GetParent() != nullptr) {
        GetParent()->RemoveChild(this);
    }
}

BlockResource* MediaFileBlock::Clone() const {
    return new MediaFileBlock(*this);
}

namespace {
// A missing attribute or one of another kind also gives false, and the base is then not asked.
bool ShowsPicture(const BlockResource* block) {
    auto* media = dynamic_cast<MediaAttribute*>(block->GetAttribute());
    return media != nullptr && media->isVideoEnabled();
}
}  // namespace

bool MediaFileBlock::CanBringForward() const {
    return ShowsPicture(this) && BlockCanClip::CanBringForward();
}

bool MediaFileBlock::CanSendBackward() const {
    return ShowsPicture(this) && BlockCanClip::CanSendBackward();
}
