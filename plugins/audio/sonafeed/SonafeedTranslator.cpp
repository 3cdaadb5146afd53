/*
 * Holds the bundle's one translator in a function-local static that is constructed on the first
 * call.
 */
#include "SonafeedTranslator.h"

SonafeedTranslator& SonafeedTranslator::GetInstance() {
    static SonafeedTranslator instance;
    return instance;
}
