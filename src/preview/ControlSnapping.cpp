/*
 * Compares points of a rectangle with snap lines and shifts the rectangle when one lies within
 * reach. The results of snapLines and snapReach feed both snapMove and snapResize. Positions are
 * fractions of the canvas, so equal distances on screen are different numbers in x and y unless
 * the canvas is square.
 */
#include "preview/ControlSnapping.h"

#include <cmath>
#include <utility>

#include "preview/CGLCtrlMgr.h"
#include "vfilter/CVideoTransformer.h"

namespace {

constexpr double kControlSnappingTiny = 0.000001;

}  // namespace

std::vector<SnapLine> snapLines(const CGLCtrlMgr& mgr) {
    std::vector<SnapLine> lines;
    for (const RefLine& line : mgr.getRefLines()) {
        lines.push_back({line.isHorizontal, line.value});
    }
    lines.push_back({false, 0.0});
    lines.push_back({false, 1.0});
    lines.push_back({true, 0.0});
    lines.push_back({true, 1.0});
    return lines;
}

SnapReach snapReach(const CGLCtrlMgr& mgr, double points, double scale) {
    int width = 0;
    int height = 0;
    mgr.getDeviceSize(&width, &height);
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    mgr.getCanvasSize(&canvasWidth, &canvasHeight);
    if (height <= 0 || canvasWidth <= 0 || canvasHeight <= 0) {
        // Zero reach fails the strict less-than tests below, so nothing snaps.
        return {};  // no view: nothing is in reach
    }
    // With 10 points, scale 1, a view height of 500 and a 1920 by 1080 canvas, reach is 0.02 in y
    // and 0.02 / 1.778 = 0.01125 in x.
    const double reach = points * scale / height;
    const double canvasAspect = static_cast<double>(canvasWidth) / canvasHeight;
    return {reach / canvasAspect + kControlSnappingTiny, reach + kControlSnappingTiny};
}

void snapMove(CVideoTransformer& transformer, const std::vector<SnapLine>& lines, SnapReach reach) {
    std::vector<std::pair<double, double>> points;
    for (const DragArea& corner : transformer.NormalizedRect::getCornerAreas()) {
        points.emplace_back(corner.x, corner.y);
    }
    const auto [cx, cy] = transformer.getCenter();
    points.emplace_back(cx, cy);
    double dx = 0.0;
    double dy = 0.0;
    bool snappedX = false;
    bool snappedY = false;
    for (const SnapLine& line : lines) {
        if (snappedX && snappedY) {
            break;
        }
        for (const auto& [x, y] : points) {
            if (!line.isHorizontal && !snappedX && std::abs(x - line.value) < reach.x) {
                dx = line.value - x;
                snappedX = true;
            } else if (line.isHorizontal && !snappedY && std::abs(y - line.value) < reach.y) {
                dy = line.value - y;
                snappedY = true;
            }
        }
    }
    transformer.setPos(cx + dx, cy + dy);
}

void snapResize(CVideoTransformer& transformer, int handle, const DragArea& anchorArea,
                const std::vector<SnapLine>& lines, SnapReach reach) {
    const DragArea dragged = transformer.getDragArea(handle);
    const DragArea anchor = transformer.getOppositeDragArea(handle);
    const std::vector<DragArea> points = transformer.getAdjacentCorners(handle);
    double mx = 0.0;
    double my = 0.0;
    for (const SnapLine& line : lines) {
        for (const DragArea& point : points) {
            // The first corner in reach settles this line, but a later line on the same axis
            // overwrites the offset.
            if (!line.isHorizontal && std::abs(point.x - line.value) < reach.x) {
                mx = line.value - point.x;
                break;
            }
            if (line.isHorizontal && std::abs(point.y - line.value) < reach.y) {
                my = line.value - point.y;
                break;
            }
        }
    }
    const double ddx = dragged.x - anchor.x;
    const double ddy = dragged.y - anchor.y;
    if (std::abs(ddx) < kControlSnappingTiny) {
        return;  // the handle moves straight up or down: no line through both to follow
    }
    // Anchor (0.2, 0.2) and handle (0.78, 0.49) give slope 0.5 and intercept 0.1; a corner 0.02
    // short of a vertical line then puts the handle at (0.8, 0.5).
    const double slope = ddy / ddx;
    const double intercept = anchor.y - anchor.x * slope;
    double x = 0.0;
    double y = 0.0;
    // The x offset wins when both axes have one, since the handle has a single target on the
    // slanted line. The y branch needs a height difference because it divides by the slope.
    if (std::abs(mx) >= kControlSnappingTiny) {
        x = dragged.x + mx;
        y = slope * x + intercept;
    } else if (std::abs(my) >= kControlSnappingTiny && std::abs(ddy) >= kControlSnappingTiny) {
        y = dragged.y + my;
        x = (y - intercept) / slope;
    } else {
        return;
    }
    transformer.dragResize(true, false, x, y, anchorArea);
}
