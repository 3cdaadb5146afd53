/*
 * Splits a tile's frame into a thumbnail area with a name strip below it, and finds the button
 * delegate through the collection view holding the tile.
 */
#include "library/ResourceGridItem.h"

QRectF ResourceGridItem::imageRect(const QRectF& frame) { return frame.adjusted(4, 4, -4, -22); }

QRectF ResourceGridItem::textRect(const QRectF& frame) {
    return QRectF(frame.left() + 4, frame.bottom() - 20, frame.width() - 8, 18);
}

ResourceGridItemDelegate* ResourceGridItem::gridDelegate() const {
    MouseTrackingCollectionView* view = collectionView();
    return view != nullptr ? dynamic_cast<ResourceGridItemDelegate*>(view->collectionDelegate()) : nullptr;
}
