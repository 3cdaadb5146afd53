#pragma once
// Draws the frame of a clip placed by its transformer on the preview: a bold black-and-white dashed
// outline and, when asked, the rotation arm and the nine handle dots.

#include "gl/CGLPainter.h"

class CVideoTransformer;

class CRectRenderer : public CGLPainter {
public:
    using CGLPainter::CGLPainter;

    // The rectangle as its handles lie now (fit them to the view first). Handle 0 is green, the
    // others blue; dots are 5 points across the painter's scale.
    void draw(const CVideoTransformer& transformer, bool handles);
};
