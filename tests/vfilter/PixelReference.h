#pragma once
// CPU references of the pixel filters' formulas, in double precision, for comparing GL output.

#include <array>

#include "VfilterTestSupport.h"

namespace reference {

struct Hsv {
    double h = 0.0;
    double s = 0.0;
    double v = 0.0;
};
// The branch-free conversions the shaders use (hue in [0, 1), value = largest component).
Hsv rgb2hsv(double r, double g, double b);
std::array<double, 3> hsv2rgb(const Hsv& hsv);

Color4 chromaKey(const Color4& c, int keyR, int keyG, int keyB, double tolerance, double smoothness);

struct ColorSettings {
    double temperature = 0.0;
    double tint = 0.0;
    int exposure = 0;
    int contrast = 0;
    int saturation = 0;
    int highlights = 0;
    int shadows = 0;
    int whites = 0;
    int blacks = 0;
    std::array<std::array<int, 3>, 7> hsl{};
};
std::array<double, 3> whiteBalance(double temperature);
Color4 colorEditor(const Color4& c, const ColorSettings& settings);
// Whether the pixel's h' lies within `margin` of a window edge (float and double may disagree there).
bool nearHslWindowEdge(const Color4& c, const ColorSettings& settings, double margin);

// The Part's 2D unsharp mask, sampling with mirrored-repeat wrapping.
Color4 sharpen(const Picture& picture, int x, int y, int radius, int amount, int threshold);

struct VignetteSettings {
    int amount = 0;
    int size = 100;
    int roundness = 0;
    int feather = 50;
    int innerLight = 0;
};
Color4 vignette(const Color4& c, double u, double v, int width, int height, const VignetteSettings& settings);

Color4 autoLevel(const Color4& c, double k1);
// CIELAB lightness of a colour.
double lightness(const Color4& c);
Color4 denoise(const Picture& picture, int x, int y, double sigma, double kSigma, double threshold);

// Bilinear sampling at a texture coordinate with mirrored-repeat wrapping.
Color4 sampleLinear(const Picture& picture, double u, double v);
Color4 lens(const Picture& picture, int x, int y, double k1, double k2);

}  // namespace reference
