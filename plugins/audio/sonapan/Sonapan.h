#pragma once
// Automatic panner for stereo audio: a low-frequency wave moves the sound between left and right once
// per period. Its shape runs from a plain sine to a sine with flat holds at both extremes
// (smoothing), its depth is adjustable (width), the louder side is lifted by a gain-compensation law
// and the far channel is delayed by up to 5 ms. Other channel counts pass unchanged. Phase, balance
// and delay line carry over from block to block; clear and flush leave them alone.

#include <atomic>
#include <cstdint>
#include <memory>

#include "AudioEffect.h"

// A value that moves towards its targets by at most a threshold per update (the first update takes
// the target directly).
class RampedSample {
public:
    virtual ~RampedSample() = default;
    void setRampingThreshold(float threshold) { rampingThreshold = threshold; }
    void setWithRampingApplied(float target);
    operator float() const { return value; }

    bool ramping = false;
    float rampingThreshold = 1.0f;
    float value = 0.0f;
    bool hasValue = false;
};

// A stereo delay line of N frames with linear interpolation: d > 0 delays the left channel by d
// frames, d < 0 the right one by -d.
template <unsigned N>
class EngineFilterPanSingle {
public:
    EngineFilterPanSingle() = default;
    virtual ~EngineFilterPanSingle() = default;

    // `in` and `out` are two floats each and may be the same frame.
    virtual void process(const float* in, float* out, double d);
    // What process does, without the virtual call: the panner runs it once per frame.
    void processFrame(const float* in, float* out, double d);

    std::uint32_t writeIndex = 0;
    float buffer[N * 2] = {};
};

struct AutoPanGroupState {
    AutoPanGroupState();
    std::uint32_t phaseFrames = 0;
    RampedSample balance;
    std::unique_ptr<EngineFilterPanSingle<3300>> delayLine;
    double lastPeriodFrames = -1.0;
};

// 1 + 1 / sqrt(|position| + 1).
double computeLawCoefficient(double position);
double math_clamp(double x, double low, double high);

class Sonapan : public AudioEffect {
public:
    static constexpr float kMinPeriod = 0.0f;
    static constexpr float kMaxPeriod = 4.0f;
    static constexpr float kMinSmoothing = 0.25f;
    static constexpr float kMaxSmoothing = 0.5f;

    Sonapan();
    ~Sonapan() override;

    bool setAudioParameters(std::uint8_t channels, std::uint32_t sampleRate) override;
    void filter(AudioSampleBuffer& buffer) override;
    void* creatUI() override;
    void clear() override {}
    void flush(AudioSampleBuffer& buffer) override;
    AudioEffectProperties* getAudioEffectProperties() override;
    // Indexes 0, 1, 2 as floats clamped to their ranges; a missing or mistyped entry keeps its value.
    void updateAudioEffectProperties(AudioEffectProperties* properties) override;

    AutoPanGroupState& state() { return *groupState; }

private:
    std::unique_ptr<AutoPanGroupState> groupState;
    const float rampingThreshold = 0.002f;
    // Written by the panel's thread, read once per block.
    std::atomic<float> period{0.5f};
    std::atomic<float> smoothing{0.5f};
    std::atomic<float> width{0.5f};
};
