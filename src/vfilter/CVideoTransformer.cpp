/*
 * Places a clip's picture on the canvas and draws it there. The placement is a centre and a size
 * in fractions of the canvas plus an angle in degrees, and a negative size means mirrored on that
 * axis. Edits change these numbers and then rebuild the handle points with updateDragAreas;
 * clamping and dragging read those points, so they must be current before the next edit. Rendering
 * works on a per-thread copy, picks a scaling program, draws the source into a canvas-sized
 * texture and redraws the edges of a slanted picture. The JSON methods store and restore the
 * placement with the fade settings.
 */
#include "vfilter/CVideoTransformer.h"

#include <algorithm>
#include <cmath>

#include "frame/FrameNode.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/VideoTexture.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/PropertyJson.h"

namespace {

// One tolerance serves canvas fractions, degrees and seconds alike.
constexpr double kVideoTransformerEpsilon = 1e-6;
constexpr double kVideoTransformerPi = 3.14159265;
// Smallest extent a shape-keeping drag leaves when flipping is not allowed, so that the picture
// never collapses to nothing. A positive minSize.first replaces it for corner drags.
constexpr double kMinDragExtent = 0.001;
// Smallest extent, as a fraction of the canvas, that a free drag leaves on an axis it moves.
constexpr double kFreeMinExtent = 0.02;

// Never returns 0: zero and tiny negatives count as positive, so a length multiplied by it cannot
// vanish. -0.5 gives -1, while 0 and -1e-7 give 1.
double signOf(double value) {
    return value > -kVideoTransformerEpsilon ? 1.0 : -1.0;
}

bool videoTransformerNear(double a, double b) {
    return std::abs(a - b) <= kVideoTransformerEpsilon;
}

// Whether an angle is a whole multiple of 90 degrees.
bool isQuarterTurn(double angleDeg) {
    // The sign is dropped first, so -90 passes as 90 does, and 0 passes too. 45 fails on the
    // remainder, 90.5 on the fraction.
    double whole = 0.0;
    const double fraction = std::modf(std::abs(angleDeg), &whole);
    return fraction < kVideoTransformerEpsilon && std::fmod(whole, 90.0) == 0.0;
}

}  // namespace

GLuint CVideoTransformer::getProgram() const {
    return CBaseTransform::getProgramForMode(CBaseTransform::Linear);
}

// ---- sizes ---------------------------------------------------------------------------------------

std::pair<double, double> CVideoTransformer::fitPixelSize(double sw, double sh, double tw, double th) {
    // An empty side has no aspect ratio; returning the source size keeps the divisions below away
    // from zero.
    if (sw <= 0.0 || sh <= 0.0 || tw <= 0.0 || th <= 0.0) {
        return {sw, sh};
    }
    const double sourceAspect = sw / sh;
    // The relatively wider side touches first. 1920x1080 into 1080x1920: 1.78 > 0.56, so the
    // result is 1080x607.5. 1080x1920 into 1920x1080 takes the full height instead and becomes
    // 607.5x1080.
    if (sourceAspect > tw / th) {
        return {tw, tw / sourceAspect};
    }
    return {sourceAspect * th, th};
}

// The fitted size as fractions of the canvas: 1920x1080 on a 1080x1920 canvas gives (1, 0.316).
// Before a canvas is known it answers the full canvas, (1, 1).
std::pair<double, double> CVideoTransformer::getFitSize() const {
    if (targetWidth <= 0 || targetHeight <= 0) {
        return {1.0, 1.0};
    }
    const auto [fw, fh] = fitPixelSize(srcWidth, srcHeight, targetWidth, targetHeight);
    return {fw / targetWidth, fh / targetHeight};
}

void CVideoTransformer::setBaseInfo(bool onOverlay, int sourceWidth, int sourceHeight,
                                    std::pair<int, int> canvasSize, bool fit) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || canvasSize.first <= 0 || canvasSize.second <= 0) {
        return;  // nothing can be placed on an empty picture or canvas
    }
    setSizes(sourceWidth, sourceHeight, canvasSize.first, canvasSize.second, fit);
    valid = true;
    overlay = onOverlay;
    // An overlay starts at half the size setSizes gave it. The handles are rebuilt because the
    // size changed after that call.
    if (overlay) {
        sizeX /= 2.0;
        sizeY /= 2.0;
        updateDragAreas();
    }
    // The listener hears only of the first placement; later calls replace the sizes without
    // calling it.
    if (!baseInfoInited) {
        callChanged();
    }
    baseInfoInited = true;
}

