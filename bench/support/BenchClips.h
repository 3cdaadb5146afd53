#pragma once
// Shared by the inspector and sub-editor benchmarks: a timeline holding one media clip with the
// interface's mirrors over it, the clip mirror the timeline views would make over one engine block
// (always selected; its kind may be forced), and the time per round of a measured loop.

#include <QElapsedTimer>
#include <QString>

#include <cfloat>
#include <cstdio>
#include <memory>
#include <string>

#include "app/CreateMediaFileResource.h"
#include "bridge/TimelineMirror.h"
#include "bridge/TimelineWrapper.h"
#include "model/BlockBase.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/TrackBase.h"
#include "resource/MediaFileResource.h"
#include "timeline/TimelineObjectFactory.h"

namespace fwbench {

class ClipMirror : public TimelineClipMirror {
public:
    ClipMirror(BlockBase* block, TimelineTrackMirror* track) : block_(block), track_(track) {}
    BlockBase* c_pointer() const override { return block_; }
    TimelineTrackMirror* track() const override { return track_; }
    bool selectedState() const override { return true; }
    double start() const override { return block_->GetStart(); }
    double end() const override { return block_->GetEnd(); }
    QString mediaFilePath() const override { return {}; }
    void cleanTags() override {}
    void setTagType(int, double) override {}
    int clipKind() const override { return kind >= 0 ? kind : TimelineClipMirror::clipKind(); }

    int kind = -1;  // -1: the kind the engine block gives

private:
    BlockBase* block_;
    TimelineTrackMirror* track_;
};

// The media file at a path as one clip at 0 on the main row of a timeline with the default tracks,
// and the interface's track mirrors over it. Released in reverse order: mirrors, timeline, resource.
struct OneClipTimeline {
    std::unique_ptr<MediaFileResource> resource;
    std::unique_ptr<MainTimeline> timeline;
    MediaFileBlock* block = nullptr;  // the timeline's
    std::unique_ptr<TimelineWrapper> mirrors;

    // False (said on stderr) when the mirrors show no track.
    bool open(const std::string& path) {
        InstallTimelineObjectFactory();
        resource.reset(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->SetCompactTrackLayout(0);
        timeline->InitDefaultTracks();
        timeline->UpdateVisibleRange(false, 0.0, DBL_MAX);
        block = new MediaFileBlock(resource.get());
        block->InitAttribute();
        dynamic_cast<TrackBase*>(timeline->GetChild(0))->AddBlock(block, 0.0);
        mirrors = std::make_unique<TimelineWrapper>(timeline.get(), nullptr);
        if (mirrors->tracks().empty()) {
            std::fprintf(stderr, "the timeline has no tracks\n");
            return false;
        }
        return true;
    }
    TimelineTrackMirror* mainRow() const { return mirrors->tracks()[0].get(); }
};

// Milliseconds per round of `rounds` timed by `timer`.
inline double MsPerRound(const QElapsedTimer& timer, int rounds) {
    return static_cast<double>(timer.nsecsElapsed()) / 1.0e6 / rounds;
}

}  // namespace fwbench
