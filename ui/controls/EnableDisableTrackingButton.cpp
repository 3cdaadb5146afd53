/*
 * Button whose title colour and images follow its state. Each mouse hook and each enabled change
 * ends in restyle(), which rebuilds the title in one colour and repaints, while the images change
 * only with the enabled state or through the setters. They are drawn from the before-draw hook.
 */
#include "controls/EnableDisableTrackingButton.h"

#include <QEvent>
#include <QPainter>

namespace {
QColor EnableDisableTrackingButtonGrey(double level) {
    return QColor::fromRgbF(float(level), float(level), float(level), 1.0f);
}
}  // namespace

QColor EnableDisableTrackingButton::normalTitleColor() {
    return EnableDisableTrackingButtonGrey(178.0 / 255.0);
}
QColor EnableDisableTrackingButton::disabledTitleColor() {
    return EnableDisableTrackingButtonGrey(76.0 / 255.0);
}
QColor EnableDisableTrackingButton::hoverTitleColor() {
    return EnableDisableTrackingButtonGrey(1.0);
}
QColor EnableDisableTrackingButton::pressedTitleColor() {
    return EnableDisableTrackingButtonGrey(0.8);
}

EnableDisableTrackingButton::EnableDisableTrackingButton(QWidget* parent) : TrackingButton(parent) {}

void EnableDisableTrackingButton::restyle(const QColor& colour) {
    setupAttributedTitle(text(), std::nullopt, colour);
    update();
}

void EnableDisableTrackingButton::setTitle(const QString& title) {
    // The text must be stored first, because restyle() reads it back through text().
    setText(title);
    restyle(normalTitleColor());
}

void EnableDisableTrackingButton::setImage(const QPixmap& image) {
    images_.image = image;
    update();
}

void EnableDisableTrackingButton::setAlternateImage(const QPixmap& image) {
    images_.alternate = image;
    update();
}

void EnableDisableTrackingButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // isEnabled() already gives the new state when this event arrives. Passing true asks for
        // all four images, so an incomplete set leaves the shown pair alone, though the title
        // still changes colour.
        images_.choose(isEnabled(), true);
        restyle(isEnabled() ? normalTitleColor() : disabledTitleColor());
    }
    TrackingButton::changeEvent(event);
}

// These replace the base's hooks: no tooltip hiding on entry or exit.
void EnableDisableTrackingButton::handleMouseEnter(QEvent*) {
    if (isEnabled()) {
        restyle(hoverTitleColor());
    }
}

void EnableDisableTrackingButton::handleMouseExit(QEvent*) {
    // Without this test, a pointer leaving a disabled button would brighten its title to the
    // normal grey.
    if (isEnabled()) {
        restyle(normalTitleColor());
    }
}

void EnableDisableTrackingButton::handleMouseDown() {
    if (isEnabled()) {
        restyle(pressedTitleColor());
    }
}

void EnableDisableTrackingButton::handleMouseUp() {
    if (isEnabled()) {
        // Goes back to the hover colour rather than the normal one; the normal grey returns with
        // the next exit.
        restyle(hoverTitleColor());
    }
}

void EnableDisableTrackingButton::handleBeforeDrawRect(QPainter& painter, const QRect&) {
    // Centres the image in the whole button and not in the rectangle passed in.
    images_.draw(painter, rect(), isDown());
}
