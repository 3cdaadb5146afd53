/*
 * Wraps three optional callbacks; an unset one gives audio priority, a clock of zero, or no
 * report.
 */
#include "player/CAVPlayer.h"

#include <utility>

CAVPlayer::CAVPlayer(SyncTypeFn syncType, TimeReportFn timeReport, MasterClockFn masterClock)
    : syncTypeFn(std::move(syncType)), timeReportFn(std::move(timeReport)), masterClockFn(std::move(masterClock)) {}

CAVPlayer::~CAVPlayer() = default;

SYNC_TYPE CAVPlayer::syncType() const {
    return syncTypeFn ? syncTypeFn() : SYNC_AUDIO;
}

// The callback takes these two arguments in the opposite order.
void CAVPlayer::reportTime(bool paused, double time) const {
    if (timeReportFn) {
        timeReportFn(time, paused);
    }
}

double CAVPlayer::masterClock() const {
    return masterClockFn ? masterClockFn() : 0.0;
}
