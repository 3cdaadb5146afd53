/*
 * Collects video clips with an audio-only copy of each, then places the copies on an audio track
 * and switches the sources to video only. AddBlock must have accepted at least one clip before
 * Execute can do anything. The first Execute picks the target, either chosenTrack_ or newTrack_,
 * and later runs and undos branch on which of the two is set. applied_ decides whether the
 * destructor still has copies to delete.
 */
#include "edit/DetachAudioCmd.h"

#include <cmath>

#include "attr/MediaAttribute.h"
#include "model/AudioTrack.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"

namespace {
constexpr int kVideoOnly = 1;
constexpr int kDetachAudioCmdAudioOnly = 2;
constexpr int kVideoAndAudio = 3;

MediaAttribute* MediaOf(MediaFileBlock* block) {
    return dynamic_cast<MediaAttribute*>(block->GetAttribute());
}

// Overlap on whole milliseconds: clips that only touch do not overlap.
bool OverlapsOnWholeMs(const BlockBase* a, const BlockBase* b) {
    // Both ends are rounded down, so a clip ending at 1000.4 and one starting at 1000.2 count as
    // touching: 1000 > 1000 is false.
    return std::floor(a->GetEnd()) > std::floor(b->GetStart()) &&
           std::floor(b->GetEnd()) > std::floor(a->GetStart());
}
}  // namespace

DetachAudioCmd::~DetachAudioCmd() {
    if (applied_) {
        return;
    }
    if (newTrack_ != nullptr && newTrack_->GetParent() == nullptr) {
        delete newTrack_;  // its children are the audio copies
        return;
    }
    // Reached when no new track holds the copies. A copy that has a parent belongs to that parent
    // and is left alone.
    for (MediaFileBlock* clip : audioClips_) {
        if (clip->GetParent() == nullptr) {
            delete clip;
        }
    }
}

bool DetachAudioCmd::AddBlock(BlockBase* block) {
    auto* media = dynamic_cast<MediaFileBlock*>(block);
    if (media == nullptr || dynamic_cast<VideoTrack*>(media->GetParent()) == nullptr) {
        return false;
    }
    MediaAttribute* attribute = MediaOf(media);
    if (attribute == nullptr || attribute->getType() != kVideoAndAudio) {
        return false;
    }
    auto* clone = dynamic_cast<MediaFileBlock*>(media->Clone());
    if (clone == nullptr) {
        return false;
    }
    clone->InitAttribute();
    if (MediaAttribute* cloneAttribute = MediaOf(clone)) {
        cloneAttribute->setType(kDetachAudioCmdAudioOnly);
    }
    // The two lists grow together, so the copy at an index belongs to the source at the same
    // index. A refused block enters neither list.
    sources_.push_back(media);
    audioClips_.push_back(clone);
    return true;
}

// Takes the first fitting track in the timeline's child order. The copies must all fit on the same
// track; they are compared with the blocks already there, not with one another. An audio track
// without children fits at once.
AudioTrack* DetachAudioCmd::FindRoomyTrack() const {
    for (int i = 0; i < timeline_->GetChildCount(); ++i) {
        auto* track = dynamic_cast<AudioTrack*>(timeline_->GetChild(i));
        if (track == nullptr || track->HasStatusFlag(GIS_LOCKED)) {
            continue;
        }
        bool roomy = true;
        for (int j = 0; j < track->GetChildCount() && roomy; ++j) {
            const auto* existing = dynamic_cast<const BlockBase*>(track->GetChild(j));
            for (const MediaFileBlock* clip : audioClips_) {
                if (existing != nullptr && OverlapsOnWholeMs(clip, existing)) {
                    roomy = false;
                    break;
                }
            }
        }
        if (roomy) {
            return track;
        }
    }
    return nullptr;
}

