/*
 * Shifts the standard image place down by a stored offset and gives the title a band at the bottom
 * of the frame.
 */
#include "controls/ImageMoreCenterFromTopButtonCell.h"

void ImageMoreCenterFromTopButtonCell::setTopOffset(double offset) {
    topOffset_ = offset;
    if (redraw_) {
        redraw_();
    }
}

QRectF ImageMoreCenterFromTopButtonCell::imageRect(const QSizeF& imageSize, const QRectF& frame,
                                                   bool titleShown) const {
    return DefaultImageRect(imageSize, frame, titleShown).translated(0, topOffset_);
}

QRectF ImageMoreCenterFromTopButtonCell::titleRect(const QRectF& frame) {
    // For a frame 60 high with its top at 0, the band starts at 40 and is 20 high.
    return QRectF(frame.left(), frame.bottom() - frame.height() / 3, frame.width(), frame.height() / 3);
}
