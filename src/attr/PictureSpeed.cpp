/*
 * Lets a still picture's length be cut by changing only the handled times; the file times take
 * over the new length when syncFileDurations is called, and the speed stays 1.
 */
#include "attr/PictureSpeed.h"

#include <mutex>

PictureSpeed::PictureSpeed(double durationSec) : BaseSpeed(durationSec) {}

void PictureSpeed::StartCutLimit(double& minSec, double& maxSec) const {
    std::lock_guard lock(mutex_);
    minSec = -2147483648.0;
    // Leaves one thirtieth of a second: a 5 s picture can lose about 4.967 s at its start.
    maxSec = handledCuttedDuration_ - 1.0 / 30.0;
}

void PictureSpeed::EndCutLimit(double& minSec, double& maxSec) const {
    std::lock_guard lock(mutex_);
    minSec = 1.0 / 30.0 - handledCuttedDuration_;
    maxSec = 2147483647.0;
}

bool PictureSpeed::Cut(double startDeltaSec, double endDeltaSec) {
    std::lock_guard lock(mutex_);
    const double duration = handledCuttedDuration_;
    if (!WithinLimit(startDeltaSec, -2147483648.0, duration - 1.0 / 30.0) ||
        !WithinLimit(endDeltaSec, 1.0 / 30.0 - duration, 2147483647.0)) {
        return false;
    }
    handledCuttedStart_ = 0.0;
    // The start stays at 0 and only the length changes: 5 s with deltas 1 and 2 becomes 5 + 2 - 1
    // = 6 s.
    handledCuttedDuration_ += endDeltaSec - startDeltaSec;
    handledTotalDuration_ = handledCuttedDuration_;
    return true;
}

double PictureSpeed::speedAtFileTime(double, double* nextFileTimeSec) {
    if (nextFileTimeSec) {
        std::lock_guard lock(mutex_);
        *nextFileTimeSec = fileCuttedStart_ + fileCuttedDuration_;
    }
    return 1.0;
}

void PictureSpeed::syncFileDurations() {
    std::lock_guard lock(mutex_);
    fileTotalDuration_ = handledTotalDuration_;
    fileCuttedStart_ = 0.0;
    fileCuttedDuration_ = handledCuttedDuration_;
}
