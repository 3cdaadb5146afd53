/*
 * Calls a press handler through a copy, so it may replace itself while running.
 */
#include "controls/PressNotification.h"

void PerformSelectorWithObjectAndFlag(const PressHandler& handler, QWidget* sender, uint32_t flag) {
    if (!handler) {
        return;
    }
    const PressHandler keep = handler;
    const QPointer<QWidget> guard(sender);
    keep(guard.data(), flag);
}
