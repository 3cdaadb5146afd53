#pragma once
// Base of the effects drawn over a background frame (sampler "TexBg", after the source).

#include "CVideoEffectFilter.h"

class CBlend : public CVideoEffectFilter {
public:
    CBlend(const char* id, const char* image, const char* fragmentSource, const char* vertexSource);

    IItemVideoEffect* createItemVideoEffect() override;
};
