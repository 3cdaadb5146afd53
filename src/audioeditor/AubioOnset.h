#pragma once
// Onset detector of the audio analysis: aubio's onset detection over hops of the mono mix.
//
// The silence gate is applied here, to the hops around each onset's own time: aubio applies it to
// the hop in which its peak picker confirms the onset, several hops later, so a short hit followed by
// digital silence would be dropped as a "silent onset".

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "audioeditor/AubioBlock.h"

class AubioOnset : public AubioBlock {
public:
    AubioOnset() = default;
    ~AubioOnset() override;

    // Makes aubio's detector with the method and sizes and sets its silence gate and threshold.
    // When aubio refuses the sizes or the rate, no detector is made and every hop is ignored.
    void init(int bufferSize, int hopSize, const std::string& method, unsigned sampleRate, float silenceDb,
              float threshold);
    bool hasDetector() const { return detector_ != nullptr; }

    // Onset times in seconds from the start of the input, in the order found (aubio's detection
    // delay already taken off).
    std::vector<float> onsets;

protected:
    void processHop() override;

private:
    struct HopLevel {
        int64_t start = 0;
        float db = 0.0f;
    };

    aubio_onset_t* detector_ = nullptr;
    float silenceDb_ = -70.0f;
    int64_t position_ = 0;
    std::deque<HopLevel> levels_;  // the latest hops, for the silence gate
};
