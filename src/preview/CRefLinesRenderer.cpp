/*
 * Scales each line's colour components from 0 to 255 down to the 0 to 1 floats passed to drawLine,
 * so 51 becomes 0.2, then draws across the full view.
 */
#include "preview/CRefLinesRenderer.h"

#include "preview/RefLine.h"

void CRefLinesRenderer::draw(const std::vector<RefLine>& lines) {
    for (const RefLine& line : lines) {
        const float r = static_cast<float>(line.r) / 255.0f;
        const float g = static_cast<float>(line.g) / 255.0f;
        const float b = static_cast<float>(line.b) / 255.0f;
        if (line.isHorizontal) {
            drawLine(false, 0.0, line.value, 1.0, line.value, r, g, b, 1.0f, 1.0f);
        } else {
            drawLine(false, line.value, 0.0, line.value, 1.0, r, g, b, 1.0f, 1.0f);
        }
    }
}
