#include "controls/LoseFocusView.h"

#include <QMouseEvent>

namespace {

void TakeFocus(QWidget* view, QWidget* controller) {
    if (controller != nullptr) {
        controller->setFocus(Qt::MouseFocusReason);
    } else if (QWidget* focused = view->window()->focusWidget()) {
        focused->clearFocus();
    }
}

}  // namespace

LoseFocusView::LoseFocusView(QWidget* parent) : MorvantaView(parent) {}

void LoseFocusView::mousePressEvent(QMouseEvent* event) {
    MorvantaView::mousePressEvent(event);
    TakeFocus(this, controller_);
}

LoseFocusColorView::LoseFocusColorView(QWidget* parent) : ColorView(parent) {}

void LoseFocusColorView::mousePressEvent(QMouseEvent* event) {
    ColorView::mousePressEvent(event);
    TakeFocus(this, controller_);
}

void SetLoseFocusController(QWidget* view, QWidget* controller) {
    if (auto* plain = qobject_cast<LoseFocusView*>(view)) {
        plain->setCurrController(controller);
    } else if (auto* coloured = qobject_cast<LoseFocusColorView*>(view)) {
        coloured->setCurrController(controller);
    }
}

void AttachLoseFocusView(QWidget* controller) {
    SetLoseFocusController(controller, controller);
}
