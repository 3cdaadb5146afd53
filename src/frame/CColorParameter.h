#pragma once
// Colour description of a video stream: the codes of FFmpeg's enumerations and the HDR metadata
// (mastering display and content light level) that FFmpeg reports as side data.
//
// The first three codes default to the enumerations' counts, which stand for "not set". Readers may
// derive from this class to fill it.

#include <cstdint>

class CColorParameter {
public:
    struct Rational {
        int32_t num = 0;
        int32_t den = 1;
    };
    struct RationalPoint {
        Rational x;
        Rational y;
    };

    CColorParameter() = default;
    CColorParameter(const CColorParameter&) = default;
    CColorParameter& operator=(const CColorParameter&) = default;
    virtual ~CColorParameter();

    int32_t primaries = 23;             // AVColorPrimaries
    int32_t transfer = 19;              // AVColorTransferCharacteristic
    int32_t matrix = 15;                // AVColorSpace
    int32_t range = 0;                  // AVColorRange
    uint32_t maxCLL = 0;                // cd/m², 0 when absent
    uint32_t maxFALL = 0;               // cd/m², 0 when absent
    RationalPoint displayPrimaries[3];  // red, green, blue
    RationalPoint whitePoint;
    Rational minLuminance;
    Rational maxLuminance;
    bool hasPrimaries = false;  // displayPrimaries and whitePoint are valid
    bool hasLuminance = false;  // minLuminance and maxLuminance are valid
};
