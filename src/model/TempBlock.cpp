/*
 * Names the block and clones it through the defaulted copy constructor.
 */
#include "model/TempBlock.h"

TempBlock::TempBlock(Resource* resource) : BlockResource(resource) {
    SetTypeName("TempBlock");
}

BlockResource* TempBlock::Clone() const {
    return new TempBlock(*this);
}
