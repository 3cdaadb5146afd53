#include "controls/BasicSliderCell.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kBarThickness = 4.0;
constexpr double kBarInset = 2.0;
constexpr double kTickLength = 5.0;
constexpr double kTickRoom = 4.0;
}  // namespace

void BasicSliderCell::setDoubleValue(double v) {
    const double low = std::min(minValue_, maxValue_);
    const double high = std::max(minValue_, maxValue_);
    value_ = std::isfinite(v) ? std::clamp(v, low, high) : low;
}

double BasicSliderCell::fraction() const {
    const double span = maxValue_ - minValue_;
    return span == 0.0 ? 0.0 : (value_ - minValue_) / span;
}

double BasicSliderCell::travelStart(const QRectF& frame) const {
    return (vertical_ ? frame.y() : frame.x()) + knobThickness() / 2.0;
}

double BasicSliderCell::travelLength(const QRectF& frame) const {
    return std::max(0.0, (vertical_ ? frame.height() : frame.width()) - knobThickness());
}

QRectF BasicSliderCell::barRectFlipped(const QRectF& frame) const {
    const double shift = tickCount_ > 0 ? (tickPosition_ == kTicksBelow ? -kTickRoom : kTickRoom) : 0.0;
    if (vertical_) {
        const double cx = frame.x() + frame.width() / 2.0 + shift;
        return {cx - kBarThickness / 2.0, frame.y() + kBarInset, kBarThickness, frame.height() - 2 * kBarInset};
    }
    const double cy = frame.y() + frame.height() / 2.0 + shift;
    return {frame.x() + kBarInset, cy - kBarThickness / 2.0, frame.width() - 2 * kBarInset, kBarThickness};
}

QRectF BasicSliderCell::knobRectFlipped(const QRectF& frame) const {
    const double k = knobThickness();
    const QRectF bar = barRectFlipped(frame);
    if (vertical_) {
        // The maximum is at the top.
        const double cy = travelStart(frame) + (1.0 - fraction()) * travelLength(frame);
        const double cx = bar.x() + bar.width() / 2.0;
        return {cx - k / 2.0, cy - k / 2.0, k, k};
    }
    const double cx = travelStart(frame) + fraction() * travelLength(frame);
    const double cy = bar.y() + bar.height() / 2.0;
    return {cx - k / 2.0, cy - k / 2.0, k, k};
}

QRectF BasicSliderCell::rectOfTickMarkAtIndex(const QRectF& frame, int index) const {
    if (tickCount_ <= 0 || index < 0 || index >= tickCount_) {
        return {};
    }
    const double step = tickCount_ == 1 ? 0.5 : static_cast<double>(index) / (tickCount_ - 1);
    const double at = travelStart(frame) + step * travelLength(frame);
    const QRectF bar = barRectFlipped(frame);
    if (vertical_) {
        const double x = tickPosition_ == kTicksBelow ? bar.right() + kTickRoom : bar.x() - kTickRoom - kTickLength;
        return {x, at, kTickLength, 1.0};
    }
    const double y = tickPosition_ == kTicksBelow ? bar.bottom() + kTickRoom : bar.y() - kTickRoom - kTickLength;
    return {at, y, 1.0, kTickLength};
}

double BasicSliderCell::valueAtPoint(const QRectF& frame, double x, double y) const {
    const double length = travelLength(frame);
    double f = 0.0;
    if (length > 0.0) {
        f = ((vertical_ ? y : x) - travelStart(frame)) / length;
    }
    f = std::clamp(vertical_ ? 1.0 - f : f, 0.0, 1.0);
    if (tickValuesOnly_ && tickCount_ > 1) {
        f = std::round(f * (tickCount_ - 1)) / (tickCount_ - 1);
    }
    return minValue_ + f * (maxValue_ - minValue_);
}

QRectF BasicSliderCell::currentFrame() const {
    if (drawingFrame_ != nullptr) {
        return *drawingFrame_;
    }
    return controlView_ != nullptr ? QRectF(controlView_->rect()) : QRectF();
}

void BasicSliderCell::drawWithFrame(QPainter& painter, const QRectF& frame) {
    drawingFrame_ = &frame;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawBarInside(painter, barRectFlipped(frame), true);
    drawTickMarks(painter);
    drawKnob(painter, knobRectFlipped(frame));
    painter.restore();
    drawingFrame_ = nullptr;
}

void BasicSliderCell::drawBarInside(QPainter& painter, const QRectF& bar, bool /*flipped*/) {
    QPainterPath path;
    path.addRoundedRect(bar, 2.0, 2.0);
    painter.fillPath(path, QColor(0x5a, 0x5a, 0x5a, enabled_ ? 255 : 128));
}

void BasicSliderCell::drawKnob(QPainter& painter, const QRectF& knob) {
    QPainterPath path;
    path.addEllipse(knob.adjusted(1, 1, -1, -1));
    painter.fillPath(path, enabled_ ? (highlighted_ ? QColor(0xd8, 0xd8, 0xd8) : QColor(0xf0, 0xf0, 0xf0))
                                    : QColor(0x80, 0x80, 0x80));
}

void BasicSliderCell::drawTickMarks(QPainter& painter) {
    const QRectF frame = currentFrame();
    for (int i = 0; i < tickCount_; ++i) {
        painter.fillRect(rectOfTickMarkAtIndex(frame, i), QColor(0x80, 0x80, 0x80));
    }
}

void BasicSliderCell::fillTickMarksFaintly(QPainter& painter) {
    if (controlView_ == nullptr || tickCount_ < 1) {
        return;
    }
    const QColor color(255, 255, 255, static_cast<int>(std::lround((enabled_ ? 0.06 : 0.03) * 255)));
    const QRectF frame = currentFrame();
    for (int i = 0; i < tickCount_; ++i) {
        painter.fillRect(rectOfTickMarkAtIndex(frame, i), color);
    }
}
