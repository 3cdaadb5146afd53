#pragma once
// The stretcher with its cross-correlation in SSE, 16 samples at a time on aligned data.
// Candidates whose first sample is not 16-byte aligned are never chosen.

#include "attr/audiospeed/AudioTDStretch.h"

class AudioTDStretchSSE : public AudioTDStretch {
public:
    AudioTDStretchSSE() = default;

protected:
    double calcCrossCorr(const float* mixingPos, const float* compare, double& norm) override;
    double calcCrossCorrAccumulate(const float* mixingPos, const float* compare, double& norm) override;
};
