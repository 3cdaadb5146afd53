#pragma once
// Interface of a pipe of interleaved float audio frames: frames go in at one end and are taken
// out at the other. Counts are in frames (one sample per channel).

using uint = unsigned int;

class AudioFIFOSamplePipe {
public:
    virtual ~AudioFIFOSamplePipe() = default;

    // First frame waiting at the output end (may be moved by any later call).
    virtual float* ptrBegin() = 0;
    virtual void putSamples(const float* samples, uint numFrames) = 0;
    // Copies up to maxFrames frames into output and removes them; returns how many.
    virtual uint receiveSamples(float* output, uint maxFrames) = 0;
    // Removes up to maxFrames frames without copying them; returns how many.
    virtual uint receiveSamples(uint maxFrames) = 0;
    virtual uint numSamples() const = 0;
    virtual int isEmpty() const = 0;
    virtual void clear() = 0;
    // Cuts the output to at most numFrames frames; returns the frames left.
    virtual uint adjustAmountOfSamples(uint numFrames) = 0;
};
