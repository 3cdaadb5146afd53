/*
 * Keeps a rotatable rectangle in coordinates where the target spans 0 to 1 both ways, and derives
 * its handles, hit tests, matrices and JSON from centre, size and angle. Handles 0 to 7 run from
 * the top-left corner down the left side and on around, corners even and edge middles odd; 8 is
 * the extra handle beyond the bottom edge, and index 9 in a result means none. The handles are
 * stored, not computed on demand, so updateDragAreas has to run after a change of geometry and
 * before they are queried. The static helpers at the end are plain geometry that touches no
 * rectangle.
 */
#include "geometry/NormalizedRect.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <glm/gtc/matrix_transform.hpp>

namespace {

constexpr double kNormalizedRectPi = 3.14159265;
constexpr float kRadPerDeg = 0.017453292f;
constexpr double kEpsilon = 1e-6;
constexpr double kRotateHandlePoints = 20.0;

// Hit-test order: the handle dragged last and its neighbours first.
const std::vector<int>& PreferredOrder(int last) {
    static const std::vector<int> kOrders[8] = {
        {0, 1, 2, 7, 6}, {1, 2, 0}, {2, 1, 0, 3, 4}, {3, 2, 4},
        {4, 5, 6, 3, 2}, {5, 4, 6}, {6, 5, 4, 7, 0}, {7, 0, 6},
    };
    return kOrders[last];
}

// Leaves `out` as it was when the member is missing, not an integer or not above zero, so a
// partial object changes only what it holds. 1920.0 is refused, being stored as a double. `v` must
// be an object.
void ReadInt(const rapidjson::Value& v, const char* key, int& out) {
    const auto it = v.FindMember(key);
    if (it != v.MemberEnd() && it->value.IsInt() && it->value.GetInt() > 0) {
        out = it->value.GetInt();
    }
}

void ReadDouble(const rapidjson::Value& v, const char* key, double& out) {
    const auto it = v.FindMember(key);
    // IsNumber also accepts integers, so a centre written as 1 is read.
    if (it != v.MemberEnd() && it->value.IsNumber() && std::isfinite(it->value.GetDouble())) {
        out = it->value.GetDouble();
    }
}

void AddMember(rapidjson::Document& doc, const char* key, rapidjson::Value value) {
    // StringRef stores the pointer without copying the text, so `key` must outlive the document;
    // the string literals passed here do.
    doc.AddMember(rapidjson::StringRef(key), value, doc.GetAllocator());
}

}  // namespace

NormalizedRect::NormalizedRect() {
    for (int i = 0; i < 9; ++i) {
        // The index travels with each copy handed out, which is how a caller can tell which handle
        // it received.
        dragAreas[i].index = i;
    }
    dragAreas[8].shape = DragArea::ClosedHand;
}

void NormalizedRect::reset() {
    centerPosX = 0.5;
    centerPosY = 0.5;
    sizeX = 1.0;
    sizeY = 1.0;
    angle = 0.0;
    aspect = 1920.0 / 1080.0;
    srcWidth = 1920;
    srcHeight = 1080;
}

// Places the source centred and unrotated on the target. Without `fit` it keeps its pixel size, so
// 960 pixels on a 1920 target give a sizeX of 0.5. Source and target heights must not be zero, nor
// the target width.
void NormalizedRect::setSizes(int srcW, int srcH, int targetW, int targetH, bool fit) {
    srcWidth = srcW;
    srcHeight = srcH;
    targetWidth = targetW;
    targetHeight = targetH;
    aspect = static_cast<double>(targetW) / targetH;
    centerPosX = 0.5;
    centerPosY = 0.5;
    angle = 0.0;
    if (!fit) {
        sizeX = static_cast<double>(srcW) / targetW;
        sizeY = static_cast<double>(srcH) / targetH;
    } else {
        const double srcAspect = static_cast<double>(srcW) / srcH;
        // The target is wider than the source, so height limits the fit. A 1080x1920 source on a
        // 1920x1080 target has aspects 0.5625 and 1.7778, which gives sizeY 1 and sizeX about
        // 0.316.
        if (aspect > srcAspect) {
            sizeY = 1.0;
            sizeX = srcAspect / aspect;
        } else {
            sizeX = 1.0;
            sizeY = aspect / srcAspect;
        }
    }
    updateDragAreas();
}

