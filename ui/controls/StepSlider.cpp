/*
 * Slider widgets that keep their look in a replaceable cell and add drag behaviour on top of
 * CellSlider. Settings are forwarded to the cell through a dynamic_cast, so with a cell of another
 * type the setters change nothing but still repaint, and the flag getters answer false. The mouse
 * overrides wrap the base class handling, and their order relative to it decides what a press
 * handler sees.
 */
#include "controls/StepSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "controls/ImageKnobSliderCell.h"
#include "controls/SliderCell.h"

StepSlider::StepSlider(QWidget* parent) : CellSlider(parent) {
    // Virtual calls made during construction do not reach a derived class, so an ExtStepSlider's
    // own awakeFromNib does not run from here.
    StepSlider::awakeFromNib();
}

void StepSlider::awakeFromNib() {
    if (dynamic_cast<StepSliderCell*>(cell()) == nullptr) {
        setCell(std::make_unique<StepSliderCell>());
    }
}

StepSliderCell* StepSlider::mycell() const {
    return dynamic_cast<StepSliderCell*>(cell());
}

bool StepSlider::showCenterDistance() const {
    return mycell() != nullptr && mycell()->showCenterDistance;
}

void StepSlider::setShowCenterDistance(bool on) {
    if (StepSliderCell* c = mycell()) {
        c->showCenterDistance = on;
    }
    update();
}

bool StepSlider::showOriginDistance() const {
    return mycell() != nullptr && mycell()->showOriginDistance;
}

void StepSlider::setShowOriginDistance(bool on) {
    if (StepSliderCell* c = mycell()) {
        c->showOriginDistance = on;
    }
    update();
}

void StepSlider::mouseDragged(QMouseEvent* event) {
    // The base class handles the drag first, so a snap below overrides the value it set.
    CellSlider::mouseDragged(event);
    if (numberOfTickMarks() == 0 || !enableMagnetic_ || width() <= 0) {
        return;
    }
    const double x = event->position().x();
    // Ticks are tried in index order and the first one less than 20 away ends the search: with
    // ticks at 100 and 130, a pointer at 115 takes the one at 100.
    for (int i = 0; i < numberOfTickMarks(); ++i) {
        const double tickX = rectOfTickMarkAtIndex(i).x();
        if (std::abs(tickX - x) < 20) {
            setDoubleValue((maxValue() - minValue()) * tickX / width());
            break;
        }
    }
}

ExtStepSlider::ExtStepSlider(QWidget* parent) : StepSlider(parent) {}

void ExtStepSlider::awakeFromNib() {
    StepSlider::awakeFromNib();
    notifier_.reset();
}

void ExtStepSlider::mouseDown(QMouseEvent* event) {
    pressing_ = notifier_.resolve();
    // Sent before the base class sees the press, so the target hears 1 ahead of whatever the press
    // does to the value.
    notifier_.fire(this, 1);
    StepSlider::mouseDown(event);
}

void ExtStepSlider::endTracking() {
    StepSlider::endTracking();
    if (pressing_) {
        // Cleared before the handler is called, so if the handler leads back here, 2 is not sent
        // twice for one press.
        pressing_ = false;
        notifier_.fire(this, 2);
    }
}

ImageSlider::ImageSlider(QWidget* parent) : CellSlider(parent) {
    setCell(std::make_unique<ImageSliderCell>());
}

ImageSliderCell* ImageSlider::_GetCell() const {
    return dynamic_cast<ImageSliderCell*>(cell());
}

void ImageSlider::setBackground(const QPixmap& image) {
    if (ImageSliderCell* c = _GetCell()) {
        c->background = image;
    }
    update();
}

TriangleTagStepSlider::TriangleTagStepSlider(QWidget* parent) : StepSlider(parent) {}

void TriangleTagStepSlider::updateTrianglePosition(double value) {
    triangle_ = value;
    update();
}

QPolygonF TriangleTagStepSlider::trianglePolygon() const {
    const double w = width() - 8;
    const double h = height();
    const double span = maxValue() - minValue();
    // An empty range puts the triangle at the left end instead of dividing by zero. With width
    // 108, range 0 to 100 and triangle_ 50, w is 100 and d is 50, so the tip lies at x 54, the
    // middle of the slider.
    const double d = span == 0.0 ? 0.0 : (triangle_ - minValue()) / span * w;
    return QPolygonF({QPointF(4 + d, h - 5), QPointF(9 + d, h), QPointF(d - 1, h)});
}

void TriangleTagStepSlider::paintEvent(QPaintEvent* event) {
    StepSlider::paintEvent(event);
    // Created only after the base class has finished painting, since a widget takes one active
    // painter at a time; the triangle therefore lies on top.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addPolygon(trianglePolygon());
    path.closeSubpath();
    painter.fillPath(path, isEnabled() ? slidercolors::LightGray() : slidercolors::DarkGray());
}
