/*
 * Describes the noise suppression effect by identifier, translated name, description key and
 * picture, and creates a new instance on each request.
 */
#include "DenoiseSpeexInfo.h"

#include "DenoiseSpeex.h"
#include "SonacleanTranslator.h"

DenoiseSpeexInfo::DenoiseSpeexInfo()
    : BundleEffectInfo("DenoiseSpeex",
                       SonacleanTranslator::GetInstance().translate(SonacleanTranslator::tr("Denoise")),
                       "DenoiseSpeex-desc", "EQSonacleanSpeex") {}

AudioEffect* DenoiseSpeexInfo::creatAudioEffect() {
    return new DenoiseSpeex();
}
