// The Sonatempo bundle's effects: one, the tempo change.
#include "BundleEntryPoints.h"
#include "SonatempoInfo.h"
#include "SonatempoTranslator.h"

int bundleEffectCount() {
    return 1;
}

AudioEffectInfo* bundleMakeEffectInfo(int /*index*/) {
    return new SonatempoInfo();
}

void bundleSetLanguage(const std::string& language) {
    SonatempoTranslator::GetInstance().setLanguage(language);
}
