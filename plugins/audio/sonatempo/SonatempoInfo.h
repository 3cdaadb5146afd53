#pragma once
// The factory of the tempo change effect.

#include "BundleEffectInfo.h"

class SonatempoInfo : public BundleEffectInfo {
public:
    SonatempoInfo();
    AudioEffect* creatAudioEffect() override;
};
