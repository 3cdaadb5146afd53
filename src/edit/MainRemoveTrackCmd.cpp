/*
 * Adds video-effect link handling around the base class's track removal. The first run notes
 * whether a selected track can hold such links, lets the base class remove the tracks, then
 * gathers the links to drop from both the remaining and the removed tracks. The gathered set is
 * kept, so redo applies it and undo reverts it without a new search.
 */
#include "edit/MainRemoveTrackCmd.h"

#include "model/MainTimeline.h"
#include "model/OverlayTrack.h"
#include "model/TrackBase.h"
#include "model/VideoEffectConnectInfo.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"

namespace {

bool HoldsEffectLinks(const GraphicItem* track) {
    const uint64_t typeId = track->GetTypeid();
    return typeId == VideoTrack::kTypeId || typeId == OverlayTrack::kTypeId ||
           typeId == VideoEffectTrack::kTypeId;
}

}  // namespace

MainRemoveTrackCmd::MainRemoveTrackCmd(MainTimeline* timeline) : RemoveTrackCmd(timeline) {}

bool MainRemoveTrackCmd::Execute(bool first) {
    // The question has to be settled before the base class runs, because afterwards the selected
    // tracks are no longer children of the timeline.
    bool relink = false;
    if (first && timeline_ != nullptr) {
        for (int i = 0; i < timeline_->GetChildCount() && !relink; ++i) {
            const GraphicItem* track = timeline_->GetChild(i);
            relink = track->HasStatusFlag(GIS_SELECTED) && HoldsEffectLinks(track);
        }
    }
    if (!RemoveTrackCmd::Execute(first)) {
        return false;
    }
    if (first && relink) {
        VideoEffectConnectSet& removed = connects_.Removed();
        for (int i = 0; i < timeline_->GetChildCount(); ++i) {
            GraphicItem* track = timeline_->GetChild(i);
            if (!HoldsEffectLinks(track)) {
                continue;
            }
            for (int j = 0; j < track->GetChildCount(); ++j) {
                CollectStaleVideoEffectConnects(dynamic_cast<BlockBase*>(track->GetChild(j)), removed);
            }
        }
        // Links between two blocks that both left are not seen from the remaining tracks; left
        // registered they would name blocks that are no longer on the timeline.
        for (const auto& [index, track] : tracks_) {
            for (int j = 0; j < track->GetChildCount(); ++j) {
                const GraphicItem::ConnectList* links =
                    track->GetChild(j)->GetConnects("VIDEO_EFFECT_CONNECT");
                if (links == nullptr) {
                    continue;
                }
                for (ConnectInfoBase* link : *links) {
                    if (auto* effectLink = dynamic_cast<VideoEffectConnectInfo*>(link)) {
                        removed.insert(effectLink);
                    }
                }
            }
        }
    }
    // This also runs on redo, with the set gathered the first time; if no selected track could
    // hold links, nothing was added to it.
    connects_.Apply(timeline_);
    return true;
}

bool MainRemoveTrackCmd::Unexecute() {
    if (!RemoveTrackCmd::Unexecute()) {
        return false;
    }
    // The links are put back only once the base class has restored the tracks that their blocks
    // sit on.
    connects_.Revert(timeline_);
    return true;
}
