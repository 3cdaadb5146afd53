/*
 * Filters interleaved float audio through ten gain sliders in the frequency domain. filter()
 * splits the samples into one queue per channel; runPass() takes 512 queued samples through the
 * forward FFT, the gain curve and the inverse FFT, then joins neighbouring frames with the overlap
 * kept per channel. Band and rate changes rebuild the curve at once. Public methods call one
 * another with the lock held, so the mutex has to be recursive.
 */
#include "audioeditor/AudioEqualizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "AudioSampleBuffer.h"

namespace {

constexpr float kCentres[AudioEqualizer::kBandCount] = {31.0f,     62.053635f, 124.21463f, 248.6442f,
                                                        497.7186f, 996.2983f,  1994.3204f, 3992.0916f,
                                                        7991.09f,  15996.006f};

}  // namespace

AudioEqualizer::AudioEqualizer() {
    std::fill(std::begin(bands_), std::end(bands_), 50);
    clear();
    alloc(true);
}

AudioEqualizer::~AudioEqualizer() = default;

bool AudioEqualizer::setAudioParameters(uint8_t channels, int sampleRate) {
    std::lock_guard lock(mutex_);
    ready_ = channels != 0 && sampleRate != 0;
    if (ready_) {
        channels_ = channels;
        sampleRate_ = sampleRate;
        // channels_ must be set before this, because clear() sizes the queues by it. If the FFT
        // objects already exist, alloc(true) leaves the queues alone and just recomputes the
        // curve.
        clear();
        alloc(true);
    } else {
        alloc(false);
    }
    return ready_;
}

void AudioEqualizer::setBandValue(int value, int index) {
    std::lock_guard lock(mutex_);
    if (index >= 0 && index < kBandCount) {
        bands_[index] = value;
    }
    interpolateFilterCurve();
}

int AudioEqualizer::getBandValue(int index) const {
    std::lock_guard lock(mutex_);
    return index >= 0 && index < kBandCount ? bands_[index] : 0;
}

void AudioEqualizer::setBandValues(const std::vector<int>& values) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < values.size() && i < static_cast<size_t>(kBandCount); ++i) {
        bands_[i] = values[i];
    }
    interpolateFilterCurve();
}

void AudioEqualizer::clear() {
    std::lock_guard lock(mutex_);
    queues_.assign(static_cast<size_t>(channels_), {});
    overlaps_.assign(static_cast<size_t>(channels_), {});
}

void AudioEqualizer::alloc(bool on) {
    std::lock_guard lock(mutex_);
    if (!on) {
        forward_.reset();
        inverse_.reset();
        work_.clear();
        queues_.clear();
        overlaps_.clear();
        window_.clear();
        return;
    }
    if (!forward_) {
        forward_ = std::make_unique<AudioFft>(kOrder, false);
        inverse_ = std::make_unique<AudioFft>(kOrder, true);
        work_.assign(kFrameSize, {});
        window_.resize(kFrameSize);
        for (int i = 0; i < kFrameSize; ++i) {
            window_[static_cast<size_t>(i)] =
                static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (kFrameSize - 1)));
        }
        queues_.resize(static_cast<size_t>(channels_));
        overlaps_.resize(static_cast<size_t>(channels_));
    }
    interpolateFilterCurve();
}

// Slider to linear gain. The two branches mirror each other around 50: 75 gives 1.5^3.33, about
// 3.86, and 25 gives (50/75)^3.33, about 0.26, its reciprocal. The ends 100 and 0 come to about
// +20 and -20 dB; a negative value mutes the band.
float AudioEqualizer::getAmpl(int value) {
    if (value < 0) {
        return 0.0f;
    }
    if (value == 50) {
        return 1.0f;
    }
    if (value >= 51) {
        return std::pow(static_cast<float>(value) / 50.0f, 3.33f);
    }
    return std::pow(50.0f / static_cast<float>(100 - value), 3.33f);
}

std::vector<float> AudioEqualizer::freqs() {
    return {std::begin(kCentres), std::end(kCentres)};
}

void AudioEqualizer::interpolateFilterCurve() {
    std::lock_guard lock(mutex_);
    if (sampleRate_ == 0) {
        return;
    }
    float gain[kBandCount];
    for (int b = 0; b < kBandCount; ++b) {
        gain[b] = getAmpl(bands_[b]);
    }
    curve_.assign(kHop, 1.0f);
    const int nyquist = sampleRate_ / 2;
    int band = 0;
    int segmentStart = 0;
    // Once a centre has been passed, band is the last one below the current frequency and
    // segmentStart the index where that happened; neither moves back. At 44100 Hz the 7991 Hz
    // centre is passed at i = 92 (8010 Hz) and the 15996 Hz one at i = 185 (16020 Hz).
    for (int i = 0; i < kHop; ++i) {
        const auto frequency = static_cast<float>(static_cast<int64_t>(nyquist) * (i + 1) / kHop);
        for (int j = band; j < kBandCount && kCentres[j] < frequency; ++j) {
            if (j != band) {
                segmentStart = i;
            }
            band = j;
        }
        // There is no centre above the last one, so its gain is held up to the top. This also
        // keeps band + 1 inside the tables below.
        if (band == kBandCount - 1) {
            curve_[static_cast<size_t>(i)] = gain[kBandCount - 1];
            continue;
        }
        // Distance in curve steps from segmentStart to the next centre. From 7991 to 15996 Hz it
        // is about 92.7, so i = 138 gives a blend of 0.5 * (1 - cos(pi * 46 / 92.7)), about 0.49.
        const float span =
            kCentres[band + 1] * kHop / static_cast<float>(nyquist) - 1.0f - static_cast<float>(segmentStart);
        float blend = 1.0f;
        if (i == segmentStart) {
            blend = 0.0f;
        } else if (span > 0.0f) {
            blend =
                0.5f *
                (1.0f - std::cos(std::numbers::pi_v<float> * static_cast<float>(i - segmentStart) / span));
        }
        curve_[static_cast<size_t>(i)] = (1.0f - blend) * gain[band] + blend * gain[band + 1];
    }
}

