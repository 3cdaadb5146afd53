/*
 * Describes the tempo change by fixed ids and a title translated at construction, and makes a new
 * effect per call.
 */
#include "SonatempoInfo.h"

#include "Sonatempo.h"
#include "SonatempoTranslator.h"

SonatempoInfo::SonatempoInfo()
    : BundleEffectInfo("Sonatempo-id",
                       SonatempoTranslator::GetInstance().translate(SonatempoTranslator::tr("Speed Change")),
                       "Sonatempo-desc", "EQSonatempo") {}

AudioEffect* SonatempoInfo::creatAudioEffect() {
    return new Sonatempo();
}
