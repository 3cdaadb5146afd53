/*
 * Stores the language and context for derived translators, and picks the concrete class that
 * callers receive.
 */
#include "base/CTranslator.h"

#include "base/MacTranslator.h"

void CTranslator::setEnv(const std::string& language, const std::string& context) {
    language_ = language;
    context_ = context;
}

CTranslator* createTranslator(const std::string& name) {
    return new MacTranslator(name);
}
