#pragma once
// The audio settings of a clip as the property panels and the timeline see them: volume, mute,
// fades (seconds) and pitch.

#include "attr/ObjectAttribute.h"

class IAudioAttribute : public ObjectAttribute {
public:
    using ObjectAttribute::ObjectAttribute;

    virtual void setVolume(float factor) = 0;
    virtual float getVolume() = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool isMute() = 0;
    virtual void setFadeIn(double seconds) = 0;
    virtual double getFadeIn() = 0;
    virtual void setFadeOut(double seconds) = 0;
    virtual double getFadeOut() = 0;
    virtual double getPitch() = 0;
    virtual void setPitch(double factor) = 0;
    // Types 1-6 select a preset factor (1 leaves the pitch alone); others keep the custom factor.
    // Returns the resulting factor.
    virtual double setPitchType(int type) = 0;
    virtual int getPitchType() = 0;

protected:
    IAudioAttribute(const IAudioAttribute& other) = default;
};
