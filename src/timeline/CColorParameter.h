#pragma once
// Colour description of a video stream: the colour codes (FFmpeg's enumerations) and the HDR
// mastering-display and content-light-level metadata. Readers derive from it to fill it.

#include <cstdint>

#include "timeline/TrackRational.h"

class CColorParameter {
public:
    CColorParameter() = default;
    virtual ~CColorParameter() = default;
    CColorParameter(const CColorParameter&) = default;
    CColorParameter& operator=(const CColorParameter&) = default;

    // The defaults of the first three codes are their enumerations' counts: "not set".
    int32_t primaries = 23;  // AVColorPrimaries
    int32_t transfer = 19;   // AVColorTransferCharacteristic
    int32_t matrix = 15;     // AVColorSpace
    int32_t range = 0;       // AVColorRange

    uint32_t maxCLL = 0;   // cd/m2
    uint32_t maxFALL = 0;  // cd/m2

    TrackRational displayPrimaries[3][2] = {};  // red, green, blue; each (x, y)
    TrackRational whitePoint[2] = {};           // (x, y)
    TrackRational minLuminance = {};
    TrackRational maxLuminance = {};
    bool hasPrimaries = false;  // displayPrimaries and whitePoint are valid
    bool hasLuminance = false;  // minLuminance and maxLuminance are valid
};
