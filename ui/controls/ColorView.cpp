/*
 * Paints simple coloured views, which share the background colour held by the base view and differ
 * in how their paintEvent uses it. Some reuse fillBackground for a square fill, others fill a
 * rounded shape or the exposed part, and borders, lines or progress go on top. Painting reads the
 * stored fields afresh, so a setter that does not call update shows its effect at the next
 * repaint.
 */
#include "controls/ColorView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "controls/ViewGeometry.h"

namespace {

// Local coordinates starting at 0, in floating point so that callers can inset by half a point.
QRectF Bounds(const QWidget* w) {
    return QRectF(QPointF(0, 0), QSizeF(w->size()));
}

void ColorViewFillRounded(QPainter& p, const QRectF& r, double radius, const QColor& colour) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, colour);
}

// The pen is centred on the outline, so half its width falls outside r; callers inset r to make up
// for it.
void StrokeRounded(QPainter& p, const QRectF& r, double radius, const QPen& pen) {
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, radius, radius);
}

}  // namespace

ColorView::ColorView(QWidget* parent) : MorvantaView(parent) {}

void ColorView::setBackgroundColor(const QColor& colour) {
    bgColor_ = colour;
    update();
}

void ColorView::fillBackground(QPainter& p) const {
    if (bgColor_.isValid()) {
        p.fillRect(Bounds(this), bgColor_);
    }
}

void ColorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    fillBackground(p);
}

QPixmap ColorView::colorImage() const {
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels, then tagged with the ratio so that painting goes on in the view's
    // units: a 20 x 10 view at ratio 2 gets 40 x 20 pixels.
    QPixmap image(size() * dpr);
    image.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined. Clearing it keeps the corners transparent, and the
    // whole image when there is no colour.
    image.fill(Qt::transparent);
    if (bgColor_.isValid()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        ColorViewFillRounded(p, Bounds(this), 2.0, bgColor_);
    }
    return image;
}

RoundCornerView::RoundCornerView(QWidget* parent) : ColorView(parent) {}

void RoundCornerView::paintEvent(QPaintEvent*) {
    if (!backgroundColor().isValid()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ColorViewFillRounded(p, Bounds(this), cornerRadius_, backgroundColor());
}

DashBorderColorView::DashBorderColorView(QWidget* parent) : ColorView(parent) {}

void DashBorderColorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // This fill is square, so with a rounded border the background shows outside the corners too.
    fillBackground(p);
    if (cornerRadius_ < 0) {
        cornerRadius_ = 0;
    }
    if (!borderColor_.isValid()) {
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    // Flat caps keep the pattern exact; square caps would lengthen a dash by half the pen width at
    // both ends and narrow the 5 pt gaps to 4.
    QPen pen(borderColor_, 1.0, Qt::CustomDashLine, Qt::FlatCap);
    // Qt's dash pattern is in units of the pen width (1 pt here); a dash is never negative.
    pen.setDashPattern({std::max(dashLength_, 0.0), 5.0});
    pen.setDashOffset(0);
    // In a view 100 wide the outline runs from 0.5 to 99.5, so the 1 pt line covers 0..1 and
    // 99..100 and is not clipped.
    StrokeRounded(p, Bounds(this).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_, pen);
}

LeftLineColorView::LeftLineColorView(QWidget* parent) : ColorView(parent) {}

QColor LeftLineColorView::lineColor() {
    return QColor::fromRgbF(0.098f, 0.094f, 0.094f, 1.0f);
}

void LeftLineColorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    fillBackground(p);
    // Drawn after the background, which would otherwise cover it; at width 100 it takes 99 to 100.
    p.fillRect(QRectF(width() - 1.0, 0, 1.0, height()), lineColor());
}

BorderedColorView::BorderedColorView(QWidget* parent) : ColorView(parent) {}

void BorderedColorView::setBorderColor(const QColor& colour) {
    borderColor_ = colour;
    update();
}

void BorderedColorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With a radius the fill takes the same rounding as the border, so no colour sticks out at the
    // corners.
    if (cornerRadius_ != 0) {
        if (backgroundColor().isValid()) {
            ColorViewFillRounded(p, Bounds(this), cornerRadius_, backgroundColor());
        }
    } else {
        fillBackground(p);
    }
    if (borderColor_.isValid()) {
        StrokeRounded(p, Bounds(this).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_, QPen(borderColor_, 1.0));
    }
}

ProgressColorView::ProgressColorView(QWidget* parent) : ColorView(parent) {}

void ProgressColorView::updateProgress(double progress) {
    progress_ = progress;
    update();
}

void ProgressColorView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (backgroundColor().isValid()) {
        p.fillRect(event->rect(), backgroundColor());
    }
    const std::optional<QRectF> fill = ProgressFillRect(Bounds(this), progress_);
    // No rectangle means no bar to draw, and the background painted above stays as it is.
    if (fill && foregroundColor_.isValid()) {
        p.fillRect(*fill, foregroundColor_);
    }
}
