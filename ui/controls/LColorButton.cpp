/*
 * Paints a checkable colour swatch: updateColor supplies the fill and the checked state decides
 * whether the outline is drawn.
 */
#include "controls/LColorButton.h"

#include <QPainter>
#include <QPainterPath>

LColorButton::LColorButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    // The owner decides which button is on; a click only reports.
    setAutoExclusive(false);
}

void LColorButton::updateColor(const QColor& color) {
    color_ = color;
    update();
}

void LColorButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 2.0, 2.0);
    painter.fillPath(path, color_.isValid() ? color_ : QColor(Qt::white));
    if (isChecked()) {
        // The stroke is centred on the widget's edge, so about half of its width falls outside and
        // is clipped.
        painter.setPen(QPen(QColor(Qt::lightGray), 5.0));
        painter.drawPath(path);
    }
}
