/*
 * Forwards the taking calls to the FIFO behind `output`, so a derived class has to supply only
 * putSamples and clear. The pointer must refer to a living FIFO before any of them is called.
 */
#include "attr/audiospeed/AudioFIFOProcessor.h"

AudioFIFOProcessor::AudioFIFOProcessor(soundtouch::FIFOSamplePipe* out) : output(out) {}

// Switches later calls to another FIFO; frames waiting in the old one are not moved.
void AudioFIFOProcessor::setOutPipe(soundtouch::FIFOSamplePipe* out) {
    output = out;
}

float* AudioFIFOProcessor::ptrBegin() {
    return output->ptrBegin();
}

uint AudioFIFOProcessor::receiveSamples(float* out, uint maxFrames) {
    return output->receiveSamples(out, maxFrames);
}

uint AudioFIFOProcessor::receiveSamples(uint maxFrames) {
    return output->receiveSamples(maxFrames);
}

uint AudioFIFOProcessor::numSamples() const {
    return output->numSamples();
}

int AudioFIFOProcessor::isEmpty() const {
    return output->isEmpty();
}

uint AudioFIFOProcessor::adjustAmountOfSamples(uint numFrames) {
    return output->adjustAmountOfSamples(numFrames);
}
