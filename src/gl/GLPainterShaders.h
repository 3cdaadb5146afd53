#pragma once
// GLSL sources of the painter's fourteen drawing programs, in compile order.

#include <array>
#include <string>

struct GLProgramSource {
    const char* vertex = nullptr;
    const char* fragment = nullptr;
    const char* name = nullptr;
};

constexpr int kPainterProgramCount = 14;


const std::array<GLProgramSource, kPainterProgramCount>& painterProgramSources();

// One build of the HDR program (program 5) with the choices that hold for a whole frame fixed at
// compile time; the painter draws with these. Program 5 itself keeps them as uniforms.
struct HdrVariant {
    bool p010 = false;            // interleaved chroma, 10 bits high (else three planes, 10 bits low)
    int transfer = 1;             // ColorTransfer of color_util.h
    int light = 1;                // ColorLight: 2 applies the HLG scene-to-display transform
    bool peakAboveWhite = false;  // the signal peak may exceed reference white: highlights compress
    bool whitePeak = false;       // peak and slope of the tone mapping are exactly 1 (SDR levels)
    bool mapsGamut = false;       // the source primaries differ from the target's (else identity)
    bool needClipping = false;    // the target gamut does not hold the source gamut

    int key() const;
};

// Fragment source of that variant; its uniforms are those of program 5.
std::string hdrFragmentSource(const HdrVariant& variant);
