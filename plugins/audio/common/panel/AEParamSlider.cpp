/*
 * Maps a real-valued range onto the integer positions of an upright slider and back. A value set
 * from code is kept exactly and raises no action; a position change recomputes the value from the
 * position and then calls the action.
 */
#include "AEParamSlider.h"

#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

AEParamSlider::AEParamSlider(QWidget* parent) : QSlider(Qt::Vertical, parent) {
    setRange(0, kScale);
    setTickPosition(QSlider::NoTicks);
    connect(this, &QSlider::valueChanged, this, [this](int position) { moved(position); });
}

void AEParamSlider::setDoubleRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    setDoubleValue(value_);
}

void AEParamSlider::setDoubleValue(double value) {
    value_ = value;
    // Without the blocker, setValue could trigger moved, which would replace the exact value with
    // its rounded position and run the action.
    const QSignalBlocker block(this);
    setValue(positionOf(value));
}

int AEParamSlider::positionOf(double value) const {
    const double span = maximum_ - minimum_;
    // The negated comparison also catches a NaN span.
    if (!(span > 0.0) || !std::isfinite(value)) {
        return 0;
    }
    const double fraction = std::clamp((value - minimum_) / span, 0.0, 1.0);
    return static_cast<int>(std::lround(fraction * kScale));
}

void AEParamSlider::moved(int position) {
    const double span = maximum_ - minimum_;
    value_ = span > 0.0 ? minimum_ + span * static_cast<double>(position) / kScale : minimum_;
    if (action_) {
        action_(this);
    }
}
