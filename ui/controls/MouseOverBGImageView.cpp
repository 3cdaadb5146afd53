/*
 * Keeps one current background, chosen again when the selection or pointer state is set, and
 * stretches it over the whole widget with the foreground on top. Selection outranks the pointer.
 */
#include "controls/MouseOverBGImageView.h"

#include <QPainter>

MouseOverBGImageView::MouseOverBGImageView(QWidget* parent) : QWidget(parent) {}

void MouseOverBGImageView::setNorImage(const QPixmap& image) {
    norImage_ = image;
    currentBG_ = image;
    update();
}

void MouseOverBGImageView::setSelected(bool selected) {
    selected_ = selected;
    currentBG_ = selected ? selectedImage_ : norImage_;
    update();
}

void MouseOverBGImageView::setEntered(bool entered) {
    entered_ = entered;
    currentBG_ = selected_ ? selectedImage_ : (entered ? onImage_ : norImage_);
    update();
}

// The first image given to an empty view becomes its background and a second one the foreground. A
// background set this way belongs to no look, so the next state change replaces it.
void MouseOverBGImageView::setImage(const QPixmap& image) {
    if (!currentBG_.isNull()) {
        fgImage_ = image;
    } else {
        currentBG_ = image;
    }
    update();
}

void MouseOverBGImageView::paintEvent(QPaintEvent* /*event*/) {
    if (currentBG_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(rect()), currentBG_, QRectF(currentBG_.rect()));
    if (!fgImage_.isNull()) {
        painter.drawPixmap(QRectF(rect()), fgImage_, QRectF(fgImage_.rect()));
    }
}

IgnoreDragDropOPImageView::IgnoreDragDropOPImageView(QWidget* parent) : QLabel(parent) {
    setAcceptDrops(false);
    setScaledContents(true);
}
