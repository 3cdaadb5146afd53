/*
 * Picks and draws a button's picture, with choose() copying a stored pair over the shown one.
 */
#include "controls/EnableDisableImages.h"

#include <QPainter>

// Call this before the first switch to disabled, since choose() overwrites the shown pair and the
// original images would be lost.
void EnableDisableImages::awakeFromNib() {
    enableOnImage = alternate;
    enableOffImage = image;
}

bool EnableDisableImages::swaps(bool needAll) const {
    const bool disabledPair = !disableOnImage.isNull() && !disableOffImage.isNull();
    return disabledPair && (!needAll || (!enableOnImage.isNull() && !enableOffImage.isNull()));
}

void EnableDisableImages::choose(bool enabled, bool needAll) {
    if (!swaps(needAll)) {
        return;
    }
    alternate = enabled ? enableOnImage : disableOnImage;
    image = enabled ? enableOffImage : disableOffImage;
}

QPixmap EnableDisableImages::current(bool down) const {
    return down && !alternate.isNull() ? alternate : image;
}

void EnableDisableImages::draw(QPainter& painter, const QRect& bounds, bool down) const {
    const QPixmap shown = current(down);
    if (shown.isNull()) {
        return;
    }
    // Uses the size in points: a 64-pixel image with device pixel ratio 2 takes up 32.
    QRect target(QPoint(0, 0), shown.deviceIndependentSize().toSize());
    target.moveCenter(bounds.center());
    painter.drawPixmap(target, shown);
}
