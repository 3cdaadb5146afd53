/*
 * Switches the media type of a set of clips between video only and video with audio. AddBlock
 * accepts only clips that are video only at that moment, so undo can set this one type on all of
 * them and needs no saved values. Execute and Unexecute share Apply and fail when no clip was
 * taken.
 */
#include "edit/ResetAudioCmd.h"

#include "attr/MediaAttribute.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"

namespace {
constexpr int kResetAudioCmdVideoOnly = 1;
constexpr int kResetAudioCmdVideoAndAudio = 3;
}  // namespace

bool ResetAudioCmd::AddBlock(BlockBase* block) {
    auto* media = dynamic_cast<MediaFileBlock*>(block);
    if (media == nullptr || dynamic_cast<VideoTrack*>(media->GetParent()) == nullptr) {
        return false;
    }
    auto* attribute = dynamic_cast<MediaAttribute*>(media->GetAttribute());
    if (attribute == nullptr || attribute->getType() != kResetAudioCmdVideoOnly) {
        return false;
    }
    // A video file without sound also plays as type 1: there is nothing to switch back on.
    const auto* file = dynamic_cast<const MediaFileResource*>(media->GetResource());
    // Only a known media file that lacks the audio bit is turned down. A clip whose resource is
    // not a media file resource passes.
    if (file != nullptr && (file->GetMediaType() & MediaFileResource::MEDIA_AUDIO) == 0) {
        return false;
    }
    blocks_.push_back(media);
    return true;
}

// Besides setting the type, it makes the affected clips the whole selection, on undo as well as on
// execute.
void ResetAudioCmd::Apply(int mediaType) {
    timeline_->UnselectAll();
    timeline_->SetStatusFlag(GIS_SELECT_ALL);
    for (MediaFileBlock* block : blocks_) {
        if (auto* attribute = dynamic_cast<MediaAttribute*>(block->GetAttribute())) {
            attribute->setType(mediaType);
        }
        block->SetStatusFlag(GIS_SELECTED);
    }
    timeline_->ClearStatusFlag(GIS_SELECT_ALL);
}

bool ResetAudioCmd::Execute(bool /*first*/) {
    if (timeline_ == nullptr || blocks_.empty()) {
        return false;
    }
    Apply(kResetAudioCmdVideoAndAudio);
    return true;
}

bool ResetAudioCmd::Unexecute() {
    if (timeline_ == nullptr || blocks_.empty()) {
        return false;
    }
    Apply(kResetAudioCmdVideoOnly);
    return true;
}
