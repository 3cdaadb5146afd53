#pragma once
// The factory and description of one effect of a plug-in bundle, and the four entry points every
// bundle exports with C linkage.

#include <string>

class AudioEffect;

class AudioEffectInfo {
public:
    enum EffectPictureState : int { Normal = 0, On = 1, Checked = 2 };

    AudioEffectInfo() = default;
    virtual ~AudioEffectInfo() = default;
    AudioEffectInfo(const AudioEffectInfo&) = delete;
    AudioEffectInfo& operator=(const AudioEffectInfo&) = delete;

    // Static identifier text.
    virtual const char* getEffectID() = 0;
    // Display name, translated once when the object was made; valid while it lives.
    virtual const char* getEffectName() = 0;
    // Static description key.
    virtual const char* getEffectdescription() = 0;
    // Full path of the picture for the state (any other value counts as Checked), or "".
    virtual std::string getEffectPicture(EffectPictureState state) = 0;
    // A new processing instance, owned by the caller.
    virtual AudioEffect* creatAudioEffect() = 0;

    bool flag0 = false;
    bool flag1 = false;
    bool flag2 = false;
};

using GetAudioEffectInfoCountFunc = int (*)();
using GetAudioEffectInfoInstaceFunc = AudioEffectInfo* (*)(int);
using SetAudioEffectLanguageFunc = void (*)(std::string);
using MacSetTranslatorCallbackFuncType = void (*)(std::string (*)(const std::string&));
