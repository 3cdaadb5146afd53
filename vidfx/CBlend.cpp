/*
 * Sets up a blend effect that takes one attached frame besides its source and creates universal
 * items.
 */
#include "CBlend.h"

#include "CUniversalItemVideoEffect.h"

CBlend::CBlend(const char* id, const char* image, const char* fragmentSource, const char* vertexSource)
    : CVideoEffectFilter(VE_TYPE_BLEND, id, image, fragmentSource, vertexSource) {
    attachedFrameCount = 1;
}

IItemVideoEffect* CBlend::createItemVideoEffect() { return new CUniversalItemVideoEffect(this); }
