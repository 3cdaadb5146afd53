#include "attr/audiospeed/AudioOnsetDetector.h"

#include <algorithm>
#include <cmath>

namespace {

// The rise a block must show over the level before it, in mean square (10 dB).
constexpr double kRiseRatio = 10.0;
// Below this mean square (-50 dBFS) a rise is not a sound.
constexpr double kLoudEnough = 1e-5;
// Added to the level before a rise, so that a rise out of digital silence is measured against it.
constexpr double kSilence = 1e-8;
// An onset starts where the level first reaches this share of the rise's peak (-40 dB).
constexpr float kStartShare = 0.01f;

}  // namespace

void AudioOnsetDetector::reset(int n) {
    channels = std::max(1, n);
    seen = 0;
    blockEnergy = 0.0;
    blockFill = 0;
    blocks.clear();
    firstBlock = 0;
    peaks.clear();
    firstPeak = 0;
    quietUntilBlock = 0;
    found.clear();
}

void AudioOnsetDetector::putSamples(const float* samples, std::size_t frames) {
    for (std::size_t f = 0; f < frames; ++f) {
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c) {
            const float v = samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            blockEnergy += static_cast<double>(v) * v;
            peak = std::max(peak, std::fabs(v));
        }
        peaks.push_back(peak);
        ++seen;
        if (++blockFill == kBlockFrames) {
            closeBlock();
        }
    }
}

void AudioOnsetDetector::closeBlock() {
    blocks.push_back(blockEnergy / (static_cast<double>(kBlockFrames) * channels));
    blockEnergy = 0.0;
    blockFill = 0;
    constexpr std::size_t kKeptBlocks = kBeforeBlocks + kAfterBlocks;
    if (blocks.size() > kKeptBlocks) {
        blocks.pop_front();
        ++firstBlock;
    }
    // Peaks from the block before the candidate on.
    const long lastBlock = firstBlock + static_cast<long>(blocks.size()) - 1;
    const long candidate = lastBlock - kAfterBlocks + 1;
    const long keepFrom = std::max(0L, (candidate - 1) * kBlockFrames);
    while (firstPeak < keepFrom && !peaks.empty()) {
        peaks.pop_front();
        ++firstPeak;
    }

    const long before = candidate - firstBlock;  // whole blocks before the candidate
    if (candidate < quietUntilBlock || before < 2) {
        return;
    }
    double after = 0.0;
    for (long b = candidate; b <= lastBlock; ++b) {
        after += blocks[static_cast<std::size_t>(b - firstBlock)];
    }
    after /= kAfterBlocks;
    double earlier = 0.0;
    for (long b = 0; b < before; ++b) {
        earlier += blocks[static_cast<std::size_t>(b)];
    }
    earlier /= static_cast<double>(before);
    if (after < kLoudEnough || after < kRiseRatio * (earlier + kSilence)) {
        return;
    }

    const long riseFrom = candidate * kBlockFrames;
    const long riseTo = (lastBlock + 1) * kBlockFrames;
    float top = 0.0f;
    for (long f = riseFrom; f < riseTo; ++f) {
        top = std::max(top, peaks[static_cast<std::size_t>(f - firstPeak)]);
    }
    // The rise starts where the level leaves both silence and the sound before it (whose peaks are
    // taken as three times its root mean square).
    const float threshold = std::max(kStartShare * top, 3.0f * static_cast<float>(std::sqrt(earlier)));
    long start = riseFrom;
    for (long f = firstPeak; f < riseTo; ++f) {
        if (peaks[static_cast<std::size_t>(f - firstPeak)] >= threshold) {
            start = f;
            break;
        }
    }
    if (found.empty() || start > found.back()) {
        found.push_back(start);
    }
    // A later rise is measured against what follows this one's start.
    quietUntilBlock = start / kBlockFrames + kBeforeBlocks + 1;
}
