/*
 * Sets up transitions that take one attached frame and name their source sampler "from". Items
 * created here get their type property through addTransiProperty, which an override building its
 * own item has to call itself.
 */
#include "CTransition.h"

#include "CUniversalItemVideoEffect.h"

CTransition::CTransition(const char* id, const char* image, const char* fragmentSource, const char* vertexSource)
    : CVideoEffectFilter(VE_TYPE_TRANSITION, id, image, fragmentSource, vertexSource) {
    attachedFrameCount = 1;
    srcSamplerName = "from";
}

std::string CTransition::getLogicPath() { return translate("Transitions"); }

IItemVideoEffect* CTransition::createItemVideoEffect() {
    auto* item = new CUniversalItemVideoEffect(this);
    addTransiProperty(item);
    return item;
}

void CTransition::addTransiProperty(CUniversalItemVideoEffect* item) { item->addTransi("Transition type", ""); }
