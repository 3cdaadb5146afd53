#include "audioeditor/AubioOnset.h"

#include <cmath>
#include <limits>

#include "base/CLog.h"

namespace {
// Hops of level history kept for the gate: more than aubio's detection delay plus a window.
constexpr size_t kLevelHistory = 64;
}  // namespace

AubioOnset::~AubioOnset() {
    if (detector_ != nullptr) {
        del_aubio_onset(detector_);
    }
}

void AubioOnset::init(int bufferSize, int hopSize, const std::string& method, unsigned sampleRate,
                      float silenceDb, float threshold) {
    if (detector_ != nullptr) {
        del_aubio_onset(detector_);
        detector_ = nullptr;
    }
    AubioBlock::init(bufferSize, hopSize);
    // aubio refuses (with its own message) a hop below 1, a window below 2, a hop above the window
    // and a rate below 1; its sizes are unsigned, so negative sizes are refused here first.
    if (bufferSize < 0 || hopSize < 0) {
        return;
    }
    detector_ = new_aubio_onset(method.c_str(), static_cast<uint_t>(bufferSize), static_cast<uint_t>(hopSize),
                                sampleRate);
    if (detector_ == nullptr) {
        return;
    }
    silenceDb_ = silenceDb;
    position_ = 0;
    levels_.clear();
    aubio_onset_set_silence(detector_, -std::numeric_limits<float>::infinity());
    aubio_onset_set_threshold(detector_, threshold);
    FW_LOG(LOG_DEBUG, "created AubioOnset(%s,%d,%d,%d,%f,%d)", method.c_str(), bufferSize, hopSize,
           static_cast<int>(sampleRate), static_cast<double>(aubio_onset_get_threshold(detector_)),
           static_cast<int>(aubio_onset_get_minioi(detector_)));
}

void AubioOnset::processHop() {
    if (detector_ == nullptr || input_ == nullptr) {
        return;
    }
    levels_.push_back({position_, aubio_db_spl(input_)});
    if (levels_.size() > kLevelHistory) {
        levels_.pop_front();
    }
    position_ += hopSize_;
    aubio_onset_do(detector_, input_, output_);
    if (output_->data[0] == 0.0f) {
        return;
    }
    // The onset counts when a hop from one hop before it to a window after it passes the gate.
    const auto at = static_cast<int64_t>(aubio_onset_get_last(detector_));
    for (const HopLevel& hop : levels_) {
        const bool near = hop.start + hopSize_ > at - hopSize_ && hop.start < at + bufferSize_;
        if (near && hop.db >= silenceDb_) {
            onsets.push_back(aubio_onset_get_last_s(detector_));
            return;
        }
    }
}