// Swaps in a source of another size while keeping centre, angle, mirroring and the scale relative
// to the fitted size. On a 1920x1080 canvas, a 1920x1080 source at size (0.5, 0.5) has ratio 0.5;
// a 1080x1080 source fits at (0.5625, 1) and so ends at (0.281, 0.5).
void CVideoTransformer::setSourceSize(int width, int height) {
    if (width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0) {
        return;
    }
    // The old fit must be read before setSizes replaces the source size. A zero fit, as before any
    // source is set, counts as ratio 1.
    const auto [oldFitX, oldFitY] = getFitSize();
    const double ratioX = oldFitX != 0.0 ? sizeX / oldFitX : 1.0;
    const double ratioY = oldFitY != 0.0 ? sizeY / oldFitY : 1.0;
    const double cx = centerPosX;
    const double cy = centerPosY;
    const double keptAngle = angle;
    const bool keptOverlay = overlay;
    // Whatever placement setSizes leaves is overwritten below with the kept values.
    setSizes(width, height, targetWidth, targetHeight, true);
    valid = true;
    if (!baseInfoInited) {
        callChanged();
        baseInfoInited = true;
    }
    centerPosX = cx;
    centerPosY = cy;
    angle = keptAngle;
    const auto [fitX, fitY] = getFitSize();
    sizeX = fitX * ratioX;
    sizeY = fitY * ratioY;
    overlay = keptOverlay;
    updateDragAreas();
    callChanged();
}

void CVideoTransformer::setCanvasSize(std::pair<int, int> canvasSize, double scale) {
    const auto [newWidth, newHeight] = canvasSize;
    if (newWidth <= 0 || newHeight <= 0) {
        return;
    }
    const double oldWidth = targetWidth;
    const double oldHeight = targetHeight;
    // An unchanged canvas still calls the listener, though nothing moves.
    if (newWidth == targetWidth && newHeight == targetHeight) {
        callChanged();
        return;
    }
    const double newAspect = static_cast<double>(newWidth) / newHeight;
    // With the same aspect, 1920x1080 to 1280x720 for instance, the fractions describe the same
    // picture, so only the pixel size is stored and the listener is not called.
    if (oldHeight > 0.0 && videoTransformerNear(newAspect, oldWidth / oldHeight)) {
        targetWidth = newWidth;
        targetHeight = newHeight;
        return;
    }
    // Turns the offset from the canvas centre into old pixels, scales it and divides by the new
    // size. From width 1920 to 1080 at scale 1, a centre of 0.75 becomes 0.25 * 1920 / 1080 + 0.5
    // = 0.944, and a width of 0.5 becomes 0.889. All four lines need the old size, so the new one
    // is stored after them.
    centerPosX = (centerPosX - 0.5) * oldWidth * scale / newWidth + 0.5;
    centerPosY = (centerPosY - 0.5) * oldHeight * scale / newHeight + 0.5;
    sizeX = oldWidth * sizeX * scale / newWidth;
    sizeY = oldHeight * sizeY * scale / newHeight;
    targetWidth = newWidth;
    targetHeight = newHeight;
    aspect = newAspect;
    updateDragAreas();
    callChanged();
}

// ---- callbacks and editing -------------------------------------------------------------------------

void CVideoTransformer::setCallbacks(void* userPointer, ChangedCallback changed, EditBeginsCallback begins,
                                     EditEndsCallback ends) {
    user = userPointer;
    changedCallback = std::move(changed);
    beginsCallback = std::move(begins);
    endsCallback = std::move(ends);
    // An edit still open under the old callbacks is dropped without its end being reported.
    editing = false;
}

void CVideoTransformer::clearCallbacks() {
    setCallbacks(nullptr, nullptr, nullptr, nullptr);
}

// Opens an edit once: repeated calls during a drag report a single beginning. Without a begin
// callback no edit opens, and then endEdit and notifyChanged do nothing.
void CVideoTransformer::beginEdit() {
    if (beginsCallback && !editing) {
        beginsCallback(user);
        editing = true;
    }
}

// Does nothing unless an edit is open, so the end callback runs at most once for each reported
// beginning.
void CVideoTransformer::endEdit(bool changed) {
    if (endsCallback && editing) {
        endsCallback(user, changed);
        editing = false;
    }
}

// Reports only while an edit is open, whereas callChanged reports whenever a listener is set.
void CVideoTransformer::notifyChanged() {
    if (editing) {
        callChanged();
    }
}

void CVideoTransformer::callChanged() {
    if (changedCallback) {
        changedCallback(user);
    }
}

// Compares with the upright, centred, fitted placement. The fitted size is positive, so a mirrored
// picture counts as changed.
bool CVideoTransformer::isChanged() const {
    const auto [fitX, fitY] = getFitSize();
    return !(videoTransformerNear(centerPosX, 0.5) && videoTransformerNear(centerPosY, 0.5) && videoTransformerNear(sizeX, fitX) && videoTransformerNear(sizeY, fitY) &&
             videoTransformerNear(angle, 0.0));
}

// ---- geometry --------------------------------------------------------------------------------------

void CVideoTransformer::setPos(double x, double y) {
    // The limits come from the handles of the present placement, so they are taken before the
    // centre moves.
    const auto [cx, cy] = clampCenter(x, y);
    centerPosX = cx;
    centerPosY = cy;
    updateDragAreas();
    callChanged();
}

void CVideoTransformer::setSize(double x, double y) {
    sizeX = x;
    sizeY = y;
    updateDragAreas();
    callChanged();
}

void CVideoTransformer::setAngle(double degrees) {
    // Corrects by one turn at most: 370 becomes 10 and -90 becomes 270, but 800 stays out of range
    // at 440. Unlike setPos and setSize, this does not call the listener.
    if (degrees > 360.0) {
        degrees -= 360.0;
    } else if (degrees < 0.0) {
        degrees += 360.0;
    }
    angle = degrees;
    updateDragAreas();
}

