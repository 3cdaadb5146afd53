/*
 * Keeps the translator in a function-local static, so concurrent first calls still construct one.
 */
#include "SonapanTranslator.h"

SonapanTranslator& SonapanTranslator::GetInstance() {
    static SonapanTranslator instance;
    return instance;
}
