/*
 * Playback is pulled through here block by block: `read` copies out of `pending_` and, when that
 * runs dry, `refill` interleaves the tracks, runs the preview effect, equaliser and track gain
 * over the block and converts it into the next `pending_`. A `seek` has to follow `setSequence`,
 * because it is what starts the track readers and clears the end flags. The pending block, its
 * offset and the end flags are plain members shared without a lock; the clock's two values are
 * atomic.
 */
#include "audioeditor/WavSequenceRead.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "AudioEffect.h"
#include "audioeditor/AudioEqualizer.h"
#include "audioeditor/WavSequence.h"
#include "base/CLog.h"

// ---- PreviewEffectSlot ----

void PreviewEffectSlot::set(AudioEffect* effect) {
    std::lock_guard lock(mutex_);
    effect_ = effect;
}

void PreviewEffectSlot::process(AudioSampleBuffer& block) {
    // Held for the whole filter call, so `set` waits for a running block; once `set(nullptr)`
    // returns, the old effect is no longer in use here and its owner may delete it.
    std::lock_guard lock(mutex_);
    if (effect_ != nullptr) {
        effect_->filter(block);
    }
}

// ---- Converter: interleaved float from the tracks' layout to the device's ----

class WavSequenceRead::Converter {
public:
    ~Converter() { swr_free(&swr_); }

    // Both sides are interleaved float, so just rate and channel count change. A repeated call
    // frees the former context first.
    bool init(int inChannels, int outChannels, int outRateHz) {
        swr_free(&swr_);
        inChannels_ = inChannels;
        outChannels_ = outChannels;
        AVChannelLayout in{};
        AVChannelLayout out{};
        av_channel_layout_default(&in, inChannels);
        av_channel_layout_default(&out, outChannels);
        const int made = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_FLT, outRateHz, &in, AV_SAMPLE_FMT_FLT,
                                             kInputRateHz, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        // A failed allocation must not reach `swr_init`, hence the order of the test. Freeing also
        // nulls `swr_`, which makes `convert` give empty output.
        if (made < 0 || swr_init(swr_) < 0) {
            FW_LOG(LOG_ERROR, "audio-log:swr_init failed");
            swr_free(&swr_);
            return false;
        }
        return true;
    }

    // Closing and initialising again drops the samples the resampler holds back but keeps its
    // settings, so audio from before a seek does not run into the new position.
    void reset() {
        if (swr_ != nullptr) {
            swr_close(swr_);
            if (swr_init(swr_) < 0) {
                FW_LOG(LOG_ERROR, "audio-log:swr_init failed");
                swr_free(&swr_);
            }
        }
    }

    // Converts `frames` input frames (none with `flush`: the converter's remainder) into `out`.
    void convert(const AudioSampleBuffer& in, AudioSampleBuffer& out, bool flush) {
        out.clear();
        if (swr_ == nullptr) {
            return;
        }
        const int frames = static_cast<int>(in.size() / sizeof(float) / static_cast<size_t>(inChannels_));
        // The library's bound covers what it still holds plus the new frames; the buffer is cut to
        // the real count at the end.
        const int room = swr_get_out_samples(swr_, frames) + 16;
        out.resize(static_cast<size_t>(room) * static_cast<size_t>(outChannels_) * sizeof(float));
        uint8_t* outPlanes[1] = {out.data()};
        const uint8_t* inPlanes[1] = {in.data()};
        int got = 0;
        if (frames > 0) {
            got = swr_convert(swr_, outPlanes, room, inPlanes, frames);
        }
        // Null input drains the resampler, right behind the frames already written: with room for
        // 1100 and 1000 converted, at most 100 more fit.
        if (flush && got >= 0) {
            uint8_t* rest[1] = {out.data() + static_cast<size_t>(got) * static_cast<size_t>(outChannels_) * sizeof(float)};
            const int more = swr_convert(swr_, rest, room - got, nullptr, 0);
            got += std::max(0, more);
        }
        out.resize(static_cast<size_t>(std::max(0, got)) * static_cast<size_t>(outChannels_) * sizeof(float));
    }

private:
    SwrContext* swr_ = nullptr;
    int inChannels_ = 2;
    int outChannels_ = 2;
};

// ---- WavSequenceRead ----

WavSequenceRead::WavSequenceRead() = default;

WavSequenceRead::~WavSequenceRead() {
    finish();
}

void WavSequenceRead::setSequence(WavSequence* sequence) {
    sequence_ = sequence;
    if (sequence_ != nullptr) {
        channels_ = std::clamp(static_cast<int>(sequence_->getTrackCount()), 1, kMaxTracks);
    }
    // The track count is the converter's input side, so the unchanged device format is applied
    // again.
    setOutputFormat(outputRateHz_, outputChannels_);
}

bool WavSequenceRead::setOutputFormat(int rateHz, int channels) {
    outputRateHz_ = rateHz;
    outputChannels_ = std::max(1, channels);
    converter_.reset();
    if (rateHz == kInputRateHz && outputChannels_ == channels_) {
        return true;
    }
    converter_ = std::make_unique<Converter>();
    if (!converter_->init(channels_, outputChannels_, rateHz)) {
        converter_.reset();
        // `read` sizes its frames by this, and without a converter `pending_` holds the tracks'
        // own channels.
        outputChannels_ = channels_;
        outputRateHz_ = kInputRateHz;
        return false;
    }
    return true;
}

