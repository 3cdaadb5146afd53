/*
 * Gives the resource block its own type name and clones it through the copy constructor.
 */
#include "model/StrFileBlock.h"

StrFileBlock::StrFileBlock(Resource* resource) : BlockResource(resource) {
    SetTypeName("StrFileBlock");
}

StrFileBlock::StrFileBlock(const StrFileBlock& other) : BlockResource(other) {}

BlockResource* StrFileBlock::Clone() const {
    return new StrFileBlock(*this);
}
