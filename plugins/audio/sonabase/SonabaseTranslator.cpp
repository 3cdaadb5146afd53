/*
 * Holds the bundle's one translator in a function-local static, which C++ constructs once even
 * when threads race to the first call.
 */
#include "SonabaseTranslator.h"

SonabaseTranslator& SonabaseTranslator::GetInstance() {
    static SonabaseTranslator instance;
    return instance;
}
