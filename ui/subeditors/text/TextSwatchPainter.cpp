/*
 * Builds small swatch images by painting a checkerboard first and then blending a plain colour or
 * a linear gradient over it. Both image makers take a transparent canvas from Blank and turn its y
 * axis upwards with FlipUp before they draw anything, because the rows of squares and the gradient
 * directions count from the bottom edge. Nothing is kept between calls.
 */
#include "subeditors/text/TextSwatchPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

namespace {

// A painter on `image` whose y axis points up from the image's bottom edge (in points).
void FlipUp(QPainter& painter, const QImage& image) {
    // The origin moves to the bottom edge first, then y is mirrored: in an image 20 points high, y
    // = 5 lands 15 points below the top.
    painter.translate(0, image.deviceIndependentSize().height());
    painter.scale(1, -1);
}

// A transparent image of `size` points at `dpr`.
QImage Blank(QSize size, qreal dpr) {
    // A ratio of zero or less counts as 1, and both sizes are held to at least 1 x 1, since a
    // painter cannot work on an empty image. 15 points at 1.5 make 22.5, rounded to 23 pixels.
    const qreal ratio = dpr > 0 ? dpr : 1.0;
    const QSize pixels = (QSizeF(size.expandedTo(QSize(1, 1))) * ratio).toSize().expandedTo(QSize(1, 1));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// Measured from the image, not from the requested size, so the rounded pixels are covered too.
QRectF AllOf(const QImage& image) {
    return {QPointF(0, 0), image.deviceIndependentSize()};
}

void PaintGradient(QPainter& painter, const QRectF& r, const QColor& c1, const QColor& c2, qint64 angle) {
    QPointF from(r.x(), r.y() + r.height() / 2);
    QPointF to(r.x() + r.width(), r.y() + r.height() / 2);
    // These points rely on FlipUp: r.y() is the bottom edge, so 90 runs upwards.
    switch (angle) {
        case 90:
            from = QPointF(r.x() + r.width() / 2, r.y());
            to = QPointF(r.x() + r.width() / 2, r.y() + r.height());
            break;
        case 180:
            std::swap(from, to);
            break;
        case 270:
            from = QPointF(r.x() + r.width() / 2, r.y() + r.height());
            to = QPointF(r.x() + r.width() / 2, r.y());
            break;
        default:
            break;
    }
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, c1);
    gradient.setColorAt(1, c2);
    painter.fillRect(r, gradient);
}

}  // namespace

QColor TextSwatchPainter::checkerLight() {
    return QColor(255, 255, 255);
}

QColor TextSwatchPainter::checkerDark() {
    return QColor(170, 170, 170);
}

QColor TextSwatchPainter::frameColor() {
    return QColor(170, 170, 170);
}

void TextSwatchPainter::drawCheckerboard(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    const QColor colours[2] = {checkerLight(), checkerDark()};
    for (int r = 0; rect.y() + 4.0 * r < rect.y() + rect.height(); ++r) {
        const double y = rect.y() + 4.0 * r;
        // A pair starts where more than 3.8 points of width remain, and the clip cuts the
        // overhang: at width 20 the third pair starts at 16 (16 < 16.2) and its second square is
        // clipped away.
        for (int k = 0; rect.x() + 8.0 * k < rect.x() + rect.width() - 3.8; ++k) {
            const double x = rect.x() + 8.0 * k;
            painter.fillRect(QRectF(x, y, 4, 4), colours[r % 2]);
            painter.fillRect(QRectF(x + 4, y, 4, 4), colours[(r + 1) % 2]);
        }
    }
    painter.restore();
}

QImage TextSwatchPainter::createColorImage(QSize size, const QColor& colour, qreal dpr) {
    QImage image = Blank(size, dpr);
    QPainter painter(&image);
    FlipUp(painter, image);
    const QRectF all = AllOf(image);
    drawCheckerboard(painter, all);
    painter.fillRect(all, colour);
    return image;
}

QImage TextSwatchPainter::createGradientImage(QSize size, const QColor& c1, const QColor& c2, qint64 angle,
                                              bool border, int reduce, qreal dpr) {
    if (border) {
        QImage image = Blank(size, dpr);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        FlipUp(painter, image);
        const double w = AllOf(image).width();
        const double h = AllOf(image).height();
        const QRectF inner(4, 4, w - 8, h - 8);
        drawCheckerboard(painter, inner);
        painter.save();
        painter.setClipRect(inner, Qt::IntersectClip);
        PaintGradient(painter, inner, c1, c2, angle);
        painter.restore();
        // Centred 1.5 points in, the line covers 1 to 2 points from the edge, which leaves a
        // transparent gap up to the inner rectangle.
        painter.setPen(QPen(frameColor(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(1.5, 1.5, w - 3, h - 3));
        return image;
    }
    QImage image = Blank(QSize(size.width() - reduce, size.height() - reduce), dpr);
    QPainter painter(&image);
    FlipUp(painter, image);
    const QRectF all = AllOf(image);
    drawCheckerboard(painter, all);
    PaintGradient(painter, all, c1, c2, angle);
    return image;
}
