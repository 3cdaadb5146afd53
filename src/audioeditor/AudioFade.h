#pragma once
// Fade ramps and the decibel gain stage that the fade and gain edits render into new pieces.
// A fade's gain follows a quarter sine over its length: a fade-in rises from 0 to 1, a fade-out falls
// from 1 to 0; past the length the gain stays 1 (in) or 0 (out). A fade of length 0 changes nothing.

#include <cstdint>

struct WavClip;

class AudioFade {
public:
    virtual ~AudioFade() = default;
    virtual void reset() { position_ = 0; }
    // `blocks` consecutive runs of `count` samples (one per channel) get the same ramp for the
    // positions position .. position + count - 1; then position += count.
    virtual void process(float* samples, int count, int blocks) = 0;
    virtual int64_t getLength() const { return length_; }
    // The length becomes the piece's length in samples.
    virtual void setLength(const WavClip& piece);

    int64_t getPosition() const { return position_; }

protected:
    // Quarter-sine gain of x = position / length, clamped to 0..1.
    double gainAt(double x) const;

    int64_t position_ = 0;
    int curveType_ = 1;
    int64_t length_ = 0;
};

class AudioFadeIn : public AudioFade {
public:
    void process(float* samples, int count, int blocks) override;
};

class AudioFadeOut : public AudioFade {
public:
    void process(float* samples, int count, int blocks) override;
};

class AudioGainStage {
public:
    // Whole decibels: the value is truncated toward zero.
    void setDb(float db) { db_ = static_cast<int>(db); }
    float getDb() const { return static_cast<float>(db_); }
    // Multiplies frames x channels samples by the gain; no clipping.
    void process(float* samples, int frames, int channels) const;
    // 10^(dB / 20); 0 for a NaN or infinite value.
    static float dbToLinear(float db);

private:
    int db_ = 0;
};
