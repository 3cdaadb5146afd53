/*
 * Feeds frames into a SoundTouch pipeline and collects whatever it has finished, which can be
 * fewer or more frames than went in because the pipeline buffers internally. A new pitch waits in
 * an atomic until the next filter or flush applies it ahead of its own work. Input and output
 * totals run until clear resets them.
 */
#include "attr/audioproperty/AudioPitchShift.h"

#include <soundtouch/SoundTouch.h>

#include <cstdint>

#include "AudioSampleBuffer.h"
#include "base/CLog.h"

AudioPitchShift::AudioPitchShift() : processor_(std::make_unique<soundtouch::SoundTouch>()) {
    processor_->setChannels(kChannels);
    processor_->setSampleRate(kSampleRateHz);
    processor_->setSetting(SETTING_USE_QUICKSEEK, 1);
    processor_->setSetting(SETTING_USE_AA_FILTER, 1);
    processor_->setSetting(SETTING_SEQUENCE_MS, 40);
    processor_->setSetting(SETTING_SEEKWINDOW_MS, 15);
    processor_->setSetting(SETTING_OVERLAP_MS, 8);
    processor_->setPitch(1.0);
}

AudioPitchShift::~AudioPitchShift() = default;

void AudioPitchShift::applyPendingPitch() {
    const double pitch = requestedPitch_.load(std::memory_order_acquire);
    // SoundTouch is touched only when the factor differs from the one last applied, so an
    // unchanged pitch costs one atomic load per block.
    if (pitch != appliedPitch_) {
        processor_->setPitch(pitch);
        appliedPitch_ = pitch;
    }
}

void AudioPitchShift::drain(AudioSampleBuffer& out) {
    float scratch[kBlockFrames * kChannels] = {};
    for (;;) {
        const unsigned int n = processor_->receiveSamples(scratch, kBlockFrames);
        if (n == 0) {
            break;
        }
        // SoundTouch counts frames, not floats, so a full block of 1024 frames appends 1024 * 2 *
        // 4 = 8192 bytes.
        out.append(reinterpret_cast<const std::uint8_t*>(scratch), n * kChannels * sizeof(float));
    }
}

void AudioPitchShift::filter(const float* frames, int count, AudioSampleBuffer& out, bool last) {
    applyPendingPitch();
    // An empty block still drains, and with `last` set still flushes.
    if (count > 0) {
        processor_->putSamples(frames, static_cast<unsigned int>(count));
    }
    drain(out);
    inputFrames_ += count;
    const long outFrames = static_cast<long>(out.size() / kChannels / sizeof(float));
    if (last) {
        flush(out);
        const long flushed = static_cast<long>(out.size() / kChannels / sizeof(float));
        outputFrames_.fetch_add(flushed, std::memory_order_relaxed);
        FW_LOG(LOG_DEBUG, "AudioPitchShift::filter:in=%ld,out=%ld.", inputFrames_, getOutputSamples());
    } else {
        outputFrames_.fetch_add(outFrames, std::memory_order_relaxed);
    }
}

void AudioPitchShift::flush(AudioSampleBuffer& out) {
    applyPendingPitch();
    processor_->flush();
    drain(out);
}

void AudioPitchShift::discard() {
    AudioSampleBuffer scratch;
    flush(scratch);
}

void AudioPitchShift::clear() {
    // Drops buffered audio but keeps the pitch, so `appliedPitch_` still matches the processor.
    processor_->clear();
    inputFrames_ = 0;
    outputFrames_.store(0, std::memory_order_relaxed);
}

bool AudioPitchShift::setPitch(double factor) {
    // Of several calls between two blocks, only the latest factor is applied.
    requestedPitch_.store(factor, std::memory_order_release);
    return true;
}

unsigned int AudioPitchShift::numUnprocessedSamples() const {
    return processor_->numUnprocessedSamples();
}
