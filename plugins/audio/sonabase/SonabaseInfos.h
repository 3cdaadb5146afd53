#pragma once
// The factories of the nine basic effects, in the bundle's order.

#include "BundleEffectInfo.h"

// A factory of the bundle: identifier, name key (translated once), description key, picture base and
// whether the effect is flagged in the second information flag.
class SonabaseInfo : public BundleEffectInfo {
protected:
    SonabaseInfo(const char* id, const char* nameKey, const char* description, const char* pictureBase,
                 bool secondFlag);
};

#define FW_SONABASE_INFO(InfoClass)                      \
    class InfoClass : public SonabaseInfo {              \
    public:                                              \
        InfoClass();                                     \
        AudioEffect* creatAudioEffect() override;        \
    };

FW_SONABASE_INFO(EchoAudioEffectInfo)
FW_SONABASE_INFO(MVEffectInfo)
FW_SONABASE_INFO(LowpassInfo)
FW_SONABASE_INFO(GainInfo)
FW_SONABASE_INFO(PitchAudioEffectInfo)
FW_SONABASE_INFO(NonlinearSpaceReverbAudioEffectInfo)
FW_SONABASE_INFO(EqualizerAudioEffectInfo)
FW_SONABASE_INFO(Noise1AudioEffectInfo)
FW_SONABASE_INFO(HighpassInfo)

#undef FW_SONABASE_INFO

namespace sonabase {
constexpr int kEffectCount = 9;
// A new factory for index 0 .. 8, null otherwise.
AudioEffectInfo* makeEffectInfo(int index);
}  // namespace sonabase
