// The Sonaclean bundle's effects: one, the noise suppression.
#include "BundleEntryPoints.h"
#include "DenoiseSpeexInfo.h"
#include "SonacleanTranslator.h"

int bundleEffectCount() {
    return 1;
}

AudioEffectInfo* bundleMakeEffectInfo(int /*index*/) {
    return new DenoiseSpeexInfo();
}

void bundleSetLanguage(const std::string& language) {
    SonacleanTranslator::GetInstance().setLanguage(language);
}
