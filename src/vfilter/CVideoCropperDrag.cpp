// Rotating, moving and resizing the current crop window. Geometry that must be true to pixels is
// done in stretched units, where a normalised x is multiplied by the pixel aspect P of the area the
// window lives in. A static window is kept inside the frame, a key-framed one is not.

#include <algorithm>
#include <cmath>
#include <vector>

#include "vfilter/CVideoCropper.h"

namespace {

// Turns, moves and resizes the crop window that is being edited. Each operation changes the
// current node, or for setRotateDegree the node at a time, works out geometry in the inherited
// rectangle, keeps the two in step and reports through changed(). Drags start from the window as
// it was at the press, so repeated pointer events do not add up errors. A resize runs once for the
// raw pointer and, for a corner handle with snapping on, again from the same start with the
// snapped point. The static window is shrunk or limited to stay inside the frame after a turn or
// resize.
constexpr double kVideoCropperDragEpsilon = 1e-6;
constexpr double kSnapPixels = 12.0;
constexpr double kDegPerRad = 180.0 / 3.14159265;
constexpr double kAxisLimit = 1000.0;

// Whole turns bring `angle` into (low, low + 360].
double intoTurn(double angle, double low) {
    while (angle <= low) {
        angle += 360.0;
    }
    while (angle > low + 360.0) {
        angle -= 360.0;
    }
    return angle;
}

// A position in stretched units, or in the turned system of resizeByHandle whose origin is the
// fixed corner.
struct Point {
    double x = 0.0;
    double y = 0.0;
};

}  // namespace

// Degrees handed out have the opposite sign of the stored angle; setRotateDegree negates them
// again. Without a node the result is 0.
double CVideoCropper::getRotateDegree(double t) {
    const CropNode* node = nodeAt(t);
    return node != nullptr ? -node->angle : 0.0;
}

// The time is ignored: the range depends only on whether the static window is current. Other
// windows may hold several turns, so their range is practically open.
void CVideoCropper::getRotateRange(double /*t*/, double& min, double& max) const {
    if (current == Current::Static) {
        min = 0.0;
        max = 360.0;
    } else {
        min = -2147483647.0;
        max = 2147483646.0;
    }
}

// Keeps the size from which setRotateDegree restarts its fit for the static window. Without a node
// at t an earlier saved size stays.
void CVideoCropper::rememberSize(double t) {
    if (const CropNode* node = nodeAt(t)) {
        savedSize = {node->sizeX, node->sizeY};
    }
}

void CVideoCropper::setRotateDegree(double t, double degree) {
    CropNode* node = nodeAt(t);
    if (node == nullptr) {
        return;
    }
    node->angle = -degree;
    if (isStatic(node)) {
        node->angle = intoTurn(node->angle, -360.0);
        // Fitting only ever shrinks, so each new angle starts from the remembered size; otherwise
        // turning back and forth would leave the window smaller each time.
        if (savedSize.first > 0.0 && savedSize.second > 0.0) {
            node->sizeX = savedSize.first;
            node->sizeY = savedSize.second;
        }
        loadRect(*node);
        fitRotatedCrop();
        storeRect(*node);
    }
    // The node at t need not be the current one, so the rectangle goes back to the window being
    // edited.
    reloadCurrent();
    changed();
}

// A repeated begin is ignored while an edit is open. Without a begin callback the flag is not set
// here, so endEdit then stays silent too, and the callbacks come in pairs.
void CVideoCropper::beginEdit() {
    if (editBeginCallback && !editing) {
        editBeginCallback(user, 1);
        editing = true;
    }
}

void CVideoCropper::endEdit(bool changedFlag) {
    if (editEndCallback && editing) {
        editEndCallback(user, 1, changedFlag);
        editing = false;
    }
}

void CVideoCropper::restoreWindow(const NormalizedRect& saved) {
    CropNode* node = currentNode();
    if (node == nullptr) {
        return;
    }
    node->posX = saved.centerPosX;
    node->posY = saved.centerPosY;
    node->sizeX = saved.sizeX;
    node->sizeY = saved.sizeY;
    node->angle = saved.angle;
    loadRect(*node);
    changed();
}