void NormalizedRect::setViewSize(int width, int height, double scale) {
    for (int i = 0; i < 8; ++i) {
        dragAreas[i].setViewSize(width, height, scale);
    }
    // The resize cursors depend on the view's aspect, so they are picked again.
    updateDragAreas();
}

// Starts from the unrotated rectangle each time and turns the resize handles afterwards, so
// repeated calls do not add up the rotation. A negative size swaps the sides: handle 0 then lies
// right of or below the centre, and its cursor follows because it is chosen by position.
void NormalizedRect::updateDragAreas() {
    const double cx = centerPosX;
    const double cy = centerPosY;
    const double l = cx - sizeX / 2.0;
    const double r = cx + sizeX / 2.0;
    const double t = cy - sizeY / 2.0;
    const double b = cy + sizeY / 2.0;
    const double positions[8][2] = {{l, t}, {l, cy}, {l, b}, {cx, b}, {r, b}, {r, cy}, {r, t}, {cx, t}};
    for (int i = 0; i < 8; ++i) {
        dragAreas[i].x = positions[i][0];
        dragAreas[i].y = positions[i][1];
    }
    DragArea& rotate = dragAreas[8];
    // With a negative sizeY, `b` is the upper edge, so the offset changes sign as well to keep the
    // handle outside the rectangle.
    const double direction = sizeY < 0.0 ? -1.0 : 1.0;
    rotate.x = cx;
    rotate.y = b + rotate.pixelsToHeight(kRotateHandlePoints) * direction;
    for (DragArea* area : getResizeAreas()) {
        updateAreaShape(*area);
    }
}

void NormalizedRect::updateAreaShape(DragArea& area) {
    if (std::abs(angle) >= kEpsilon) {
        const auto [x, y] = rotatePoint(area.x, area.y, centerPosX, centerPosY, angle, -1.0);
        area.x = x;
        area.y = y;
    }
    // Must follow the rotation, since the cursor depends on where the handle ends up.
    area.updateShape(centerPosX, centerPosY);
}

void NormalizedRect::getSrcSize(int& width, int& height) const {
    width = srcWidth;
    height = srcHeight;
}

std::vector<DragArea> NormalizedRect::getCornerAreas() const {
    return {dragAreas[0], dragAreas[2], dragAreas[4], dragAreas[6]};
}

std::vector<DragArea> NormalizedRect::getEdgeAreas() const {
    return {dragAreas[3], dragAreas[7], dragAreas[1], dragAreas[5]};
}

// Gives pointers into this object, unlike the getters that return copies, so that updateDragAreas
// can change the handles in place.
std::array<DragArea*, 8> NormalizedRect::getResizeAreas() {
    return {&dragAreas[0], &dragAreas[2], &dragAreas[4], &dragAreas[6],
            &dragAreas[3], &dragAreas[7], &dragAreas[1], &dragAreas[5]};
}

DragArea NormalizedRect::getDragArea(int i) const {
    return (i >= 0 && i <= 8) ? dragAreas[i] : DragArea();
}

DragArea NormalizedRect::getOppositeDragArea(int i) const {
    if (i >= 0 && i < 8) {
        // Opposite handles are four steps apart on the ring of eight: 1, the left edge, gives 5,
        // the right edge, and 6 wraps round to 2.
        return dragAreas[(i + 4) % 8];
    }
    return i == 8 ? dragAreas[8] : DragArea();
}

// A corner that can stay put while handle `i` is dragged: the opposite corner for a corner, and
// for an edge one end of the opposite edge. Dragging 1 (left) thus gives 4 (bottom right), and 7
// (top) gives 2 (bottom left).
DragArea NormalizedRect::getFixedCorner(int i) const {
    switch (i) {
        case 0:
        case 1:
            return dragAreas[4];
        case 2:
            return dragAreas[6];
        case 3:
        case 4:
            return dragAreas[0];
        case 5:
        case 6:
        case 7:
            return dragAreas[2];
        case 8:
            return dragAreas[8];
        default:
            return DragArea();
    }
}

// The corners that lie on handle `i`: a corner gives itself, an edge its two ends, and any other
// index all four corners.
std::vector<DragArea> NormalizedRect::getAdjacentCorners(int i) const {
    switch (i) {
        case 0:
        case 2:
        case 4:
        case 6:
            return {dragAreas[i]};
        case 1:
            return {dragAreas[2], dragAreas[0]};
        case 3:
            return {dragAreas[2], dragAreas[4]};
        case 5:
            return {dragAreas[4], dragAreas[6]};
        case 7:
            return {dragAreas[0], dragAreas[6]};
        default:
            return getCornerAreas();
    }
}

