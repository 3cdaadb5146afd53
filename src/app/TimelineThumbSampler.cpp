/*
 * Turns a clip's request into a row of slots, each either ready with a frame or pending a decode.
 * The constructor and update() both run layout(), which fixes the decode size and the step, then
 * sorts the slots by whether a known frame has their media time. Decoded frames come back through
 * acceptThumb(), which matches them against the pending slots and adds them to the ready list.
 * mediaTimeAt() maps clip positions to file times for the strip and for realTimeTask(), which also
 * relies on the size layout() left behind.
 */
#include "app/TimelineThumbSampler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "attr/ISpeedAttribute.h"
#include "attr/MediaAttribute.h"
#include "model/BlockCanTrime.h"
#include "model/BlockResource.h"
#include "resource/CVideoTrack.h"
#include "resource/MediaFileResource.h"

namespace {

// A finite double truncated into a 32-bit integer, 0 when out of range.
int32_t Truncate32(double value) {
    // Casting NaN or an out-of-range double to an integer is undefined behaviour, so such values
    // become 0, which layout() treats as no size.
    if (!std::isfinite(value) || value >= 2147483647.0 || value <= -2147483648.0) {
        return 0;
    }
    return static_cast<int32_t>(value);
}

int64_t Truncate64(double value) {
    if (!std::isfinite(value) || value >= 9.2e18 || value <= -9.2e18) {
        return 0;
    }
    return static_cast<int64_t>(value);
}

// The block's media file time (s) of a time (s) inside the block, through its speed attribute
// (the playback engine's conversion); -1 without one.
double FileTimeOf(BlockResource* block, double seconds) {
    auto* media = dynamic_cast<MediaAttribute*>(block->GetAttribute());
    auto* speed = media != nullptr ? dynamic_cast<ISpeedAttribute*>(media->getSpeedAttribute()) : nullptr;
    return speed != nullptr ? speed->clipTimeToFileTime(seconds, true) : -1.0;
}

}  // namespace

TimelineThumbSampler::TimelineThumbSampler(const TaskDecArg& request, const DecodedFrameList& known)
    : request_(request), known_(known) {
    layout();
}

TimelineThumbSampler::~TimelineThumbSampler() {
    known_.clear();
    ready_.clear();
    copies_.clear();
    clearPending();
}

ClipThumbSamplerFactory TimelineThumbSampler::Factory() {
    return [](const TaskDecArg& request, const DecodedFrameList& known) -> std::unique_ptr<ClipThumbSampler> {
        return std::make_unique<TimelineThumbSampler>(request, known);
    };
}

void TimelineThumbSampler::update(const TaskDecArg& request, const DecodedFrameList& known) {
    request_ = request;
    known_ = known;
    // layout() appends to both lists, so they must be empty first. The copies are pruned last,
    // because a copy is kept when the new ready list still holds that same pointer.
    clearPending();
    ready_.clear();
    layout();
    dropUnusedCopies();
}

void TimelineThumbSampler::dropUnusedCopies() {
    std::erase_if(copies_, [this](const DecodedFramePtr& copy) {
        return std::find(ready_.begin(), ready_.end(), copy) == ready_.end();
    });
}

void TimelineThumbSampler::layout() {
    step_ = 0;
    decodeWidth_ = 0;
    decodeHeight_ = Truncate32(request_.blockH);
    auto* block = dynamic_cast<BlockResource*>(request_.blockRes);
    auto* media = block != nullptr ? dynamic_cast<MediaFileResource*>(block->GetResource()) : nullptr;
    auto* track = media != nullptr ? media->GetBastVideoTrack() : nullptr;
    if (track == nullptr) {
        return;
    }
    videoStream_ = track->GetIndex();
    rotation_ = track->GetRotate();
    if (track->GetWidth() <= 0 || track->GetHeight() <= 0 || decodeHeight_ <= 0) {
        return;  // a picture without a shape has no slots (and no division by zero below)
    }
    const double aspect = static_cast<double>(track->GetWidth()) / track->GetHeight();
    int32_t slotWidth = 0;
    if (rotation_ == 90 || rotation_ == 270) {
        // Decoded unrotated at a size whose turned form is slotWidth by the display height.
        decodeWidth_ = decodeHeight_;
        // For a 1920 x 1080 track turned by 90 degrees in a row 60 high, the decode size is 60 x
        // 33 (33.75 truncated) and a slot is 33 pixels wide. Unturned, it is 106 x 60.
        decodeHeight_ = Truncate32(decodeWidth_ / aspect);
        slotWidth = decodeHeight_;
    } else {
        decodeWidth_ = Truncate32(aspect * decodeHeight_);
        slotWidth = decodeWidth_;
    }
    // Slot width times ms per pixel: 106 pixels at 10 ms each put a slot every 1060 ms. A step of
    // 0 would divide by zero in the modulo below and keep the loop from advancing.
    const int64_t step = Truncate64(slotWidth * request_.onePixtime);
    if (step < 1) {
        return;
    }
    // Also ends the layout for a clip that is not visible, whose end is -1; step_ is then still 0.
    const int64_t end = Truncate64(request_.visibelEndTime);
    if (end < 1) {
        return;
    }
    step_ = step;
    int32_t trim = 0;
    if (request_.blockStartTime > 0) {
        if (auto* trimmable = dynamic_cast<BlockCanTrime*>(request_.blockRes)) {
            double lower = 0.0;
            double upper = 0.0;
            trimmable->GetStartTrimLimits(lower, upper);
            if (lower != 0.0) {
                trim = Truncate32(std::fabs(lower));
            }
        }
    }
    // Slot edges stay on the media's own grid of steps when the head is trimmed.
    for (int64_t g = -(trim % step); g < end; g += step) {
        // Keeps a slot whose left edge is hidden but whose picture reaches into view: with a
        // visible start of 1200 and a step of 1000, the slot at 500 stays and the one at -500 is
        // skipped.
        if (!(static_cast<double>(g) > request_.visibelStartTime - static_cast<double>(step))) {
            continue;
        }
        const double t = mediaTimeAt(g);
        DecodedFramePtr found;
        for (const auto& frame : known_) {
            if (frame != nullptr && std::fabs(frame->mediaTime - t) < kSameMediaTimeSec) {
                found = frame;
                break;
            }
        }
        if (found == nullptr) {
            pending_.push_back(std::make_shared<ThumbSlot>(g, t));
        } else if (found->position == g) {
            ready_.push_back(found);
        } else {
            ready_.push_back(placeCopy(found, g));
        }
    }
}

