/*
 * Paints a time ruler from a cached layout. TimeRulerLayout::For turns width, height and duration
 * into ticks and label texts; paintEvent calls it only when the cache is empty and then draws from
 * the result. Resizing or a new duration empties the cache, while colours and the label font
 * merely repaint, since the layout does not depend on them.
 */
#include "controls/JTimeSecsNotify.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "base/TimeText.h"

TimeRulerLayout TimeRulerLayout::For(double width, double height, std::int64_t msSecond) {
    TimeRulerLayout layout;
    // A height of 20 gives short ticks of 5.5 and long ones of round(11) + 0.5 = 11.5.
    layout.shortTop = std::round(height * 0.25) + 0.5;
    layout.longTop = std::round(layout.shortTop * 2) + 0.5;
    // A negative, infinite or NaN width counts as 0 and yields no ticks or labels, which also
    // keeps the conversions to integers below defined.
    const double w = std::isfinite(width) && width > 0 ? width : 0.0;
    const auto count = static_cast<std::int64_t>(std::floor(w / 12));
    layout.ticks.reserve(static_cast<std::size_t>(count));
    for (std::int64_t k = 0; k < count; ++k) {
        const bool isLong = k % 10 == 0;
        layout.ticks.push_back(
            {12.0 * static_cast<double>(k) + 0.5, isLong ? layout.longTop : layout.shortTop, isLong});
    }
    layout.sections = static_cast<std::int64_t>(std::floor(w / 120));
    if (layout.sections >= 2) {
        // The time covered by 120 points: at width 600 and 60000 ms it is 12000, so the five
        // sections get labels for 12000, 24000, 36000 and 48000 ms. At least two sections means w
        // is 240 or more, so the division is sound.
        const double step = static_cast<double>(msSecond) / w * 12 * 10;
        for (std::int64_t i = 1; i < layout.sections; ++i) {
            const double at = std::trunc(static_cast<double>(i) * step);
            layout.labels << QString::fromStdString(MsToTimeString(static_cast<std::int64_t>(at)));
        }
    }
    return layout;
}

JTimeSecsNotify::JTimeSecsNotify(QWidget* parent) : QWidget(parent) {
    labelFont_ = QApplication::font();
    labelFont_.setPixelSize(9);
    labelColor_ = QColor::fromRgbF(0.75f, 0.75f, 0.75f, 1.0f);
}

void JTimeSecsNotify::setMsSecond(std::int64_t ms) {
    if (ms == msSecond_) {
        return;
    }
    msSecond_ = ms;
    // makeRedraw only drops the cache; without update the old ruler would stay on screen.
    makeRedraw();
    update();
}

void JTimeSecsNotify::setKeduBackground(const QColor& colour) {
    background_ = colour;
    update();
}

void JTimeSecsNotify::setLabelFont(const QFont& font) {
    labelFont_ = font;
    update();
}

void JTimeSecsNotify::setLabelColor(const QColor& colour) {
    labelColor_ = colour;
    update();
}

void JTimeSecsNotify::makeRedraw() {
    layout_.reset();
}

void JTimeSecsNotify::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    makeRedraw();
}

void JTimeSecsNotify::paintEvent(QPaintEvent* event) {
    if (!layout_) {
        layout_ = TimeRulerLayout::For(width(), height(), msSecond_);
        ++rebuilds_;
    }
    const TimeRulerLayout& l = *layout_;
    const double h = height();
    QPainter painter(this);
    if (background_.isValid()) {
        // Tick heights count up from the bottom while widget y grows downwards, hence h minus the
        // height here and below.
        const QRectF band = QRectF(0, h - l.longTop, width(), l.longTop).intersected(QRectF(event->rect()));
        if (!band.isEmpty()) {
            painter.fillRect(band, background_);
        }
    }
    painter.setPen(QPen(QColor(Qt::lightGray), 1));
    for (const TimeRulerLayout::Tick& tick : l.ticks) {
        painter.drawLine(QLineF(tick.x, h, tick.x, h - tick.top));
    }
    if (l.sections >= 2) {
        painter.setFont(labelFont_);
        painter.setPen(labelColor_);
        const QFontMetricsF metrics(labelFont_);
        // Each label stands just above the long ticks' tops.
        const double baseline = h - (l.longTop + 0.5) - metrics.descent();
        // Label j belongs to long tick j + 1, as the tick at the left edge has no label.
        for (int j = 0; j < l.labels.size(); ++j) {
            painter.drawText(QPointF(TimeRulerLayout::LabelX(j), baseline), l.labels[j]);
        }
    }
}
