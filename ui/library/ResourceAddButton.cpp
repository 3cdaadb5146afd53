/*
 * Draws a button whose title and rounded border share currentColor_, which each mouse handler sets
 * before passing the event on to MouseOverButton.
 */
#include "library/ResourceAddButton.h"

#include <QPainter>
#include <QPainterPath>

#include "util/NSColorFromHex.h"

ResourceAddButton::ResourceAddButton(QWidget* parent)
    : MouseOverButton(parent),
      mouseOnColor_(NSColorFromHex(QStringLiteral("0xffffff"))),
      mouseDownColor_(NSColorFromHex(QStringLiteral("0xbababa"))),
      mouseNorColor_(NSColorFromHex(QStringLiteral("0xd1d1d1"))) {
    setCursor(Qt::PointingHandCursor);
    setCurrentColor(mouseNorColor_);
}

void ResourceAddButton::setTitle(const QString& title) { setupTitle(title, currentColor_); }

// The title is given its colour when it is set up, so it is set up again with the new one;
// update() then redraws the border, which reads currentColor_ when painting.
void ResourceAddButton::setCurrentColor(const QColor& colour) {
    currentColor_ = colour;
    setupTitle(text(), colour);
    update();
}

void ResourceAddButton::handleMouseEnter(QEvent* event) {
    setCurrentColor(mouseOnColor_);
    MouseOverButton::handleMouseEnter(event);
}

void ResourceAddButton::handleMouseExit(QEvent* event) {
    setCurrentColor(mouseNorColor_);
    MouseOverButton::handleMouseExit(event);
}

void ResourceAddButton::handleMouseDown() {
    setCurrentColor(mouseDownColor_);
    MouseOverButton::handleMouseDown();
}

void ResourceAddButton::handleMouseUp() {
    // The normal colour comes back even when the pointer is still over the button; the next enter
    // event brings the hover colour.
    setCurrentColor(mouseNorColor_);
    MouseOverButton::handleMouseUp();
}

void ResourceAddButton::handleAfterDrawRect(QPainter& painter, const QRect&) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath border;
    // Inset by 1 on each side so that the 1 wide line is not cut off at the widget's edge.
    border.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    painter.setPen(QPen(currentColor_, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
    painter.restore();
}
