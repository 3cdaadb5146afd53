/*
 * Paints button backgrounds in colours chosen by mouse and enabled state, as a layer drawn before
 * the title and image. Mouse handlers and colour setters record state and ask for a repaint with
 * update(); the handleBeforeDrawRect overrides later turn that state into a path and a fill. Two
 * hover classes copy their normal colour in awakeFromNib and swap a current colour, so the colours
 * have to be set before that call. TitledColorBGMouseOverbutton instead keeps hover and pressed
 * flags, picks the background from them while painting, and restyles the title when an event
 * arrives.
 */
#include "controls/ColorBGButtons.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

QPainterPath RoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

// ---- MouseOverColorBGButton ----

MouseOverColorBGButton::MouseOverColorBGButton(QWidget* parent) : TrackingButton(parent) {}

// The normal colour has to be set before this runs: the setter does not touch privColor_, the one
// colour that drawBackground reads. A normal colour set later shows only after the next exit or
// release, or another call here.
void MouseOverColorBGButton::awakeFromNib() {
    privColor_ = norBGColor_;
    update();
}

void MouseOverColorBGButton::handleMouseEnter(QEvent* event) {
    TrackingButton::handleMouseEnter(event);
    // Without a hover colour the present fill stays, so hovering does not blank the button.
    if (onBGColor_.isValid()) {
        privColor_ = onBGColor_;
    }
    update();
}

void MouseOverColorBGButton::handleMouseExit(QEvent* event) {
    privColor_ = norBGColor_;
    update();
    TrackingButton::handleMouseExit(event);
}

void MouseOverColorBGButton::handleMouseDown() {
    if (downBGColor_.isValid()) {
        privColor_ = downBGColor_;
    }
    update();
    TrackingButton::handleMouseDown();
}

// Release goes back to the normal colour even with the pointer still inside; the hover colour
// returns at the next enter.
void MouseOverColorBGButton::handleMouseUp() {
    privColor_ = norBGColor_;
    update();
    TrackingButton::handleMouseUp();
}

void MouseOverColorBGButton::handleBeforeDrawRect(QPainter& painter, const QRect&) {
    drawBackground(painter);
}

void MouseOverColorBGButton::drawBackground(QPainter& painter) {
    if (inherits_ || !privColor_.isValid()) {
        return;
    }
    // The painter is shared with the drawing that follows, so the antialiasing hint is undone
    // again.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(RoundedRect(QRectF(rect()).adjusted(inset_, inset_, -inset_, -inset_), cornerRadius_),
                     privColor_);
    painter.restore();
}

// ---- ArrowMouseOverButton ----

ArrowMouseOverButton::ArrowMouseOverButton(QWidget* parent) : MouseOverColorBGButton(parent) {}

// The base version copies the colour; the flag then stops the base drawBackground from filling its
// rounded rectangle over the arrow.
void ArrowMouseOverButton::awakeFromNib() {
    MouseOverColorBGButton::awakeFromNib();
    setInherits(true);
}

