/*
 * Turns blocks of stereo float audio into output frames that follow the clip's speed with the
 * pitch kept. initAudioSpeed has to run before the first block: it places the run on the output
 * timeline, picks curve or constant mode and gives the processor the clip's length.
 * audioSpeedFilter then copies a block at unit speed or sends it through tempoProcessor, and
 * stamps and counts the result. outputPosition links the two, as the next frame's time stamp and
 * as the test for the clip's end.
 */
#include "attr/audiospeed/AudioSpeedTempoWrap.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "attr/CSpeedAttribute.h"
#include "base/CLog.h"

namespace {
constexpr int kSequenceMs = 40;
}  // namespace

AudioSpeedTempoWrap::AudioSpeedTempoWrap() : tempoProcessor(std::make_unique<AudioSpeedTempo>()) {
    tempoProcessor->setSampleRate(44100);
    tempoProcessor->setChannels(2);
    tempoProcessor->setSetting(2, 1);
    tempoProcessor->setSetting(0, 1);
    // A starting value: with setSequencePerTempo on, setTempo and the curve segments replace it,
    // for example with 28 ms at 0.4x.
    tempoProcessor->setSetting(3, kSequenceMs);
    tempoProcessor->setSetting(4, 15);
    tempoProcessor->setSetting(5, 8);
    tempoProcessor->setSequencePerTempo(true);
}

AudioSpeedTempoWrap::~AudioSpeedTempoWrap() = default;

void AudioSpeedTempoWrap::clear() {
    tempoProcessor->clear();
}

void AudioSpeedTempoWrap::initAudioSpeed(double startSec) {
    inputCounter = 0;
    outputCounter = 0;
    tempoProcessor->clear();
    // Counted from the clip's start, not the run's: at 44100 Hz a startSec of 2.0 gives 88200, so
    // a run begun midway still stops at expectedLength.
    outputPosition = static_cast<long>(sampleRate * startSec);
    if (speedAttribute->isVariableSpeed()) {
        curveMode = 1;
        tempoProcessor->setCurveMode(1);
        const double fileSec = speedAttribute->playTimeToFileTime(speedAttribute->getHandledCuttedStart() +
                                                                  static_cast<double>(outputPosition) / kCurveRateHz);
        tempoProcessor->setCurvePosition(fileSec);
        tempoProcessor->setAnchored(true);
        tempoProcessor->setOnsetAlignment(false);
    } else {
        curveMode = 0;
        tempoProcessor->setCurveMode(0);
        tempoProcessor->setAnchored(false);
        // Each sharp onset is placed on its frame by the stretcher itself; other sound starts are
        // put on time on average by the stretcher's reading lag.
        tempoProcessor->setOnsetAlignment(true);
        tempoProcessor->setTempo(speedAttribute->getConstantSpeed());
        // Has to follow setTempo, because the lag is worked out from the tempo in force.
        tempoProcessor->alignOtherSoundStarts();
    }
    expectedLength = static_cast<long>(sampleRate * speedAttribute->GetDuration());
    tempoProcessor->setOutputLength(static_cast<double>(expectedLength));
    tempoProcessor->setStartSample(outputPosition);
}

AVFrame* AudioSpeedTempoWrap::audioSpeedFilter(const void* frames, int count, bool last) {
    AVFrame* frame = newOutputFrame();
    if (frame == nullptr) {
        return nullptr;
    }
    // Once the clip has its full length, further blocks give an empty frame and leave the counters
    // as they are.
    if (outputPosition >= expectedLength) {
        if (last) {
            FW_LOG(LOG_DEBUG, "audio-log:audioSpeedFilter:in=%ld,out=%ld", inputCounter, outputCounter);
        }
        return frame;
    }
    const auto* samples = static_cast<const float*>(frames);
    if (!speedAttribute->isVariableSpeed() && std::fabs(speedAttribute->getConstantSpeed() - 1.0) < 1e-6) {
        // Unchanged speed: the block passes as it is.
        frame->nb_samples = count;
        if (count <= 0) {
            frame->nb_samples = 0;
        } else if (av_frame_get_buffer(frame, 0) < 0) {
            FW_LOG(LOG_ERROR, "av_frame_get_buffer");
            frame->nb_samples = 0;
        } else if (av_frame_make_writable(frame) < 0) {
            FW_LOG(LOG_ERROR, "av_frame_make_writable");
            frame->nb_samples = 0;
        } else {
            std::memcpy(frame->data[0], samples, static_cast<std::size_t>(count) * channels * bytesPerSample);
        }
    } else {
        if (!last) {
            tempoProcessor->process(samples, count, speedAttribute, frame);
        } else {
            // The final block also drives out what the stretcher still holds, with silence behind
            // it, to bring the clip up to expectedLength.
            tempoProcessor->processLast(samples, count, speedAttribute, frame);
        }
    }
    // Stamped before the position moves on, so pts is the place of the frame's first sample.
    frame->pts = outputPosition;
    outputPosition += frame->nb_samples;
    outputCounter += frame->nb_samples;
    inputCounter += count;
    if (last) {
        FW_LOG(LOG_DEBUG, "audio-log:audioSpeedFilter:in=%ld,out=%ld", inputCounter, outputCounter);
    }
    return frame;
}