// Shrinks the rectangle around its unmoved centre until its corners lie within the source frame.
// The frame is convex, so corners inside mean the whole window is inside. Example with a square
// frame: a full-size window turned by 45 degrees has corners 0.707 from the centre, the sides are
// 0.5 away, and both sizes are multiplied by 0.707.
void CVideoCropper::fitRotatedCrop() {
    if (srcHeight <= 0) {
        return;
    }
    const double S = static_cast<double>(srcWidth) / srcHeight;
    const Point C{centerPosX * S, centerPosY};
    double bestDistance = -1.0;
    double factor = 1.0;
    for (const DragArea& corner : getCornerAreas()) {
        const Point P{corner.x * S, corner.y};
        std::vector<int> sides;
        if (P.x < 0.0) {
            sides.push_back(1);
        } else if (P.x > S) {
            sides.push_back(5);
        }
        if (P.y < 0.0) {
            sides.push_back(7);
        } else if (P.y > 1.0) {
            sides.push_back(3);
        }
        // A corner can lie beyond two sides at once; both are tried, since the nearer crossing
        // decides.
        for (const int side : sides) {
            Line edge;
            frameEdgeLine(side, S, edge);
            bool found = false;
            const auto hit = intersectLines(lineThrough(C.x, C.y, P.x, P.y), edge, found);
            if (!found) {
                continue;
            }
            const double d = distance(C.x, C.y, hit.first, hit.second);
            // All four corners are equally far from the centre in stretched units, so the shortest
            // distance to a side also gives the smallest factor.
            if (bestDistance < 0.0 || d < bestDistance) {
                bestDistance = d;
                const double reach = distance(C.x, C.y, P.x, P.y);
                factor = reach > 0.0 ? d / reach : 1.0;
            }
        }
    }
    if (bestDistance >= 0.0) {
        sizeX *= factor;
        sizeY *= factor;
        updateDragAreas();
    }
}

// The shifts are normalised but the reach is measured in view pixels. With a span of 1000, a
// corner at 0.008 is 8 pixels off and asks for -0.008; a centre at 0.505 asks for -0.005 and wins
// as the smaller shift. A shift of 0 stands for no snap.
void CVideoCropper::snapToEdges(double W, double H) {
    // Each axis: the corners' smallest shift onto a side, and the centre's onto a side or the middle.
    auto axis = [](const std::vector<double>& corners, double centre, double span) {
        double cornerShift = 0.0;
        for (const double v : corners) {
            double shift = 0.0;
            if (std::abs(v * span) < kSnapPixels) {
                shift = -v;
            } else if (std::abs(v * span - span) < kSnapPixels) {
                shift = 1.0 - v;
            }
            if (shift != 0.0 && (cornerShift == 0.0 || std::abs(shift) < std::abs(cornerShift))) {
                cornerShift = shift;
            }
        }
        double centreShift = 0.0;
        for (const double target : {0.0, 1.0, 0.5}) {
            if (std::abs((centre - target) * span) < kSnapPixels) {
                centreShift = target - centre;
                break;
            }
        }
        if (centreShift != 0.0 && (cornerShift == 0.0 || std::abs(centreShift) < std::abs(cornerShift))) {
            return centreShift;
        }
        return cornerShift;
    };
    // Corner positions are collected before the centre changes, so both axes are judged on the
    // same unsnapped window.
    std::vector<double> xs;
    std::vector<double> ys;
    for (const DragArea& corner : getCornerAreas()) {
        xs.push_back(corner.x);
        ys.push_back(corner.y);
    }
    centerPosX += axis(xs, centerPosX, W);
    centerPosY += axis(ys, centerPosY, H);
    updateDragAreas();
}

// Returns true when the window ended somewhere other than the requested centre, through snapping
// or the position limits, and not merely because it moved.
bool CVideoCropper::moveTo(double W, double H, double x, double y) {
    CropNode* node = currentNode();
    if (node == nullptr) {
        return false;
    }
    node->posX = x;
    node->posY = y;
    loadRect(*node);
    if (!isStatic(node)) {
        snapToEdges(W, H);
        storeRect(*node);
    }
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
    // Limits come after snapping, so a snap cannot carry the centre out of its allowed range. The
    // time -1 selects the current node.
    getPosRangeNormalized(-1.0, minX, maxX, minY, maxY);
    node->posX = std::min(std::max(node->posX, minX), maxX);
    node->posY = std::min(std::max(node->posY, minY), maxY);
    loadRect(*node);
    changed();
    return std::abs(node->posX - x) >= kVideoCropperDragEpsilon || std::abs(node->posY - y) >= kVideoCropperDragEpsilon;
}

