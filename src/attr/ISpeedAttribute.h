#pragma once
// The speed operations of a clip's speed attribute. Times are seconds: clip time is time within
// the clip on the timeline, file time is time in the media file.

#include "attr/ObjectAttribute.h"

struct CubicCurve;

class ISpeedAttribute : public ObjectAttribute {
public:
    using ObjectAttribute::ObjectAttribute;

    virtual bool setConstantSpeed(double speed) = 0;
    // A copy of the speed curve (null for a picture); release it with releaseSpeedCurve.
    virtual CubicCurve* speedCurveCopy() = 0;
    virtual bool setSpeedCurve(const CubicCurve* curve) = 0;
    virtual void releaseSpeedCurve(CubicCurve* curve) = 0;
    virtual double clipTimeToFileTime(double clipSec, bool relative) = 0;
    virtual double fileTimeToClipTime(double fileSec, bool relative) = 0;
    virtual bool isSpeedChanged() = 0;
    virtual void resetSpeed() = 0;
    virtual bool isReversePlay() = 0;
    virtual bool setReversePlay(bool reverse, bool force) = 0;
    virtual bool cancelReversePlay(bool force) = 0;
    virtual double speedRatio(bool withoutFactor) = 0;
    virtual double durationInSpeedModel() = 0;
    virtual double playDuration() = 0;
    virtual void setAudioSpeedRate(bool followSpeed) = 0;
    virtual bool isAudioSpeedRate() = 0;

protected:
    ISpeedAttribute(const ISpeedAttribute& other) = default;
};