std::pair<double, double> CVideoTransformer::clampCenter(double x, double y) const {
    // Takes the base class's corner list; this class's own version adds one more point to the
    // four.
    const std::vector<DragArea> corners = NormalizedRect::getCornerAreas();
    double minX = 1.0;
    double minY = 1.0;
    double maxX = 0.0;
    double maxY = 0.0;
    for (const DragArea& corner : corners) {
        minX = std::min(minX, corner.x);
        minY = std::min(minY, corner.y);
        maxX = std::max(maxX, corner.x);
        maxY = std::max(maxY, corner.y);
    }
    return {std::min(centerPosX - minX + 1.0, std::max(centerPosX - maxX, x)),
            std::min(centerPosY - minY + 1.0, std::max(centerPosY - maxY, y))};
}

// Sets the angle from the direction between the centre and the given point. For a positive height,
// a point straight towards larger y means 0 degrees, one towards smaller x means 90.
bool CVideoTransformer::rotateTo(double x, double y) {
    const double vx = x - centerPosX;
    const double vy = y - centerPosY;
    if (std::abs(vx) < 1e-12 && std::abs(vy) < 1e-12) {
        return true;  // on the centre: no direction, the angle stays
    }
    // Multiplying by the aspect puts both axes in the same unit, without which the angle would be
    // skewed on a canvas that is not square. With vx at 0 the quotient is infinite and atan still
    // yields a quarter turn.
    double d = std::atan(vy / (aspect * vx)) * 180.0 / kVideoTransformerPi - 90.0;
    // atan cannot tell a direction from its opposite, so the half with negative vx is turned by
    // 180.
    if (vx < 0.0) {
        d += 180.0;
    }
    // With a negative height the picture's own y axis points the other way, so the same direction
    // means an angle half a turn further.
    if (sizeY < 0.0) {
        d += 180.0;
    }
    if (d < 0.0) {
        d += 360.0;
    } else if (d > 360.0) {
        d -= 360.0;
    }
    // Snaps to a quarter turn when less than 3 degrees away: 358 becomes 0 and 88 becomes 90,
    // while 87 stays.
    if (d < 3.0 || d > 357.0) {
        d = 0.0;
    } else if (d > 87.0 && d < 93.0) {
        d = 90.0;
    } else if (d > 177.0 && d < 183.0) {
        d = 180.0;
    } else if (d > 267.0 && d < 273.0) {
        d = 270.0;
    }
    angle = d;
    updateDragAreas();
    callChanged();
    return true;
}

// Holds a dragged point at the canvas edge when the fixed handle lies beyond that same edge;
// otherwise the whole span between the two could leave the canvas.
std::pair<double, double> CVideoTransformer::clampDragPoint(int grabbed, double x, double y) const {
    if (grabbed < 0 || grabbed > 7) {
        return {x, y};
    }
    // Handles 0 to 7 run round the picture, corners even and edge middles odd, so the opposite one
    // is four places on: 1 faces 5, and 6 faces 2.
    const DragArea& anchor = dragAreas[(grabbed + 4) % 8];
    if (videoTransformerNear(anchor.x, 0.5) && videoTransformerNear(anchor.y, 0.5)) {
        return {x, y};
    }
    const bool corner = grabbed % 2 == 0;
    // Sign of the diagonal's slope: from the centre, corners 0 and 4 lie along (width, height),
    // corners 2 and 6 along (width, -height).
    const double s = (grabbed == 0 || grabbed == 4) ? 1.0 : -1.0;
    const double cx = centerPosX;
    const double cy = centerPosY;
    // Pinning a corner also slides its other coordinate along the diagonal, so the shape is kept.
    // With centre (0.1, 0.5), size (0.4, 0.2) and corner 4, pinning x to 0 gives y = 0.5 - 0.1 *
    // 0.2 / 0.4 = 0.45.
    auto pinX = [&](double edge) {
        x = edge;
        if (corner && sizeX != 0.0) {
            y = cy + s * (edge - cx) * sizeY / sizeX;
        }
    };
    auto pinY = [&](double edge) {
        y = edge;
        if (corner && sizeY != 0.0) {
            x = cx + s * (edge - cy) * sizeX / sizeY;
        }
    };
    if (x < 0.0 && anchor.x < 0.0) {
        pinX(0.0);
    } else if (x > 1.0 && anchor.x > 1.0) {
        pinX(1.0);
    }
    // Tests y as pinX may have changed it, and for a corner this second pin can move x again.
    if (y < 0.0 && anchor.y < 0.0) {
        pinY(0.0);
    } else if (y > 1.0 && anchor.y > 1.0) {
        pinY(1.0);
    }
    return {x, y};
}

