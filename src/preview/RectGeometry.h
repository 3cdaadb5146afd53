#pragma once
// The placement of a rectangle (centre, size, angle), saved when a drag begins so that a cancelled
// drag can put the rectangle back.

#include "geometry/NormalizedRect.h"

struct RectGeometry {
    double centerX = 0.5;
    double centerY = 0.5;
    double sizeX = 1.0;
    double sizeY = 1.0;
    double angle = 0.0;

    static RectGeometry of(const NormalizedRect& rect) {
        return {rect.centerPosX, rect.centerPosY, rect.sizeX, rect.sizeY, rect.angle};
    }
    void applyTo(NormalizedRect& rect) const {
        rect.centerPosX = centerX;
        rect.centerPosY = centerY;
        rect.sizeX = sizeX;
        rect.sizeY = sizeY;
        rect.angle = angle;
        rect.updateDragAreas();
    }
};