void WavSequenceRead::setBlockFrames(int frames) {
    blockFrames_ = std::max(1, frames);
}

void WavSequenceRead::dropBlocks() {
    for (TrackBlockCursor& cursor : caches_) {
        cursor.reset();
    }
    pending_.clear();
    pendingOffset_ = 0;
}

void WavSequenceRead::seek(double seconds) {
    if (sequence_ == nullptr) {
        FW_LOG(LOG_ERROR, "audio-log:sequence is null.");
        return;
    }
    seekTimeSec_.store(seconds);
    framesTaken_.store(0);
    // The readers stop before the cursors are reset and restart after it, so the cursors carry
    // nothing over from the old position.
    for (WavTrackReadThr& reader : readers_) {
        reader.stop();
    }
    dropBlocks();
    const auto startSample = static_cast<int64_t>(sequence_->getSampleRate() * seconds);
    const size_t tracks = std::min<size_t>(sequence_->getTrackCount(), kMaxTracks);
    for (size_t c = 0; c < tracks; ++c) {
        readers_[c].start(*sequence_->getTrack(c), startSample);
    }
    finished_ = false;
    if (converter_ != nullptr) {
        converter_->reset();
    }
    if (equalizer_ != nullptr) {
        equalizer_->clear();
    }
    ended_ = false;
}

// A seek to 2.0 s and 22050 frames taken give 2.5 s. Frames count when a block is made, so this
// runs ahead of what was handed out by the pending part.
double WavSequenceRead::currentTime() const {
    return static_cast<double>(framesTaken_.load()) / static_cast<double>(kInputRateHz) + seekTimeSec_.load();
}

void WavSequenceRead::finish() {
    finished_ = true;
    for (WavTrackReadThr& reader : readers_) {
        reader.stop();
    }
    dropBlocks();
}

bool WavSequenceRead::fillFromTracks(AudioSampleBuffer& block, int frames) {
    const auto channels = static_cast<size_t>(channels_);
    const size_t wanted = static_cast<size_t>(std::max(0, frames));
    block.setChannels(channels_);
    block.setFormatSize(4);
    block.resize(wanted * channels * sizeof(float));
    auto* out = reinterpret_cast<float*>(block.data());
    bool ended = false;
    const size_t delivered = interleaveTracks(readers_.data(), caches_.data(), channels, out, wanted, ended);
    if (ended) {
        block.resize(delivered * channels * sizeof(float));
        block.setIsEndFrame(true);
    }
    return ended;
}

// A disabled track is multiplied by 0 rather than left out, which keeps the channel order and
// timing.
void WavSequenceRead::applyTrackGain(AudioSampleBuffer& block) const {
    const auto channels = static_cast<size_t>(channels_);
    auto* samples = reinterpret_cast<float*>(block.data());
    const size_t frames = block.size() / sizeof(float) / channels;
    for (size_t c = 0; c < channels; ++c) {
        const float gain = sequence_->isTrackEnabled(c) ? sequence_->getTrackVolume(c) : 0.0f;
        if (gain == 1.0f) {
            continue;
        }
        for (size_t f = 0; f < frames; ++f) {
            samples[f * channels + c] *= gain;
        }
    }
}

void WavSequenceRead::refill() {
    AudioSampleBuffer block;
    const bool end = fillFromTracks(block, blockFrames_);
    // Counted before the effects, which may change the block's length: the clock follows track
    // time.
    framesTaken_.fetch_add(static_cast<int64_t>(block.size() / sizeof(float) / static_cast<size_t>(channels_)));
    preview_.process(block);
    if (equalizer_ != nullptr) {
        equalizer_->filter(block);
        // The equaliser's remainder joins the last block before gain and conversion, so it is
        // treated like the rest.
        if (end && equalizer_->isEnabled()) {
            AudioSampleBuffer tail;
            equalizer_->flush(tail);
            block.append(tail.data(), tail.size());
        }
    }
    if (end) {
        ended_ = true;
    }
    applyTrackGain(block);
    if (converter_ != nullptr) {
        converter_->convert(block, pending_, end);
    } else {
        pending_ = std::move(block);
    }
    pendingOffset_ = 0;
}

bool WavSequenceRead::read(float* out, int frames, int* written) {
    if (written != nullptr) {
        *written = 0;
    }
    if (finished_ || sequence_ == nullptr) {
        return true;
    }
    const size_t frameBytes = static_cast<size_t>(outputChannels_) * sizeof(float);
    size_t need = static_cast<size_t>(std::max(0, frames)) * frameBytes;
    auto* to = reinterpret_cast<uint8_t*>(out);
    size_t done = 0;
    for (;;) {
        // Hands out whole frames: with 8-byte frames, 20 bytes left count as 16.
        const size_t pendingBytes = (pending_.size() - pendingOffset_) / frameBytes * frameBytes;
        if (pendingBytes > 0) {
            const size_t n = std::min(pendingBytes, need);
            std::memcpy(to + done, pending_.data() + pendingOffset_, n);
            pendingOffset_ += n;
            done += n;
            need -= n;
            if (written != nullptr) {
                *written = static_cast<int>(done / frameBytes);
            }
        }
        // Tested before `ended_`: a request the last block fills exactly returns false, and the
        // next one returns true with 0 frames.
        if (need == 0) {
            return false;
        }
        if (ended_) {
            return true;
        }
        refill();
    }
}