// Resizes with the handle `anchor` held still and the opposite one following (x, y). An edge
// handle changes one side; a corner scales both along the diagonal, so the shape stays. With
// `free` the point goes to resizeFree, which lets a corner change the shape.
void CVideoTransformer::dragResize(bool allowFlip, bool free, double x, double y, const DragArea& anchor) {
    if (anchor.index < 0 || anchor.index > 7) {
        return;
    }
    const int g = (anchor.index + 4) % 8;
    auto [px, py] = clampDragPoint(g, x, y);
    double ax = anchor.x;
    double ay = anchor.y;
    // A point level with the anchor would give a side of length zero, so the size is left alone.
    if (videoTransformerNear(px, ax) || videoTransformerNear(py, ay)) {
        return;
    }
    if (free) {
        resizeFree(g, px, py);
        return;
    }
    const double cx = centerPosX;
    const double cy = centerPosY;
    // Turns both points back about the centre, so that the rest can treat the picture as upright;
    // the new centre is turned forward again at the end.
    if (std::abs(angle) > kVideoTransformerEpsilon) {
        std::tie(ax, ay) = rotatePoint(ax, ay, cx, cy, -angle, -1.0);
        std::tie(px, py) = rotatePoint(px, py, cx, cy, -angle, -1.0);
    }
    const double a = aspect;
    const auto [fw, fh] = fitPixelSize(srcWidth, srcHeight, targetWidth, targetHeight);
    // The picture may cover at most 20 times its fitted area. A fit of (1, 0.5) allows an area of
    // 10, so at width 1 the height stops at 10.
    const double maxArea = 20.0 * (fw / targetWidth) * (fh / targetHeight);
    // From here x is multiplied by the aspect, so that both axes count in canvas heights and
    // lengths and angles are true.
    const double anchorX = ax * a;
    double dx = 0.0;
    double dy = 0.0;
    if (g == 3 || g == 7) {
        dy = py - ay;
        if (std::abs(dy * sizeX) > maxArea + kVideoTransformerEpsilon) {
            dy = maxArea / std::abs(sizeX) * signOf(dy);
        }
        // Without flipping, the moved edge stays on its own side of the anchor: for handle 7 a dy
        // of 0.02 becomes -0.001, for handle 3 a dy of -0.02 becomes 0.001.
        if (!allowFlip) {
            if (g == 7 && dy > -0.001001) {
                dy = -kMinDragExtent;
            } else if (g == 3 && dy < 0.001001) {
                dy = kMinDragExtent;
            }
        }
    } else if (g == 1 || g == 5) {
        dx = px * a - anchorX;
        // dx is in canvas heights here, so the area limit is multiplied by the aspect as well.
        if (std::abs(dx * sizeY) > maxArea * a + kVideoTransformerEpsilon) {
            dx = maxArea * a / std::abs(sizeY) * signOf(dx);
        }
        if (!allowFlip) {
            if (g == 1 && dx > -0.001001) {
                dx = -kMinDragExtent;
            } else if (g == 5 && dx < 0.001001) {
                dx = kMinDragExtent;
            }
        }
    } else {
        // The picture's shown width over its height, which fixes the slope of the diagonal. The
        // switch adds the quadrant: for a square picture corners 4, 2, 0 and 6 give 45, 135, 225
        // and 315 degrees.
        const double r = a * sizeX / sizeY;
        double phiDeg = 0.0;
        switch (g) {
            case 0: phiDeg = std::atan(1.0 / r) * 180.0 / kVideoTransformerPi + 180.0; break;
            case 2: phiDeg = std::atan(r) * 180.0 / kVideoTransformerPi + 90.0; break;
            case 4: phiDeg = std::atan(1.0 / r) * 180.0 / kVideoTransformerPi; break;
            default: phiDeg = std::atan(r) * 180.0 / kVideoTransformerPi + 270.0; break;
        }
        const double phi = degToRad(phiDeg);
        const double c = std::cos(phi);
        const double s = std::sin(phi);
        // Projects the drag onto the diagonal; movement across it is dropped, which is what keeps
        // the shape.
        double length = (px * a - anchorX) * c + (py - ay) * s;
        if (!allowFlip) {
            const double limit = minSize.first > 0.0 ? minSize.first : kMinDragExtent;
            // The grabbed corner relative to the anchor, unrotated and aspect-corrected.
            const double gx = (g == 0 || g == 2 ? -sizeX : sizeX) * a;
            const double gy = (g == 0 || g == 6 ? -sizeY : sizeY);
            // Where the grabbed corner now lies along that direction. It is negative when just one
            // axis is mirrored on corner 4, for instance, so the length is held on the side the
            // corner is really on, at least `limit` from the anchor.
            const double current = gx * c + gy * s;
            if (current > -kVideoTransformerEpsilon) {
                if (length < limit + kVideoTransformerEpsilon) {
                    length = limit;
                }
            } else if (length > -limit - kVideoTransformerEpsilon) {
                length = -limit;
            }
        }
        dx = length * c;
        dy = length * s;
        // The area is length squared times |s * c|, so the longest allowed length follows by a
        // square root. At 45 degrees with a limit of 10 it is sqrt(10 / 0.5) = 4.47, giving 3.16
        // by 3.16. A diagonal lying nearly along an axis is left out, as it would divide by almost
        // zero.
        if (std::abs(dx * dy) > maxArea * a + kVideoTransformerEpsilon && std::abs(s * c) > 1e-12) {
            length = std::sqrt(std::abs(maxArea * a / (s * c))) * signOf(length);
            dx = length * c;
            dy = length * s;
        }
    }
    // The new centre is midway between the anchor and the moved point. It is turned about the old
    // centre, the pivot used above; with another pivot the anchor would drift on a turned picture.
    const auto [ncx, ncy] = rotatePoint((anchorX + dx / 2.0) / a, ay + dy / 2.0, cx, cy, angle, -1.0);
    centerPosX = ncx;
    centerPosY = ncy;
    // Back to canvas fractions, with the sign each handle has relative to its anchor. Handles 0 to
    // 2 lie at smaller x on an unmirrored picture, so their dx is negated: dx = -0.8 at aspect 1.6
    // gives width 0.5. A point dragged past the anchor thus yields a negative size, a mirrored
    // picture.
    switch (g) {
        case 0: sizeX = -dx / a; sizeY = -dy; break;
        case 1: sizeX = -dx / a; break;
        case 2: sizeX = -dx / a; sizeY = dy; break;
        case 3: sizeY = dy; break;
        case 4: sizeX = dx / a; sizeY = dy; break;
        case 5: sizeX = dx / a; break;
        case 6: sizeX = dx / a; sizeY = -dy; break;
        default: sizeY = -dy; break;
    }
    updateDragAreas();
    callChanged();
}

