#pragma once
// Quiet-stretch detector of the audio analysis: aubio's silence test over hops of 512 samples of the
// mono mix. A stretch is reported when the first loud hop after it arrives and it is longer than
// the shortest length; `finish` reports a stretch that lasts to the end whatever its length.

#include <cstdint>
#include <vector>

#include "audioeditor/AubioBlock.h"

class AubioQuiet : public AubioBlock {
public:
    AubioQuiet() = default;
    ~AubioQuiet() override = default;

    void init(int sampleRate, float minSeconds, float thresholdDb);
    // Called once after the last block.
    void finish();

    // Pairs (start, length) in seconds.
    std::vector<float> ranges;

protected:
    void processHop() override;

private:
    static constexpr int kInside = 1;
    static constexpr int kOutside = 2;

    void report();

    float thresholdDb_ = -40.0f;
    float minSeconds_ = 0.1f;
    int sampleRate_ = 44100;
    int state_ = kOutside;
    int64_t quietLength_ = 0;
    int64_t quietStart_ = 0;
    int64_t position_ = 0;
};
