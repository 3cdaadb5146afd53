#pragma once
// One use of a video effect on the timeline (an effect clip or a transition): a clip attribute with a
// duration in seconds and the current values of the effect's properties. It draws itself through its
// effect. "Notify" in the library means: every listener is called with flag 1 (timing changed).

#include <cstdint>
#include <string>
#include <vector>

#include "attr/ObjectAttribute.h"

class IVEProperty;

class IItemVideoEffect : public ObjectAttribute {
public:
    using RefreshFunc = void (*)(void* user);

    IItemVideoEffect() : ObjectAttribute(nullptr) {}

    // The host's timeline refresh, called when a transition's kind changes.
    virtual void registerTimelineRefreshEvent(void* user, RefreshFunc func) = 0;
    virtual std::string getEffectId() = 0;
    virtual int32_t getType() = 0;
    virtual std::string getEffectName() = 0;
    virtual std::string getEffectDescribe() = 0;
    virtual int getAttachedFrameCount() = 0;
    // Sets the duration in seconds and notifies.
    virtual void setDuration(double seconds) = 0;
    // The item's properties in creation order; the item keeps owning them.
    virtual std::vector<IVEProperty*> getUniversalProperties() const = 0;
    // Draws one frame into the bound draw framebuffer (see IVideoEffectFilter::handleEffect).
    virtual void handleEffect(uint32_t framebuffer, uint32_t vertexArray, std::vector<uint32_t> texs,
                              double progress, double durationSec, int width, int height) = 0;
    // Takes the property values of another item of the same effect, index by index.
    virtual void copy(const IItemVideoEffect* other) = 0;
    virtual void RefreshTiemLine() = 0;
    // The effect's mix description (IVideoEffectFilter::getMixDescription); empty when it has none.
    virtual std::string getMixDescription() { return {}; }
};
