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
    // At a constant tempo, puts the run's first input where its sound belongs: the first sequences
    // hold their input when the stretcher would play it early, input is dropped when late (see
    // AudioSpeedTempo::onsetShift). Along a curve the tempo processor anchors every segment.
    void alignStart(double tempo);

    std::unique_ptr<AudioSpeedTempo> tempoProcessor;
    long inputToDrop = 0;
};
