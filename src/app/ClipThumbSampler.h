#pragma once
// What the thumbnail source groups need of a clip's thumbnail sampler. The sampler belongs to the
// timeline: it lays out the clip's thumbnail slots over the visible range, tells the timeline about
// new pictures through the request's callback and keeps the pictures that are ready. The timeline
// hands the thumbnail task manager a factory that makes its samplers.

#include <functional>
#include <memory>

#include "app/ThumbTaskTypes.h"

class ClipThumbSampler {
public:
    virtual ~ClipThumbSampler() = default;

    // Takes the new request and the source's decoded frames and lays its slots out again.
    virtual void update(const TaskDecArg& request, const DecodedFrameList& frames) = 0;
    // True when the request names the sampler's block.
    virtual bool isForRequest(const TaskDecArg& request) const = 0;
    // The request it was made or last updated with.
    virtual const TaskDecArg& request() const = 0;
    virtual DecodedFrameList readyThumbs() const = 0;
    // The slots that still need a picture.
    virtual ThumbSlotList pendingSlots() const = 0;
    // True when a pending slot's media time is within 0.005 s of the frame's: the frame (or a copy at
    // the slot's position) becomes ready and, unless deactivated, is reported with status 1.
    virtual bool acceptThumb(const DecodedFramePtr& frame) = 0;
    // No more calls of the request's callback.
    virtual void deactivate() = 0;
    // For a real-time request (type 4): the picture task of its one slot, at the request's
    // `realTime` (timeline ms), in `arg`; false when the request cannot have a picture (this
    // sampler serves none).
    virtual bool realTimeTask(TaskDecVideoArg& arg) const {
        (void)arg;
        return false;
    }
};

// Makes a sampler for a request, with the frames already decoded for its source: slots within
// 0.005 s of one of them are ready at once, the others pending.
using ClipThumbSamplerFactory =
    std::function<std::unique_ptr<ClipThumbSampler>(const TaskDecArg& request, const DecodedFrameList& frames)>;
