/*
 * Paints one rounded path twice, first filled and then outlined, so the border lies over the
 * fill's edge.
 */
#include "controls/GeneralControlBackground.h"

#include <QPainter>
#include <QPainterPath>

#include "controls/UiHelpers.h"

GeneralControlBackground::GeneralControlBackground(QWidget* parent) : QWidget(parent) {}

void GeneralControlBackground::setBgColor(const QColor& colour) {
    bgColor_ = colour;
    update();
}

void GeneralControlBackground::setBorderColor(const QColor& colour) {
    borderColor_ = colour;
    update();
}

QRectF GeneralControlBackground::panelRect() const {
    // The 1-point outline is centred on this edge and so covers 1 to 2 points from the bounds. A
    // 100 x 40 widget gets a 97 x 37 panel.
    return QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
}

void GeneralControlBackground::paintEvent(QPaintEvent* event) {
    (void)event;
    // An owner that sets an invalid colour gets the default back at the next painting.
    if (!borderColor_.isValid()) {
        borderColor_ = NSColorFromRGB(60, 60, 60);
    }
    if (!bgColor_.isValid()) {
        bgColor_ = NSColorFromRGB(37, 37, 37);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(panelRect(), 3, 3);
    painter.fillPath(path, bgColor_);
    painter.strokePath(path, QPen(borderColor_, 1));
}
