/*
 * Turns the silence verdict of each hop into pairs of start and length: `quietStart_` is fixed at
 * the first quiet hop, and `quietLength_` grows hop by hop until a loud hop or `finish` closes the
 * stretch.
 */
#include "audioeditor/AubioQuiet.h"

void AubioQuiet::init(int sampleRate, float minSeconds, float thresholdDb) {
    AubioBlock::init(1024, 512);
    thresholdDb_ = thresholdDb;
    minSeconds_ = minSeconds;
    sampleRate_ = sampleRate;
}

void AubioQuiet::processHop() {
    const bool quiet = aubio_silence_detection(input_, thresholdDb_) == 1;
    if (quiet) {
        if (state_ == kOutside) {
            quietStart_ = position_;
        }
        state_ = kInside;
        quietLength_ += hopSize_;
    } else {
        if (state_ == kInside) {
            // With 44100 Hz and 0.1 s the limit is 4410 samples: eight hops (4096) are dropped,
            // nine (4608) are reported.
            const auto limit = static_cast<int64_t>(static_cast<float>(sampleRate_) * minSeconds_);
            if (quietLength_ > limit) {
                report();
            }
        }
        quietLength_ = 0;
        state_ = kOutside;
    }
    position_ += hopSize_;
}

void AubioQuiet::finish() {
    if (state_ == kInside) {
        report();
        quietLength_ = 0;
        state_ = kOutside;
    }
    position_ = 0;
}

void AubioQuiet::report() {
    if (sampleRate_ <= 0) {
        return;
    }
    const double rate = sampleRate_;
    ranges.push_back(static_cast<float>(static_cast<double>(quietStart_) / rate));
    ranges.push_back(static_cast<float>(static_cast<double>(quietLength_) / rate));
}
