/*
 * Draws the stock push button and lays a colour square over it once a valid colour is set.
 */
#include "controls/LColorWellButton.h"

#include <QPainter>

LColorWellButton::LColorWellButton(QWidget* parent) : QPushButton(parent) {}

void LColorWellButton::setColor(const QColor& color) {
    color_ = color;
    update();
}

void LColorWellButton::paintEvent(QPaintEvent* event) {
    // The base class paints first, since it would otherwise cover the square.
    QPushButton::paintEvent(event);
    if (!color_.isValid()) {
        return;
    }
    QPainter painter(this);
    const QRectF square = QRectF(rect()).adjusted(4, 4, -4, -4);
    painter.fillRect(square, color_);
    painter.setPen(QPen(Qt::black, 2.0));
    painter.drawRect(square);
}
