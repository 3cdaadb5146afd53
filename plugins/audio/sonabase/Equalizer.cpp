/*
 * Splits interleaved input into one queue per channel and turns each full 512-sample block into
 * 256 output samples by transform, per-bin gain and overlap-add. filter puts out what full blocks
 * allow and leaves the rest queued; flush pads that rest with zeros and then resets the state. The
 * levels reach the audio only through curve_, which interpolateFilterCurve rebuilds from them and
 * the sample rate. Locking methods call one another (setAudioParameters calls clear and alloc), so
 * the lock has to be recursive.
 */
#include "Equalizer.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/mem.h>
}

#include "AudioFft.h"
#include "SonabaseCommon.h"
#include "SonabasePanel.h"

using namespace sonabase;

namespace {

// Each band lies about 1.902 times above the one before, which spaces them evenly in pitch; the
// search in interpolateFilterCurve needs them ascending.
constexpr std::array<float, Equalizer::kBands> kFrequencies = {
    200.0f, 380.37109375f, 723.4108276367188f, 1375.8228759765625f, 2616.6162109375f, 4976.42578125f,
    9464.443359375f, 18000.00390625f};
constexpr std::array<const char*, Equalizer::kBands> kNames = {"200HZ", "380HZ",  "720HZ",  "1.4KHZ",
                                                               "2.6KHZ", "5KHZ", "9.5KHZ", "18KHZ"};

}  // namespace

Equalizer::Equalizer() {
    levels_.fill(50);
    changesLength = false;
    setAudioParameters(2, 44100);
}

Equalizer::~Equalizer() {
    // work_ is a raw FFmpeg allocation that no member destructor would free.
    alloc(false);
}

// Levels equally far from 50 give reciprocal gains: 75 gives 1.5^3.33, about 3.86, and 25 gives
// (50/75)^3.33, about 0.26. A negative level mutes.
float Equalizer::getAmpl(int level) {
    if (level < 0) {
        return 0.0f;
    }
    if (level == 50) {
        return 1.0f;
    }
    if (level >= 51) {
        return std::pow(static_cast<float>(level) / 50.0f, 3.33f);
    }
    return std::pow(50.0f / static_cast<float>(100 - level), 3.33f);
}

std::vector<float> Equalizer::freqs() {
    return {kFrequencies.begin(), kFrequencies.end()};
}

bool Equalizer::setAudioParameters(std::uint8_t channelCount, std::uint32_t rate) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    valid = channelCount != 0 && rate != 0 && rate <= static_cast<std::uint32_t>(INT32_MAX);
    if (valid) {
        channels = channelCount;
        sampleRate = static_cast<int>(rate);
        // Fits the queues to the new channel count, because alloc leaves them alone once the
        // transforms exist.
        clear();
    }
    alloc(valid);
    return valid;
}

void Equalizer::alloc(bool on) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!on) {
        forward_.reset();
        inverse_.reset();
        av_freep(&work_);
        n_ = 0;
        h_ = 0;
        queues_.clear();
        tails_.clear();
        window_.clear();
        curve_.clear();
        return;
    }
    if (!forward_) {
        n_ = 1 << kOrder;
        h_ = n_ / 2;
        forward_ = std::make_unique<AudioFft>(kOrder, false);
        inverse_ = std::make_unique<AudioFft>(kOrder, true);
        work_ = static_cast<AudioFftComplex*>(av_malloc(sizeof(AudioFftComplex) * static_cast<std::size_t>(n_)));
        // A partial set-up is released completely, so a set forward_ implies that the inverse
        // transform and work_ are there too.
        if (!forward_->isValid() || !inverse_->isValid() || work_ == nullptr) {
            alloc(false);
            return;
        }
        queues_.assign(static_cast<std::size_t>(channels), {});
        tails_.assign(static_cast<std::size_t>(channels), {});
        window_.resize(static_cast<std::size_t>(n_));
        for (int i = 0; i < n_; ++i) {
            // Windows half a block apart add up to about 1, so overlapped blocks keep their level.
            window_[static_cast<std::size_t>(i)] =
                static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n_ - 1)));
        }
    }
    interpolateFilterCurve();
}

