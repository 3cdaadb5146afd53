/*
 * Holds a tile's picture, count and selected/entered flags, and draws them in layers: background,
 * fitted picture, border, count badge. The setters only change stored state and never draw, so the
 * owner has to repaint afterwards. paint computes the geometry afresh from the bounds it is given,
 * so nothing has to be recalculated when the tile is resized.
 */
#include "library/LBorderImageView.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "util/NSColorFromHex.h"

namespace {

// Used both to measure the badge in badgeRect and to draw it in paint; the two must agree or the
// text no longer fits its box.
QFont BadgeFont() {
    QFont font;
    font.setPixelSize(11);
    return font;
}

void FillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

}  // namespace

bool LBorderImageView::setSelected(bool selected) {
    if (selected_ == selected) {
        return false;
    }
    selected_ = selected;
    return true;
}

bool LBorderImageView::setEntered(bool entered) {
    if (entered_ == entered) {
        return false;
    }
    entered_ = entered;
    return true;
}

void LBorderImageView::displayGroupContentCount(int64_t count, bool newState) {
    count_ = count;
    newState_ = newState;
}

QRectF LBorderImageView::fittedImageRect(const QSizeF& image, const QRectF& area) {
    // Keeps zero heights out of the divisions below; a null image size ends here too.
    if (image.height() < 1 || area.height() < 1 || image.width() <= 0) {
        return {};
    }
    QSizeF size;
    // A 200 x 100 picture in an 80 x 80 area has ratio 2 against 1, so it takes the full width and
    // becomes 80 x 40, starting 20 below the top.
    if (image.width() / image.height() > area.width() / area.height()) {
        size = QSizeF(area.width(), area.width() * image.height() / image.width());
    } else {
        size = QSizeF(area.height() * image.width() / image.height(), area.height());
    }
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

QString LBorderImageView::badgeText(int64_t count) {
    if (count <= 0) {
        return {};
    }
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QRectF LBorderImageView::badgeRect(const QRectF& bounds) const {
    const QString text = badgeText(count_);
    if (text.isEmpty()) {
        return {};
    }
    const QFontMetricsF metrics(BadgeFont());
    const QSizeF size(metrics.horizontalAdvance(text) + 5, metrics.height());
    return QRectF(QPointF(bounds.right() - 2 - size.width(), bounds.bottom() - 2 - size.height()), size);
}

QColor LBorderImageView::badgeColor() const {
    return newState_ ? QColor(0x34, 0xc7, 0x59) : QColor(0xaa, 0xaa, 0xaa);  // system green / light grey
}

QColor LBorderImageView::selectedBorderColor() { return NSColorFromHex(QStringLiteral("0xDFDFDF")); }

QColor LBorderImageView::mouseOverBorderColor() {
    QColor colour = NSColorFromHex(QStringLiteral("0x0196FF"));
    colour.setAlphaF(0.7f);
    return colour;
}

void LBorderImageView::paint(QPainter& painter, const QRectF& bounds) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    FillRounded(painter, bounds, 1, NSColorFromHex(selected_ ? QStringLiteral("0x3e3e3e") : QStringLiteral("0x2e2e2e")));
    // Without a drawable picture only the background is painted: border and badge are skipped even
    // for a selected tile with a count.
    const QRectF drawn = image_.isNull() ? QRectF() : fittedImageRect(QSizeF(image_.size()), bounds);
    if (drawn.isEmpty()) {
        painter.restore();
        return;
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(drawn, image_);
    if (selected_ || entered_) {
        QPainterPath border;
        // The 1-wide pen is centred on the path, so the half-unit inset keeps the whole stroke
        // inside the bounds.
        border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        // Selection wins over the pointer when both flags are set.
        painter.setPen(QPen(selected_ ? selectedBorderColor() : mouseOverBorderColor(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(border);
    }
    const QRectF badge = badgeRect(bounds);
    if (!badge.isEmpty()) {
        FillRounded(painter, badge, 5, badgeColor());
        painter.setFont(BadgeFont());
        painter.setPen(Qt::black);
        painter.drawText(badge, Qt::AlignCenter, badgeText(count_));
    }
    painter.restore();
}
