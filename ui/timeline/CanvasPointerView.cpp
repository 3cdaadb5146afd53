/*
 * Stores the play-head and mouse positions, asks for a repaint when they change, and draws both
 * lines over the full height.
 */
#include "timeline/CanvasPointerView.h"

#include <QPainter>

#include <cmath>

CanvasPointerView::CanvasPointerView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CanvasPointerView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CanvasPointerView::setPointerLoc(double x) {
    // Compared with the stored position, so dropped moves add up: from 10, a move to 10.4 is
    // dropped and one to 10.6 is taken.
    if (std::fabs(pointerLoc_ - x) > 0.5) {
        pointerLoc_ = x;
        update();
    }
}

void CanvasPointerView::setDrawMouseline(bool draw) {
    if (draw != drawMouseline_) {
        drawMouseline_ = draw;
        update();
    }
}

void CanvasPointerView::setMouseLoc(QPointF pos, bool inside) {
    mouseLoc_ = pos;
    mouseInside_ = inside;
    update();
}

bool CanvasPointerView::showsMouseLine() const {
    // Only the mouse side carries the half point: with the play-head at 100 the grey line is
    // hidden for a mouse x from 97.5 to 101.5.
    return drawMouseline_ && mouseInside_ && std::fabs(mouseLoc_.x() + 0.5 - pointerLoc_) > 2;
}

void CanvasPointerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(QColor(0xff, 0x3b, 0x30), 1));
    painter.drawLine(QPointF(pointerLoc_ + 0.5, 0), QPointF(pointerLoc_ + 0.5, height()));
    if (showsMouseLine()) {
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        painter.drawLine(QPointF(mouseLoc_.x() + 0.5, 0), QPointF(mouseLoc_.x() + 0.5, height()));
    }
}
