/*
 * Swaps a track's hidden flag with a kept value and switches its blocks' video-effect links along
 * with it, with one Swap serving both run and undo while done_ blocks a second swap in the same
 * direction.
 */
#include "timeline/ChangeMainTrackHideCmd.h"

#include "core/OverlayTrack.h"
#include "core/TrackBase.h"
#include "core/VideoEffectConnectInfo.h"
#include "core/VideoEffectTrack.h"
#include "core/VideoTrack.h"

void ChangeMainTrackHideCmd::Swap() {
    const bool old = track_->HasStatusFlag(GIS_HIDDEN);
    if (value_) {
        track_->SetStatusFlag(GIS_HIDDEN);
    } else {
        track_->ClearStatusFlag(GIS_HIDDEN);
    }
    const uint64_t typeId = track_->GetTypeid();
    if (typeId == VideoEffectTrack::kTypeId || typeId == VideoTrack::kTypeId ||
        typeId == OverlayTrack::kTypeId) {
        for (int i = 0; i < track_->GetChildCount(); ++i) {
            GraphicItem* block = track_->GetChild(i);
            const GraphicItem::ConnectList* links = block->GetConnects("VIDEO_EFFECT_CONNECT");
            if (links == nullptr) {
                continue;
            }
            for (ConnectInfoBase* link : *links) {
                auto* effectLink = dynamic_cast<VideoEffectConnectInfo*>(link);
                GraphicItem* partner = effectLink != nullptr ? effectLink->GetRelatedItem(block) : nullptr;
                GraphicItem* partnerTrack = partner != nullptr ? partner->GetParent() : nullptr;
                // A link works again only once both tracks show: hide A, then B, then show A, and
                // the link stays disabled until B is shown too.
                if (partnerTrack == nullptr || partnerTrack->HasStatusFlag(GIS_HIDDEN)) {
                    continue;
                }
                if (value_) {
                    effectLink->Disable();
                } else {
                    effectLink->Enable();
                }
            }
        }
    }
    // Stored last because the loop above still reads value_ as the state being applied.
    value_ = old;
}

bool ChangeMainTrackHideCmd::Execute(bool first) {
    // The no-change test applies to the first run alone; a redo goes by done_.
    if (track_ == nullptr || (first && track_->HasStatusFlag(GIS_HIDDEN) == value_)) {
        return false;
    }
    if (!done_) {
        Swap();
        done_ = true;
    }
    return true;
}

bool ChangeMainTrackHideCmd::Unexecute() {
    if (track_ == nullptr) {
        return false;
    }
    if (done_) {
        Swap();
        done_ = false;
    }
    return true;
}
