#pragma once
// A tree node with a display rectangle for the user interface. The rectangle is not persisted.

#include "model/GraphicItem.h"

struct DisplayRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

class GraphicItemRegion : public GraphicItem {
public:
    GraphicItemRegion() = default;
    // A copy starts with a zero rectangle.
    GraphicItemRegion(const GraphicItemRegion& other) : GraphicItem(other) {}

    // Negative components leave the stored ones unchanged.
    void SetDisplayRect(double x, double y, double width, double height);
    const DisplayRect& GetDisplayRect() const { return rect_; }

private:
    DisplayRect rect_;
};