// Builds the pentagon from its tip round to the two shoulders, which lie a fifth of the size in
// from the pointed side. With bounds 100 by 40 at the origin, no inset, radius 0 and direction 1,
// the points are (0,20), (20,40), (100,40), (100,0) and (20,0). The radius matters for direction 1
// alone.
QPainterPath ArrowMouseOverButton::ArrowPath(const QRectF& bounds, double inset, double r, int direction) {
    const QRectF rr = bounds.adjusted(inset, inset, -inset, -inset);
    const double x = rr.x();
    const double y = rr.y();
    const double w = rr.width();
    const double h = rr.height();
    // The notches are measured from the view's origin with the inset size, as the layouts were drawn.
    const double vw = w;
    const double vh = h;
    QPainterPath path;
    switch (direction) {
        case 1:
            path.moveTo(x, y + h / 2);
            path.lineTo(0.2 * vw, y + h);
            if (r == 0) {
                path.lineTo(x + w, y + h);
                path.lineTo(x + w, y);
            } else {
                // The max-x corners are cut straight, r from each corner.
                path.lineTo(x + w - r, y + h);
                path.lineTo(x + w, y + h - r);
                path.lineTo(x + w, y + r);
                path.lineTo(x + w - r, y);
            }
            path.lineTo(0.2 * vw, y);
            break;
        case 2:
            path.moveTo(x + w / 2, y + h);
            path.lineTo(x + w, 0.8 * vh);
            path.lineTo(x + w, y);
            path.lineTo(x, y);
            path.lineTo(x, 0.8 * vh);
            break;
        case 3:
            path.moveTo(x + w, y + h / 2);
            path.lineTo(0.8 * vw, y);
            path.lineTo(x, y);
            path.lineTo(x, y + h);
            path.lineTo(0.8 * vw, y + h);
            break;
        case 4:
            path.moveTo(x + w / 2, y);
            path.lineTo(x, 0.2 * vh);
            path.lineTo(x, y + h);
            path.lineTo(x + w, y + h);
            path.lineTo(x + w, 0.2 * vh);
            break;
        default:
            // The empty path tells drawBackground that there is no arrow to fill.
            return path;
    }
    path.closeSubpath();
    return path;
}

void ArrowMouseOverButton::drawBackground(QPainter& painter) {
    // The notch coordinates use the whole view's size, not the inset rectangle's.
    QPainterPath path;
    if (direction_ >= 1 && direction_ <= 4) {
        const QRectF bounds(rect());
        path = ArrowPath(bounds, inset(), cornerRadius(), direction_);
    } else {
        // Lets the base call at the end paint the rounded rectangle. The flag is not set again
        // here, so going back to a direction from 1 to 4 also needs setInherits(true), or the
        // rectangle covers the arrow.
        setInherits(false);
    }
    if (direction_ != 0 && privColor().isValid() && !path.isEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, privColor());
        painter.restore();
    }
    // For an arrow this returns at once, provided awakeFromNib has set the inherits flag.
    MouseOverColorBGButton::drawBackground(painter);
}

// ---- GradienBGMouseOverButton ----

GradienBGMouseOverButton::GradienBGMouseOverButton(QWidget* parent) : MouseOverButton(parent) {}

bool GradienBGMouseOverButton::drawsGradient() const {
    return enableGradient_ && startColor_.isValid() && endColor_.isValid();
}

// Projects the rectangle onto the gradient's direction, so the end colours fall exactly on the
// outermost corners or edges. For 100 by 40 at 0 degrees half is 50 and the line runs from (0,20)
// to (100,20); at 90 degrees half is 20 and it runs from (50,0) to (50,40). At 45 degrees half is
// about 49.5, which puts the start near (15,-15), outside the rectangle but level with its top
// left corner along the gradient.
std::pair<QPointF, QPointF> GradienBGMouseOverButton::GradientLine(const QRectF& rect, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    // Counted in the view's own coordinates (y grows downwards).
    const QPointF direction(std::cos(radians), std::sin(radians));
    const QPointF centre = rect.center();
    // Half the extent of the rectangle along the direction.
    const double half = (std::abs(direction.x()) * rect.width() + std::abs(direction.y()) * rect.height()) / 2.0;
    return {centre - direction * half, centre + direction * half};
}

// The gradient goes down first so that whatever the base class paints lands on top of it.
void GradienBGMouseOverButton::handleBeforeDrawRect(QPainter& painter, const QRect& r) {
    if (drawsGradient()) {
        const auto [start, end] = GradientLine(QRectF(rect()), static_cast<double>(gradientAngle_));
        QLinearGradient gradient(start, end);
        gradient.setColorAt(0.0, startColor_);
        gradient.setColorAt(1.0, endColor_);
        painter.fillRect(rect(), gradient);
    }
    MouseOverButton::handleBeforeDrawRect(painter, r);
}

