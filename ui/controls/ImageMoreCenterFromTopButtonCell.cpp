#include "controls/ImageMoreCenterFromTopButtonCell.h"

void ImageMoreCenterFromTopButtonCell::setTopOffset(double offset) {
    topOffset_ = offset;
    if (redraw_) {
        redraw_();
    }
}

QRectF ImageMoreCenterFromTopButtonCell::imageRect(const QSizeF& imageSize, const QRectF& frame,
                                                   bool titleShown) const {
    const double x = frame.center().x() - imageSize.width() / 2;
    if (!titleShown) {
        return QRectF(QPointF(x, frame.center().y() - imageSize.height() / 2 + topOffset_), imageSize);
    }
    // With a title the image stands in the upper part, moved down by the offset.
    const double top = frame.top() + frame.height() / 3 - imageSize.height() / 2 + topOffset_;
    return QRectF(QPointF(x, top), imageSize);
}

QRectF ImageMoreCenterFromTopButtonCell::titleRect(const QRectF& frame) {
    return QRectF(frame.left(), frame.bottom() - frame.height() / 3, frame.width(), frame.height() / 3);
}