// The new angle is the start angle plus the angle swept around the centre from the start point
// (x0, y0) to the pointer.
bool CVideoCropper::rotateByDrag(double a0, double w0, double h0, double x, double y, double x0, double y0) {
    CropNode* node = currentNode();
    if (node == nullptr) {
        return false;
    }
    loadRect(*node);
    const double k = areaAspect();
    const double cx = centerPosX;
    const double cy = centerPosY;
    const double a = std::atan2(y0 - cy, (x0 - cx) * k);
    // Turning the pointer back by the start direction makes the later atan2 yield the swept angle
    // directly, between -180 and 180 degrees.
    const auto [rx, ry] = rotateAround(true, (x - cx) * k, y - cy, 0.0, 0.0, -a);
    double phi = a0 + std::atan2(ry, rx) * kDegPerRad;
    const long long n = static_cast<long long>(std::trunc(phi));
    const long long rest = std::llabs(n) % 90;
    // Pulls angles near a quarter turn onto it. 88.4 gives a rest of 88 and (88.4 + 10) / 90
    // truncates to 1, so 90; 92.9 also becomes 90, while 87.9 is left alone.
    if ((rest >= 88 || rest <= 2) && phi != 0.0) {
        phi = std::trunc((phi + (phi > 0.0 ? 10.0 : -10.0)) / 90.0) * 90.0;
    }
    // The whole turns in the start angle, so that a key frame at 400 degrees keeps its extra turn:
    // b is 360 there.
    const double b = 360.0 * std::trunc(std::trunc(a0) / 360.0);
    if (isStatic(node)) {
        phi = intoTurn(phi, b - 360.0);
    } else {
        // The swept angle flips sign after half a turn. Taking the equivalent angle nearer to the
        // node's last one keeps the motion continuous: from 170, a swept -170 (start angle 0)
        // becomes 190.
        const double other = phi > a0 ? phi - 360.0 : phi + 360.0;
        if (std::abs(std::abs(other - node->angle) - std::abs(phi - node->angle)) >= kVideoCropperDragEpsilon &&
            std::abs(other - node->angle) < std::abs(phi - node->angle)) {
            phi = other;
        }
        while (phi <= b - 360.0) {
            phi += 360.0;
        }
        while (phi >= b + 360.0) {
            phi -= 360.0;
        }
    }
    angle = phi;
    // The size at the start of the drag is restored before each fit, so a static window grows back
    // when it is turned to an angle with more room.
    sizeX = w0;
    sizeY = h0;
    updateDragAreas();
    if (isStatic(node)) {
        fitRotatedCrop();
    }
    storeRect(*node);
    reloadCurrent();
    changed();
    return true;
}

void CVideoCropper::dragHandle(const NormalizedRect& start, int handle, double W, double H, bool keepRatio, double x,
                               double y, bool snap) {
    // Handle 8 is the rotation handle: it has no fixed corner, and the crop rotates by dragging
    // outside the window instead.
    if (currentNode() == nullptr || handle < 0 || handle > 7) {
        return;
    }
    // The first pass places the window at the raw pointer; snapDraggedCorner then reads the
    // resulting corner, which already respects ratio and limits.
    resizeByHandle(start, handle, keepRatio, x, y);
    if (snap && !isEdgeArea(handle)) {
        snapDraggedCorner(start, handle, W, H, keepRatio);
    }
}

