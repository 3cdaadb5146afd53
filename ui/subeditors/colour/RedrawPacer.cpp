#include "subeditors/colour/RedrawPacer.h"

#include <cmath>

void RedrawPacer::setFrameMs(double frameMs) {
    frameMs_ = std::isfinite(frameMs) && frameMs > 0.0 && frameMs < 1000.0 ? frameMs : 1000.0 / 60.0;
}

RedrawPacer::Answer RedrawPacer::request(double nowMs) {
    if (scheduled_) {
        return Answer::Merged;
    }
    // A clock that went back (another clock, a suspend) counts as a frame later.
    if (nowMs >= lastMs_ + frameMs_ || nowMs < lastMs_) {
        lastMs_ = nowMs;
        ++redraws_;
        return Answer::Now;
    }
    scheduled_ = true;
    return Answer::Later;
}

void RedrawPacer::fire(double nowMs) {
    if (!scheduled_) {
        return;
    }
    scheduled_ = false;
    lastMs_ = nowMs;
    ++redraws_;
}
