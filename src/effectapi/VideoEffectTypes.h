#pragma once
// Value types shared by the host and the video-effect library.

#include <cstdint>

// Effect type values. Only three tests read them: equality with the transition value (second frame,
// transition catalogue), the background bit and the timed bit (progress and duration uniforms).
enum VideoEffectType : int32_t {
    VE_TYPE_UNTIMED_FILTER = 1,
    VE_TYPE_FILTER = 2,
    VE_TYPE_BLEND = 8,
    VE_TYPE_MASK = 12,
    VE_TYPE_TRANSITION = 65542,
};

inline constexpr int32_t kVideoEffectTimedBit = 2;       // "progress" and "BlockDuration" are fed
inline constexpr int32_t kVideoEffectBackgroundBit = 8;  // a background frame on "TexBg"

// The video effect that every converted video track carries for the track's opacity.
inline constexpr const char* kTrackOpacityEffectId = "basic_VideoOpacity";

// The kind of one effect property.
enum VE_PROPERTY_TYPE : int32_t {
    VE_PROPERTY_BOOL = 0,
    VE_PROPERTY_INT = 1,
    VE_PROPERTY_DOUBLE = 2,
    VE_PROPERTY_VEC2 = 3,
    VE_PROPERTY_COLOR = 4,
    VE_PROPERTY_TRANSI_TYPE = 5,
    VE_PROPERTY_PICTURE = 6,
};

// The kind of a transition as a transition-type property holds it. The library stores, saves and
// announces the values but gives none of them a meaning; every transition starts at 1.
enum TRANSI_TYPE : int32_t {
    TRANSI_TYPE_DEFAULT = 1,
};
