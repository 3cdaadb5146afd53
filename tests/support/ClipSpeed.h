#pragma once
// Gives a media clip a speed for a test: a constant one, or the speed-curve preset used by the
// speed tests when asked for kClipSpeedCurve.

#include <gtest/gtest.h>

#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "attr/CubicBezierUtil.h"
#include "model/MediaFileBlock.h"
#include "support/SpeedCurves.h"

// Asks SetClipSpeed for the curve preset instead of a constant speed.
constexpr double kClipSpeedCurve = -1.0;

// The clip's speed model; null (with a test failure) when the clip has none.
inline CSpeedAttribute* ClipSpeedModel(MediaFileBlock* block) {
    auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
    auto* speed = media != nullptr ? dynamic_cast<CSpeedAttribute*>(media->getSpeedAttribute()) : nullptr;
    if (speed == nullptr) {
        ADD_FAILURE() << "the clip has no speed model";
    }
    return speed;
}

// Gives the clip a speed curve of `shape` (a preset of the curve library or
// fwtest::kHandDrawnCurve); the clip's speed model, null (with a test failure) when refused.
inline CSpeedAttribute* SetClipSpeedCurve(MediaFileBlock* block, int shape) {
    CSpeedAttribute* speed = ClipSpeedModel(block);
    if (speed == nullptr) {
        return nullptr;
    }
    CubicCurve* curve = speed->speedCurveCopy();
    const bool set =
        curve != nullptr && fwtest::ShapeSpeedCurve(curve, shape) == 0 && speed->setSpeedCurve(curve);
    if (curve != nullptr) {
        FreeSpeedCurve(curve);
    }
    if (!set) {
        ADD_FAILURE() << "the speed curve " << fwtest::SpeedCurveName(shape) << " was refused";
        return nullptr;
    }
    return speed;
}

// The clip's speed model after the change; null (with a test failure) when the clip has none or the
// change is refused.
inline CSpeedAttribute* SetClipSpeed(MediaFileBlock* block, double speedValue) {
    CSpeedAttribute* speed = ClipSpeedModel(block);
    if (speed == nullptr) {
        return nullptr;
    }
    if (speedValue == kClipSpeedCurve) {
        CubicCurve* curve = speed->speedCurveCopy();
        const bool set = curve != nullptr && SetCurvePreset(curve, 8) == 0 && speed->setSpeedCurve(curve);
        if (curve != nullptr) {
            FreeSpeedCurve(curve);
        }
        if (!set) {
            ADD_FAILURE() << "the speed curve was refused";
            return nullptr;
        }
    } else if (!speed->setConstantSpeed(speedValue)) {
        ADD_FAILURE() << "the speed " << speedValue << " was refused";
        return nullptr;
    }
    return speed;
}
