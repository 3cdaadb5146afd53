#pragma once
// One crop window of the cropper: the static window that cuts the source frame, or one key frame of
// the dynamic crop that moves inside it. Key frames are kept in a map by media time in which two
// times closer than 1e-6 are the same key.

#include <cstdint>
#include <map>

struct CropNode {
    double time = 0.0;      // seconds, media time; the static node keeps 0
    double duration = 0.0;  // seconds the window is held from its time on
    double posX = 0.5;      // centre, normalised to the area the window lives in
    double posY = 0.5;
    double sizeX = 1.0;
    double sizeY = 1.0;
    std::int32_t ratioMode = 10;  // 10 = free
    double angle = 0.0;           // degrees
    bool smoothness = true;       // the move into this window is eased
    std::int32_t smoothType = 0;  // easing curve 0-6
    double pod = 0.0;             // pictures: time as a fraction of the clip's duration
};

inline constexpr double kCropTimeEpsilon = 1e-6;

struct CropTimeLess {
    bool operator()(double a, double b) const { return a < b - kCropTimeEpsilon; }
};

using CropNodeMap = std::map<double, CropNode, CropTimeLess>;

// Width : height of ratio modes 1 to 9 (16:9, 4:3, 1:1, 3:4, 9:16, 1.85, 2.35, 3:5, 375:812); 0 for
// the source's own shape (mode 0), free (10) and unknown modes, which the callers treat themselves.
inline double cropModeRatio(int mode) {
    static const double kRatios[] = {1.7777777777777777, 1.3333333333333333, 1.0, 0.75, 0.5625,
                                     1.85, 2.35, 0.6, 0.4618226600985222};
    return mode >= 1 && mode <= 9 ? kRatios[mode - 1] : 0.0;
}

// The largest number of key frames a cropper holds.
inline constexpr std::size_t kMaxCropNodes = 99;