// The queue must hold at least kFrameSize samples, as the copy reads that many unchecked. Both
// callers drop 256 of them, so the next frame's first half is this frame's second half.
void AudioEqualizer::runPass(size_t channel, float* out, int frames, size_t consumed) {
    std::vector<float>& queue = queues_[channel];
    for (int k = 0; k < kFrameSize; ++k) {
        work_[static_cast<size_t>(k)] = {queue[static_cast<size_t>(k)], 0.0f};
    }
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(std::min(consumed, queue.size())));
    forward_->transform(work_.data());
    auto scale = [this](size_t bin, float gain) {
        work_[bin].re *= gain;
        work_[bin].im *= gain;
    };
    for (int k = 0; k < kHop; ++k) {
        scale(static_cast<size_t>(k), curve_[static_cast<size_t>(k)]);
    }
    // Real input has a mirrored spectrum: bin 512 - k needs the same gain as bin k, or the inverse
    // would no longer be real and reading .re would lose signal. Bins 0 and 256 are their own
    // mirrors, hence the start at 1 and the separate step below.
    for (int k = 1; k < kHop; ++k) {
        scale(static_cast<size_t>(kFrameSize - k), curve_[static_cast<size_t>(k)]);
    }
    scale(kFrameSize / 2, curve_[kHop - 1]);
    inverse_->transform(work_.data());

    std::vector<float>& overlap = overlaps_[channel];
    const float norm = 1.0f / kFrameSize;
    // The first frame has no predecessor to overlap with, so its first half goes out unwindowed
    // instead of fading in. Later frames add their rising window half to the stored falling half;
    // the two weights sum to about 1.
    const bool first = overlap.empty();
    if (first) {
        overlap.assign(kHop, 0.0f);
    }
    for (int k = 0; k < frames; ++k) {
        const float value = work_[static_cast<size_t>(k)].re * norm;
        out[static_cast<size_t>(k) * static_cast<size_t>(channels_)] =
            first ? value : value * window_[static_cast<size_t>(k)] + overlap[static_cast<size_t>(k)];
    }
    for (int k = 0; k < kHop; ++k) {
        overlap[static_cast<size_t>(k)] =
            work_[static_cast<size_t>(kHop + k)].re * norm * window_[static_cast<size_t>(kHop + k)];
    }
}

void AudioEqualizer::filter(AudioSampleBuffer& buffer) {
    if (!enabled_.load()) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (!ready_ || !forward_ || !forward_->isValid() || !inverse_->isValid() || channels_ <= 0) {
        return;
    }
    const auto channels = static_cast<size_t>(channels_);
    const size_t frames = buffer.size() / sizeof(float) / channels;
    const auto* in = reinterpret_cast<const float*>(buffer.data());
    for (size_t c = 0; c < channels; ++c) {
        std::vector<float>& queue = queues_[c];
        queue.reserve(queue.size() + frames);
        for (size_t f = 0; f < frames; ++f) {
            queue.push_back(in[f * channels + c]);
        }
    }
    buffer.clear();
    // Number of full frames, one starting every 256 samples. With blocks of 400, the first call
    // has 400 queued and returns an empty buffer; the second has 800 and returns 512 frames,
    // leaving 288. Channels are fed equally, so queue 0 speaks for the rest.
    const int64_t hops = static_cast<int64_t>(queues_[0].size() / kHop) - 1;
    if (hops < 1) {
        return;
    }
    buffer.resize(static_cast<size_t>(hops) * kHop * channels * sizeof(float));
    auto* out = reinterpret_cast<float*>(buffer.data());
    for (size_t c = 0; c < channels; ++c) {
        for (int64_t pass = 0; queues_[c].size() >= kFrameSize && pass < hops; ++pass) {
            runPass(c, out + static_cast<size_t>(pass) * kHop * channels + c, kHop, kHop);
        }
    }
}

void AudioEqualizer::flush(AudioSampleBuffer& buffer) {
    std::lock_guard lock(mutex_);
    if (!ready_ || !forward_ || !forward_->isValid() || !inverse_->isValid() || channels_ <= 0) {
        return;
    }
    const auto channels = static_cast<size_t>(channels_);
    // Every queued sample comes out: one padded pass per hop of queued input (at least one pass).
    const size_t queued = queues_[0].size();
    const size_t passes = std::max<size_t>(1, (queued + kHop - 1) / kHop);
    const size_t frames = queued == 0 ? kHop : queued;
    buffer.clear();
    buffer.resize(passes * kHop * channels * sizeof(float));
    auto* out = reinterpret_cast<float*>(buffer.data());
    for (size_t c = 0; c < channels; ++c) {
        std::vector<float>& queue = queues_[c];
        // The last pass still needs 512 samples, hence one extra hop of zeros. With 300 queued, 2
        // passes run over 768 samples and write 512 frames, which the final resize cuts to 300.
        queue.resize((passes + 1) * kHop, 0.0f);
        for (size_t pass = 0; pass < passes; ++pass) {
            runPass(c, out + pass * kHop * channels + c, kHop, kHop);
        }
        queue.clear();
    }
    buffer.resize(frames * channels * sizeof(float));
}
