/*
 * Averages each frame's channels into one sample and calls processHop whenever the hop vector
 * fills. It needs init first; release nulls both pointers, so a further init or the destructor
 * cannot delete them twice.
 */
#include "audioeditor/AubioBlock.h"

#include <aubio/aubio.h>

#include <cstddef>

AubioBlock::~AubioBlock() {
    release();
}

void AubioBlock::init(int bufferSize, int hopSize) {
    release();
    bufferSize_ = bufferSize;
    hopSize_ = hopSize;
    fill_ = 0;
    if (hopSize < 1) {
        return;
    }
    input_ = new_fvec(static_cast<uint_t>(hopSize));
    output_ = new_fvec(1);
}

void AubioBlock::process(const float* data, unsigned frames, unsigned channels) {
    if (input_ == nullptr || data == nullptr || channels == 0) {
        return;
    }
    // The fill count outlives the call: with a hop of 512, a first block of 700 frames hands over
    // one hop and leaves 188 samples waiting.
    for (unsigned f = 0; f < frames; ++f) {
        const float* frame = data + static_cast<size_t>(f) * channels;
        float sum = 0.0f;
        for (unsigned c = 0; c < channels; ++c) {
            sum += frame[c];
        }
        input_->data[fill_] = sum / static_cast<float>(channels);
        if (++fill_ == hopSize_) {
            processHop();
            fill_ = 0;
        }
    }
}

void AubioBlock::release() {
    if (input_ != nullptr) {
        del_fvec(input_);
        input_ = nullptr;
    }
    if (output_ != nullptr) {
        del_fvec(output_);
        output_ = nullptr;
    }
}
