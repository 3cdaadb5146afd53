#pragma once
// Allpass-chain reverb: up to 26 allpass delay lines in series per channel, fed through a sine
// soft-saturation with a quantised feedback and decoded by an arcsine, with optional averaging in
// the last lines to darken the sound. Dual mono, up to 8 channels; delays are fixed sample counts.
// The sound held in the lines at the end of a stream comes out through flush: the reverb runs on on
// silence until what the lines hold has fallen 60 dB (kTailFall) below what they held when the
// stream ended, or to kSilentLevel (at most kMaxTailSeconds, faded out when cut there); then the
// lines are cleared for the next stream.

#include <array>
#include <vector>

#include "AudioEffect.h"

class MVEffect : public AudioEffect {
public:
    static constexpr int kLines = 26;
    // The longest tail flush emits, how far the held sound falls before the tail ends, and the level
    // below which it counts as gone in any case.
    static constexpr double kMaxTailSeconds = 10.0;
    static constexpr double kTailFall = 1e-3;
    static constexpr double kSilentLevel = 1e-5;

    MVEffect();

    bool setAudioParameters(std::uint8_t channels, std::uint32_t sampleRate) override;
    void filter(AudioSampleBuffer& buffer) override;
    void* creatUI() override;
    void clear() override;
    void flush(AudioSampleBuffer& buffer) override;
    AudioEffectProperties* getAudioEffectProperties() override;
    // Indexes 0 to 4 as floats clamped to 0..1; a missing or mistyped entry keeps its value.
    void updateAudioEffectProperties(AudioEffectProperties* properties) override;

    // The largest magnitude that the running lines and the feedback of the first `channelCount`
    // channels hold; the search stops at the first one above `enough`.
    double heldLevel(int channelCount, double enough) const;
    bool holdsOnlySilence(int channelCount) const { return heldLevel(channelCount, kSilentLevel) <= kSilentLevel; }

    // For the current parameters: lines that run, lines that average, the feedback level.
    int stageCount() const;
    int dampCount() const;
    double feedbackLevel() const;

private:
    // Channels are kept in pairs (0 and 1, 2 and 3, ...): a line holds, per pair, the pair's two rings
    // interleaved, value at position p of the pair's channel k at 2 * p + k, so that both channels
    // of a pair step through one run of memory. All channels of a line step together, so the line
    // has one position for all of them.
    static constexpr int kPairs = 4;
    struct Line {
        std::vector<double> rings;  // kPairs blocks of 2 * (delay + 1) values
        int position = 1;
        std::array<double, 2 * kPairs> average{};
    };

    float depth_ = 0.5f;
    float bright_ = 0.5f;
    float regen_ = 0.5f;
    float output_ = 1.0f;
    float dryWet_ = 1.0f;
    std::array<Line, kLines> lines_;
    std::array<double, 8> feedback_{};
    std::uint32_t dither_ = 17;
};