bool DetachAudioCmd::Execute(bool /*first*/) {
    if (timeline_ == nullptr || audioClips_.empty()) {
        return false;
    }
    // The target is chosen once. Undo leaves both pointers set, so a redo returns to the same
    // track without searching again.
    if (chosenTrack_ == nullptr && newTrack_ == nullptr) {
        chosenTrack_ = FindRoomyTrack();
        if (chosenTrack_ == nullptr) {
            newTrack_ = new AudioTrack();
            for (MediaFileBlock* clip : audioClips_) {
                // The new track is filled before it joins the timeline, and undo takes it off with
                // the copies still inside. A redo therefore only has to add the track.
                newTrack_->AddBlock(clip, clip->GetStart());
            }
        }
    }
    timeline_->UnselectAll();
    if (chosenTrack_ != nullptr) {
        // Both flags cover the whole loop and are cleared right after it; a return in between
        // would leave them set on the timeline.
        timeline_->SetStatusFlag(GIS_BATCH_INSERT);
        timeline_->SetStatusFlag(GIS_SELECT_ALL);
        chosenTrack_->SetLengthDirty(true);
        for (MediaFileBlock* clip : audioClips_) {
            // The moving flag covers only the insertion and is cleared before the copy is
            // selected.
            clip->SetStatusFlag(GIS_MOVING);
            chosenTrack_->InsertChild(-1, clip);
            chosenTrack_->SetLengthDirty(true);
            clip->ClearStatusFlag(GIS_MOVING);
            clip->SetStatusFlag(GIS_SELECTED);
        }
        timeline_->ClearStatusFlag(GIS_BATCH_INSERT);
        timeline_->ClearStatusFlag(GIS_SELECT_ALL);
    } else {
        newTrack_->SetStatusFlag(GIS_MOVING);
        timeline_->AddChild(newTrack_);
        newTrack_->ClearStatusFlag(GIS_MOVING);
        timeline_->RenumberTracks();
        timeline_->SetStatusFlag(GIS_SELECT_ALL);
        for (MediaFileBlock* clip : audioClips_) {
            clip->SetStatusFlag(GIS_SELECTED);
        }
        timeline_->ClearStatusFlag(GIS_SELECT_ALL);
        newTrack_->RecalcLength();
        timeline_->UpdateLength(0.0);
    }
    // Done once the copies are in place: the source drops from type 3 to type 1, while its copy
    // plays the sound as type 2.
    for (MediaFileBlock* source : sources_) {
        if (MediaAttribute* attribute = MediaOf(source)) {
            attribute->setType(kVideoOnly);
        }
    }
    applied_ = true;
    return true;
}

bool DetachAudioCmd::Unexecute() {
    // With neither target set the command has never run, so there is nothing to take back.
    if (timeline_ == nullptr || (chosenTrack_ == nullptr && newTrack_ == nullptr)) {
        return false;
    }
    timeline_->UnselectAll();
    if (chosenTrack_ != nullptr) {
        timeline_->SetStatusFlag(GIS_BATCH_REMOVE);
        for (MediaFileBlock* clip : audioClips_) {
            clip->SetStatusFlag(GIS_MOVING);
            chosenTrack_->RemoveChild(clip);
            chosenTrack_->SetLengthDirty(true);
            clip->ClearStatusFlag(GIS_MOVING);
        }
        timeline_->ClearStatusFlag(GIS_BATCH_REMOVE);
    } else {
        timeline_->RemoveChild(newTrack_);
        timeline_->RenumberTracks();
        timeline_->UpdateLength(0.0);
    }
    timeline_->SetStatusFlag(GIS_SELECT_ALL);
    // Each source had type 3 when AddBlock accepted it, which is why a constant can be written
    // back without a stored value. The sources end up selected in place of the copies.
    for (MediaFileBlock* source : sources_) {
        if (MediaAttribute* attribute = MediaOf(source)) {
            attribute->setType(kVideoAndAudio);
        }
        source->SetStatusFlag(GIS_SELECTED);
    }
    timeline_->ClearStatusFlag(GIS_SELECT_ALL);
    applied_ = false;
    return true;
}