// ---- ColorBGButton ----

ColorBGButton::ColorBGButton(QWidget* parent) : TrackingButton(parent) {}

void ColorBGButton::setBgColor(const QColor& colour) {
    bgColor_ = colour;
    update();
}

void ColorBGButton::setBorderColor(const QColor& colour) {
    borderColor_ = colour;
    update();
}

// Disabling sets the alpha to 0.5 whatever it was before, on a copy, so bgColor_ comes back
// unchanged when the button is enabled. An unset colour is returned as it is, since giving it an
// alpha would serve no purpose: the caller skips the fill.
QColor ColorBGButton::fillColor() const {
    if (!bgColor_.isValid() || isEnabled()) {
        return bgColor_;
    }
    QColor dimmed = bgColor_;
    dimmed.setAlphaF(0.5f);
    return dimmed;
}

// A radius of 0 means a square side, and the pair of radii selects one of four shapes. Both
// arguments are references because the half-rounded cases store the clamped radius in the caller's
// variable: for a height of 30, left 0 and right 20, right becomes 15 and the two curves meet at
// mid-height.
ColorBGButton::Shape ColorBGButton::BackgroundShape(const QRectF& r, double& left, double& right) {
    Shape shape;
    const double x = r.x();
    const double y = r.y();
    const double w = r.width();
    const double h = r.height();
    if (left == 0 && right == 0) {
        shape.fill.addRect(r);
        // Half a unit inwards, so that a pen of width 1 centred on this path stays inside the
        // bounds instead of losing its outer half.
        shape.border.addRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    } else if (left != 0 && right != 0) {
        // Two different radii are not drawn separately; the smaller one serves all four corners,
        // so 4 and 10 give 4.
        const double m = std::min(left, right);
        shape.fill = RoundedRect(r, m);
        shape.border = RoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), m);
    } else if (left == 0) {
        if (right > h / 2) {
            right = h / 2;
        }
        const double q = right;
        QPainterPath& p = shape.fill;
        p.moveTo(x, y);
        p.lineTo(x + w - q, y);
        // Each corner is one Bézier curve whose control points sit halfway between the curve's
        // ends and the square corner, which keeps it tangent to both edges.
        p.cubicTo(x + w - q / 2, y, x + w, y + q / 2, x + w, y + q);
        p.lineTo(x + w, y + h - q);
        p.cubicTo(x + w, y + h - q / 2, x + w - q / 2, y + h, x + w - q, y + h);
        p.lineTo(x, y + h);
        p.closeSubpath();
        shape.clips = true;
    } else {
        if (left > h / 2) {
            left = h / 2;
        }
        // Mirror image of the case above: the max-x side is square and the curves are on the min-x
        // side.
        const double l = left;
        QPainterPath& p = shape.fill;
        p.moveTo(x + w, y);
        p.lineTo(x + l, y);
        p.cubicTo(x + l / 2, y, x, y + l / 2, x, y + l);
        p.lineTo(x, y + h - l);
        p.cubicTo(x, y + h - l / 2, x + l / 2, y + h, x + l, y + h);
        p.lineTo(x + w, y + h);
        p.closeSubpath();
        shape.clips = true;
    }
    return shape;
}

// There is deliberately no save and restore around this: the clip set for half-rounded shapes has
// to outlive the call to act on the title and image. The stored radii are passed by reference, so
// painting can reduce them.
void ColorBGButton::handleBeforeDrawRect(QPainter& painter, const QRect&) {
    const Shape shape = BackgroundShape(QRectF(rect()), leftCornerRadius_, rightCornerRadius_);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = fillColor();
    if (fill.isValid()) {
        painter.fillPath(shape.fill, fill);
    }
    if (shape.clips) {
        // The title and image drawn next stay inside the shape.
        painter.setClipPath(shape.fill);
    } else if (borderColor_.isValid()) {
        painter.strokePath(shape.border, QPen(borderColor_, 1.0));
    }
}

