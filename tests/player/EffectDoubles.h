#pragma once
// The effect library as the player sees it, answered from tables the test fills; installed while
// the object lives. Effect items are plain fake attributes.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "player/PlayerEffects.h"
#include "support/ModelDoubles.h"

class EffectTable : public PlayerEffects {
public:
    EffectTable() { setPlayerEffects(this); }
    ~EffectTable() override { setPlayerEffects(nullptr); }
    EffectTable(const EffectTable&) = delete;
    EffectTable& operator=(const EffectTable&) = delete;

    // A new effect item (owned by the caller) of that type; a transition with `transition` >= 0 has
    // a transition-type property with that value.
    ObjectAttribute* MakeEffect(bool isTransition, int transition = -1) {
        auto* effect = new FakeMediaAttribute(nullptr, 1.0);
        types[effect] = isTransition ? kTransitionEffectType : 1;
        transitionTypes[effect] = transition;
        return effect;
    }

    int effectType(ObjectAttribute* effect) override {
        const auto found = types.find(effect);
        return found != types.end() ? found->second : 0;
    }
    int transitionType(ObjectAttribute* effect) override {
        const auto found = transitionTypes.find(effect);
        return found != transitionTypes.end() ? found->second : -1;
    }
    void setDuration(ObjectAttribute* effect, double seconds) override { durations[effect] = seconds; }
    ObjectAttribute* createFromResource(Resource* resource, double* lengthSec) override {
        *lengthSec = resource->GetDuration();
        return MakeEffect(false);
    }
    bool isItemVideoEffect(ObjectAttribute* attribute) override { return types.count(attribute) != 0; }
    void releaseItemVideoEffect(ObjectAttribute* effect) override {
        releasedEffects.push_back(effect);
        delete effect;
    }
    void releaseSubtitle(ObjectAttribute* attribute) override {
        releasedSubtitles.push_back(attribute);
        delete attribute;
    }

    std::map<ObjectAttribute*, int> types;
    std::map<ObjectAttribute*, int> transitionTypes;
    std::map<ObjectAttribute*, double> durations;
    std::vector<ObjectAttribute*> releasedEffects;
    std::vector<ObjectAttribute*> releasedSubtitles;
};