// Unlike getAdjacentCorners, a corner here gives the two corners it shares a side with, not
// itself: 0 gives 2 and 6. An index outside 0 to 7 gives an empty list.
std::vector<int> NormalizedRect::getNeighbourCorners(int i) const {
    static const int kNeighbours[8][2] = {{2, 6}, {0, 2}, {0, 4}, {2, 4}, {6, 2}, {4, 6}, {4, 0}, {0, 6}};
    if (i < 0 || i > 7) {
        return {};
    }
    return {kNeighbours[i][0], kNeighbours[i][1]};
}

bool NormalizedRect::isEdgeArea(int i) {
    return i == 1 || i == 3 || i == 5 || i == 7;
}

namespace {

// Corners in the order 0, 2, 6, 4; `better` decides, so a later corner wins a tie.
template <typename Better>
DragArea PickCorner(const std::array<DragArea, 9>& areas, bool useX, Better better, double* value) {
    const int order[4] = {0, 2, 6, 4};
    DragArea best = areas[0];
    for (int i : order) {
        const double candidate = useX ? areas[i].x : areas[i].y;
        const double current = useX ? best.x : best.y;
        if (better(candidate, current)) {
            best = areas[i];
        }
    }
    if (value != nullptr) {
        *value = useX ? best.x : best.y;
    }
    return best;
}

}  // namespace

// In an unrotated rectangle of positive size, corners 0 and 2 share the smallest x; the `<=` makes
// the later one, 2, the answer. The other three searches settle ties the same way.
DragArea NormalizedRect::getMinXCorner(double* value) const {
    return PickCorner(
        dragAreas, true, [](double a, double b) { return a <= b; }, value);
}

DragArea NormalizedRect::getMinYCorner(double* value) const {
    return PickCorner(
        dragAreas, false, [](double a, double b) { return a <= b; }, value);
}

DragArea NormalizedRect::getMaxXCorner(double* value) const {
    return PickCorner(
        dragAreas, true, [](double a, double b) { return a >= b; }, value);
}

DragArea NormalizedRect::getMaxYCorner(double* value) const {
    return PickCorner(
        dragAreas, false, [](double a, double b) { return a >= b; }, value);
}

// Turns the point back by the angle instead of turning the rectangle, so a plain comparison with
// the half sizes is enough. Points exactly on the border are outside, and the sizes' signs do not
// matter.
bool NormalizedRect::containsPoint(double x, double y) const {
    double px = x;
    double py = y;
    if (std::abs(angle) >= kEpsilon) {
        std::tie(px, py) = rotatePoint(x, y, centerPosX, centerPosY, -angle, -1.0);
    }
    const double halfX = std::abs(sizeX) / 2.0;
    const double halfY = std::abs(sizeY) / 2.0;
    return centerPosX - halfX < px && px < centerPosX + halfX && centerPosY - halfY < py &&
           py < centerPosY + halfY;
}

DragArea NormalizedRect::findDragArea(double x, double y) const {
    // Keeps the index within the eight lists of PreferredOrder.
    if (lastDragArea < 0 || lastDragArea > 7) {
        return DragArea();
    }
    bool tried[9] = {};
    // Handles of a small rectangle overlap, and the first hit wins. After a drag of 2 the order is
    // 2, 1, 0, 3, 4 and then, from the second loop, 6, 7, 5, 8.
    for (int i : PreferredOrder(lastDragArea)) {
        tried[i] = true;
        if (dragAreas[i].contains(x, y)) {
            return dragAreas[i];
        }
    }
    for (int i : {6, 7, 0, 1, 2, 3, 4, 5, 8}) {
        if (!tried[i] && dragAreas[i].contains(x, y)) {
            return dragAreas[i];
        }
    }
    return DragArea();
}