void ColorBGButton::handleMouseDown() {
    update();
    TrackingButton::handleMouseDown();
}

void ColorBGButton::handleMouseUp() {
    TrackingButton::handleMouseUp();
    update();
}

// ---- TitledColorBGButton ----

TitledColorBGButton::TitledColorBGButton(QWidget* parent) : ColorBGButton(parent) {}

// setTitleColor only stores its colour; it reaches the title here or at the next setTitle. An
// unset colour is passed on as no colour at all.
void TitledColorBGButton::awakeFromNib() {
    setupAttributedTitle(text(), std::nullopt,
                         titleColour_.isValid() ? std::optional<QColor>(titleColour_) : std::nullopt);
}

void TitledColorBGButton::setTitle(const QString& title) {
    setupAttributedTitle(title, font(), titleColour_.isValid() ? std::optional<QColor>(titleColour_) : std::nullopt);
}

// ---- MouseOverTitledColorBGButton ----

MouseOverTitledColorBGButton::MouseOverTitledColorBGButton(QWidget* parent) : TitledColorBGButton(parent) {}

// Takes the current background and border as the normal ones, so call it while the button is
// neither hovered nor pressed. Until it has run the copies are invalid, and the first enter or
// exit would remove the background. Hover and border colours changed later need another call,
// whereas downColor_ is read directly at each press.
void MouseOverTitledColorBGButton::awakeFromNib() {
    TitledColorBGButton::awakeFromNib();
    normalColor_ = bgColor();
    onColor_ = hoverColor_;
    normalBorder_ = borderColor();
    onBorder_ = hoverBorderColor_;
    downBorder_ = downBorderColor_;
}

void MouseOverTitledColorBGButton::handleMouseEnter(QEvent* event) {
    TitledColorBGButton::handleMouseEnter(event);
    // Unlike MouseOverColorBGButton, an unset hover colour is applied too, leaving the button
    // without a fill while hovered.
    setBgColor(onColor_);
    setBorderColor(onBorder_);
}

void MouseOverTitledColorBGButton::handleMouseExit(QEvent* event) {
    setBgColor(normalColor_);
    setBorderColor(normalBorder_);
    TitledColorBGButton::handleMouseExit(event);
}

void MouseOverTitledColorBGButton::handleMouseDown() {
    setBgColor(downColor_);
    setBorderColor(downBorder_);
    TitledColorBGButton::handleMouseDown();
}

void MouseOverTitledColorBGButton::handleMouseUp() {
    TitledColorBGButton::handleMouseUp();
    // After a click the normal colours show, even with the pointer still inside.
    setBgColor(normalColor_);
    setBorderColor(normalBorder_);
}

// ---- TitledColorBGMouseOverbutton ----

TitledColorBGMouseOverbuttonCell::Title TitledColorBGMouseOverbuttonCell::drawTitle(bool enabled, const Title& given,
                                                                                    const Title& own) {
    return enabled ? given : own;
}

TitledColorBGMouseOverbutton::TitledColorBGMouseOverbutton(QWidget* parent) : TrackingButton(parent) {}

// Does nothing unless both the normal and the disabled title colours are set.
void TitledColorBGMouseOverbutton::recolourLater() {
    if (!norTitleColor_.isValid() || !disTitleColor_.isValid()) {
        return;
    }
    // After the current event's handling: the colour of the state at that time.
    QMetaObject::invokeMethod(
        this, [this] { updateAttributedTitleColor(isEnabled() ? norTitleColor_ : disTitleColor_); },
        Qt::QueuedConnection);
}

void TitledColorBGMouseOverbutton::awakeFromNib() {
    recolourLater();
    update();
}

bool TitledColorBGMouseOverbutton::event(QEvent* event) {
    // Moving into another view or window recolours the title as loading does.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        recolourLater();
    }
    return TrackingButton::event(event);
}