void Equalizer::interpolateFilterCurve() {
    curve_.resize(static_cast<std::size_t>(h_));
    if (sampleRate == 0 || h_ == 0) {
        return;
    }
    std::array<float, kBands> gains{};
    for (std::size_t k = 0; k < gains.size(); ++k) {
        gains[k] = getAmpl(levels_[k]);
    }
    const int half = sampleRate / 2;
    std::size_t band = 0;
    int start = 0;
    for (int i = 0; i < h_; ++i) {
        const long long freq = static_cast<long long>(half) * (i + 1) / h_;
        std::size_t next = band;
        // A loop, since wide steps can pass several bands at once: at 192000 Hz the second entry
        // stands for 750 Hz and goes from band 0 past 380 and 723 Hz to band 2.
        while (next + 1 < kBands && kFrequencies[next + 1] < static_cast<float>(freq)) {
            ++next;
        }
        if (next > band) {
            band = next;
            start = i;
        }
        float& g = curve_[static_cast<std::size_t>(i)];
        if (band == kBands - 1) {
            g = gains[kBands - 1];
            continue;
        }
        // t runs from 0 at the band's first entry towards 1 at the next band's frequency. At 44100
        // Hz band 0 covers entries 0 to 3 with the divisor 380.37 * 256 / 22050 - 1 = 3.42; entry
        // 3 gives t = 0.88 and d = 0.96, and entry 4 (430 Hz) starts band 1 at t = 0 with exactly
        // its gain.
        const float t = static_cast<float>(i - start) /
                        (kFrequencies[band + 1] * static_cast<float>(h_) / static_cast<float>(half) - 1.0f -
                         static_cast<float>(start));
        const float d = (1.0f - std::cos(static_cast<float>(M_PI) * t)) / 2.0f;
        g = gains[band] * (1.0f - d) + gains[band + 1] * d;
    }
}

void Equalizer::clear() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    queues_.assign(static_cast<std::size_t>(channels), {});
    tails_.assign(static_cast<std::size_t>(channels), {});
}

int Equalizer::bufferedSamples() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return queues_.empty() ? 0 : static_cast<int>(queues_[0].size());
}

std::vector<float> Equalizer::curve() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return curve_;
}

// Needs at least n_ samples in the queue and a count of at most h_, the length of the tail.
void Equalizer::runBlock(std::size_t channel, float* out, std::size_t count, std::size_t consume) {
    std::vector<float>& queue = queues_[channel];
    std::vector<float>& tail = tails_[channel];
    const auto n = static_cast<std::size_t>(n_);
    const auto h = static_cast<std::size_t>(h_);
    AudioFftComplex* work = work_;
    for (std::size_t i = 0; i < n; ++i) {
        work[i] = {queue[i], 0.0f};
    }
    // The block is already copied to work, so its first half can go; the second half stays to
    // begin the next block.
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(std::min(consume, queue.size())));
    forward_->transform(work);
    auto scaleBin = [work](std::size_t bin, float g) {
        work[bin].re *= g;
        work[bin].im *= g;
    };
    for (std::size_t k = 0; k < h; ++k) {
        scaleBin(k, curve_[k]);
    }
    // The spectrum of real input is mirrored, so bin n - k needs the same gain as bin k for the
    // result to stay real. Bins 0 and h have no partner.
    for (std::size_t k = 1; k < h; ++k) {
        scaleBin(n - k, curve_[k]);
    }
    scaleBin(h, curve_[h - 1]);
    inverse_->transform(work);
    const float norm = 1.0f / static_cast<float>(n);
    const auto step = static_cast<std::size_t>(channels);
    const bool first = tail.empty();
    if (first) {
        tail.resize(n - h);
    }
    for (std::size_t k = 0; k < count; ++k) {
        const float v = work[k].re * norm;
        // The first block has no predecessor to overlap with, so its first half goes out
        // unwindowed; otherwise the stream would fade in.
        out[k * step] = first ? v : v * window_[k] + tail[k];
    }
    for (std::size_t k = 0; k < n - h; ++k) {
        tail[k] = work[h + k].re * norm * window_[h + k];
    }
}

