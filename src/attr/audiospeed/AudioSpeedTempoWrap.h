#pragma once
// Audio speed filter that keeps the pitch: it feeds the tempo processor and hands its output on.
// Stereo at 44100 Hz.

#include <memory>

#include "attr/audiospeed/AudioSpeedBasic.h"
#include "attr/audiospeed/AudioSpeedTempo.h"

class AudioSpeedTempoWrap : public AudioSpeedBasic {
public:
    AudioSpeedTempoWrap();
    ~AudioSpeedTempoWrap() override;

    void initAudioSpeed(double startSec) override;
    AVFrame* audioSpeedFilter(const void* frames, int count, bool last) override;
    void clear() override;

private:
    std::unique_ptr<AudioSpeedTempo> tempoProcessor;
};
