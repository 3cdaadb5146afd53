#pragma once
// The factory of the auto-pan effect.

#include "BundleEffectInfo.h"

class SonapanInfo : public BundleEffectInfo {
public:
    SonapanInfo();
    AudioEffect* creatAudioEffect() override;
};
