// The Sonafeed bundle's effects: one, the headphone crossfeed.
#include "BundleEntryPoints.h"
#include "SonafeedInfo.h"
#include "SonafeedTranslator.h"

int bundleEffectCount() {
    return 1;
}

AudioEffectInfo* bundleMakeEffectInfo(int /*index*/) {
    return new SonafeedInfo();
}

void bundleSetLanguage(const std::string& language) {
    SonafeedTranslator::GetInstance().setLanguage(language);
}
