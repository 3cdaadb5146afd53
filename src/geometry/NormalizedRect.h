#pragma once
// A rectangle that the user moves, resizes and rotates on the preview, in coordinates normalised to
// its target (0..1 across, a negative size meaning flipped), with its nine handles and the matrices a
// GL pass maps it with. Also the small plane-geometry helpers the drag code is written with.

#include <rapidjson/document.h>

#include <array>
#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "geometry/DragArea.h"

class NormalizedRect {
public:
    struct Line {  // a x + b y + c = 0
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
    };

    NormalizedRect();
    virtual ~NormalizedRect() = default;

    virtual void writeJson(rapidjson::Document& doc);
    // 0, or -1 when `value` is not an object (then nothing changes).
    virtual int readJson(const rapidjson::Value& value);
    virtual std::vector<DragArea> getCornerAreas() const;  // handles 0, 2, 4, 6
    virtual std::vector<DragArea> getEdgeAreas() const;    // handles 3, 7, 1, 5
    // Rotates one handle with the rectangle and picks its cursor.
    virtual void updateAreaShape(DragArea& area);

    void reset();
    void setSizes(int srcWidth, int srcHeight, int targetWidth, int targetHeight, bool fit);
    void setViewSize(int width, int height, double scale);
    void updateDragAreas();
    void serializeRect(rapidjson::Document& doc, bool withGeometry) const;

    std::pair<double, double> getCenter() const { return {centerPosX, centerPosY}; }
    std::pair<double, double> getSize() const { return {sizeX, sizeY}; }
    double getAngle() const { return angle; }
    void getSrcSize(int& width, int& height) const;

    std::array<DragArea*, 8> getResizeAreas();  // handles 0, 2, 4, 6, 3, 7, 1, 5
    DragArea getDragArea(int i) const;
    DragArea getOppositeDragArea(int i) const;
    DragArea getFixedCorner(int i) const;
    std::vector<DragArea> getAdjacentCorners(int i) const;
    std::vector<int> getNeighbourCorners(int i) const;
    static bool isEdgeArea(int i);
    DragArea getMinXCorner(double* value = nullptr) const;
    DragArea getMinYCorner(double* value = nullptr) const;
    DragArea getMaxXCorner(double* value = nullptr) const;
    DragArea getMaxYCorner(double* value = nullptr) const;

    bool containsPoint(double x, double y) const;
    DragArea findDragArea(double x, double y) const;
    // Rotation about (cx, cy) by `angleDeg` in target pixels; an aspect below 0 means the rectangle's own.
    std::pair<double, double> rotatePoint(double x, double y, double cx, double cy, double angleDeg,
                                          double aspectRatio) const;
    void updateMatrices(double viewWidth, double viewHeight, bool cropMode);

    // Plane geometry.
    static std::pair<double, double> rotateAround(bool radians, double x, double y, double cx, double cy,
                                                  double angle);
    static double distance(double x1, double y1, double x2, double y2);
    static double degToRad(double deg);
    static double radToDeg(double rad);
    static double directionDeg(double x1, double y1, double x2, double y2);
    static double directionRad(double x1, double y1, double x2, double y2);
    static double slopeAngleDeg(double a, double b);
    static double slopeAngleRad(double a, double b);
    static Line lineThrough(double x1, double y1, double x2, double y2);
    // The frame edge behind edge handle 1, 3, 5 or 7; false for any other handle.
    static bool frameEdgeLine(int edge, double width, Line& line);
    static std::pair<double, double> intersectLines(const Line& l1, const Line& l2, bool& found);

    std::array<DragArea, 9> dragAreas;
    int lastDragArea = 6;
    glm::mat4 projection{1.0f};
    glm::mat4 view{1.0f};
    glm::mat4 model{1.0f};
    int srcWidth = 1920;
    int srcHeight = 1080;
    int targetWidth = 1920;
    int targetHeight = 1080;
    double aspect = 1920.0 / 1080.0;
    double centerPosX = 0.5;
    double centerPosY = 0.5;
    double sizeX = 1.0;
    double sizeY = 1.0;
    double angle = 0.0;
};
