/*
 * Exchanges the resource and attribute of a clip and applies or reverts the bookmark edits along
 * with them. The first Execute records the old side and decides whether the old file gets hidden;
 * redo reuses those records. done_ tells which side is on the clip, and the destructor relies on
 * it to release the other side.
 */
#include "edit/ChangeResourceCmd.h"

#include "attr/MediaAttribute.h"
#include "model/AudioTrack.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "resource/MediaFileResource.h"

namespace {
// The resource was made by the audio editor for a replaced clip.
constexpr uint64_t kMadeByAudioEditor = 0x200;
constexpr int kAudioOnly = 2;
}  // namespace

ChangeResourceCmd::ChangeResourceCmd(MainTimeline* timeline, MediaFileBlock* block,
                                     MediaFileResource* resource)
    : timeline_(timeline), block_(block), newResource_(resource) {
    if (newResource_ != nullptr && block_ != nullptr) {
        newResource_->AddReference(block_);
    }
}

ChangeResourceCmd::~ChangeResourceCmd() {
    // The attribute that is not on the clip belongs to the command: the old one after a run, the
    // new one after an undo. Both are null when the two files are the same, and deleting null does
    // nothing.
    if (done_) {
        delete oldAttribute_;
        if (oldResource_ != nullptr && oldResource_ != newResource_) {
            oldResource_->RemoveReference(block_);
        }
    } else {
        delete newAttribute_;
        if (newResource_ != nullptr && newResource_ != oldResource_) {
            newResource_->RemoveReference(block_);
        }
    }
    bookmarks_.DeleteUnused(done_);
}

bool ChangeResourceCmd::Execute(bool first) {
    if (timeline_ == nullptr || block_ == nullptr || newResource_ == nullptr) {
        return false;
    }
    if (first) {
        oldResource_ = block_->GetResource();
        if (oldResource_ != newResource_) {
            // Must be read before ChangeResource below replaces it on the clip, since undo hands
            // this same object back.
            oldAttribute_ = block_->GetAttribute();
            newAttribute_ = newResource_->GetAttribute();
            // On an audio track the replacement may play only its sound, even if the file also has
            // a picture.
            if (dynamic_cast<AudioTrack*>(block_->GetParent()) != nullptr) {
                if (auto* media = dynamic_cast<MediaAttribute*>(newAttribute_)) {
                    media->setType(kAudioOnly);
                }
            }
        }
        bookmarks_.TakeFrom(block_);
        // Decided before the exchange, while the old file still counts its users as they were: a
        // count of 1 means nothing but one user would miss it. Redo uses the stored answer and
        // does not count again.
        hideOld_ = oldResource_ != nullptr && oldResource_ != newResource_ &&
                   oldResource_->GetReferenceCount() == 1 && oldResource_->HasStatusFlag(kMadeByAudioEditor);
    } else {
        bookmarks_.Reapply(block_);
    }
    timeline_->UnselectAll();
    block_->SetStatusFlag(GIS_SELECTED);
    if (hideOld_) {
        oldResource_->SetStatusFlag(GIS_HIDDEN);
    }
    if (oldResource_ != newResource_) {
        block_->ChangeResource(newResource_, newAttribute_);
        if (oldResource_ != nullptr) {
            oldResource_->AddReference(block_);  // the undo history still needs it
        }
        // The title follows the file only while it still equals the old file's title; a clip that
        // was given its own name keeps it.
        if (oldResource_ != nullptr && block_->GetTitle() == oldResource_->GetTitle()) {
            block_->SetTitle(newResource_->GetTitle());
        }
        newResource_->ClearStatusFlag(GIS_HIDDEN);
    }
    done_ = true;
    return true;
}

bool ChangeResourceCmd::Unexecute() {
    if (timeline_ == nullptr || block_ == nullptr) {
        return false;
    }
    bookmarks_.Revert(block_);
    timeline_->UnselectAll();
    block_->SetStatusFlag(GIS_SELECTED);
    if (oldResource_ != newResource_) {
        block_->ChangeResource(oldResource_, oldAttribute_);
        newResource_->AddReference(block_);  // kept for a redo
        if (oldResource_ != nullptr && block_->GetTitle() == newResource_->GetTitle()) {
            block_->SetTitle(oldResource_->GetTitle());
        }
    }
    if (oldResource_ != nullptr) {
        oldResource_->ClearStatusFlag(GIS_HIDDEN);
    }
    if (oldResource_ != newResource_) {
        newResource_->SetStatusFlag(GIS_HIDDEN);
    }
    done_ = false;
    return true;
}
