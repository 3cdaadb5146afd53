/*
 * Image button that leaves the choice and drawing of its pictures to EnableDisableImages,
 * switching pairs when Qt reports an enabled change and repainting.
 */
#include "controls/EnableDisableButton.h"

#include <QEvent>
#include <QPainter>

EnableDisableButton::EnableDisableButton(QWidget* parent) : QAbstractButton(parent) {}

void EnableDisableButton::setImage(const QPixmap& image) {
    images_.image = image;
    update();
}

void EnableDisableButton::setAlternateImage(const QPixmap& image) {
    images_.alternate = image;
    update();
}

void EnableDisableButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // Passing false means the two disabled images are enough for a switch.
        images_.choose(isEnabled(), false);
        update();
    }
    QAbstractButton::changeEvent(event);
}

void EnableDisableButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    images_.draw(p, rect(), isDown());
}
