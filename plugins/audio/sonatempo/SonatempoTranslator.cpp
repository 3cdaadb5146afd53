/*
 * Keeps the translator in a function-local static, so concurrent first calls still construct one.
 */
#include "SonatempoTranslator.h"

SonatempoTranslator& SonatempoTranslator::GetInstance() {
    static SonatempoTranslator instance;
    return instance;
}
