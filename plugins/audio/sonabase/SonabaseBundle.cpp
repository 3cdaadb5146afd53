// The Sonabase bundle's effects: the nine basic effects, in a fixed order.
#include "BundleEntryPoints.h"
#include "SonabaseInfos.h"
#include "SonabaseTranslator.h"

int bundleEffectCount() {
    return sonabase::kEffectCount;
}

AudioEffectInfo* bundleMakeEffectInfo(int index) {
    return sonabase::makeEffectInfo(index);
}

void bundleSetLanguage(const std::string& language) {
    SonabaseTranslator::GetInstance().setLanguage(language);
}
