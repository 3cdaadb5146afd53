#pragma once
// The four exports of a plug-in bundle. BundleEntryPoints.cpp is compiled into every bundle; the
// bundle supplies the three hooks below.

#include <string>

#include "AudioEffectInfo.h"

// Number of effects the bundle offers.
int bundleEffectCount();
// A new information object for index 0 .. count - 1 (the index is checked before the call).
AudioEffectInfo* bundleMakeEffectInfo(int index);
// Passes the language to the bundle's translator.
void bundleSetLanguage(const std::string& language);

// The hooks of a bundle that offers one effect, made by `InfoClass`, translated by `TranslatorClass`.
#define FW_SINGLE_EFFECT_BUNDLE(InfoClass, TranslatorClass)   \
    int bundleEffectCount() {                                 \
        return 1;                                             \
    }                                                         \
    AudioEffectInfo* bundleMakeEffectInfo(int) {              \
        return new InfoClass();                               \
    }                                                         \
    void bundleSetLanguage(const std::string& language) {     \
        TranslatorClass::GetInstance().setLanguage(language); \
    }

#define FW_BUNDLE_EXPORT __attribute__((visibility("default")))

extern "C" {
FW_BUNDLE_EXPORT int GetAudioEffectInfoCount();
// Null for an index outside 0 .. count - 1.
FW_BUNDLE_EXPORT AudioEffectInfo* GetAudioEffectInfoInstace(int index);
FW_BUNDLE_EXPORT void SetAudioEffectLanguage(std::string language);
}
