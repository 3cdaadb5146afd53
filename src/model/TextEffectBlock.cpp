/*
 * Sets the type name and clones through the copy constructor; the rest comes from BlockCanTrime.
 */
#include "model/TextEffectBlock.h"

TextEffectBlock::TextEffectBlock(Resource* resource) : BlockCanTrime(resource) {
    SetTypeName("TextEffectBlock");
}

TextEffectBlock::TextEffectBlock(const TextEffectBlock& other) : BlockCanTrime(other) {}

BlockResource* TextEffectBlock::Clone() const {
    return new TextEffectBlock(*this);
}
