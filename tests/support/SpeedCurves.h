#pragma once
// The speed curves the sound-and-picture tests run through: every varying preset of the curve
// library and a curve drawn by hand (key points moved and added as the curve editor does).

#include <string>
#include <vector>

#include "attr/CubicBezierUtil.h"

namespace fwtest {

// Asks ShapeSpeedCurve for the hand-drawn curve instead of a preset.
constexpr int kHandDrawnCurve = -2;

// The presets whose speed varies along the clip, then the hand-drawn curve.
inline std::vector<int> VaryingSpeedCurves() {
    std::vector<int> shapes;
    for (int preset = 8; preset <= 23; ++preset) {
        shapes.push_back(preset);
    }
    shapes.push_back(kHandDrawnCurve);
    return shapes;
}

inline std::string SpeedCurveName(int shape) {
    return shape == kHandDrawnCurve ? std::string("hand-drawn") : "preset " + std::to_string(shape);
}

// Gives `curve` the shape: a preset, or from the five 1x points a steep climb to 4x, a fall to a
// third, a rise to 2.5x, and a point added on the way down at 0.6x. 0 on success.
inline int ShapeSpeedCurve(CubicCurve* curve, int shape) {
    if (shape != kHandDrawnCurve) {
        return SetCurvePreset(curve, shape);
    }
    if (SetCurvePreset(curve, 7) != 0) {
        return -1;
    }
    const double span = curve->duration;
    MoveCurvePoint(curve, 1, 0.2 * span, EncodeCurveSpeed(4.0));
    MoveCurvePoint(curve, 2, 0.45 * span, EncodeCurveSpeed(1.0 / 3.0));
    MoveCurvePoint(curve, 3, 0.7 * span, EncodeCurveSpeed(2.5));
    return AddCurvePoint(curve, 0.85 * span, EncodeCurveSpeed(0.6)) >= 0 ? 0 : -1;
}

}  // namespace fwtest
