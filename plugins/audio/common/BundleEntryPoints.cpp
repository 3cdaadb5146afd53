#include "BundleEntryPoints.h"

#include "base/MacTranslator.h"

extern "C" {

int GetAudioEffectInfoCount() {
    return bundleEffectCount();
}

AudioEffectInfo* GetAudioEffectInfoInstace(int index) {
    if (index < 0 || index >= bundleEffectCount()) {
        return nullptr;
    }
    return bundleMakeEffectInfo(index);
}

void SetAudioEffectLanguage(std::string language) {
    bundleSetLanguage(language);
}

}  // extern "C"

// Keeps the translator's export in the bundle (it lives in a static library otherwise unused here).
[[maybe_unused]] static const auto kKeepTranslatorExport = &MacSetTranslatorCallbackFunc;
