#pragma once
// Base of the audio speed filters: turns a clip's decoded audio (interleaved float) into audio at
// the clip's speed, a constant factor or a speed curve held by the clip's speed attribute.
//
// Each playback start or seek is one run: initAudioSpeed with the offset into the clip in play
// seconds, then audioSpeedFilter per decoded block in order, the last flag on the final block.
// One decoding thread at a time; no locks.

struct AVFrame;
class CSpeedAttribute;

class AudioSpeedBasic {
public:
    virtual ~AudioSpeedBasic() = default;
    AudioSpeedBasic(const AudioSpeedBasic&) = delete;
    AudioSpeedBasic& operator=(const AudioSpeedBasic&) = delete;

    // Starts a run at `startSec` seconds of play time into the clip. The speed attribute must be set.
    virtual void initAudioSpeed(double startSec) = 0;
    // Takes `count` frames; returns a new frame (owned by the caller) holding the output, possibly
    // without samples; its pts is the output position of its first frame.
    virtual AVFrame* audioSpeedFilter(const void* frames, int count, bool last) = 0;
    virtual void clear() = 0;

    void setSpeedAttribute(CSpeedAttribute* attribute) { speedAttribute = attribute; }
    void setChannels(int n) { channels = n; }
    long getExpectedLength() const { return expectedLength; }
    long getOutputPosition() const { return outputPosition; }
    long getInputCounter() const { return inputCounter; }
    long getOutputCounter() const { return outputCounter; }

    static constexpr int kCurveRateHz = 44100;

protected:
    AudioSpeedBasic() = default;

    // A new empty output frame with the filter's format fields; null when allocation fails.
    AVFrame* newOutputFrame() const;
    // Gives `frame` `frames` frames from `samples`; false (and no samples) on a buffer failure.
    bool fillFrame(AVFrame* frame, const float* samples, int frames) const;

    int curveMode = 0;
    CSpeedAttribute* speedAttribute = nullptr;  // not owned
    int channels = 2;
    int sampleRate = 44100;
    int bytesPerSample = 4;
    long expectedLength = 0;
    long outputPosition = 0;
    long inputCounter = 0;
    long outputCounter = 0;
};