// Sizes each moved axis on its own, with no shape kept, no flipping and no area limit. The handle
// opposite the grabbed one stays in place.
void CVideoTransformer::resizeFree(int grabbed, double x, double y) {
    if (grabbed < 0 || grabbed > 7) {
        return;
    }
    const double cx = centerPosX;
    const double cy = centerPosY;
    // These refer to the live handle table, so they are read before updateDragAreas rewrites it.
    const DragArea& anchorArea = dragAreas[(grabbed + 4) % 8];
    const DragArea& grabbedArea = dragAreas[grabbed];
    const auto [ax, ay] = rotatePoint(anchorArea.x, anchorArea.y, cx, cy, -angle, -1.0);
    const auto [gx, gy] = rotatePoint(grabbedArea.x, grabbedArea.y, cx, cy, -angle, -1.0);
    auto [px, py] = rotatePoint(x, y, cx, cy, -angle, -1.0);
    // An edge handle moves across its edge only; the other coordinate is put on the centre line.
    if (grabbed == 1 || grabbed == 5) {
        py = cy;
    } else if (grabbed == 3 || grabbed == 7) {
        px = cx;
    }
    // Keeps a moved extent on its present side and at least 0.02 long: 0.01 with a current 0.3
    // becomes 0.02, and 0.1 with a current -0.3 becomes -0.02.
    auto extent = [](double moved, double current) {
        const double sign = current < 0.0 ? -1.0 : 1.0;
        if (moved * sign < kFreeMinExtent) {
            return kFreeMinExtent * sign;
        }
        return moved;
    };
    const bool movesX = grabbed != 3 && grabbed != 7;
    const bool movesY = grabbed != 1 && grabbed != 5;
    const double ex = movesX ? extent(px - ax, gx - ax) : 0.0;
    const double ey = movesY ? extent(py - ay, gy - ay) : 0.0;
    // The sizes are stored as positive lengths on both axes; the direction held in ex and ey is
    // used only to find the middle.
    sizeX = movesX ? std::abs(ex) : std::abs(sizeX);
    sizeY = movesY ? std::abs(ey) : std::abs(sizeY);
    const double midX = movesX ? ax + ex / 2.0 : cx;
    const double midY = movesY ? ay + ey / 2.0 : cy;
    const auto [ncx, ncy] = rotatePoint(midX, midY, cx, cy, angle, -1.0);
    centerPosX = ncx;
    centerPosY = ncy;
    updateDragAreas();
    callChanged();
}

// Mirroring lives in the sign of the width. Taking the absolute value first makes the call
// repeatable: asking twice for a flip does not undo it. The listener is not called here, nor in
// setVFlip.
void CVideoTransformer::setHFlip(bool flip) {
    sizeX = flip ? -std::abs(sizeX) : std::abs(sizeX);
    updateDragAreas();
}

void CVideoTransformer::setVFlip(bool flip) {
    sizeY = flip ? -std::abs(sizeY) : std::abs(sizeY);
    updateDragAreas();
}

void CVideoTransformer::resetPos() {
    centerPosX = 0.5;
    centerPosY = 0.5;
    updateDragAreas();
}

void CVideoTransformer::resetFlip() {
    sizeX = std::abs(sizeX);
    sizeY = std::abs(sizeY);
    updateDragAreas();
}

// Returns to the fitted size but keeps each axis's sign, so a mirrored picture stays mirrored.
void CVideoTransformer::resetScale() {
    const auto [fitX, fitY] = getFitSize();
    sizeX = std::copysign(fitX, sizeX);
    sizeY = std::copysign(fitY, sizeY);
    updateDragAreas();
}

void CVideoTransformer::resetAngle() {
    angle = 0.0;
    updateDragAreas();
}

// Back to the centred, upright, unmirrored fit, and no longer valid. The overlay flag, the fades
// and baseInfoInited are not touched here.
void CVideoTransformer::reset() {
    resetFlip();
    centerPosX = 0.5;
    centerPosY = 0.5;
    const auto [fitX, fitY] = getFitSize();
    sizeX = fitX;
    sizeY = fitY;
    angle = 0.0;
    valid = false;
    updateDragAreas();
}

void CVideoTransformer::resetRect() {
    NormalizedRect::reset();
    updateDragAreas();
}

