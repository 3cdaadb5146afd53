#pragma once
// The engine's plan of one timeline clip's thumbnails. From the clip's display height, the media's
// picture size and rotation, the ruler's time scale, the clip's head trim and its visible part it
// lays out the slots at which thumbnails stand (one every `step` ms, on the media's own grid of
// steps), works out the media time each slot shows, reuses frames already decoded for the media
// (a frame within 0.005 s serves any slot, at any position and in any clip of the media), lists the
// slots still to decode and hands each new thumbnail to the clip's owner through the request's
// callback.
//
// No lock of its own: the thumbnail task manager makes, updates, reads, feeds and destroys its
// samplers under its own mutex, so the callback runs on the delivering thread inside that lock.

#include <cstdint>
#include <memory>

#include "app/ClipThumbSampler.h"

class TimelineThumbSampler : public ClipThumbSampler {
public:
    // Frames within this many seconds of a slot's media time fill the slot.
    static constexpr double kSameMediaTimeSec = 0.005;

    // Copies the request and the known frames and lays the slots out.
    TimelineThumbSampler(const TaskDecArg& request, const DecodedFrameList& known);
    ~TimelineThumbSampler() override;
    TimelineThumbSampler(const TimelineThumbSampler&) = delete;
    TimelineThumbSampler& operator=(const TimelineThumbSampler&) = delete;

    // The manager's factory of these samplers.
    static ClipThumbSamplerFactory Factory();

    // Takes the new request and known frames, drops the pending slots and the ready list, lays
    // the slots out again and frees the copies the new layout no longer shows.
    void update(const TaskDecArg& request, const DecodedFrameList& known) override;
    bool isForRequest(const TaskDecArg& request) const override { return request.blockRes == request_.blockRes; }
    const TaskDecArg& request() const override { return request_; }
    DecodedFrameList readyThumbs() const override { return ready_; }
    // Every slot of the layout that had no known frame, filled or not, until the next update.
    ThumbSlotList pendingSlots() const override { return pending_; }
    // The first pending slot within 0.005 s of the frame takes it (a copy when its position
    // differs) and, while active, reports it with status 1; false when no slot wants it.
    bool acceptThumb(const DecodedFramePtr& frame) override;
    void deactivate() override { active_ = false; }
    // The slot at the request's real time: its position from the block start, its media time by
    // the same mapping as the strip's slots, decoded at the strip's picture size.
    bool realTimeTask(TaskDecVideoArg& arg) const override;

    // What the layout found (pixels; the stream index and rotation of the media's video track).
    int32_t decodeWidth() const { return decodeWidth_; }
    int32_t decodeHeight() const { return decodeHeight_; }
    int32_t videoStream() const { return videoStream_; }
    int32_t rotation() const { return rotation_; }
    // The slot step of the layout (ms); 0 without slots.
    int64_t step() const { return step_; }
    size_t copyCount() const { return copies_.size(); }
    bool active() const { return active_; }

private:
    void layout();
    // Seconds in the media file of a slot position (ms from the clip's start).
    double mediaTimeAt(int64_t position) const;
    DecodedFramePtr placeCopy(const DecodedFramePtr& frame, int64_t position);
    void clearPending() { pending_.clear(); }
    void dropUnusedCopies();

    TaskDecArg request_;
    DecodedFrameList known_;
    DecodedFrameList ready_;
    DecodedFrameList copies_;
    ThumbSlotList pending_;
    bool active_ = true;
    int32_t decodeWidth_ = 0;
    int32_t decodeHeight_ = 0;
    int32_t videoStream_ = -1;
    int32_t rotation_ = 0;
    int64_t step_ = 0;
};