// Needs a current node, which dragHandle has checked. The work is done in a system with the fixed
// corner at the origin and the window's sides along the axes, so the window is just the extents w
// and v in the positive quadrant.
void CVideoCropper::resizeByHandle(const NormalizedRect& start, int h, bool keepRatio, double x, double y) {
    CropNode* node = currentNode();
    loadRect(*node);
    const double P = areaAspect();
    const DragArea F = start.getFixedCorner(h);
    const int moving = getFixedCorner(F.index).index;
    // Each moving corner needs its own quarter turn to land in the positive quadrant. For corners
    // 2 and 6 this swaps the axes: w then measures the window's height and v its width.
    const double c = moving == 0 ? 180.0 : moving == 2 ? -90.0 : moving == 6 ? 90.0 : 0.0;
    const double r = c - angle;
    auto toFrame = [&](double px, double py) {
        const auto [fx, fy] = rotateAround(false, (px - F.x) * P, py - F.y, 0.0, 0.0, r);
        return Point{fx, fy};
    };
    const Point pointer = toFrame(x, y);
    const Point corner = toFrame(getDragArea(moving).x, getDragArea(moving).y);
    double w = pointer.x;
    double v = pointer.y;
    const bool staticNodeCurrent = isStatic(node);
    const auto [baseW, baseH] = pixelBase(node);
    // Lower bounds above zero stop a pointer dragged past the fixed corner from collapsing or
    // flipping the window.
    w = std::max(w, 2.0 / baseW);
    v = std::max(v, 2.0 / baseH);
    // A positive q is the w to v ratio to hold; zero or below means free. Half the width and half
    // the height of a 16:9 area give 16:9 here, not 1.
    double q = keepRatio ? (sizeY != 0.0 ? sizeX / sizeY * P : -1.0) : ratioOf(node->ratioMode, !staticNodeCurrent);
    if ((moving == 2 || moving == 6) && q > 0.0) {
        q = 1.0 / q;
    }
    const bool widthEdge = h == 1 || h == 7;
    const bool heightEdge = h == 3 || h == 5;
    if (q > 0.0) {
        if (widthEdge) {
            v = w / q;
        } else if (heightEdge) {
            w = v * q;
        } else {
            // A corner drag takes the smallest window of this ratio that reaches the pointer on
            // both axes: q = 2 with w = 0.4 and v = 0.3 gives 0.6 by 0.3.
            v = std::max(w / q, v);
            w = std::max(q * v, w);
        }
    } else if (widthEdge) {
        v = corner.y;
    } else if (heightEdge) {
        w = corner.x;
    }
    if (staticNodeCurrent) {
        // Limits by one corner point (X, Y) of the positive quadrant.
        auto limitBy = [&](double X, double Y) {
            // With a ratio, cutting one extent must cut the other. For q = 2, w = 0.8, v = 0.4 and
            // limits 0.5 and 0.3, w first drops to 0.6, then to 0.5, and v ends at 0.25.
            if (q > 0.0) {
                if (v > Y) {
                    w = q * Y;
                }
                if (w > X) {
                    w = X;
                    v = w / q;
                } else {
                    v = std::min(Y, v);
                }
            } else {
                w = std::min(w, X);
                v = std::min(v, Y);
            }
        };
        // Listed around the frame, so that neighbours in the array share a side; the loops below
        // rely on this order.
        const Point frame[4] = {toFrame(0.0, 0.0), toFrame(0.0, 1.0), toFrame(1.0, 1.0), toFrame(1.0, 0.0)};
        // The offset and truncation leave tolerance around quarter turns: -89.95 becomes -90 and
        // counts as parallel to the frame.
        const long long m = static_cast<long long>(std::trunc(angle - 0.1));
        if (m % 90 == 0) {
            double turn = std::fmod(r, 360.0);
            if (turn < 0.0) {
                turn += 360.0;
            }
            // Picks the frame corner that the moving corner heads for, as only that one bounds the
            // positive quadrant. The thresholds sit one degree below each quarter turn to allow
            // for inexact angles.
            const int index = turn > 359.0 ? 2 : turn > 269.0 ? 1 : turn > 179.0 ? 0 : turn > 89.0 ? 3 : 2;
            limitBy(frame[index].x, frame[index].y);
        } else {
            double axisX = kAxisLimit;
            double axisY = kAxisLimit;
            std::vector<Line> sides;
            for (int i = 0; i < 4; ++i) {
                const Point& a = frame[i];
                const Point& b = frame[(i + 1) % 4];
                sides.push_back(lineThrough(a.x, a.y, b.x, b.y));
                bool found = false;
                const auto onX = intersectLines(sides.back(), Line{0.0, 1.0, 0.0}, found);
                // Crossings at or behind the origin are ignored; otherwise a fixed corner lying on
                // a frame side would limit the window to nothing.
                if (found && onX.first > 1e-4) {
                    axisX = std::min(axisX, onX.first);
                }
                const auto onY = intersectLines(sides.back(), Line{1.0, 0.0, 0.0}, found);
                if (found && onY.second > 1e-4) {
                    axisY = std::min(axisY, onY.second);
                }
            }
            limitBy(axisX, axisY);
            std::vector<Point> chain;
            for (const Point& p : frame) {
                if (p.x > 0.0 && p.y > 0.0) {
                    chain.push_back(p);
                }
            }
            // With fewer than two frame corners in the quadrant, the axis crossings close the
            // chain, so the boundary runs from the v axis to the w axis.
            if (chain.size() < 2) {
                chain.insert(chain.begin(), Point{0.0, axisY});
                chain.push_back(Point{axisX, 0.0});
            }
            const double fixedV = v;
            const double fixedW = w;
            for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
                const Line link = lineThrough(chain[i].x, chain[i].y, chain[i + 1].x, chain[i + 1].y);
                bool found = false;
                // The window's free corner moves back along its diagonal to the frame side, which
                // scales both extents alike and so preserves a ratio.
                const auto hit = intersectLines(lineThrough(0.0, 0.0, w, v), link, found);
                if (!found || hit.first < 0.0 || hit.second < 0.0 || (hit.first >= w && hit.second >= v)) {
                    continue;
                }
                w = hit.first;
                v = hit.second;
                // An edge drag without a ratio keeps one dimension: slide along the side back to it.
                if (q <= 0.0 && widthEdge && fixedV - v >= kVideoCropperDragEpsilon && std::abs(link.a) >= kVideoCropperDragEpsilon) {
                    v = fixedV;
                    // Solves a*w + b*v + c = 0 for w. On the side w + v = 1, a window of 0.8 by
                    // 0.6 keeps v = 0.6 and gets w = 0.4.
                    w = -(link.b * v + link.c) / link.a;
                } else if (q <= 0.0 && heightEdge && fixedW - w >= kVideoCropperDragEpsilon && std::abs(link.b) >= kVideoCropperDragEpsilon) {
                    w = fixedW;
                    v = -(link.a * w + link.c) / link.b;
                }
            }
        }
    }
    // Undoes only the quarter turn to get the extents along the window's own axes; the signs
    // depend on the corner and are dropped.
    const auto [ux, uy] = rotateAround(false, w, v, 0.0, 0.0, -r - angle);
    // The full turn back gives the diagonal in the area's orientation. Half of it from the fixed
    // corner is the new centre, which keeps that corner in place.
    const auto [dx, dy] = rotateAround(false, w, v, 0.0, 0.0, -r);
    sizeX = std::abs(ux) / P;
    sizeY = std::abs(uy);
    centerPosX = F.x + dx / 2.0 / P;
    centerPosY = F.y + dy / 2.0;
    storeRect(*node);
    loadRect(*node);
    changed();
    lastDragArea = h;
}

