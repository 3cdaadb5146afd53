#include "controls/ButtonCell.h"

QRectF ButtonCell::DefaultImageRect(const QSizeF& imageSize, const QRectF& frame, bool titleShown) {
    const double x = frame.center().x() - imageSize.width() / 2;
    if (!titleShown) {
        return QRectF(QPointF(x, frame.center().y() - imageSize.height() / 2), imageSize);
    }
    return QRectF(QPointF(x, frame.top() + frame.height() / 3 - imageSize.height() / 2), imageSize);
}

QRectF ButtonCell::DefaultTitleRect(const QSizeF& titleSize, const QRectF& frame, bool imageShown) {
    const QRectF band = imageShown ? QRectF(frame.left(), frame.bottom() - frame.height() / 3, frame.width(),
                                            frame.height() / 3)
                                   : frame;
    return QRectF(QPointF(band.center().x() - titleSize.width() / 2, band.center().y() - titleSize.height() / 2),
                  titleSize);
}

QRectF ButtonCell::imageRect(const QSizeF& imageSize, const QRectF& frame, bool titleShown) const {
    return DefaultImageRect(imageSize, frame, titleShown);
}

QRectF ButtonCell::titleRectFor(const QSizeF& titleSize, const QRectF& frame, const QSizeF& /*controlSize*/,
                                bool imageShown) const {
    return DefaultTitleRect(titleSize, frame, imageShown);
}

QRectF BottomCenteredButtonCell::titleRectFor(const QSizeF& titleSize, const QRectF& /*frame*/,
                                              const QSizeF& controlSize, bool /*imageShown*/) const {
    if (bottomDistance_ == 0.0) {
        bottomDistance_ = 7.0;
    }
    return QRectF((controlSize.width() - titleSize.width()) / 2,
                  controlSize.height() - titleSize.height() - bottomDistance_, titleSize.width(), titleSize.height());
}

QRectF ImageMoreCenterFromLeftButtonCell::imageRect(const QSizeF& imageSize, const QRectF& frame,
                                                    bool titleShown) const {
    if (leftOffset_ == 0.0) {
        leftOffset_ = 5.0;
    }
    return DefaultImageRect(imageSize, frame, titleShown).translated(leftOffset_, 0);
}

QRectF OffsetImageRectButtonCell::imageRect(const QSizeF& /*imageSize*/, const QRectF& bounds,
                                            bool /*titleShown*/) const {
    return QRectF(10, (bounds.height() - 10) / 2, 10, 10);
}

QRectF LeftOffsetImageRectButtonCell::imageRect(const QSizeF& /*imageSize*/, const QRectF& bounds,
                                                bool /*titleShown*/) const {
    return QRectF(20, (bounds.height() - 13) / 2, 13, 13);
}