std::vector<DragArea> CVideoTransformer::getCornerAreas() const {
    return {dragAreas[0], dragAreas[2], dragAreas[4], dragAreas[6], dragAreas[8]};
}

// Centres the picture and fits it to the canvas with its shape kept: mode 1 fills the width, 2 the
// height, 0 the width unless that makes it too tall. Other modes only centre. Returns whether
// anything changed; the listener is not called.
bool CVideoTransformer::adapt(int fitMode) {
    bool changed = !(videoTransformerNear(centerPosX, 0.5) && videoTransformerNear(centerPosY, 0.5));
    // Fitting is worked out for upright and sideways pictures only, so any other angle is first
    // set to 0.
    if (!isQuarterTurn(angle)) {
        angle = 0.0;
        changed = true;
    }
    // Odd numbers of quarter turns leave 1: 90 and 270 degrees do, 0 and 180 do not.
    const double turns = std::fmod(std::round(std::abs(angle) / 90.0), 2.0);
    const bool sideways = turns == 1.0;  // 90 or 270 degrees
    const double oldX = sizeX;
    const double oldY = sizeY;
    // (d, e): the displayed width and height fractions.
    double d = sideways ? sizeY : sizeX;
    double e = sideways ? sizeX : sizeY;
    centerPosX = 0.5;
    centerPosY = 0.5;
    if (std::abs(d) < 1e-12 || std::abs(e) < 1e-12) {
        updateDragAreas();
        return changed;  // a collapsed clip has no shape to fit
    }
    const double f = std::abs(d / e);
    const double tw = targetWidth;
    const double th = targetHeight;
    // Turned sideways, sizeY still counts in canvas heights but lies along the width, so filling
    // the width takes tw / th: 1.78 on a 1920x1080 canvas. The height takes th / tw, 0.56.
    const double fullWidth = sideways ? tw / th : 1.0;
    const double fullHeight = sideways ? th / tw : 1.0;
    double nd = std::abs(d);
    double ne = std::abs(e);
    if (fitMode == 1 || fitMode == 0) {
        nd = fullWidth;
        ne = nd / f;
    }
    // For mode 0 this is the second try. An upright size of (0.3, 0.6) has f = 0.5; full width
    // would need height 2, so it becomes height 1 and width 0.5.
    if (fitMode == 2 || (fitMode == 0 && ne > fullHeight + kVideoTransformerEpsilon)) {
        ne = fullHeight;
        nd = f * ne;
    }
    // Fitting used absolute sizes; the signs come back here so that mirroring survives.
    d = std::copysign(nd, d);
    e = std::copysign(ne, e);
    sizeX = sideways ? e : d;
    sizeY = sideways ? d : e;
    if (!videoTransformerNear(sizeX, oldX) || !videoTransformerNear(sizeY, oldY)) {
        changed = true;
    }
    updateDragAreas();
    return changed;
}

// ---- overlay animation -----------------------------------------------------------------------------

void CVideoTransformer::setFadeDuration(bool fadeIn, double seconds) {
    double& mine = fadeIn ? fadeInDuration : fadeOutDuration;
    double& other = fadeIn ? fadeOutDuration : fadeInDuration;
    mine = seconds;
    // The two fades must not overlap, and the one just set wins. In a block of 5 seconds, setting
    // 4 cuts an opposite fade of 2 down to 1; setting 6 cuts it to 0, and the 6 itself is kept.
    if (mine + other > blockDuration + kVideoTransformerEpsilon) {
        other = std::max(0.0, blockDuration - mine);
    }
}

void CVideoTransformer::setFadeDirection(bool fadeIn, int direction, bool* isDefault) {
    (fadeIn ? fadeInDirect : fadeOutDirect) = direction;
    reportDefault(isDefault, direction == kNoFade);
}

int CVideoTransformer::getFadeDirection(bool fadeIn, bool* isDefault) const {
    const int direction = fadeIn ? fadeInDirect : fadeOutDirect;
    reportDefault(isDefault, direction == kNoFade);
    return direction;
}

// The centre at `t` seconds into the block, moved towards a point outside the canvas during a
// fade. The stored centre is not changed.
std::pair<double, double> CVideoTransformer::animatedCenter(double t, const CGLPainter* painter) const {
    const double b = blockDuration;
    const bool entering = fadeInDirect != kNoFade && t < fadeInDuration - kVideoTransformerEpsilon;
    const bool leaving = fadeOutDirect != kNoFade && t > b - fadeOutDuration + kVideoTransformerEpsilon;
    // Only overlays move, and not the one the painter currently holds as its transformer, which is
    // drawn at its stored place.
    if (!(entering || leaving) || !overlay || (painter != nullptr && painter->getTransformer() == this)) {
        return {centerPosX, centerPosY};
    }
    // Should both fades be running, the entrance wins.
    const int direction = entering ? fadeInDirect : fadeOutDirect;
    const double sx = std::abs(sizeX);
    const double sy = std::abs(sizeY);
    double tx = 0.0;
    double ty = 0.0;
    // Each target puts an upright picture just past one canvas corner, half its size beyond the
    // edges: 0 is low x and high y, 1 low and low, 2 high and high, 3 high x and low y.
    switch (direction) {
        case 0: tx = -sx / 2.0; ty = 1.0 + sy / 2.0; break;
        case 1: tx = -sx / 2.0; ty = -sy / 2.0; break;
        case 2: tx = 1.0 + sx / 2.0; ty = 1.0 + sy / 2.0; break;
        case 3: tx = 1.0 + sx / 2.0; ty = -sy / 2.0; break;
        default: break;
    }
    // p is how far the picture has arrived, 0 outside and 1 in place. Half a second into a 2
    // second entrance gives 0.25; at 9 seconds of a 10 second block with a 2 second exit it gives
    // 0.5.
    double p = 0.0;
    if (entering && fadeInDuration > kVideoTransformerEpsilon) {
        p = t / fadeInDuration;
    } else if (fadeOutDuration > kVideoTransformerEpsilon) {
        p = (b - t) / fadeOutDuration;
    }
    p = std::clamp(p, 0.0, 1.0);
    return clampCenter(centerPosX + (tx - centerPosX) * (1.0 - p), centerPosY + (ty - centerPosY) * (1.0 - p));
}

