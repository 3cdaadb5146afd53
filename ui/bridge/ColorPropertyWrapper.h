#pragma once
// The small value objects the colour editor shows, one per slider: a colour-editor value, the
// hue, saturation and luminance shift of one hue range, a vignette parameter and a sharpen
// parameter. They are snapshots: changing one does nothing until it is handed back to the clip's
// video wrapper, and a reset there reads the engine into it again.

#include <array>

// One colour-editor value. Types: 0 temperature, 1 tint, 2 exposure, 3 brightness, 4 contrast,
// 5 saturation, 6 vibrance, 7 highlights, 8 shadows, 9 whites, 10 blacks.
struct ColorPropertyWrapper {
    bool isDefault = true;
    int color = 0;  // the value's type
    int min = -100;
    int max = 100;
    int precision_num = 1;  // the slider's step as a fraction
    int precision_den = 1;
    double value = 0.0;

    // Whole steps: the step's fraction has no remainder (a zero denominator counts as whole).
    bool isInt() const { return precision_den == 0 || precision_num % precision_den == 0; }
    // 1 for whole steps, else the fraction.
    double stepValue() const {
        return isInt() ? 1.0 : static_cast<double>(precision_num) / static_cast<double>(precision_den);
    }
};

// The adjustment of one hue range: 0 red, 1 orange, 2 yellow, 3 green, 4 cyan, 5 blue, 6 purple,
// with the swatch colour that stands for the range.
struct HSLColorWrapper {
    bool hueDefault = true;
    bool satDefault = true;
    bool lumDefault = true;
    int color = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
    int hue = 0;
    int sat = 0;
    int lum = 0;

    bool isInt() const { return true; }
    double stepValue() const { return 1.0; }

    static constexpr int kRangeCount = 7;
    // The swatch of a range (red, green, blue, alpha); black for a number outside 0..6.
    static std::array<int, 4> swatchOf(int range) {
        constexpr std::array<std::array<int, 4>, kRangeCount> kSwatches{{{255, 0, 0, 255},
                                                                         {255, 165, 0, 255},
                                                                         {255, 255, 0, 255},
                                                                         {0, 255, 0, 255},
                                                                         {0, 255, 255, 255},
                                                                         {0, 0, 255, 255},
                                                                         {128, 0, 128, 255}}};
        return range >= 0 && range < kRangeCount ? kSwatches[static_cast<size_t>(range)]
                                                 : std::array<int, 4>{0, 0, 0, 255};
    }
};

// One vignette parameter: 0 amount, 1 size, 2 roundness, 3 feather, 4 inner light.
struct VignetteParamWrapper {
    bool isDefault = true;
    int vignette = 0;  // the parameter
    int value = 0;
    int min = 0;
    int max = 0;

    bool isInt() const { return true; }
    double stepValue() const { return 1.0; }
};

// One sharpen parameter: 0 amount, 1 radius, 2 threshold.
struct SharpenValue {
    bool isDefault = true;
    int value = 0;
    int min = 0;
    int max = 0;
};
