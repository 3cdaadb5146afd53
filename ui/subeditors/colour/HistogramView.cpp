/*
 * Keeps the latest three channel paths and paints them, flipped and centred, over a rounded panel.
 * setPaths stores a report and queues a repaint; paintEvent passes the widget's size to draw.
 */
#include "subeditors/colour/HistogramView.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

_HistogramView::_HistogramView(QWidget* parent)
    : QWidget(parent), color_(QColor::fromRgbF(35 / 255.0f, 35 / 255.0f, 35 / 255.0f, 1.0f)) {
    // The corners outside the rounded panel are not painted here, so Qt must still fill what lies
    // behind them.
    setObjectName(QStringLiteral("histResult"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void _HistogramView::setPaths(std::optional<QPainterPath> red, std::optional<QPainterPath> green,
                              std::optional<QPainterPath> blue) {
    red_ = std::move(red);
    green_ = std::move(green);
    blue_ = std::move(blue);
    update();
}

// A width of 300 gives 22. A width of 200 gives -28, so the clip cuts both sides evenly.
double _HistogramView::offsetFor(double width) { return std::round((width - kHistogramWidth) / 2); }

void _HistogramView::draw(QPainter& painter, const QSizeF& size) const {
    painter.save();
    QPainterPath panel;
    panel.addRoundedRect(QRectF(QPointF(0, 0), size), kRadius, kRadius);
    painter.setClipPath(panel);
    painter.fillRect(QRectF(QPointF(0, 0), size), color_);
    // In a view 300 by 100, the path point (10, 30) lands at (32, 70).
    if (red_) {
        // y up from the bottom edge, the 256 points of the histogram centred.
        painter.setTransform(QTransform(1, 0, 0, -1, offsetFor(size.width()), size.height()), true);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        // Red comes last and covers the others where lines overlap; a missing blue or green path
        // is skipped.
        const std::pair<const std::optional<QPainterPath>*, QColor> strokes[] = {
            {&blue_, QColor(0, 0, 255)}, {&green_, QColor(0, 255, 0)}, {&red_, QColor(255, 0, 0)}};
        for (const auto& [path, colour] : strokes) {
            if (*path) {
                painter.setPen(QPen(colour, 1));
                painter.drawPath(**path);
            }
        }
    }
    painter.restore();
}

void _HistogramView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw(painter, QSizeF(size()));
}
