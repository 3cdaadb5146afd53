#pragma once
// The translator that forwards every key to one process-wide translate function.
//
// The application installs that function at program entry (before any other thread exists) and every
// library that carries a translator exports MacSetTranslatorCallbackFunc so the application can install
// it there too. Without a function, keys come back unchanged.

#include <functional>
#include <string>

#include "base/CTranslator.h"

using TranslatorCallbackFunc = std::string (*)(const std::string& text);

class MacTranslator : public CTranslator {
public:
    explicit MacTranslator(std::string name) : CTranslator(std::move(name)) {}

    void setEnv(const std::string& language, const std::string& context) override;
    std::string translate(const std::string& key) override;

    // Installed once at start-up, then only read.
    static std::function<std::string(const std::string&)> MacTranslateFunc;
};

extern "C" {
// Installs `func` as the process-wide translate function; null removes it. A plug-in library built
// with hidden visibility exports its own copy under this name.
__attribute__((visibility("default"))) void MacSetTranslatorCallbackFunc(TranslatorCallbackFunc func);
}
