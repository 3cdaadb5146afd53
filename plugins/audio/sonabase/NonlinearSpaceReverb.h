#pragma once
// Comb-filter reverb: the input passes a pre-delay and two diffusing lines, then feeds thirteen
// recirculating lines whose taps are cross-faded by slow triangle modulators; their sum is
// high-passed, softly saturated and low-passed by a ladder of one-poles and mixed with the dry
// signal. The regeneration follows the energy of the previous block ("Nonlin"); an internal rate
// ("SampleRate") scales every delay. Every channel (up to 8) runs through a reverb of its own: the
// same settings, its own lines, filters, energy and dither, so a sound in both channels comes out in
// both alike. The state lives as long as the instance (clear does nothing).

#include <array>
#include <vector>

#include "AudioEffect.h"

class NonlinearSpaceReverb : public AudioEffect {
public:
    static constexpr int kLines = 13;

    NonlinearSpaceReverb();

    bool setAudioParameters(std::uint8_t channels, std::uint32_t sampleRate) override;
    void filter(AudioSampleBuffer& buffer) override;
    void* creatUI() override;
    void flush(AudioSampleBuffer& buffer) override;
    AudioEffectProperties* getAudioEffectProperties() override;
    // Indexes 0 to 5 as floats clamped to 0..1; a missing or mistyped entry keeps its value.
    void updateAudioEffectProperties(AudioEffectProperties* properties) override;
    bool set() { return true; }

    // For the current parameters and state (of the first channel's reverb): the delay scale, the line
    // delays (pre-delay, diffusers A and B, then the 13 lines), the regeneration, the ladder and bass
    // coefficients.
    double scale() const;
    std::vector<int> delays() const;
    double regeneration() const;
    double ladderCoefficient() const;
    double bassCoefficient() const;

private:
    struct Ring {
        explicit Ring(int longest) : maximum(longest), values(static_cast<std::size_t>(longest) + 1, 0.0) {}
        int maximum;
        int delay = 0;
        std::vector<double> values;
        // Steps `p` back one position within the current delay.
        int stepBack(int p) const { return (p <= 0 || p - 1 > delay) ? delay : p - 1; }
    };
    struct Modulator {
        double fraction = 0;
        double speed = 0;
    };

    // One channel's reverb.
    struct Voice {
        Voice();
        Ring preDelay{7573};
        Ring diffuserA{2346};
        Ring diffuserB{1332};
        // (The recirculating lines hold position p at index maximum - p.)
        std::vector<Ring> lines;
        int prePosition = 1;
        int positionA = 1;
        int positionB = 1;
        std::array<std::array<int, 3>, kLines> taps{};
        std::array<Modulator, kLines> modulators{};
        double bassState = 0;
        std::array<std::array<double, 5>, 2> ladder{};
        double shared = 0;
        bool side = true;
        double energy = 0;
        double dither = 0;
    };
    // The settings of one call, the same for every channel.
    struct Pass {
        double lp;
        double hp;
        double wet;
        double dryLevel;
    };

    void updateDelays(Voice& voice) const;
    double regenerationOf(const Voice& voice) const;
    // Runs `frames` frames of one channel (the samples `stride` apart) through `voice`.
    void filterVoice(Voice& voice, float* samples, std::size_t frames, std::size_t stride, const Pass& pass);
    // Runs `count` frames through a ring whose position steps back once a frame: each frame reads the
    // value at its stepped-back position into `out` and then writes make(frame, that value) at its
    // position.
    template <typename Make>
    static void passRing(Ring& ring, int& position, std::size_t count, double* out, Make make);

    float rate_ = 0.3f;
    float liveness_ = 0.5f;
    float treble_ = 0.5f;
    float bass_ = 0.5f;
    float nonlin_ = 0.5f;
    float dryWet_ = 1.0f;

    std::vector<Voice> voices_;  // one per channel, never fewer than two
};
