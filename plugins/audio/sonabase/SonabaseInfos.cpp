/*
 * Defines the nine effect factories of the bundle and the index lookup that creates them. Each
 * constructor hands its strings to SonabaseInfo, which passes the name key through the bundle's
 * translator, and each creatAudioEffect returns a new effect. Eight factories come from the macro
 * below; the echo factory is written out and also prints the address of what it creates.
 */
#include "SonabaseInfos.h"

#include <cstdio>

#include "Echo.h"
#include "Equalizer.h"
#include "GainPitch.h"
#include "MVEffect.h"
#include "Noise1.h"
#include "NonlinearSpaceReverb.h"
#include "OnePoleFilter.h"
#include "SonabaseTranslator.h"

// Only the name is translated here; description goes on to the base as the key it is.
SonabaseInfo::SonabaseInfo(const char* id, const char* nameKey, const char* description, const char* pictureBase,
                           bool secondFlag)
    : BundleEffectInfo(id, SonabaseTranslator::GetInstance().translate(nameKey), description, pictureBase) {
    // An inherited member cannot be named in the initializer list, so it is assigned in the body.
    flag1 = secondFlag;
}

// Generates the constructor and creatAudioEffect of a class declared in the header. id and nameKey
// are separate because they can differ: the reverb has the id NonlinearSpaceReverb but the name
// key Reverb.
#define FW_SONABASE_INFO_DEFINE(InfoClass, EffectClass, id, nameKey, description, picture, flag) \
    InfoClass::InfoClass() : SonabaseInfo(id, nameKey, description, picture, flag) {}             \
    AudioEffect* InfoClass::creatAudioEffect() {                                                  \
        return new EffectClass();                                                                 \
    }

EchoAudioEffectInfo::EchoAudioEffectInfo()
    : SonabaseInfo("echo", "Echo", "echo-desc", "EQAudioEffectEcho", false) {}

AudioEffect* EchoAudioEffectInfo::creatAudioEffect() {
    auto* effect = new Echo();
    std::printf("creat Echo AudioEffect:%p\n", static_cast<void*>(effect));
    return effect;
}

FW_SONABASE_INFO_DEFINE(MVEffectInfo, MVEffect, "MVEffect", "MVEffect", "MVEffect-desc", "EQAudioEffectMVEffect",
                        true)
FW_SONABASE_INFO_DEFINE(LowpassInfo, Lowpass, "Lowpass", "Lowpass", "Lowpass-desc", "EQAudioEffectLowpass", true)
FW_SONABASE_INFO_DEFINE(GainInfo, Gain, "gain", "Gain", "gain-desc", "EQAudioEffectGain", true)
FW_SONABASE_INFO_DEFINE(PitchAudioEffectInfo, Pitch, "pitch", "Pitch", "Pitch-desc", "EQAudioEffectPitch", false)
FW_SONABASE_INFO_DEFINE(NonlinearSpaceReverbAudioEffectInfo, NonlinearSpaceReverb, "NonlinearSpaceReverb", "Reverb",
                        "NonlinearSpaceReverb-desc", "EQAudioEffectNonlinearSpaceReverb", true)
FW_SONABASE_INFO_DEFINE(EqualizerAudioEffectInfo, Equalizer, "Equalizer", "Equalizer", "Equalizer-desc",
                        "EQAudioEffectEqualizer", true)
FW_SONABASE_INFO_DEFINE(Noise1AudioEffectInfo, Noise1, "noise1", "Noise", "noise1-desc", "EQAudioEffectNoise1",
                        false)
FW_SONABASE_INFO_DEFINE(HighpassInfo, Highpass, "Highpass", "Highpass", "Highpass-desc", "EQAudioEffectHighpass",
                        true)

namespace sonabase {

// Nothing is cached, so two calls with the same index give two factories. A new effect needs a
// case here and a higher kEffectCount, or loops up to that count will miss it.
AudioEffectInfo* makeEffectInfo(int index) {
    switch (index) {
        case 0:
            return new EchoAudioEffectInfo();
        case 1:
            return new MVEffectInfo();
        case 2:
            return new LowpassInfo();
        case 3:
            return new GainInfo();
        case 4:
            return new PitchAudioEffectInfo();
        case 5:
            return new NonlinearSpaceReverbAudioEffectInfo();
        case 6:
            return new EqualizerAudioEffectInfo();
        case 7:
            return new Noise1AudioEffectInfo();
        case 8:
            return new HighpassInfo();
        // Takes negative indexes as well as 9 and above.
        default:
            return nullptr;
    }
}

}  // namespace sonabase

#undef FW_SONABASE_INFO_DEFINE
