/*
 * Moves the keyboard focus on a mouse press: both view classes run their base handler first and
 * then share takeFocus().
 */
#include "controls/LoseFocusView.h"

#include <QMouseEvent>

void LoseFocusTarget::takeFocus(QWidget* view) const {
    // The pointer turns null when the controller is destroyed, and a press then clears the
    // window's focus instead.
    if (controller_ != nullptr) {
        controller_->setFocus(Qt::MouseFocusReason);
    } else if (QWidget* focused = view->window()->focusWidget()) {
        focused->clearFocus();
    }
}

LoseFocusView::LoseFocusView(QWidget* parent) : MorvantaView(parent) {}

void LoseFocusView::mousePressEvent(QMouseEvent* event) {
    MorvantaView::mousePressEvent(event);
    takeFocus(this);
}

LoseFocusColorView::LoseFocusColorView(QWidget* parent) : ColorView(parent) {}

void LoseFocusColorView::mousePressEvent(QMouseEvent* event) {
    ColorView::mousePressEvent(event);
    takeFocus(this);
}

void SetLoseFocusController(QWidget* view, QWidget* controller) {
    if (auto* plain = qobject_cast<LoseFocusView*>(view)) {
        plain->setCurrController(controller);
    } else if (auto* coloured = qobject_cast<LoseFocusColorView*>(view)) {
        coloured->setCurrController(controller);
    }
}

void AttachLoseFocusView(QWidget* controller) {
    // The widget is both view and controller, so this has no effect unless it is one of the two
    // focus view types.
    SetLoseFocusController(controller, controller);
}
