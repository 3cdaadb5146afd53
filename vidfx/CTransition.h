#pragma once
// Base of the transitions: blends the outgoing frame (sampler "from", unit 0) into the incoming one
// ("to", unit 1). Items last 2 s and carry one "Transition type" property.

#include "CVideoEffectFilter.h"

class CUniversalItemVideoEffect;

class CTransition : public CVideoEffectFilter {
public:
    CTransition(const char* id, const char* image, const char* fragmentSource, const char* vertexSource);

    std::string getLogicPath() override;
    double getDefaultDuration() override { return 2.0; }
    IItemVideoEffect* createItemVideoEffect() override;

    // Adds the transition-type property to an item a transition built itself.
    static void addTransiProperty(CUniversalItemVideoEffect* item);
};
