/*
 * Reduces a video attribute to a small plain value and turns that value into the pixel box a clip
 * needs in the preview. The cell links the two across threads: capturing reads the attribute and
 * replaces the stored value under a mutex, and readers get their own copy.
 */
#include "player/PreviewShape.h"

#include <cmath>
#include <cstdlib>

#include "attr/CVideoAttribute.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CLensCorrection.h"
#include "vfilter/CVideoCropper.h"
#include "vfilter/CVideoTransformer.h"

PreviewShape PreviewShapeOf(ObjectAttribute* attribute) {
    PreviewShape shape;
    auto* video = dynamic_cast<CVideoAttribute*>(attribute);
    if (video == nullptr) {
        return shape;
    }
    shape.video = true;
    shape.angle = video->getBaseTransform()->getAngle();
    shape.wholePicture =
        shape.angle % 90 != 0 || video->getLensCorrection()->isEnabled() || video->getCropper()->isCropping();
    const CVideoTransformer* transformer = video->getTransformer();
    shape.placed = transformer->isBaseInfoInited();
    if (shape.placed) {
        const auto [sizeX, sizeY] = transformer->getSize();
        shape.sizeX = sizeX;
        shape.sizeY = sizeY;
    }
    return shape;
}

std::pair<int, int> PreviewBoxOf(const PreviewShape& shape, int viewWidth, int viewHeight) {
    if (viewWidth <= 0 || viewHeight <= 0) {
        return {0, 0};
    }
    if (!shape.video) {
        return {viewWidth, viewHeight};  // fitted into the canvas, as the chain's canvas attribute does
    }
    if (shape.wholePicture) {
        return {0, 0};
    }
    if (!shape.placed) {
        return {viewWidth, viewHeight};  // placed fitted, like a node without attribute
    }
    // In a 640x360 view a size of 0.5 by 0.5 gives 320x180; at 90 degrees the sides swap to {180,
    // 320}, since the box describes the picture before its rotation. The sign of a size does not
    // matter.
    const double width = std::ceil(std::abs(shape.sizeX) * viewWidth);
    const double height = std::ceil(std::abs(shape.sizeY) * viewHeight);
    // Written as a negated test so that NaN fails it too; the upper bound keeps the casts to int
    // in range.
    if (!(width >= 1.0 && height >= 1.0 && width < 1e6 && height < 1e6)) {
        return {0, 0};
    }
    if (shape.angle % 180 != 0) {
        return {static_cast<int>(height), static_cast<int>(width)};
    }
    return {static_cast<int>(width), static_cast<int>(height)};
}

std::shared_ptr<PreviewShapeCell> PreviewShapeCell::Captured(ObjectAttribute* attribute) {
    auto cell = std::make_shared<PreviewShapeCell>(attribute);
    cell->capture();
    return cell;
}

void PreviewShapeCell::capture() {
    // Read before locking, so readers wait only for the assignment.
    const PreviewShape shape = PreviewShapeOf(attribute_);
    std::lock_guard<std::mutex> guard(mutex_);
    shape_ = shape;
}

PreviewShape PreviewShapeCell::get() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return shape_;
}
