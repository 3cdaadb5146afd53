/*
 * Describes the auto-pan by fixed ids and a title translated at construction, and makes a new
 * effect per call.
 */
#include "SonapanInfo.h"

#include "Sonapan.h"
#include "SonapanTranslator.h"

SonapanInfo::SonapanInfo()
    : BundleEffectInfo("Sonapan-id", SonapanTranslator::GetInstance().translate(SonapanTranslator::tr("AutoPan")),
                       "Sonapan-desc", "EQSonapan") {}

AudioEffect* SonapanInfo::creatAudioEffect() {
    return new Sonapan();
}
