#pragma once
// A reference line of the preview: a horizontal line at a y position or a vertical one at an x
// position, normalised to the view (-1: not placed yet), with its colour (components 0 to 255).

#include <cstdint>

struct RefLine {
    bool isHorizontal = true;
    double value = -1.0;
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
};