// Rotates in units of the target's height: x is multiplied by the aspect first and divided by it
// at the end, since otherwise the rectangle would shear on a target that is not square. At 16:9,
// turning (1, 0.5) by 90 degrees around (0.5, 0.5) gives (0.5, 1.389). A negative `aspectRatio`
// selects the member `aspect`.
std::pair<double, double> NormalizedRect::rotatePoint(double x, double y, double cx, double cy,
                                                      double angleDeg, double aspectRatio) const {
    if (std::abs(angleDeg) < kEpsilon) {
        return {x, y};
    }
    const double a = aspectRatio < 0.0 ? aspect : aspectRatio;
    const double rad = degToRad(angleDeg);
    const double dx = (x - cx) * a;
    const double dy = y - cy;
    return {(std::cos(rad) * dx - std::sin(rad) * dy + cx * a) / a,
            std::cos(rad) * dy + std::sin(rad) * dx + cy};
}

void NormalizedRect::updateMatrices(double viewW, double viewH, bool cropMode) {
    const double viewAspect = std::max(viewW, 0.0001) / std::max(viewH, 0.0001);
    // Holds the size at least 0.0001 away from zero but keeps its sign: a mirrored rectangle stays
    // mirrored, and the divisions by `ft` below cannot hit zero.
    const double s = sizeX >= 0.0 ? std::max(sizeX, 0.0001) : std::min(sizeX, -0.0001);
    const double t = sizeY >= 0.0 ? std::max(sizeY, 0.0001) : std::min(sizeY, -0.0001);
    const float a = static_cast<float>(viewAspect);
    const float fs = static_cast<float>(s);
    const float ft = static_cast<float>(t);
    const float radians = static_cast<float>(angle) * kRadPerDeg;
    const glm::vec3 zAxis(0.0f, 0.0f, 1.0f);

    view = glm::lookAt(glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const float projectionAspect = cropMode ? fs * a / ft : a;
    // With a 90 degree field of view and the camera one unit away, the plane z = 0 shows y from -1
    // to 1 and x from -a to a outside crop mode. This is why offsets are doubled and x is
    // multiplied by the aspect.
    projection = glm::perspective(90.0f * kRadPerDeg, projectionAspect, 1.0f, 100.0f);

    const float dx = 2.0f * static_cast<float>(centerPosX - 0.5);
    const float dy = 2.0f * static_cast<float>(centerPosY - 0.5);
    if (!cropMode) {
        // The calls multiply on the right, so a vertex is scaled first, then rotated, then moved.
        model = glm::translate(glm::mat4(1.0f), glm::vec3(dx * a, dy, 0.0f));
        model = glm::rotate(model, radians, zAxis);
        model = glm::scale(model, glm::vec3(fs * a, ft, 1.0f));
    } else {
        // Crop mode does the reverse: it moves the crop's centre to the origin, enlarges and turns
        // back, so that the crop fills the view. Without rotation, a point `fs` right of the
        // centre lands at fs * a / ft, the very edge of the projection chosen above.
        model = glm::rotate(glm::mat4(1.0f), -radians, zAxis);
        model = glm::scale(model, glm::vec3(a / ft, 1.0f / ft, 1.0f));
        model = glm::translate(model, glm::vec3(-dx, -dy, 0.0f));
    }
}

// Replaces whatever the document held. Without `withGeometry` only the version and the pixel sizes
// are written.
void NormalizedRect::serializeRect(rapidjson::Document& doc, bool withGeometry) const {
    doc.SetObject();
    AddMember(doc, "version", rapidjson::Value(0));
    AddMember(doc, "srcWidth", rapidjson::Value(srcWidth));
    AddMember(doc, "srcHeight", rapidjson::Value(srcHeight));
    AddMember(doc, "targetWidth", rapidjson::Value(targetWidth));
    AddMember(doc, "targetHeight", rapidjson::Value(targetHeight));
    if (withGeometry) {
        AddMember(doc, "centerPosX", rapidjson::Value(centerPosX));
        AddMember(doc, "centerPosY", rapidjson::Value(centerPosY));
        AddMember(doc, "sizeX", rapidjson::Value(sizeX));
        AddMember(doc, "sizeY", rapidjson::Value(sizeY));
        AddMember(doc, "angle", rapidjson::Value(angle));
    }
}

void NormalizedRect::writeJson(rapidjson::Document& doc) {
    serializeRect(doc, true);
}

// Returns -1 and changes nothing when `value` is no object. Otherwise returns 0, even if members
// were missing or refused; those keep their current values.
int NormalizedRect::readJson(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    // Sizes must be positive (aspect divides by the target height); other forms are ignored.
    ReadInt(value, "srcWidth", srcWidth);
    ReadInt(value, "srcHeight", srcHeight);
    ReadInt(value, "targetWidth", targetWidth);
    ReadInt(value, "targetHeight", targetHeight);
    ReadDouble(value, "centerPosX", centerPosX);
    ReadDouble(value, "centerPosY", centerPosY);
    ReadDouble(value, "sizeX", sizeX);
    ReadDouble(value, "sizeY", sizeY);
    ReadDouble(value, "angle", angle);
    // Aspect is not stored in the JSON, and the handles rely on it when rotated, so it is derived
    // before they are updated.
    aspect = static_cast<double>(targetWidth) / targetHeight;
    updateDragAreas();
    return 0;
}

// Has no aspect correction, unlike rotatePoint, so x and y must already be in units of equal
// length. `radians` tells the unit of `angleValue`.
std::pair<double, double> NormalizedRect::rotateAround(bool radians, double x, double y, double cx, double cy,
                                                       double angleValue) {
    if (std::abs(angleValue) < kEpsilon) {
        return {x, y};
    }
    const double a = radians ? angleValue : degToRad(angleValue);
    return {cx + std::cos(a) * (x - cx) - std::sin(a) * (y - cy),
            cy + std::cos(a) * (y - cy) + std::sin(a) * (x - cx)};
}

double NormalizedRect::distance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

double NormalizedRect::degToRad(double deg) {
    return deg / 180.0 * kNormalizedRectPi;
}

double NormalizedRect::radToDeg(double rad) {
    return rad / kNormalizedRectPi * 180.0;
}

// The direction from the first point to the second, from -pi to pi. With y growing downwards,
// straight down is a positive quarter turn and straight up a negative one.
double NormalizedRect::directionRad(double x1, double y1, double x2, double y2) {
    return std::atan2(y2 - y1, x2 - x1);
}

double NormalizedRect::directionDeg(double x1, double y1, double x2, double y2) {
    return radToDeg(directionRad(x1, y1, x2, y2));
}

// The angle whose tangent is a / b. Opposite directions give the same result: (1, 1) and (-1, -1)
// both give an eighth of a turn. `a` is tested first, so two zeros give 0.
double NormalizedRect::slopeAngleRad(double a, double b) {
    if (std::abs(a) < kEpsilon) {
        return 0.0;
    }
    if (std::abs(b) < kEpsilon) {
        return 1.570796325;
    }
    return std::atan(a / b);
}

double NormalizedRect::slopeAngleDeg(double a, double b) {
    if (std::abs(a) < kEpsilon) {
        return 0.0;
    }
    if (std::abs(b) < kEpsilon) {
        return 90.0;
    }
    return radToDeg(std::atan(a / b));
}

// Coefficients of a * x + b * y + c = 0. Through (1, 0) and (3, 1) they are -1, 2 and 1. Two equal
// points give a = b = 0, which intersectLines reports as not found.
NormalizedRect::Line NormalizedRect::lineThrough(double x1, double y1, double x2, double y2) {
    return {y1 - y2, x2 - x1, x1 * y2 - y1 * x2};
}

// The sides of a frame of height 1 and the given width, numbered like the edge handles: x = 0, y =
// 1, x = width and y = 0. For another index `line` is left untouched.
bool NormalizedRect::frameEdgeLine(int edge, double width, Line& line) {
    switch (edge) {
        case 1:
            line = {1.0, 0.0, 0.0};
            return true;
        case 3:
            line = {0.0, 1.0, -1.0};
            return true;
        case 5:
            line = {1.0, 0.0, -width};
            return true;
        case 7:
            line = {0.0, 1.0, 0.0};
            return true;
        default:
            return false;
    }
}

// Solves the two equations by Cramer's rule. The lines x = 1.5 and y = 1, as {1, 0, -1.5} and {0,
// 1, -1}, have determinant 1 and meet at (1.5, 1).
std::pair<double, double> NormalizedRect::intersectLines(const Line& l1, const Line& l2, bool& found) {
    const double det = l1.a * l2.b - l2.a * l1.b;
    // Parallel or identical lines; the returned (0, 0) is only a filler, so `found` must be
    // checked first.
    if (std::abs(det) < kEpsilon) {
        found = false;
        return {0.0, 0.0};
    }
    found = true;
    return {(l1.b * l2.c - l2.b * l1.c) / det, (l2.a * l1.c - l1.a * l2.c) / det};
}
