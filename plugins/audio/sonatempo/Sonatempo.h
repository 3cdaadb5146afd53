#pragma once
// Tempo change without pitch change through SoundTouch's time stretching: speed 2.0 halves the
// length, 0.5 doubles it. Over a whole stream (filter calls, then flush) the output has the input's
// frame count divided by the speed. One float parameter, the speed, 0.2..5.0.

#include <memory>

#include "AudioEffect.h"

namespace soundtouch {
class SoundTouch;
}

class Sonatempo : public AudioEffect {
public:
    static constexpr double kMinSpeed = 0.2;
    static constexpr double kMaxSpeed = 5.0;
    // SoundTouch's own channel limit.
    static constexpr int kMaxChannels = 16;

    Sonatempo();
    ~Sonatempo() override;

    // False (keeping the previous stream parameters) for 0 channels, more than 16, or rate 0.
    bool setAudioParameters(std::uint8_t channels, std::uint32_t sampleRate) override;
    void filter(AudioSampleBuffer& buffer) override;
    void* creatUI() override;
    void clear() override;
    void flush(AudioSampleBuffer& buffer) override;
    AudioEffectProperties* getAudioEffectProperties() override;
    // Reads index 0 (float); a missing or mistyped entry keeps the speed.
    void updateAudioEffectProperties(AudioEffectProperties* properties) override;

    // Clamped to 0.2..5.0 (a tempo of 0 or below is unusable); not a number is ignored.
    void setSpeed(double speed);
    double getSpeed() const { return speed_; }

private:
    double speed_ = 1.5;
    std::unique_ptr<soundtouch::SoundTouch> stretcher_;
    int chunk_ = 1024;
};
