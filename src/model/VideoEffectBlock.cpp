/*
 * Builds and copies effect blocks whose applied state is a status flag: a new block starts ticked,
 * while a copy, and so a clone, takes over the source's state.
 */
#include "model/VideoEffectBlock.h"

VideoEffectBlock::VideoEffectBlock(Resource* resource) : BlockCanTrime(resource) {
    SetTypeName("VideoEffectBlock");
    SetStatusFlag(GIS_TICKED);
}

VideoEffectBlock::VideoEffectBlock(const VideoEffectBlock& other) : BlockCanTrime(other) {
    SetTick(other.HasStatusFlag(GIS_TICKED));
}

BlockResource* VideoEffectBlock::Clone() const {
    return new VideoEffectBlock(*this);
}

void VideoEffectBlock::SetTick(bool ticked) {
    if (ticked) {
        SetStatusFlag(GIS_TICKED);
    } else {
        ClearStatusFlag(GIS_TICKED);
    }
}
