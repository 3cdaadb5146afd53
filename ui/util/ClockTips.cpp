/*
 * Picks a clock's tooltip by its last field and translates it when it is set.
 */
#include "util/ClockTips.h"

#include <QWidget>

#include "util/Localize.h"

void ExplainClock(QWidget* clock, ClockLastField last) {
    if (clock == nullptr) {
        return;
    }
    // A new kind of field needs its own case; without one the clock keeps its previous tooltip.
    switch (last) {
    case ClockLastField::Frames:
        clock->setToolTip(LocalizedString(QStringLiteral("Hours:minutes:seconds.frames")));
        break;
    case ClockLastField::Hundredths:
        clock->setToolTip(LocalizedString(QStringLiteral("Hours:minutes:seconds.hundredths of a second")));
        break;
    case ClockLastField::Milliseconds:
        clock->setToolTip(LocalizedString(QStringLiteral("Hours:minutes:seconds.milliseconds")));
        break;
    }
}
