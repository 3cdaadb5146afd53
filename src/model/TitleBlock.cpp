#include "model/TitleBlock.h"

TitleBlock::TitleBlock(Resource* resource) : BlockResource(resource), AbleVideoTrackBlock(this) {
    SetTypeName("TitleBlock");
}

TitleBlock::TitleBlock(const TitleBlock& other) : BlockResource(other), AbleVideoTrackBlock(this) {}

BlockResource* TitleBlock::Clone() const {
    return new TitleBlock(*this);
}