// ---- render ----------------------------------------------------------------------------------------

int CVideoTransformer::scaleProgramIndex(int ctrlMask, int width, int height, int canvasWidth,
                                         int canvasHeight) const {
    double shownWidth = 0.0;
    double shownHeight = 0.0;
    // Only the full mask shows the stored placement. For other masks render fits the whole picture
    // to the canvas, so the fitted size is what counts.
    if (ctrlMask == kCtrlMaskFull) {
        shownWidth = std::abs(sizeX) * canvasWidth;
        shownHeight = std::abs(sizeY) * canvasHeight;
    } else {
        std::tie(shownWidth, shownHeight) = fitPixelSize(width, height, canvasWidth, canvasHeight);
    }
    // Enlarging to more than double on either axis takes the bicubic program: 480x270 shown at
    // 1920x1080 does, 960x540 stays linear.
    return shownWidth > 2.0 * width || shownHeight > 2.0 * height ? CBaseTransform::BiCubicBSpline
                                                                   : CBaseTransform::Linear;
}

void CVideoTransformer::copyInto(CVideoTransformer& work) const {
    work = *this;
    // Assignment brings the callbacks along; dropping them keeps changes to the copy from reaching
    // the owner's listener.
    work.clearCallbacks();
}

bool CVideoTransformer::render(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo, GLuint quadVao,
                               VideoTexture* destination, VideoTexture* source, VideoTexture* /*background*/,
                               VideoTexture* /*scratch*/, FrameNode* node, int canvasWidth, int canvasHeight,
                               int& width, int& height) {
    const int index = scaleProgramIndex(ctrlMask, width, height, canvasWidth, canvasHeight);
    const GLuint program = CBaseTransform::getProgramForMode(index);
    if (program == 0 || canvasWidth <= 0 || canvasHeight <= 0) {
        return false;
    }
    // Each render thread places into its own working copy, so that rendering never changes this
    // transformer and a preview and an export never see each other's placement.
    thread_local CVideoTransformer work;
    // The copy outlives the call and still holds the last clip drawn on this thread, so its
    // callbacks and placement are cleared first.
    work.clearCallbacks();
    work.reset();
    if (ctrlMask == kCtrlMaskFull && baseInfoInited) {
        copyInto(work);
        const auto [x, y] = animatedCenter(node != nullptr ? node->blockTime : 0.0, painter);
        work.centerPosX = x;
        work.centerPosY = y;
        work.updateDragAreas();
    } else {
        // Without the full mask, or before any placement was set, the whole picture is fitted to
        // the canvas. The size is raised to at least 1, since an empty one has no aspect ratio.
        work.setSizes(std::max(1, width), std::max(1, height), canvasWidth, canvasHeight, true);
        work.valid = true;
        work.overlay = false;
    }
    // The matrices are built last, from the final centre and size.
    work.updateMatrices(canvasWidth, canvasHeight, false);
    // A picture of the canvas's size laid upright over the whole canvas maps texel for pixel: there
    // nearest sampling reads what linear filtering reads, and the placed picture is the source itself.
    constexpr double kExact = 1e-9;
    const bool texelForPixel =
        width == canvasWidth && height == canvasHeight && std::abs(work.sizeX - 1.0) < kExact &&
        std::abs(work.sizeY - 1.0) < kExact && std::abs(work.centerPosX - 0.5) < kExact &&
        std::abs(work.centerPosY - 0.5) < kExact && std::abs(std::remainder(work.angle, 360.0)) < kExact;
    // Returning false keeps the source as the current picture and spares a full pass.
    if (texelForPixel && index == CBaseTransform::Linear && isQuarterTurn(angle)) {
        return false;  // nothing to draw: the source already is the placed picture
    }
    {
        // The inner block ends the lock before redrawEdges, which takes the same lock; a
        // std::mutex must not be locked twice by one thread.
        const auto lock = lockSharedPrograms();
        glUseProgram(program);
        setMatrixUniform(program, "projection", work.projection);
        setMatrixUniform(program, "view", work.view);
        setMatrixUniform(program, "model", work.model);
        glUniform2f(glGetUniformLocation(program, "iResolution"), static_cast<float>(width),
                    static_cast<float>(height));
        if (!drawQuad(fbo, quadVao, program, canvasWidth, canvasHeight, source, destination,
                      index == CBaseTransform::Linear && !texelForPixel, false)) {
            return false;
        }
    }
    // Later passes work at the canvas size. It is written back only after the draw succeeded, so a
    // declined pass leaves the caller's size alone.
    width = canvasWidth;
    height = canvasHeight;
    // Edges of a slanted picture cross pixels at an angle, so they get a pass of their own; at
    // quarter turns they run along the pixel rows.
    if (!isQuarterTurn(angle)) {
        redrawEdges(painter, ctrlMask, fbo, destination, source, work, canvasHeight);
    }
    return true;
}

