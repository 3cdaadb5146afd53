#pragma once
// A resource block that can be trimmed at either end within its attribute's cut limits,
// optionally narrowed by hooks that the timeline installs.

#include <functional>

#include "model/BlockResource.h"

class BlockCanTrime : public BlockResource {
public:
    using TrimHook = std::function<void(BlockBase* block, double& minMs, double& maxMs)>;

    explicit BlockCanTrime(Resource* resource) : BlockResource(resource) {}
    BlockCanTrime(const BlockCanTrime& other) = default;

    // Limits in ms (negative moves left); 0 and 0 without an attribute.
    virtual void GetStartTrimLimits(double& minMs, double& maxMs);
    virtual void GetEndTrimLimits(double& minMs, double& maxMs);
    // Trims through the attribute; false without one or when it refuses the cut.
    virtual bool Trim(double startDeltaMs, double endDeltaMs);

    void SetStartTrimHook(TrimHook hook) { startTrimHook_ = std::move(hook); }
    void SetEndTrimHook(TrimHook hook) { endTrimHook_ = std::move(hook); }

private:
    TrimHook startTrimHook_;
    TrimHook endTrimHook_;
};
