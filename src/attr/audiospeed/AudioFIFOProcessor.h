#pragma once
// A sample pipe that processes its input into an output FIFO; the taking end of the pipe is that
// output FIFO.

#include <soundtouch/FIFOSamplePipe.h>

#include "attr/audiospeed/AudioFIFOSamplePipe.h"

class AudioFIFOProcessor : public AudioFIFOSamplePipe {
public:
    float* ptrBegin() override;
    uint receiveSamples(float* output, uint maxFrames) override;
    uint receiveSamples(uint maxFrames) override;
    uint numSamples() const override;
    int isEmpty() const override;
    uint adjustAmountOfSamples(uint numFrames) override;

protected:
    explicit AudioFIFOProcessor(soundtouch::FIFOSamplePipe* output);
    void setOutPipe(soundtouch::FIFOSamplePipe* output);

    soundtouch::FIFOSamplePipe* output = nullptr;  // not owned
};
