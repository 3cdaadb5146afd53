/*
 * Draws the crop overlay in two layers, the key-frame path first and the window second, so the
 * mask and outline come over the path. Drawing changes the cropper: drawCropFrame loads a window
 * into it, switches its matrices between the mask and the outline, and refreshes the drag areas
 * that place the handles. The path step takes the cropper as const and works on its own list of
 * key-frame centres.
 */
#include "vfilter/CCropRenderer.h"

#include <cmath>
#include <vector>

#include "vfilter/CVideoCropper.h"

namespace {

constexpr double kHandlePoints = 3.5;
constexpr double kMarkerPoints = 8.5;
constexpr double kMarkerRingPoints = 9.5;
constexpr double kCrossArmPixels = 15.0;

struct PathNode {
    double time = 0.0;
    double x = 0.0;
    double y = 0.0;
};

constexpr float c255(int v) {
    return static_cast<float>(v) / 255.0f;
}

}  // namespace

void CCropRenderer::draw(CVideoCropper& cropper, double timeSec) {
    if (timeSec < 0.0) {
        timeSec = lastTimeSec_;
    } else {
        lastTimeSec_ = timeSec;
    }
    if (!cropper.isStaticCrop()) {
        drawKeyframePath(cropper);
    }
    drawCropFrame(cropper, timeSec);
}

void CCropRenderer::drawCropFrame(CVideoCropper& cropper, double timeSec) {
    const bool cropping = cropper.isCropping();
    if (cropping) {
        cropper.applyCurrentNode();
    } else {
        cropper.applyAt(timeSec);
    }
    // The mask and the outline are drawn with different matrices, so each updateMatrices call has
    // to stay ahead of its own draw.
    cropper.updateMatrices(width(), height(), true);
    drawOutsideMask(cropper, 0, 0, 0, 0.5f);
    cropper.updateMatrices(width(), height(), false);
    if (cropping) {
        drawRectOutline(cropper, 1, 1, 1, 1, 2.0f);
    } else {
        drawRectOutline(cropper, 1.0f, 0.7882f, 0.0549f, 1, 2.0f);
    }
    // Runs before the early return, so the drag areas follow the window even when no handles are
    // drawn.
    cropper.updateDragAreas();
    if (!cropping) {
        return;
    }
    std::vector<DragArea> areas = cropper.getCornerAreas();
    const std::vector<DragArea> edgeAreas = cropper.getEdgeAreas();
    areas.insert(areas.end(), edgeAreas.begin(), edgeAreas.end());
    for (const DragArea& area : areas) {
        drawDot(area.x, area.y, kHandlePoints * scale(), 1.0f, 0.7412f, 0.0f);
    }
}

void CCropRenderer::drawKeyframePath(const CVideoCropper& cropper) {
    std::vector<PathNode> nodes;
    for (const auto& [time, node] : cropper.getDynamicNodes()) {
        // Compared with the last node kept, so of several key frames closer than the tolerance the
        // first one stays. Marker numbers count the kept nodes.
        if (!nodes.empty() && std::abs(time - nodes.back().time) <= kCropTimeEpsilon) {
            continue;
        }
        nodes.push_back({time, node.posX, node.posY});
    }
    if (nodes.size() < 2) {
        return;
    }
    double chosenTime = -1.0;
    const CropNode* chosen = cropper.getChosenNode(chosenTime);
    int current = -1;
    // With no chosen key frame the loop does not run, current stays -1 and every node gets a plain
    // marker.
    for (size_t i = 0; chosen != nullptr && i < nodes.size(); ++i) {
        if (std::abs(nodes[i].time - chosenTime) <= kCropTimeEpsilon) {
            current = static_cast<int>(i);
            break;
        }
    }
    for (size_t i = 1; i < nodes.size(); ++i) {
        drawLine(true, nodes[i - 1].x, nodes[i - 1].y, nodes[i].x, nodes[i].y, c255(245), c255(195), c255(42), 1.0f,
                 2.0f);
    }
    const double markerRadius = kMarkerPoints * scale();
    const double ringRadius = kMarkerRingPoints * scale();
    for (size_t i = 0; i < nodes.size(); ++i) {
        // The chosen node is left for the end, so its cross and marker lie over its neighbours.
        if (static_cast<int>(i) == current) {
            continue;
        }
        drawDot(nodes[i].x, nodes[i].y, markerRadius, c255(26), c255(26), c255(26));
        drawRing(nodes[i].x, nodes[i].y, ringRadius, 1, 1, 1);
        drawNumber(static_cast<int>(i) + 1, nodes[i].x, nodes[i].y, 1, 1, 1);
    }
    if (current < 0) {
        return;
    }
    const PathNode& node = nodes[static_cast<size_t>(current)];
    // The white cross is 3 wide and the blue one over it 1 wide, which leaves a white border of 1
    // on both sides.
    drawCross(node.x, node.y, kCrossArmPixels, 1, 1, 1, 1, 3.0f);
    drawCross(node.x, node.y, kCrossArmPixels, c255(54), c255(119), c255(232), 1, 1.0f);
    drawDot(node.x, node.y, markerRadius, 0.0f, 1.0f, c255(89));
    drawRing(node.x, node.y, ringRadius, 1, 1, 1);
    drawNumber(current + 1, node.x, node.y, 0, 0, 0);
}
