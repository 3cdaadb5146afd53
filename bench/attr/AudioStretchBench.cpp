// Speed of the time-domain stretcher and of the tempo processor around it on 48 kHz stereo, in
// times real time, for several tempos (and both seek methods for the stretcher). The baseline,
// measured in the same run on the same input with the same sequence, seek window and overlap:
// SoundTouch's own tempo change, so that figures from noisy machines can be compared. Run:
// build/bench/stage/bin/bench_audio_stretch [seconds of audio]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <soundtouch/SoundTouch.h>

#include "attr/audiospeed/AudioSpeedTempo.h"
#include "attr/audiospeed/AudioTDStretch.h"
#include "support/BenchUsage.h"

namespace {

constexpr int kRateHz = 48000;
constexpr int kBlockFrames = 1024;

// Builds interleaved stereo, left sample first. The channels differ: left mixes 440 Hz and 3100 Hz
// and peaks at no more than 0.4 + 0.1 = 0.5, right is 660 Hz at 0.4, so nothing clips. The default
// 60 s gives 2,880,000 frames, or 5,760,000 floats.
std::vector<float> makeInput(int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
    for (int f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / kRateHz;
        out[2 * f] =
            static_cast<float>(0.4 * std::sin(2 * M_PI * 440 * t) + 0.1 * std::sin(2 * M_PI * 3100 * t));
        out[2 * f + 1] = static_cast<float>(0.4 * std::sin(2 * M_PI * 660 * t));
    }
    return out;
}

// Feeds the bare stretcher block by block and drains it after each one. The result is seconds of
// input per second of work, so 60 s handled in 0.5 s gives 120. It counts input at any tempo,
// although tempo 0.5 yields about twice as much output as input.
double timesRealTime(const std::vector<float>& input, double tempo, bool quickSeek) {
    std::unique_ptr<AudioTDStretch> s(AudioTDStretch::newInstance());
    // The 40, 15 and 8 have to stay equal to the sequence, seek window and overlap given to
    // SoundTouch in soundTouchTimesRealTime, or the ratio no longer compares like with like.
    s->setParameters(kRateHz, 40, 15, 8);
    s->enableQuickSeek(quickSeek);
    s->setTempo(tempo);
    const int frames = static_cast<int>(input.size() / 2);
    // Holds 8192 floats, which is 4096 stereo frames: exactly the kBlockFrames * 4 frames that one
    // receiveSamples call may ask for. Change both together.
    std::vector<float> sink(static_cast<std::size_t>(kBlockFrames) * 8, 0.0f);
    const auto begin = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; f += kBlockFrames) {
        s->putSamples(input.data() + static_cast<std::size_t>(f) * 2, kBlockFrames);
        s->processSamplesConstant();
        // Emptying the output after each block keeps it from piling up over the run and puts the
        // cost of reading it into the measured time. The samples themselves are thrown away.
        while (s->numSamples() > 0) {
            s->receiveSamples(sink.data(), kBlockFrames * 4);
        }
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return (static_cast<double>(frames) / kRateHz) / elapsed;
}

// SoundTouch changing the tempo of the same input in the same blocks, with the same settings.
double soundTouchTimesRealTime(const std::vector<float>& input, double tempo, bool quickSeek) {
    // Setup stays outside the timed part, as in timesRealTime, so only the streaming work is
    // compared.
    soundtouch::SoundTouch touch;
    touch.setSampleRate(kRateHz);
    touch.setChannels(2);
    touch.setSetting(SETTING_USE_QUICKSEEK, quickSeek ? 1 : 0);
    touch.setSetting(SETTING_SEQUENCE_MS, 40);
    touch.setSetting(SETTING_SEEKWINDOW_MS, 15);
    touch.setSetting(SETTING_OVERLAP_MS, 8);
    touch.setTempo(tempo);
    const int frames = static_cast<int>(input.size() / 2);
    std::vector<float> sink(static_cast<std::size_t>(kBlockFrames) * 8, 0.0f);
    const auto begin = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; f += kBlockFrames) {
        // SoundTouch processes inside putSamples, so there is no separate processing call here as
        // there is for the stretcher.
        touch.putSamples(input.data() + static_cast<std::size_t>(f) * 2, kBlockFrames);
        while (touch.numSamples() > 0) {
            touch.receiveSamples(sink.data(), kBlockFrames * 4);
        }
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return (static_cast<double>(frames) / kRateHz) / elapsed;
}

// The tempo processor as clip playback drives it: a block at a time into frames, then the last block.
double tempoTimesRealTime(const std::vector<float>& input, double tempo) {
    AudioSpeedTempo processor;
    processor.setSampleRate(kRateHz);
    processor.setChannels(2);
    // Ids 2 to 5 take 1, 40, 15 and 8, the same values in the same order as the named settings in
    // soundTouchTimesRealTime. The 1 matches the quick seek that main asks of the baseline for
    // this table.
    processor.setSetting(2, 1);
    processor.setSetting(3, 40);
    processor.setSetting(4, 15);
    processor.setSetting(5, 8);
    const int frames = static_cast<int>(input.size() / 2);
    // The tempo, output length and start sample are set after clear(), so whatever it resets, they
    // hold for the run.
    processor.clear();
    processor.setCurveMode(0);
    processor.setTempo(tempo);
    // Length in output frames: 60 s of input is 2,880,000 frames, which becomes 1,440,000 at tempo
    // 2.0 and 5,760,000 at tempo 0.5.
    processor.setOutputLength(static_cast<double>(frames) / tempo);
    processor.setStartSample(0);
    const auto begin = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; f += kBlockFrames) {
        // The final block may be short: with 2,880,000 frames it starts at 2,879,488 and holds
        // 512.
        const int count = std::min(kBlockFrames, frames - f);
        // Each block gets a new frame described as packed stereo float at 48 kHz, with no sample
        // buffer attached here. Allocating and freeing it falls inside the timed loop, so it is
        // part of the result.
        AVFrame* out = av_frame_alloc();
        out->format = AV_SAMPLE_FMT_FLT;
        av_channel_layout_default(&out->ch_layout, 2);
        out->sample_rate = kRateHz;
        const float* block = input.data() + static_cast<std::size_t>(f) * 2;
        // True exactly once, on the final pass, even when the input divides evenly into blocks, so
        // processLast ends the stream after the process calls.
        if (f + count >= frames) {
            processor.processLast(block, count, nullptr, out);
        } else {
            processor.process(block, count, nullptr, out);
        }
        av_frame_free(&out);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return (static_cast<double>(frames) / kRateHz) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_audio_stretch [SECONDS]\n"
                         "  SECONDS  seconds of 48 kHz stereo audio stretched (default 60)\n"
                         "Prints times real time of the stretcher and the tempo processor at several tempos beside\n"
                         "SoundTouch's own tempo change.\n");
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    // One input serves the whole run. The functions take it by const reference, so no case can
    // alter what the next one measures.
    const auto input = makeInput(seconds * kRateHz);
    std::printf("time-domain stretcher, 48 kHz stereo, %d s of audio (x real time; baseline SoundTouch's "
                "tempo change, same settings)\n",
                seconds);
    for (const bool quick : {true, false}) {
        for (const double tempo : {0.5, 1.0, 1.5, 2.0}) {
            const double ours = timesRealTime(input, tempo, quick);
            // Measured right after our own figure with the same tempo and seek method, so a slow
            // spell of the machine is likelier to hit both. A ratio above 1 means the stretcher is
            // faster than SoundTouch.
            const double baseline = soundTouchTimesRealTime(input, tempo, quick);
            std::printf("  %-5s seek  tempo %.2f  %8.1f x real time   SoundTouch %8.1f   ratio %.2f\n",
                        quick ? "quick" : "full", tempo, ours, baseline, ours / baseline);
        }
    }
    std::printf("tempo processor, 48 kHz stereo, %d s of audio, blocks of %d frames, quick seek (baseline SoundTouch, "
                "same settings)\n",
                seconds, kBlockFrames);
    for (const double tempo : {0.5, 1.0, 1.5, 2.0}) {
        const double ours = tempoTimesRealTime(input, tempo);
        // Quick seek is fixed to true because tempoTimesRealTime does not vary it.
        const double baseline = soundTouchTimesRealTime(input, tempo, true);
        std::printf("  tempo %.2f  %8.1f x real time   SoundTouch %8.1f   ratio %.2f\n", tempo, ours, baseline,
                    ours / baseline);
    }
    return 0;
}