void Equalizer::filter(AudioSampleBuffer& buffer) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!forward_ || queues_.size() != static_cast<std::size_t>(channels)) {
        return;
    }
    const auto c = static_cast<std::size_t>(channels);
    const std::size_t frames = frameCount(buffer, channels);
    const auto* in = reinterpret_cast<const float*>(buffer.data());
    for (std::size_t ch = 0; ch < c; ++ch) {
        std::vector<float>& queue = queues_[ch];
        const std::size_t at = queue.size();
        queue.resize(at + frames);
        for (std::size_t f = 0; f < frames; ++f) {
            queue[at + f] = in[f * c + ch];
        }
    }
    // The input pointer looks into this buffer, so it may be emptied only after the samples are
    // queued.
    buffer.clear();
    const auto h = static_cast<std::size_t>(h_);
    // 1000 frames on empty queues make 3 half blocks: 2 runs put out 512 frames and 488 stay
    // queued, too few for another block.
    const std::size_t blocks = queues_[0].size() / h;
    if (blocks < 2) {
        return;
    }
    buffer.resize(h * (blocks - 1) * c * sizeof(float));
    auto* out = reinterpret_cast<float*>(buffer.data());
    for (std::size_t ch = 0; ch < c; ++ch) {
        float* p = out + ch;
        while (queues_[ch].size() >= static_cast<std::size_t>(n_)) {
            runBlock(ch, p, h, h);
            p += h * c;
        }
    }
}

void Equalizer::flush(AudioSampleBuffer& buffer) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!forward_ || queues_.size() != static_cast<std::size_t>(channels)) {
        return;
    }
    buffer.clear();
    const auto c = static_cast<std::size_t>(channels);
    const auto h = static_cast<std::size_t>(h_);
    const std::size_t remaining = queues_[0].size();
    if (remaining > 0) {
        // Padded blocks until every queued frame has come out; the surplus is not returned.
        const std::size_t blocks = (remaining + h - 1) / h;
        // With 488 frames queued, 2 blocks need 512 + 256 = 768 samples so that each run finds a
        // full block; their counts of 256 and 232 add up to 488.
        const std::size_t padded = static_cast<std::size_t>(n_) + (blocks - 1) * h;
        buffer.resize(remaining * c * sizeof(float));
        auto* out = reinterpret_cast<float*>(buffer.data());
        for (std::size_t ch = 0; ch < c; ++ch) {
            queues_[ch].resize(padded, 0.0f);
            for (std::size_t b = 0; b < blocks; ++b) {
                const std::size_t count = std::min(h, remaining - b * h);
                runBlock(ch, out + b * h * c + ch, count, h);
            }
        }
    }
    // The stream has ended: the next one starts afresh.
    clear();
}

void* Equalizer::creatUI() {
    return makeSonabaseViewController(this);
}

AudioEffectProperties* Equalizer::getAudioEffectProperties() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto* list = new AudioEffectProperties();
    for (std::size_t k = 0; k < kBands; ++k) {
        list->addProperty(makeIntProperty("id" + std::to_string(k), kNames[k], "", 0, 100, 1, levels_[k]));
    }
    return list;
}

void Equalizer::updateAudioEffectProperties(AudioEffectProperties* properties) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (std::size_t k = 0; k < kBands; ++k) {
        levels_[k] = clampedIntValue(properties, static_cast<unsigned>(k), 0, 100, levels_[k]);
    }
    // Queues and tails stay as they are, so playback goes on without a gap, and the lock keeps
    // filter from meeting a half-built curve.
    interpolateFilterCurve();
}
