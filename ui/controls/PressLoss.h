#pragma once
// The events that take a mouse press away from a control before its release comes: the grab lost,
// the window deactivated, the control hidden or enabled/disabled. A control that tracks a press
// ends it on these as if the mouse were released.

#include <QEvent>

inline bool EndsMousePress(const QEvent& event) {
    switch (event.type()) {
        case QEvent::UngrabMouse:
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
        case QEvent::EnabledChange:
            return true;
        default:
            return false;
    }
}