void CVideoTransformer::redrawEdges(CGLPainter* painter, int ctrlMask, FrameBufferObject* fbo,
                                    VideoTexture* destination, VideoTexture* source,
                                    const CVideoTransformer& placed, int canvasHeight) {
    // On failure the picture drawn before stands as it is, and render still reports success.
    if (!fbo->bind(destination, false, false, -1.0f, -1.0f, -1.0f, -1.0f)) {
        return;
    }
    // ONE and ZERO make the drawn colour and alpha replace what is there.
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_BLEND);
    if (ctrlMask == kCtrlMaskFull && painter != nullptr && source != nullptr && source->getTexture() != 0) {
        thread_local CVideoTransformer edges;
        placed.copyInto(edges);
        // Grows the picture by 1.4 pixels in all on each axis, 0.7 per side. Dividing by the
        // aspect turns a fraction of the height into one of the width; on a canvas 1080 high, d is
        // about 0.0013. copysign makes mirrored sizes grow outwards too.
        const double d = 1.4 / canvasHeight;
        edges.sizeY += std::copysign(d, edges.sizeY);
        edges.sizeX += std::copysign(d / edges.aspect, edges.sizeX);
        edges.updateDragAreas();
        // The bands are laid out in the canvas; the painter draws for its own viewport description.
        const int oldWidth = painter->width();
        const int oldHeight = painter->height();
        const double oldScale = painter->scale();
        painter->setViewport(destination->getWidth(), destination->getHeight(), oldScale);
        {
            const auto lock = lockSharedPrograms();
            painter->drawRectEdges(edges, source->getTexture());
        }
        // The painter belongs to the caller, so its own viewport is put back after the draw.
        painter->setViewport(oldWidth, oldHeight, oldScale);
    }
    // Leaves blending off with the usual alpha function set, whatever the state was on entry.
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    fbo->unbind(true);
}

// ---- JSON ------------------------------------------------------------------------------------------

rapidjson::Value CVideoTransformer::writeJson(rapidjson::Document::AllocatorType& allocator) const {
    rapidjson::Value object = writeEnvelope(allocator);
    rapidjson::Document rect;
    serializeRect(rect, true);
    rapidjson::Value rectData;
    // `rect` owns its memory and ends with this method, so its content is copied into the caller's
    // allocator.
    rectData.CopyFrom(rect, allocator);
    object.AddMember("rectData", rectData, allocator);
    object.AddMember("overlay", overlay, allocator);
    object.AddMember("fadeInDuration", fadeInDuration, allocator);
    object.AddMember("fadeOutDuration", fadeOutDuration, allocator);
    object.AddMember("fadeInDirect", fadeInDirect, allocator);
    object.AddMember("fadeOutDirect", fadeOutDirect, allocator);
    object.AddMember("baseInfoInited", baseInfoInited, allocator);
    return object;
}

void CVideoTransformer::writeJson(rapidjson::Document& doc) {
    rapidjson::Value object = writeJson(doc.GetAllocator());
    // Assigning a rapidjson value moves it. The object was built with this document's allocator,
    // so its memory lives as long as the document does.
    static_cast<rapidjson::Value&>(doc) = object;
}

int CVideoTransformer::readJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    using namespace property_json;
    // Everything is read into locals first, so that a missing or mistyped member leaves this
    // transformer as it was.
    const auto rect = value.FindMember("rectData");
    bool overlayRead = false;
    double fadeIn = 0.0;
    double fadeOut = 0.0;
    int directIn = kNoFade;
    int directOut = kNoFade;
    bool inited = baseInfoInited;
    if (rect == value.MemberEnd() || !rect->value.IsObject() || !readBool(value, "overlay", overlayRead) ||
        !readDouble(value, "fadeInDuration", fadeIn) || !readDouble(value, "fadeOutDuration", fadeOut) ||
        !readInt(value, "fadeInDirect", directIn) || !readInt(value, "fadeOutDirect", directOut) ||
        !readOptionalBool(value, "baseInfoInited", inited)) {
        return -1;
    }
    // Comes after the checks above because it stores what it reads; run earlier, a later failure
    // would leave a half-read filter.
    if (readEnvelope(value) != 0) {
        return -1;
    }
    NormalizedRect::readJson(rect->value);
    overlay = overlayRead;
    fadeInDuration = fadeIn;
    fadeOutDuration = fadeOut;
    fadeInDirect = directIn;
    fadeOutDirect = directOut;
    baseInfoInited = inited;
    // The handles must follow the placement just read. Loading does not call the listener.
    updateDragAreas();
    return 0;
}
