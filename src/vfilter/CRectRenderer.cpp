/*
 * Draws a clip's frame from the handle positions stored in the transformer: the dashed outline
 * through handles 0, 2, 4 and 6, then, if asked, the arm and the dots. It computes no positions
 * itself.
 */
#include "vfilter/CRectRenderer.h"

#include "vfilter/CVideoTransformer.h"

namespace {

constexpr double kRectRendererHandlePoints = 5.0;

}  // namespace

void CRectRenderer::draw(const CVideoTransformer& transformer, bool handles) {
    const DragArea& h0 = transformer.dragAreas[0];
    const DragArea& h2 = transformer.dragAreas[2];
    const DragArea& h4 = transformer.dragAreas[4];
    const DragArea& h6 = transformer.dragAreas[6];
    const std::pair<const DragArea*, const DragArea*> edges[] = {{&h2, &h4}, {&h0, &h6}, {&h2, &h0}, {&h4, &h6}};
    for (const auto& [from, to] : edges) {
        drawDashedLine(true, from->x, from->y, to->x, to->y, 1, 1, 1, 1, 0, 0, 0, 1);
    }
    if (!handles) {
        return;
    }
    const DragArea& edgeMiddle = transformer.dragAreas[3];
    const DragArea& rotation = transformer.dragAreas[8];
    // The arm comes before the dots so that they cover its ends.
    drawLine(true, edgeMiddle.x, edgeMiddle.y, rotation.x, rotation.y, 1, 1, 1, 1, 1.0f);
    std::vector<DragArea> areas = transformer.getCornerAreas();
    const std::vector<DragArea> edgeAreas = transformer.getEdgeAreas();
    areas.insert(areas.end(), edgeAreas.begin(), edgeAreas.end());
    const double radius = kRectRendererHandlePoints * scale();
    for (const DragArea& area : areas) {
        // The corner and edge lists are joined, so a place in `areas` is not the handle number;
        // the stored index picks the colour.
        if (area.index == 0) {
            drawDot(area.x, area.y, radius, 0.0f, 204.0f / 255.0f, 0.0f);
        } else {
            drawDot(area.x, area.y, radius, 60.0f / 255.0f, 157.0f / 255.0f, 254.0f / 255.0f);
        }
    }
}
