#pragma once
// A title's box as the preview's controls and the subtitle library exchange it: the corner with the
// smaller x and y and the size, in fractions of the view (y up), and the rotation in degrees. Single
// precision, as the title keeps it.

struct SubtitleFrame {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float angle = 0;  // degrees
};
