#pragma once
// What the look modules (compositing, transparency, chroma key, colours, lens correction) share:
// an edit bracket that enters the undo history only when the clip's value really changed, and the
// swatch image of a colour.

#include <QColor>
#include <QImage>
#include <QSizeF>

#include "bridge/PropertyMgrBaseWrapper.h"

// Runs `change` inside one edit bracket of `wrapper`. The bracket is confirmed (one undo step) only
// when `read` answers something else afterwards than before; an edit that stored nothing (a value
// equal to the stored one, a report from another control) leaves no empty step behind.
template <typename Read, typename Change>
bool StoreIfChanged(PropertyMgrBaseWrapper& wrapper, Read read, Change change) {
    const auto before = read();
    wrapper.applyAttributeChanged(false);
    change();
    const bool stored = !(read() == before);
    wrapper.applyAttributeChanged(true, stored);
    return stored;
}

// An image of `size` filled with `colour`; a null image when a side is below 1 point.
QImage CreateColorImage(const QSizeF& size, const QColor& colour);
