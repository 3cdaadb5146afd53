#include "controls/EnableDisableImages.h"

#include <QPainter>

bool EnableDisableImages::swaps(bool needAll) const {
    const bool disabledPair = !disableOnImage.isNull() && !disableOffImage.isNull();
    return disabledPair && (!needAll || (!enableOnImage.isNull() && !enableOffImage.isNull()));
}

void EnableDisableImages::choose(bool enabled, bool needAll, QPixmap& image, QPixmap& alternate) const {
    if (!swaps(needAll)) {
        return;
    }
    alternate = enabled ? enableOnImage : disableOnImage;
    image = enabled ? enableOffImage : disableOffImage;
}

void DrawCentredImage(QPainter& painter, const QRect& bounds, const QPixmap& image) {
    if (image.isNull()) {
        return;
    }
    QRect target(QPoint(0, 0), image.deviceIndependentSize().toSize());
    target.moveCenter(bounds.center());
    painter.drawPixmap(target, image);
}
