/*
 * Builds the track on the first run and then passes the same object between command and timeline
 * on each undo and redo. The added_ flag follows who holds it: Execute sets it, Unexecute clears
 * it, and the destructor reads it to decide whether the track is the command's to delete.
 */
#include "edit/AddTrackCmd.h"

#include "model/GraphicItemHelper.h"
#include "model/TMBookmark.h"
#include "model/TimelineBase.h"
#include "model/TrackBase.h"

AddTrackCmd::~AddTrackCmd() {
    // The parent is tested as well as the flag, since a track that has a parent belongs to that
    // parent.
    if (added_ || track_ == nullptr || track_->GetParent() != nullptr) {
        return;
    }
    while (track_->GetChildCount() > 0) {
        track_->RemoveChildAt(track_->GetChildCount() - 1);
    }
    for (TMBookmark* bookmark : track_->GetBookmarks("")) {
        track_->RemoveBookmark(bookmark);
    }
    delete track_;
}

bool AddTrackCmd::Execute(bool /*first*/) {
    if (timeline_ == nullptr || typeName_.empty()) {
        return false;
    }
    if (track_ == nullptr) {
        GraphicItem* item = GraphicItemHelper::Instance().Create(typeName_, nullptr);
        if (item == nullptr) {
            return false;
        }
        // The factory returns a general item, so one that is not a track is deleted before any
        // pointer to it is kept.
        track_ = dynamic_cast<TrackBase*>(item);
        if (track_ == nullptr) {
            delete item;
            return false;
        }
    }
    track_->SetStatusFlag(GIS_MOVING);
    const bool added = timeline_->AddChild(track_);
    track_->ClearStatusFlag(GIS_MOVING);
    if (!added) {
        // A refused track (a second main video track) is this command's to delete.
        delete track_;
        track_ = nullptr;
        return false;
    }
    timeline_->RenumberTracks();
    added_ = true;
    return true;
}

bool AddTrackCmd::Unexecute() {
    if (timeline_ == nullptr || track_ == nullptr) {
        return false;
    }
    track_->SetStatusFlag(GIS_MOVING);
    timeline_->RemoveChild(track_);
    track_->ClearStatusFlag(GIS_MOVING);
    timeline_->RenumberTracks();
    added_ = false;
    return true;
}
