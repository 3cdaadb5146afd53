#pragma once
// The colour editor's plain program (its settings without white balance, tone ranges or an HSL
// shift) run on the processor over RGBA pixels, in the program's own float steps: each channel read
// as level / 255, the tint, exposure and contrast, brightness, saturation and vibrance applied, the
// result brought back into the colour solid as the program's way through HSV does, and written to the
// nearest level. Alpha is kept. It draws what the program draws on the software rasteriser within a
// level (the rasteriser may fuse or reorder a product and a sum), so that a frame the renderer
// converts on the processor can take its colour change in the same pass.

#include <cstdint>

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
