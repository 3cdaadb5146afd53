#pragma once
// Base of the analysis detectors over aubio: takes interleaved blocks of any length and channel
// count, mixes each frame down to mono straight into the hop vector and hands the detector one full
// hop at a time. A hop still partly filled when the input ends is never analysed.

#include <aubio/aubio.h>

class AubioBlock {
public:
    AubioBlock() = default;
    virtual ~AubioBlock();
    AubioBlock(const AubioBlock&) = delete;
    AubioBlock& operator=(const AubioBlock&) = delete;

    // Stores the sizes and makes the hop vector (hopSize values) and the output vector (1 value).
    // Sizes below 1 make no vectors; `process` then does nothing.
    void init(int bufferSize, int hopSize);
    // Consumes frames x channels interleaved samples; channels of 0 are ignored.
    void process(const float* data, unsigned frames, unsigned channels);
    // Deletes the vectors that exist.
    void release();

protected:
    // Called with a full hop in `input_`.
    virtual void processHop() {}

    int bufferSize_ = 0;
    int hopSize_ = 0;
    int fill_ = 0;
    fvec_t* input_ = nullptr;
    fvec_t* output_ = nullptr;
};
