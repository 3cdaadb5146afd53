#include "controls/ColorfulProgress.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

ColorfulProgress::ColorfulProgress(QWidget* parent) : QProgressBar(parent) {
    setRange(0, kSteps);
    setTextVisible(false);
    setMinimumHeight(6);
}

double ColorfulProgress::doubleValue() const {
    const int span = maximum() - minimum();
    return span <= 0 ? 0.0 : static_cast<double>(value() - minimum()) / span;
}

void ColorfulProgress::setDoubleValue(double value) {
    const double clamped = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    setValue(minimum() + static_cast<int>(std::lround(clamped * (maximum() - minimum()))));
}

int ColorfulProgress::FilledWidth(double fraction, int width) {
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return static_cast<int>(std::lround(clamped * std::max(width, 0)));
}

void ColorfulProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    const double radius = track.height() / 2.0;
    painter.setBrush(trackColor());
    painter.drawRoundedRect(track, radius, radius);
    const int filled = FilledWidth(doubleValue(), width());
    if (filled <= 0) {
        return;
    }
    QLinearGradient gradient(track.topLeft(), track.topRight());
    gradient.setColorAt(0, startColor());
    gradient.setColorAt(1, endColor());
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0, 0, filled, track.height()), radius, radius);
}