bool TimelineThumbSampler::realTimeTask(TaskDecVideoArg& arg) const {
    if (request_.taskType != TaskDecArg::TASK_REALTIME || decodeWidth_ <= 0 || decodeHeight_ <= 0) {
        return false;
    }
    const int64_t position = request_.realTime - Truncate64(request_.blockStartTime);
    if (position < 0 || static_cast<double>(position) > request_.blockEndTime - request_.blockStartTime) {
        return false;  // outside the clip
    }
    const double mediaTime = mediaTimeAt(position);
    // Written as a negation so that NaN is refused along with the -1 that FileTimeOf() returns
    // without a speed attribute.
    if (!(mediaTime >= 0.0)) {
        return false;
    }
    arg.key = MakeTaskDecKey(request_);
    arg.width = decodeWidth_;
    arg.height = decodeHeight_;
    arg.cpuThread = request_.cpuThread;
    arg.streamIndex = videoStream_;
    arg.rotation = rotation_;
    arg.slots = {std::make_shared<ThumbSlot>(position, mediaTime)};
    // arg is already filled in when an empty path makes this false, so a caller must go by the
    // result.
    return !arg.key.path.empty();
}

double TimelineThumbSampler::mediaTimeAt(int64_t position) const {
    const double s = static_cast<double>(position) / 1000.0;
    if (request_.useSpeedAttr) {
        if (auto* block = dynamic_cast<BlockResource*>(request_.blockRes)) {
            return FileTimeOf(block, s);
        }
        return request_.blockStartTime / 1000.0 + s;
    }
    if (request_.videoIsRevplay) {
        // A reversed clip counts back from its end: with an end of 8000 ms, position 1500 shows
        // second 6.5.
        return request_.blockEndTime / 1000.0 - s;
    }
    return request_.blockStartTime / 1000.0 + s;
}

// Duplicates the pixels instead of changing the position in place, since the frame is shared and
// other holders may show it elsewhere.
DecodedFramePtr TimelineThumbSampler::placeCopy(const DecodedFramePtr& frame, int64_t position) {
    auto copy = std::make_shared<DecodedFrame>();
    copy->width = frame->width;
    copy->height = frame->height;
    copy->bytesPerRow = frame->bytesPerRow;
    copy->bufferSize = frame->bufferSize;
    copy->position = position;
    copy->mediaTime = frame->mediaTime;
    copy->pixels = frame->pixels;
    copies_.push_back(copy);
    return copy;
}

bool TimelineThumbSampler::acceptThumb(const DecodedFramePtr& frame) {
    if (frame == nullptr) {
        return false;
    }
    for (const auto& slot : pending_) {
        if (std::fabs(slot->mediaTime - frame->mediaTime) >= kSameMediaTimeSec) {
            continue;
        }
        if (!active_) {
            return true;  // claimed, neither reported nor kept
        }
        DecodedFramePtr placed = slot->position == frame->position ? frame : placeCopy(frame, slot->position);
        // Must come before the move below, which empties placed. Without a callback the frame
        // still joins the ready list.
        if (request_.callbackFun != nullptr) {
            request_.callbackFun(request_.userdata, placed.get(), TaskDecArg::STATUS_FRAME);
        }
        ready_.push_back(std::move(placed));
        return true;
    }
    return false;
}
