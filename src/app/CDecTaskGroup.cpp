/*
 * Keeps the thumbnails of one source for the clip blocks that show it. Samplers say which slots
 * they still need, RebuildPending merges these into one list, and MakeVideoArg hands that list to
 * a video task. Frames come back through AddFrame, which offers them to the samplers and caches
 * them for later requests. A change to the samplers must be followed by a new pending list, since
 * callers read only the merged one.
 */
#include "app/CDecTaskGroup.h"

#include <cmath>

#include "model/BlockResource.h"
#include "resource/MediaFileResource.h"

namespace {

constexpr double kSameMediaTimeSec = 0.005;

// A finite size that fits the decoder, else 0.
int32_t PixelCount(double value) {
    // The range is tested before the cast, because converting NaN or a too large double to int32_t
    // is undefined. 90.7 gives 90, and 0.5 gives 0.
    return std::isfinite(value) && value >= 1.0 && value <= 16384.0 ? static_cast<int32_t>(value) : 0;
}

}  // namespace

CDecTaskGroup::CDecTaskGroup(const TaskDecKey& key, const TaskDecArg& request, ClipThumbSamplerFactory factory)
    : key_(key), cpuThread_(request.cpuThread), zoom_(request.onePixtime), factory_(std::move(factory)) {
    // Must come before RebuildPending, which leaves the list empty while the size is unknown.
    WorkOutThumbSize(request);
    if (factory_) {
        if (auto sampler = factory_(request, frames_)) {
            samplers_.push_back(std::move(sampler));
        }
    }
    RebuildPending();
}

CDecTaskGroup::~CDecTaskGroup() {
    ClearSamplers();
    frames_.clear();
}

void CDecTaskGroup::WorkOutThumbSize(const TaskDecArg& request) {
    height_ = PixelCount(request.blockH);
    // Width stays 0 on the early returns below, and that alone keeps the group from asking for
    // pictures.
    width_ = 0;
    streamIndex_ = -1;
    rotation_ = 0;
    auto* block = dynamic_cast<BlockResource*>(request.blockRes);
    auto* media = block != nullptr ? dynamic_cast<MediaFileResource*>(block->GetResource()) : nullptr;
    CVideoTrack* track = media != nullptr ? media->GetBastVideoTrack() : nullptr;
    if (track == nullptr) {
        return;
    }
    streamIndex_ = track->GetIndex();
    rotation_ = track->GetRotate();
    const TrackRational aspectRatio = track->GetAspect();
    double aspect = aspectRatio.num != 0 && aspectRatio.den != 0
                        ? static_cast<double>(aspectRatio.num) / aspectRatio.den
                        : 0.0;
    // Written as !(aspect > 0) so that NaN is caught as well as zero and negative values.
    if (!(aspect > 0) && track->GetWidth() > 0 && track->GetHeight() > 0) {
        aspect = static_cast<double>(track->GetWidth()) / track->GetHeight();  // no aspect: the picture's own
    }
    if (!(aspect > 0) || !std::isfinite(aspect)) {
        width_ = 0;  // nothing known of the picture's shape: no thumbnails
        return;
    }
    const double blockHeight = height_;
    // The size is that of the picture before it is turned, so a quarter turn puts the block height
    // on its width. With a block height of 60 and an aspect of 1.5, an upright picture is 90 x 60
    // and a turned one 60 x 40.
    if (rotation_ == 90 || rotation_ == 270) {
        width_ = height_;
        height_ = PixelCount(blockHeight / aspect);
    } else {
        width_ = PixelCount(aspect * blockHeight);
    }
}

ClipThumbSampler* CDecTaskGroup::FindSampler(const TaskDecArg& request) const {
    for (const auto& sampler : samplers_) {
        if (sampler->isForRequest(request)) {
            return sampler.get();
        }
    }
    return nullptr;
}

bool CDecTaskGroup::HasSameRequest(const TaskDecArg& request) const {
    const ClipThumbSampler* sampler = FindSampler(request);
    if (sampler == nullptr) {
        return false;
    }
    const TaskDecArg& own = sampler->request();
    return own.visibelStartTime == request.visibelStartTime && own.visibelEndTime == request.visibelEndTime &&
           own.videoIsRevplay == request.videoIsRevplay;
}

DecodedFrameList CDecTaskGroup::ReadyFrames(const TaskDecArg& request) const {
    const ClipThumbSampler* sampler = FindSampler(request);
    return sampler != nullptr ? sampler->readyThumbs() : DecodedFrameList();
}

DecodedFrameList CDecTaskGroup::UpdateSampler(const TaskDecArg& request) {
    ClipThumbSampler* sampler = FindSampler(request);
    if (sampler != nullptr) {
        sampler->update(request, frames_);
    } else if (factory_) {
        if (auto made = factory_(request, frames_)) {
            sampler = made.get();
            samplers_.push_back(std::move(made));
        }
    }
    DecodedFrameList ready = sampler != nullptr ? sampler->readyThumbs() : DecodedFrameList();
    RebuildPending();
    return ready;
}

bool CDecTaskGroup::RemoveSampler(const TaskDecArg& request) {
    bool removed = false;
    for (auto it = samplers_.begin(); it != samplers_.end(); ++it) {
        if ((*it)->isForRequest(request)) {
            (*it)->deactivate();
            // The erase invalidates the iterator, so the loop has to end here.
            samplers_.erase(it);
            removed = true;
            break;
        }
    }
    RebuildPending();
    return removed;
}

void CDecTaskGroup::ClearSamplers() {
    for (const auto& sampler : samplers_) {
        // A video task may still hold slots of these samplers, so each is deactivated before it is
        // destroyed.
        sampler->deactivate();
    }
    samplers_.clear();
    pending_.clear();
}

void CDecTaskGroup::AddFrame(const DecodedFrame& frame) {
    // At 201 frames the six that were added first go, whatever their media time, and the new one
    // makes 196.
    if (frames_.size() >= kMaximumFrames) {
        frames_.erase(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(kTrimCount));
    }
    auto copy = std::make_shared<DecodedFrame>(frame);
    for (const auto& sampler : samplers_) {
        sampler->acceptThumb(copy);
    }
    // Comes last, because the move leaves copy empty.
    frames_.push_back(std::move(copy));
}

void CDecTaskGroup::RebuildPending() {
    pending_.clear();
    if (width_ <= 0 || height_ <= 0) {
        return;  // a source without a usable picture size gets no thumbnails
    }
    for (const auto& sampler : samplers_) {
        for (const auto& slot : sampler->pendingSlots()) {
            bool known = false;
            for (const auto& have : pending_) {
                // Slots are compared with those kept, not with those dropped: of 1.000, 1.004 and
                // 1.008 the second is dropped and the third kept. The sampler whose slot is
                // dropped still gets its picture, as AddFrame offers each frame to all samplers.
                if (std::fabs(have->mediaTime - slot->mediaTime) < kSameMediaTimeSec) {
                    known = true;
                    break;
                }
            }
            if (!known) {
                pending_.push_back(slot);
            }
        }
    }
}

TaskDecVideoArg CDecTaskGroup::MakeVideoArg() const {
    TaskDecVideoArg arg;
    arg.key = key_;
    arg.width = width_;
    arg.height = height_;
    arg.cpuThread = cpuThread_;
    arg.streamIndex = streamIndex_;
    arg.rotation = rotation_;
    arg.slots = pending_;
    return arg;
}
