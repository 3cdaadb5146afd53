#pragma once
// Draws the preview's reference lines: each one across the whole view, one pixel wide, in its colour.

#include <vector>

#include "gl/CGLPainter.h"

struct RefLine;

class CRefLinesRenderer : public CGLPainter {
public:
    using CGLPainter::CGLPainter;

    // A horizontal line at value v runs from (0, v) to (1, v), a vertical one from (v, 0) to (v, 1).
    void draw(const std::vector<RefLine>& lines);
};
