/*
 * Sets or clears the hidden flag of one track, then brings the video-effect links of its blocks
 * into line with it. Swap reads value_ as the state to apply and leaves the track's earlier state
 * there, so running it a second time turns the flag back.
 */
#include "edit/ChangeMainTrackHideCmd.h"

#include "model/OverlayTrack.h"
#include "model/TrackBase.h"
#include "model/VideoEffectConnectInfo.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"

bool ChangeMainTrackHideCmd::CurrentState() const {
    return track_->HasStatusFlag(GIS_HIDDEN);
}

void ChangeMainTrackHideCmd::Swap() {
    // Read before the flag changes; value_ itself may only be overwritten at the end, because the
    // link loop still needs the state being applied.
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
                // A failed cast also ends here, through a null partner, so effectLink is valid
                // below.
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
    value_ = old;
}
