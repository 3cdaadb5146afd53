#pragma once
// Colour functions of the YUV programs: classification of a stream's colour description, the YUV to
// RGB matrix, and (for the HDR path) gamut mapping between primaries. All matrices are single precision, column-major (GL).

#include <array>
#include <cstdint>

#include "frame/CColorParameter.h"

enum MatrixKind : int { MATRIX_BT601 = 1, MATRIX_BT709 = 2, MATRIX_BT2020 = 3 };
enum ColorRange : int { RANGE_FULL = 1, RANGE_LIMITED = 2 };
enum ColorTransfer : int {
    TRC_BT1886 = 1,
    TRC_SRGB = 2,
    TRC_LINEAR = 3,
    TRC_GAMMA22 = 5,
    TRC_GAMMA28 = 6,
    TRC_PQ = 8,
    TRC_HLG = 9,
};
enum ColorLight : int { LIGHT_DISPLAY = 1, LIGHT_SCENE_HLG = 2 };
// Gamuts 1..15 (see the primaries table in the source).
enum ColorPrimaries : int {
    PRIM_BT601_525 = 1,
    PRIM_BT601_625 = 2,
    PRIM_BT709 = 3,
    PRIM_BT470M = 4,
    PRIM_EBU3213 = 5,
    PRIM_BT2020 = 6,
    PRIM_APPLE = 7,
    PRIM_ADOBE = 8,
    PRIM_PROPHOTO = 9,
    PRIM_CIE1931 = 10,
    PRIM_DCI_P3 = 11,
    PRIM_DISPLAY_P3 = 12,
    PRIM_V_GAMUT = 13,
    PRIM_S_GAMUT = 14,
    PRIM_FILM_C = 15,
};

// Reference white of the HDR pipeline, cd/m².
constexpr float kSdrWhite = 203.0f;
constexpr float kSdrWhiteHlg = 3.17955f;

struct ColorSpaceParams {
    MatrixKind matrix = MATRIX_BT709;
    ColorRange range = RANGE_LIMITED;
    ColorTransfer transfer = TRC_BT1886;
    ColorLight light = LIGHT_DISPLAY;
    ColorPrimaries primaries = PRIM_BT709;
    float peak = 1.0f;      // signal peak relative to reference white
    float average = 0.25f;  // signal average, same unit
    float scale = 1.0f;
};

struct ColorMapping {
    std::array<float, 9> matrix{};  // 3x3, column-major
    std::array<float, 3> srcLuma{};
    std::array<float, 3> dstLuma{};
    bool needClipping = false;
};

ColorSpaceParams getColorSpaceParams(const CColorParameter& colour);
// The description with which an 8-bit YUV picture of `pixelFormat` (an AVPixelFormat, -1 unknown)
// from a stream described by `colour` is read: the stream's own, in full range for the J formats
// whatever the tags say. An undescribed stream reads as BT.709 in limited range.
CColorParameter eightBitColour(const CColorParameter& colour, int pixelFormat);
// True when such a picture reads as BT.709 in limited range, the description the exports carry, so
// that it may be written unconverted.
bool readsAsBt709Limited(const CColorParameter& colour, int pixelFormat);
// An RGBA colour of float components as an 8-bit target stores it (GL's conversion to normalised
// bytes: clamped to 0..1, scaled, rounded), e.g. the clear colour as a read-back holds it.
std::array<uint8_t, 4> storedColourBytes(const std::array<float, 4>& colour);
// 4x4, column-major: maps (Y, Cb, Cr, 1) with normalised samples to (R, G, B, 1).
std::array<float, 16> getYuvToRgbMatrix(MatrixKind kind, ColorRange range);
ColorMapping getColorMappingMatrix(ColorPrimaries src, ColorPrimaries dst);
// Whether gamut a contains gamut b (points on an edge count as inside).
bool isPrimariesSuperset(ColorPrimaries a, ColorPrimaries b);
// BT.2100 HLG system gamma for a display peak of peak x 203 cd/m², at least 1.
float hlgSystemGamma(float peak);
