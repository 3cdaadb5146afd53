/*
 * Cuts interleaved float audio into 10 ms frames per channel and runs each channel through its own
 * Speex preprocessor state. filter queues the input, denoises the whole frames that are waiting as
 * 16-bit samples and writes them back interleaved, while the remainder stays queued for the next
 * block. flush hands out that remainder, and clear drops it. The level lives in level_ and is
 * copied into the states whenever it changes.
 */
#include "DenoiseSpeex.h"

#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cstring>

#include "DenoiseViewController.h"
#include "base/KeptThreads.h"
#include "base/UsableProcessors.h"
#include "SonacleanTranslator.h"

DenoiseSpeex::DenoiseSpeex() {
    setAudioParameters(2, 44100);
    // Needs the rate stored by the line above: 44100 / 100 + 0.5 = 441.5, cut to 441.
    frameSize_ = static_cast<int>(sampleRate / 100.0 + 0.5);
    // All eight states are made up front, so a later change of the channel count needs no new
    // ones.
    for (SpeexPreprocessState*& state : states_) {
        state = speex_preprocess_state_init(frameSize_, sampleRate);
        int on = 1;
        speex_preprocess_ctl(state, SPEEX_PREPROCESS_SET_DENOISE, &on);
        int level = level_;
        speex_preprocess_ctl(state, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &level);
    }
}

DenoiseSpeex::~DenoiseSpeex() {
    // The threads use states_ and the queues, so they must be gone before the states are
    // destroyed.
    threads_.reset();  // no channel is being worked on past this point
    for (SpeexPreprocessState* state : states_) {
        if (state != nullptr) {
            speex_preprocess_state_destroy(state);
        }
    }
}

// The count is stored even when it is too high, because usableChannels reads it later to make
// filter leave such a stream alone. The queues are emptied so that samples of the old format are
// not joined to the new one.
bool DenoiseSpeex::setAudioParameters(std::uint8_t channelCount, std::uint32_t rate) {
    channels = channelCount;
    sampleRate = static_cast<int>(rate);
    clear();
    return channelCount <= kMaxChannels;
}

// Only waiting samples are dropped; what the Speex states have learned about the noise stays.
void DenoiseSpeex::clear() {
    for (auto& queue : queues_) {
        queue.clear();
    }
}

// Reaches the states of unused channels too, so they have the right level if the channel count
// grows. The value is not limited here; updateAudioEffectProperties does that for the panel.
void DenoiseSpeex::setLevel(int levelDb) {
    level_ = levelDb;
    for (SpeexPreprocessState* state : states_) {
        int level = level_;
        speex_preprocess_ctl(state, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &level);
    }
}

void DenoiseSpeex::filter(AudioSampleBuffer& buffer) {
    if (!usableChannels()) {
        return;
    }
    const auto c = static_cast<size_t>(channels);
    const size_t n = static_cast<size_t>(frameSize_);
    // Rounds down, so bytes after the last complete frame are ignored.
    const size_t frames = buffer.size() / sizeof(float) / c;
    for (size_t ch = 0; ch < c; ++ch) {
        std::vector<float>& queue = queues_[ch];
        const size_t start = queue.size();
        queue.resize(start + frames);
        for (size_t f = 0; f < frames; ++f) {
            std::memcpy(&queue[start + f], buffer.data() + (f * c + ch) * sizeof(float), sizeof(float));
        }
    }
    // Every active queue receives the same number of samples, so the first one speaks for all.
    // With 1000 queued samples, 1000 / 441 * 441 = 882 are processed and 118 wait.
    const size_t count = queues_[0].size() / n * n;  // the samples of the whole frames waiting
    if (count == 0) {
        // No frame is full yet, so this block yields no output; its samples are already in the
        // queues.
        buffer.clear();
        return;
    }
    // Each channel's frames go through that channel's own state, so the channels run side by side
    // on threads kept for the next block.
    const int helpers = std::min(static_cast<int>(c), UsableProcessors()) - 1;
    // The calling thread takes a share of the work, hence one helper fewer: 2 channels on 4
    // processors need 1. The threads are rebuilt only when that number changes.
    if (threads_ == nullptr || threads_->helpers() != helpers) {
        threads_ = std::make_unique<KeptThreads>(helpers);
    }
    // Each call touches only its own channel's queue, vector and state, so no locking is needed.
    // The interleaving below relies on all channels being finished when forEach returns.
    threads_->forEach(static_cast<int>(c), [&](int ch) {
        std::vector<std::int16_t>& samples = denoised_[static_cast<size_t>(ch)];
        samples.resize(count);
        const float* in = queues_[static_cast<size_t>(ch)].data();
        for (size_t i = 0; i < count; ++i) {
            // The clamp keeps the product within 16 bits: 1.0 becomes 32767 and -1.0 becomes
            // -32767.
            samples[i] = static_cast<std::int16_t>(std::clamp(in[i], -1.0f, 1.0f) * outputScale_);
        }
        // Runs in place and in time order, since the state carries its noise estimate from one
        // frame to the next.
        for (size_t frame = 0; frame < count; frame += n) {
            speex_preprocess_run(states_[static_cast<size_t>(ch)], samples.data() + frame);
        }
    });
    // The output can be longer than the input: 354 waiting samples plus a block of 1000 give 1323.
    buffer.resize(count * c * sizeof(float));
    auto* out = reinterpret_cast<float*>(buffer.data());
    for (size_t ch = 0; ch < c; ++ch) {
        const std::int16_t* samples = denoised_[ch].data();
        for (size_t i = 0; i < count; ++i) {
            out[i * c + ch] = static_cast<float>(samples[i]) / inputScale_;
        }
        std::vector<float>& queue = queues_[ch];
        // Only the processed samples go; the rest moves to the front and begins the next frame.
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
    }
}

// Replaces the buffer's contents with the queued samples, which after a filter call are fewer than
// one frame per channel.
void DenoiseSpeex::flush(AudioSampleBuffer& buffer) {
    if (!usableChannels()) {
        buffer.clear();
        return;
    }
    const auto c = static_cast<size_t>(channels);
    const size_t n = queues_[0].size();
    buffer.resize(n * c * static_cast<size_t>(formatSize));
    auto* out = reinterpret_cast<float*>(buffer.data());
    for (size_t ch = 0; ch < c; ++ch) {
        for (size_t j = 0; j < n; ++j) {
            out[j * c + ch] = queues_[ch][j];
        }
        queues_[ch].clear();
    }
}

void* DenoiseSpeex::creatUI() {
    return makeDenoiseViewController(this);
}

AudioEffectProperties* DenoiseSpeex::getAudioEffectProperties() {
    auto* list = new AudioEffectProperties();
    SonacleanTranslator& t = SonacleanTranslator::GetInstance();
    // Shifts the level to the panel's range: -30 dB is shown as 30, and the update subtracts the
    // 60 again.
    list->addProperty(makeIntProperty("DenoiseSpeex", t.translate(SonacleanTranslator::tr("DenoiseSpeex")),
                                      "", 0, 60, 1, level_ + 60));
    return list;
}

void DenoiseSpeex::updateAudioEffectProperties(AudioEffectProperties* properties) {
    if (properties == nullptr || properties->getPropertyType(0) != AudioEffectProperty::Int) {
        return;
    }
    setLevel(std::clamp(properties->getPropertyIntValue(0), 0, 60) - 60);
}
