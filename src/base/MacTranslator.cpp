/*
 * Passes each key to one static function, which MacSetTranslatorCallbackFunc sets or clears for
 * all translators that share it.
 */
#include "base/MacTranslator.h"

std::function<std::string(const std::string&)> MacTranslator::MacTranslateFunc;

void MacTranslator::setEnv(const std::string& language, const std::string& context) {
    const std::string contextCopy = context;
    CTranslator::setEnv(language, contextCopy);
}

std::string MacTranslator::translate(const std::string& key) {
    // Calling an empty std::function would throw, so the key comes back instead.
    if (MacTranslateFunc) {
        return MacTranslateFunc(key);
    }
    return key;
}

extern "C" void MacSetTranslatorCallbackFunc(TranslatorCallbackFunc func) {
    if (func != nullptr) {
        MacTranslator::MacTranslateFunc = func;
    } else {
        MacTranslator::MacTranslateFunc = nullptr;
    }
}