// Clears the hover flag, so a button disabled under the pointer does not keep its hover colours,
// and one enabled there waits for the next enter. The new state is captured by value: after
// several quick changes the queued calls run in order and the last one decides the title colour.
void TitledColorBGMouseOverbutton::changeEvent(QEvent* event) {
    TrackingButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        mouseEntered_ = false;
        const bool enabled = isEnabled();
        QMetaObject::invokeMethod(
            this, [this, enabled] { updateAttributedTitleColor(enabled ? norTitleColor_ : disTitleColor_); },
            Qt::QueuedConnection);
    }
}

void TitledColorBGMouseOverbutton::updateAttributedTitleColor(const QColor& colour) {
    setupAttributedTitle(text(), std::nullopt, colour.isValid() ? std::optional<QColor>(colour) : std::nullopt);
    update();
}

// Pressed wins over hover, and hover over the enabled state, so dragging out of a pressed button
// keeps the pressed background.
QColor TitledColorBGMouseOverbutton::backgroundColor() const {
    if (mouseDown_) {
        return downBGColor_;
    }
    if (mouseEntered_) {
        return onBGColor_;
    }
    return isEnabled() ? norBGColor_ : disBGColor_;
}

// Works one unit inside the bounds: for a height of 30 the inner height is 28, so a radius of 20
// is cut to 14 and stored in the caller's variable. Radius 0 gives a plain rectangle.
QPainterPath TitledColorBGMouseOverbutton::BackgroundShape(const QRectF& bounds, double& cornerRadius) {
    const QRectF r = bounds.adjusted(1, 1, -1, -1);
    QPainterPath path;
    if (cornerRadius != 0) {
        cornerRadius = std::min(r.height() / 2, cornerRadius);
        path.addRoundedRect(r, cornerRadius, cornerRadius);
    } else {
        path.addRect(r);
    }
    return path;
}

void TitledColorBGMouseOverbutton::handleBeforeDrawRect(QPainter& painter, const QRect&) {
    const QPainterPath shape = BackgroundShape(QRectF(rect()), cornerRadius_);
    const QColor colour = backgroundColor();
    if (colour.isValid()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape, colour);
        painter.restore();
    }
    // Must follow the fill, which would otherwise cover the title and image.
    drawButton(painter);
}

QColor TitledColorBGMouseOverbutton::restingTitleColour() const {
    if (mouseEntered_) {
        return onTitleColor_;
    }
    return isEnabled() ? norTitleColor_ : disTitleColor_;
}

void TitledColorBGMouseOverbutton::handleMouseEnter(QEvent* event) {
    TrackingButton::handleMouseEnter(event);
    // A disabled button never counts as hovered, so it keeps its disabled background and title.
    mouseEntered_ = isEnabled();
    update();
    updateAttributedTitleColor(mouseEntered_ ? onTitleColor_ : disTitleColor_);
}

void TitledColorBGMouseOverbutton::handleMouseExit(QEvent* event) {
    mouseEntered_ = false;
    update();
    // With the button still held, the title keeps its pressed colour to match backgroundColor,
    // which also puts pressed first.
    if (mouseDown_) {
        updateAttributedTitleColor(downTitleColor_);
    } else {
        updateAttributedTitleColor(isEnabled() ? norTitleColor_ : disTitleColor_);
    }
    TrackingButton::handleMouseExit(event);
}

void TitledColorBGMouseOverbutton::handleMouseDown() {
    mouseDown_ = isEnabled();
    update();
    updateAttributedTitleColor(downTitleColor_);
    TrackingButton::handleMouseDown();
}

// The base class goes first, so the title colour is chosen from the hover and enabled state as its
// handling leaves them. With the pointer still inside that is the hover colour, unlike the other
// hover buttons here, which return to normal.
void TitledColorBGMouseOverbutton::handleMouseUp() {
    TrackingButton::handleMouseUp();
    mouseDown_ = false;
    update();
    updateAttributedTitleColor(restingTitleColour());
}