// Looks for frame sides close to the corner that the first pass produced and resizes again towards
// the snapped point.
void CVideoCropper::snapDraggedCorner(const NormalizedRect& start, int h, double /*W*/, double /*H*/,
                                      bool keepRatio) {
    const DragArea F = start.getFixedCorner(h);
    const DragArea dragged = getDragArea(getFixedCorner(F.index).index);
    const double x = dragged.x;
    const double y = dragged.y;
    const double threshold = dragAreas[h].pixelsToHeight(kSnapPixels) + kVideoCropperDragEpsilon;
    bool hasX = false;
    bool hasY = false;
    double snapX = 0.0;
    double snapY = 0.0;
    for (const double side : {0.0, 1.0}) {
        if (std::abs(side - x) < threshold) {
            snapX = side - x;
            hasX = true;
        }
    }
    for (const double side : {0.0, 1.0}) {
        if (std::abs(side - y) < threshold) {
            snapY = side - y;
            hasY = true;
        }
    }
    const bool nearX = std::abs(x - F.x) < kVideoCropperDragEpsilon;
    const bool nearY = std::abs(y - F.y) < kVideoCropperDragEpsilon;
    double px = x;
    double py = y;
    // With a ratio only one axis can snap, and if both sides are in reach the larger shift is
    // taken. The other coordinate follows the diagonal: fixed corner (0.2, 0.2) and dragged corner
    // (0.98, 0.59) snap to (1, 0.6).
    if (keepRatio && hasX && std::abs(snapX) > std::abs(snapY)) {
        // Returning here avoids a division by almost zero and leaves the window of the first pass.
        if (nearX) {
            return;
        }
        px = x + snapX;
        py = F.y + (y - F.y) * (px - F.x) / (x - F.x);
    } else {
        if (!keepRatio && hasX) {
            if (nearX) {
                return;
            }
            px = x + snapX;
        }
        if (hasY) {
            if (nearX || nearY) {
                return;
            }
            py = y + snapY;
            if (keepRatio) {
                px = F.x + (x - F.x) * (py - F.y) / (y - F.y);
            }
        }
    }
    // Going through the full resize again holds the snapped window to the same ratio and frame
    // limits.
    resizeByHandle(start, h, keepRatio, px, py);
}
