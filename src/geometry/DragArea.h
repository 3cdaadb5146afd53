#pragma once
// One handle of a movable rectangle: its position in normalised coordinates, the cursor shown over
// it, and the view in which it is hit-tested (a square of 5 points either way).

#include <cstdint>

struct DragArea {
    enum MouseShape : std::int32_t {
        ResizeVertical = 0,
        ResizeHorizontal = 1,
        ResizeDiagonalDown = 2,
        ResizeDiagonalUp = 3,
        OpenHand = 4,
        ClosedHand = 5,
        Move = 6,
        Arrow = 7,
        LineMoveHorizontal = 8,
        LineMoveVertical = 9,
        TextCursor = 10,
        Crosshair = 11,
    };

    DragArea() = default;

    void setViewSize(double width, double height, double scale);
    // True when (x, y) lies strictly within 5 points of the handle, in both directions.
    bool contains(double x, double y) const;
    // Picks the resize cursor from where the handle lies around (cx, cy).
    void updateShape(double cx, double cy);
    // `points` as a normalised height of the view.
    double pixelsToHeight(double points) const;
    double viewAspect() const;

    std::int32_t index = 9;  // 0-8; 9 means "no handle"
    MouseShape shape = Arrow;
    double x = 0.5;
    double y = 0.5;
    double viewWidth = 1920.0;
    double viewHeight = 1080.0;
    double scale = 1.0;
};
