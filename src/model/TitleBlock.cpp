/*
 * Constructs and clones title clips; a copy gets its own video-track part, bound to itself and not
 * to the source.
 */
#include "model/TitleBlock.h"

TitleBlock::TitleBlock(Resource* resource) : BlockCanTrime(resource), AbleVideoTrackBlock(this) {
    SetTypeName("TitleBlock");
}

TitleBlock::TitleBlock(const TitleBlock& other) : BlockCanTrime(other), AbleVideoTrackBlock(this) {}

BlockResource* TitleBlock::Clone() const {
    return new TitleBlock(*this);
}
