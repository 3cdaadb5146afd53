#pragma once
// The factory of the noise suppression effect.

#include "BundleEffectInfo.h"

class DenoiseSpeexInfo : public BundleEffectInfo {
public:
    DenoiseSpeexInfo();
    AudioEffect* creatAudioEffect() override;
};
