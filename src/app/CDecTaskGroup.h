#pragma once
// The thumbnails of one source (one TaskDecKey): a cache of the frames decoded for it, one sampler
// per clip block that shows it, the merged list of slots those samplers still need (for the source's
// single video task) and the thumbnail size, stream and rotation. Not locked itself: every call
// runs under the thumbnail task manager's lock.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "app/ClipThumbSampler.h"

class CDecTaskGroup {
public:
    // The cache keeps at most this many frames, trimmed by kTrimCount from the oldest end.
    static constexpr size_t kMaximumFrames = 201;
    static constexpr size_t kTrimCount = 6;

    CDecTaskGroup(const TaskDecKey& key, const TaskDecArg& request, ClipThumbSamplerFactory factory);
    ~CDecTaskGroup();
    CDecTaskGroup(const CDecTaskGroup&) = delete;
    CDecTaskGroup& operator=(const CDecTaskGroup&) = delete;

    const TaskDecKey& GetKey() const { return key_; }
    // The block's sampler has exactly this visible range and reverse flag.
    bool HasSameRequest(const TaskDecArg& request) const;
    DecodedFrameList ReadyFrames(const TaskDecArg& request) const;
    // Updates (or adds) the block's sampler; answers its ready frames.
    DecodedFrameList UpdateSampler(const TaskDecArg& request);
    // Drops the request's sampler (matched by block address only); true when it had one.
    bool RemoveSampler(const TaskDecArg& request);
    // Deletes every sampler; the cache stays.
    void ClearSamplers();
    // Caches a copy of a decoded frame and offers it to the samplers.
    void AddFrame(const DecodedFrame& frame);
    ThumbSlotList PendingSlots() const { return pending_; }
    TaskDecVideoArg MakeVideoArg() const;

    int32_t GetThumbWidth() const { return width_; }
    int32_t GetThumbHeight() const { return height_; }
    int32_t GetStreamIndex() const { return streamIndex_; }
    int32_t GetRotation() const { return rotation_; }
    size_t GetFrameCount() const { return frames_.size(); }
    const DecodedFrameList& GetFrames() const { return frames_; }
    size_t GetSamplerCount() const { return samplers_.size(); }
    double GetZoom() const { return zoom_; }

private:
    void WorkOutThumbSize(const TaskDecArg& request);
    void RebuildPending();
    ClipThumbSampler* FindSampler(const TaskDecArg& request) const;

    TaskDecKey key_;
    DecodedFrameList frames_;
    std::vector<std::unique_ptr<ClipThumbSampler>> samplers_;
    ThumbSlotList pending_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t streamIndex_ = -1;
    int32_t rotation_ = 0;
    int32_t cpuThread_ = 4;
    double zoom_ = 0.0;
    ClipThumbSamplerFactory factory_;
};
