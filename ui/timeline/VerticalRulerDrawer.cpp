/*
 * Turns a scale in points per unit into evenly spaced ticks and paints them as a ruler.
 * setFactor() fixes the scale and the gap together, ticks() lays out positions and labels from
 * them, and drawInRect() converts those positions from y-up to widget coordinates. The labels rely
 * on the gap being derived from the same factor, so neither should be changed alone.
 */
#include "timeline/VerticalRulerDrawer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "util/Localize.h"

void VerticalRulerDrawer::initSelf() {
    yFactor_ = 60.0;
    minLineGap_ = 10.0;
    maxLineGap_ = 20.0;
    lineGap_ = 12.0;
}

void VerticalRulerDrawer::setFactor(double factor) {
    // The loops below would never end on zero or infinity, since doubling or halving leaves these
    // as they are.
    if (!std::isfinite(factor) || factor <= 0) {
        return;
    }
    double g = factor;
    // Doubling or halving brings g between 10 and 20; it is only a first guess for the gap.
    while (g < minLineGap_) {
        g *= 2;
    }
    while (g > maxLineGap_) {
        g /= 2;
    }
    // Rounding makes five gaps a whole number of units. Factor 60 gives g 15, round(75 / 60) = 1
    // and a gap of 12, so labels are 60 apart; factor 15 keeps g 15, and five gaps span 75, or 5
    // units.
    lineGap_ = std::round(5 * g / factor) * factor / 5;
    yFactor_ = factor;
}

std::vector<VerticalRulerDrawer::Tick> VerticalRulerDrawer::ticks(double height, double midY) const {
    std::vector<Tick> out;
    // With no gap the loops below would not advance and would add ticks for ever.
    if (lineGap_ < 0.0001) {
        return out;
    }
    const double major = 5 * lineGap_;
    // Adds the four short ticks after a labelled one; a negative step runs downwards. They are not
    // clipped, so the last ones may lie outside the rectangle.
    const auto addShort = [&](double from, double step) {
        for (int k = 1; k < 5; ++k) {
            out.push_back({from + step * k, false, {}});
        }
    };
    if (height > midY) {
        for (double y = midY; y < height; y += major) {
            QString label;
            if (std::fabs(y - midY) < 0.0001) {
                label = LocalizedString(QStringLiteral("Original"));
            } else {
                // The 1x line is value 0, hence the added 1: at factor 60, a tick 60 above it
                // reads "2x".
                label = QString::asprintf("%.fx", (y - midY) / yFactor_ + 1);
            }
            out.push_back({y, true, label});
            addShort(y, lineGap_);
        }
    }
    if (midY > 0) {
        for (double y = midY; y > 0; y -= major) {
            QString label;
            // The downward run starts on the 1x line again, so that tick stays unlabelled here to
            // avoid a second text. At factor 60, the tick 60 below reads "1/2".
            if (y < midY - 0.001) {
                label = QString::asprintf("1/%.f", std::round((midY - y) / yFactor_) + 1);
            }
            out.push_back({y, true, label});
            addShort(y, -lineGap_);
        }
    }
    return out;
}

QSizeF VerticalRulerDrawer::calculateStringSize(const QString& text, const QFont& font) {
    if (text.isEmpty()) {
        return {};
    }
    return QFontMetricsF(font).boundingRect(text).size();
}

void VerticalRulerDrawer::drawInRect(QPainter& painter, const QRectF& rect, double midY) const {
    if (lineGap_ < 0.0001) {
        return;
    }
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(12);
    const double right = rect.x() + rect.width();
    // Flips y within the rectangle: with a bottom of 100, a height of 30 lands at 70.
    const auto toWidget = [&rect](double yUp) { return rect.bottom() - yUp; };
    QPainterPath tickPath;
    struct Label {
        QString text;
        QPointF at;
    };
    std::vector<Label> labels;
    for (const Tick& tick : ticks(rect.height(), midY)) {
        const double y = toWidget(tick.y - 0.5);
        tickPath.moveTo(right - kStripWidth, y);
        // Labelled ticks cross the whole strip; short ones stop halfway, 10 from the right edge.
        tickPath.lineTo(tick.major ? right : right - 10, y);
        if (!tick.label.isEmpty()) {
            const QSizeF size = calculateStringSize(tick.label, font);
            // Centres the label in the space left of the strip and on its tick. The point kept is
            // the text's top left corner.
            labels.push_back({tick.label, QPointF(rect.x() + (rect.width() - kStripWidth - size.width()) / 2,
                                                  toWidget(tick.y) - size.height() / 2)});
        }
    }
    tickPath.moveTo(right - 20.5, rect.top());
    tickPath.lineTo(right - 20.5, rect.bottom());
    QPainterPath edge;
    edge.moveTo(right - 19.5, rect.top());
    edge.lineTo(right - 19.5, rect.bottom());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x1e, 0x1e, 0x1e), 1));
    painter.drawPath(edge);
    painter.setPen(QPen(QColor(0x37, 0x37, 0x37), 1));
    painter.drawPath(tickPath);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(font);
    for (const Label& label : labels) {
        // drawText() takes the baseline, so the ascent is added to the stored top.
        painter.drawText(QPointF(label.at.x(), label.at.y() + metrics.ascent()), label.text);
    }
    painter.restore();
}
