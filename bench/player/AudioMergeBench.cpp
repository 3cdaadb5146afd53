// The preview's audio mix: how many times faster than real time the audio frame merge mixes 8
// tracks into 1024-frame blocks at 44100 Hz, and with conversion to 48000 Hz. Decoded frames are
// made before the clock starts and handed over by one feeder thread per track, as the decoder
// lanes do. Baseline in the same run: FFmpeg's libswresample converting the mixed stream alone
// (44100 -> 48000 Hz), the cost the conversion path adds at the least.
// Run: build/bench/stage/bin/bench_audio_merge [seconds]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include "AudioSampleBuffer.h"
#include "player/AudioFrameMerge.h"
#include "player/SourceMap.h"
#include "support/BenchUsage.h"

namespace {

constexpr int kTracks = 8;
constexpr int kFrameSamples = 1024;

AVFrame* MakeFrame(int64_t pts, float value) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->nb_samples = kFrameSamples;
    frame->sample_rate = 44100;
    av_channel_layout_default(&frame->ch_layout, 2);
    av_frame_get_buffer(frame, 0);
    auto* data = reinterpret_cast<float*>(frame->data[0]);
    for (int i = 0; i < kFrameSamples * 2; ++i) {
        data[i] = value * static_cast<float>((i % 97) - 48) / 48.0f;
    }
    frame->pts = pts;
    return frame;
}

// Seconds of wall time the merge needs for `seconds` of 8-track audio at `outRate`.
double MergeSeconds(double seconds, int outRate) {
    SourceMap map;
    map.setTimes(0, seconds, 0, seconds);
    std::vector<std::vector<AVFrame*>> frames(kTracks);
    std::vector<FrameQueue*> queues;
    const auto total = static_cast<int64_t>(seconds * 44100);
    for (int t = 0; t < kTracks; ++t) {
        auto* track = new SourceTrack();
        map.addTrack(track);
        auto* clip = new AudioSource(nullptr, nullptr, nullptr, nullptr, nullptr);
        clip->setTimes(0, seconds, 0, seconds);
        auto* lane = new MediaList();
        lane->sources.push_back(clip);
        clip->setTrack(track);
        track->mediaLists().push_back(lane);
        queues.push_back(&lane->frameQueue());
        for (int64_t at = 0; at < total; at += kFrameSamples) {
            frames[static_cast<size_t>(t)].push_back(MakeFrame(at, 0.1f));
        }
    }
    AudioFrameMerge merge;
    merge.setOutputFormat(2, outRate);
    merge.initMerge(&map, 0.0, seconds);
    const auto begin = std::chrono::steady_clock::now();
    std::vector<std::thread> feeders;
    for (int t = 0; t < kTracks; ++t) {
        feeders.emplace_back([&, t] {
            for (AVFrame* frame : frames[static_cast<size_t>(t)]) {
                queues[static_cast<size_t>(t)]->push(frame);
            }
            queues[static_cast<size_t>(t)]->finish();
        });
    }
    while (true) {
        std::unique_ptr<AudioSampleBuffer> block(merge.getNextAudioSampleBuffer());
        if (block->getIsEndFrame()) {
            break;
        }
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    for (std::thread& feeder : feeders) {
        feeder.join();
    }
    return elapsed;
}

// FFmpeg alone: converting one stereo stream of `seconds` from 44100 to 48000 Hz in 1024-frame steps.
double SwresampleSeconds(double seconds) {
    SwrContext* context = nullptr;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, 2);
    swr_alloc_set_opts2(&context, &layout, AV_SAMPLE_FMT_FLT, 48000, &layout, AV_SAMPLE_FMT_FLT, 44100, 0, nullptr);
    swr_init(context);
    std::vector<float> in(kFrameSamples * 2, 0.05f);
    std::vector<float> out(4096 * 2);
    const auto blocks = static_cast<int64_t>(seconds * 44100 / kFrameSamples);
    const auto begin = std::chrono::steady_clock::now();
    for (int64_t b = 0; b < blocks; ++b) {
        const uint8_t* inPlanes[1] = {reinterpret_cast<const uint8_t*>(in.data())};
        uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(out.data())};
        swr_convert(context, outPlanes, 4096, inPlanes, kFrameSamples);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    swr_free(&context);
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_audio_merge [SECONDS]\n"
                         "  SECONDS  seconds of audio mixed (default 60)\n"
                         "Prints times real time of the 8-track mix, with and without conversion to 48000 Hz, beside\n"
                         "libswresample's conversion alone.\n");
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const double baseline = SwresampleSeconds(seconds);
    const double plain = MergeSeconds(seconds, 44100);
    const double converted = MergeSeconds(seconds, 48000);
    std::printf("audio: %.0f s, %d tracks, 1024-frame blocks\n", seconds, kTracks);
    std::printf("baseline  swresample 44100->48000 (one stream):  %8.1f x real time\n", seconds / baseline);
    std::printf("merge     8 tracks at 44100 Hz:                    %8.1f x real time\n", seconds / plain);
    std::printf("merge     8 tracks converted to 48000 Hz:          %8.1f x real time\n", seconds / converted);
    return 0;
}
