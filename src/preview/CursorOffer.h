#pragma once
// Offers a cursor event to one control: the cursor it wrote when it consumed the event, the arrow
// when it did not or when there is no control.

#include "geometry/DragArea.h"
#include "preview/CGLCtrlBase.h"

template <typename Offer>
DragArea::MouseShape offerCursor(CGLCtrlBase* control, Offer offer) {
    DragArea::MouseShape shape = DragArea::Arrow;
    return control != nullptr && offer(*control, shape) ? shape : DragArea::Arrow;
}
