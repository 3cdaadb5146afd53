/*
 * Updates the display rectangle component by component, ignoring negative values and changes of no
 * more than 1e-9.
 */
#include "model/GraphicItemRegion.h"

#include <cmath>

namespace {
void Update(double& stored, double value) {
    if (value >= 0.0 && std::fabs(stored - value) > 1e-9) {
        stored = value;
    }
}
}  // namespace

void GraphicItemRegion::SetDisplayRect(double x, double y, double width, double height) {
    Update(rect_.x, x);
    Update(rect_.y, y);
    Update(rect_.width, width);
    Update(rect_.height, height);
}
