#pragma once
// The factory of the crossfeed effect.

#include "BundleEffectInfo.h"

class SonafeedInfo : public BundleEffectInfo {
public:
    SonafeedInfo();
    AudioEffect* creatAudioEffect() override;
};
