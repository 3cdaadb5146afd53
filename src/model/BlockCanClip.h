#pragma once
// A trimmable block that can say whether it may be split at a timeline time.

#include "model/BlockCanTrime.h"

class BlockCanClip : public BlockCanTrime {
public:
    explicit BlockCanClip(Resource* resource) : BlockCanTrime(resource) {}
    BlockCanClip(const BlockCanClip& other) = default;

    // True when a cut at timelineMs keeps at least the minimum clip length on both sides.
    bool CanClipAt(double timelineMs);
};
