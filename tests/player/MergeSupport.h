#pragma once
// Small pieces for the merge, display and audio tests: tiny decoded frames made in memory, clips,
// hand-built lanes with their frame queues, and an effect item that only answers who it is.

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

#include "effectapi/IItemVideoEffect.h"
#include "player/SourceMap.h"

// A 16x16 picture whose pts is `seconds` in microseconds (the timeline decoder's convention).
inline AVFrame* VideoFrame(double seconds) {
    AVFrame* frame = allocAVFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 16;
    frame->height = 16;
    av_frame_get_buffer(frame, 0);
    for (int plane = 0; plane < 3; ++plane) {
        std::memset(frame->data[plane], 128, static_cast<size_t>(frame->linesize[plane]) * (plane == 0 ? 16 : 8));
    }
    frame->pts = static_cast<int64_t>(seconds * 1000000.0 + 0.5);
    return frame;
}

// The decoder's gap marker: a frame without picture whose format is negative.
inline AVFrame* GapFrame(double seconds) {
    AVFrame* frame = allocAVFrame();
    frame->format = -1;
    frame->pts = static_cast<int64_t>(seconds * 1000000.0 + 0.5);
    return frame;
}

// Interleaved float stereo: `samples` frames of `value` at sample position `pts` (44100 Hz).
inline AVFrame* AudioFrame(int64_t pts, int samples, float value) {
    AVFrame* frame = allocAVFrame();
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->nb_samples = samples;
    frame->sample_rate = 44100;
    av_channel_layout_default(&frame->ch_layout, 2);
    av_frame_get_buffer(frame, 0);
    auto* data = reinterpret_cast<float*>(frame->data[0]);
    for (int i = 0; i < samples * 2; ++i) {
        data[i] = value;
    }
    frame->pts = pts;
    return frame;
}

inline VideoSource* Clip(double start, double length) {
    auto* source = new VideoSource(nullptr, nullptr, nullptr, nullptr, nullptr);
    source->setTimes(start, length, 0, length);
    return source;
}

// A lane of the given sources (owned by the lane) added to the track's media lanes.
inline MediaList* AddLane(SourceTrack& track, std::vector<PlayerSource*> sources) {
    auto* lane = new MediaList();
    lane->sources = std::move(sources);
    for (PlayerSource* source : lane->sources) {
        source->setTrack(&track);
    }
    track.mediaLists().push_back(lane);
    return lane;
}

inline VEffectList* AddEffectLane(SourceTrack& track, std::vector<PlayerSource*> sources) {
    auto* lane = new VEffectList();
    lane->sources = std::move(sources);
    for (PlayerSource* source : lane->sources) {
        source->setTrack(&track);
    }
    track.effectLists().push_back(lane);
    return lane;
}

inline FrameQueue& QueueOf(SourceTrack& track, size_t lane) {
    return dynamic_cast<MediaList*>(track.mediaLists()[lane])->frameQueue();
}

// Pushes the frames and, when asked, marks the queue finished.
inline void Feed(FrameQueue& queue, const std::vector<AVFrame*>& frames, bool finish = true) {
    for (AVFrame* frame : frames) {
        queue.push(frame);
    }
    if (finish) {
        queue.finish();
    }
}

// An effect item that only says who it is.
class FakeItemEffect : public IItemVideoEffect {
public:
    explicit FakeItemEffect(std::string id = "fake") : id_(std::move(id)) {}
    bool Init() override { return true; }
    double GetDuration() override { return 1.0; }
    bool Cut(double, double) override { return false; }
    void StartCutLimit(double&, double&) override {}
    void EndCutLimit(double&, double&) override {}
    ObjectAttribute* Clone() override { return new FakeItemEffect(id_); }
    void CopyFrom(const ObjectAttribute*) override {}
    void* GetUI() override { return nullptr; }
    bool CanAdjustSpeed() override { return false; }
    void registerTimelineRefreshEvent(void*, RefreshFunc) override {}
    std::string getEffectId() override { return id_; }
    int32_t getType() override { return 1; }
    std::string getEffectName() override { return id_; }
    std::string getEffectDescribe() override { return std::string(); }
    int getAttachedFrameCount() override { return 0; }
    void setDuration(double) override {}
    std::vector<IVEProperty*> getUniversalProperties() const override { return {}; }
    void handleEffect(uint32_t, uint32_t, std::vector<uint32_t>, double, double, int, int) override {}
    void copy(const IItemVideoEffect*) override {}
    void RefreshTiemLine() override {}

private:
    std::string id_;
};

// A lone effect block over [start, start + length] owning a fake item.
inline VEffectSource* Effect(double start, double length, bool ticked = true) {
    auto* effect = new VEffectSource(new FakeItemEffect(), length);
    effect->setStart(start);
    effect->setTicked(ticked);
    return effect;
}
