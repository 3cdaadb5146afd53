#pragma once
// Audio speed filter that resamples by linear interpolation: the pitch follows the speed.

#include <memory>
#include <vector>

#include "attr/audiospeed/AudioSpeedBasic.h"

class AudioSpeedRateInterpolate : public AudioSpeedBasic {
public:
    AudioSpeedRateInterpolate();
    ~AudioSpeedRateInterpolate() override;

    void initAudioSpeed(double startSec) override;
    AVFrame* audioSpeedFilter(const void* frames, int count, bool last) override;
    void clear() override {}

    int bufferedFrames() const;

private:
    // Linear interpolation over the buffered frames at the constant step; returns frames emitted.
    int interpolateLinearConstant(std::vector<float>& out);
    // Curve segments while the buffer holds a whole segment; returns frames emitted.
    int interpolateLinearCurve(std::vector<float>& out);
    // Interpolates frames [0, limit] of the buffer at `stepFrames`; returns input frames consumed.
    long interpolate(double stepFrames, long limit, std::vector<float>& out);
    // Counts of the segment from curveStart; returns its length in media seconds (counts are
    // kept when it is 0, and zero when it is negative).
    double nextSegment();
    void appendInput(const void* bytes, int byteCount);
    void dropInput(long frames);

    std::unique_ptr<unsigned char[]> inputBuffer;
    int inputOffset = 0;    // bytes
    int inputSize = 0;      // bytes
    int inputCapacity = 0;  // bytes
    double phase = 0.0;
    double step = 1.0;
    double inputCarry = 0.0;
    double outputCarry = 0.0;
    long segmentInput = 0;
    long segmentOutput = 0;
    double curveEnd = 0.0;
    double curveStart = 0.0;
};
