#pragma once
// Onset detector of the audio analysis: aubio's onset detection over hops of the mono mix.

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
    aubio_onset_t* detector_ = nullptr;
};
