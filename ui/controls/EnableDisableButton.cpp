#include "controls/EnableDisableButton.h"

#include <QEvent>
#include <QPainter>

EnableDisableButton::EnableDisableButton(QWidget* parent) : QAbstractButton(parent) {}

void EnableDisableButton::setImage(const QPixmap& image) {
    image_ = image;
    update();
}

void EnableDisableButton::setAlternateImage(const QPixmap& image) {
    alternate_ = image;
    update();
}

void EnableDisableButton::awakeFromNib() {
    images_.enableOnImage = alternate_;
    images_.enableOffImage = image_;
}

QPixmap EnableDisableButton::currentImage() const {
    return isDown() && !alternate_.isNull() ? alternate_ : image_;
}

void EnableDisableButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        images_.choose(isEnabled(), false, image_, alternate_);
        update();
    }
    QAbstractButton::changeEvent(event);
}

void EnableDisableButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawCentredImage(p, rect(), currentImage());
}
