/*
 * Builds the speed filters' output frames in two steps: newOutputFrame sets the format fields,
 * then fillFrame allocates the buffer from them and copies the samples in.
 */
#include "attr/audiospeed/AudioSpeedBasic.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <cstring>

AVFrame* AudioSpeedBasic::newOutputFrame() const {
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) {
        return nullptr;
    }
    frame->format = AV_SAMPLE_FMT_FLT;
    av_channel_layout_default(&frame->ch_layout, channels);
    frame->sample_rate = sampleRate;
    frame->nb_samples = 0;
    return frame;
}

bool AudioSpeedBasic::fillFrame(AVFrame* frame, const float* samples, int frames) const {
    // Set before av_frame_get_buffer, which sizes the buffer from it: 1024 stereo float frames
    // hold 8192 bytes of samples.
    frame->nb_samples = frames;
    if (av_frame_get_buffer(frame, 0) < 0 || av_frame_make_writable(frame) < 0) {
        frame->nb_samples = 0;
        return false;
    }
    std::memcpy(frame->data[0], samples, static_cast<std::size_t>(frames) * channels * bytesPerSample);
    return true;
}
