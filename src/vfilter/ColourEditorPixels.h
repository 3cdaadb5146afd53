#pragma once
// The colour editor's programs run on the processor. The plain one (its settings without white
// balance, tone ranges or an HSL shift) runs over RGBA pixels in the program's own float steps: each
// channel read as level / 255, the tint, exposure and contrast, brightness, saturation and vibrance applied, the
// result brought back into the colour solid as the program's way through HSV does, and written to the
// nearest level. Alpha is kept. It draws what the program draws on the software rasteriser within a
// level (the rasteriser may fuse or reorder a product and a sum), so that a frame the renderer
// converts on the processor can take its colour change in the same pass.

#include <cstdint>
#include <memory>

struct GeneralColourTerms;

struct PlainColourSettings {
    float tint = 0.0f;  // hundredths, as the program's float uniform
    int exposure = 0;   // the program's int uniforms, bounded as it receives them
    int brightness = 0;
    int saturation = 0;
    int vibrance = 0;
    float contrastSlope = 1.0f;  // tan((45 + 44 c) degrees) for c = contrast / 200
};

// Changes `count` RGBA pixels in place. Thread safe: many rows may be changed at once.
void applyPlainColour(const PlainColourSettings& settings, uint8_t* pixels, int count);

// Every setting of the colour editor, as its general program receives them.
struct GeneralColourSettings {
    PlainColourSettings plain;
    // The white balance's factors, each channel's, as the program works them out of the temperature.
    float balance[3] = {1.0f, 1.0f, 1.0f};
    int highlights = 0;  // the four tone controls, bounded as the program receives them
    int shadows = 0;
    int whites = 0;
    int blacks = 0;
    int hsl[7][3] = {};  // hue, saturation and lightness shift of each range
};

// The factors the general program multiplies a pixel by for a temperature (hundredths, bounded).
void whiteBalanceFactors(float temperature, float factors[3]);

// The general program's steps for one set of settings, worked out once, then made to any number of
// runs of RGBA pixels in place: the white balance, the tint, the tone controls that are set,
// exposure and contrast, brightness, saturation and vibrance, then the shifts of the HSL ranges
// that are set on the way through HSV (without any, the plain program's way back into the colour
// solid). Powers, logarithms and sines are worked out in float to about a unit in the last place
// (the tone controls' curves once, into tables of the luma), so that the levels are the program's
// within one. Alpha is kept.
class GeneralColour {
public:
    explicit GeneralColour(const GeneralColourSettings& settings);
    // Changes `count` RGBA pixels in place. Thread safe: many rows may be changed at once.
    void apply(uint8_t* pixels, int count) const;

private:
    std::shared_ptr<const GeneralColourTerms> terms_;
};
