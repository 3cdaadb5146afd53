#pragma once
// Shared by the inspector and sub-editor benchmarks: the clip mirror the timeline views would make
// over one engine block (always selected; its kind may be forced), and the time per round of a
// measured loop.

#include <QElapsedTimer>
#include <QString>

#include "bridge/TimelineMirror.h"
#include "model/BlockBase.h"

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

// Milliseconds per round of `rounds` timed by `timer`.
inline double MsPerRound(const QElapsedTimer& timer, int rounds) {
    return static_cast<double>(timer.nsecsElapsed()) / 1.0e6 / rounds;
}

}  // namespace fwbench
