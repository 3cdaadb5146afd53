/*
 * Describes the crossfeed effect by identifier, translated name, description key and picture, and
 * creates a new instance on request.
 */
#include "SonafeedInfo.h"

#include "Sonafeed.h"
#include "SonafeedTranslator.h"

SonafeedInfo::SonafeedInfo()
    : BundleEffectInfo("Sonafeed",
                       SonafeedTranslator::GetInstance().translate(SonafeedTranslator::tr("Bs2b")),
                       "Sonafeed-desc", "EQSonafeed") {
    // Inherited, so it can only be set in the body.
    flag1 = true;
}

AudioEffect* SonafeedInfo::creatAudioEffect() {
    return new Sonafeed();
}
