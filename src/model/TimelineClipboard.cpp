/*
 * Clones the selected resource clips of a timeline, walking tracks and clips in child order and
 * grouping the clones by source track. The clones belong to the entries and are deleted by Clear,
 * which the destructor also runs; the track pointers are only borrowed. At returns a pointer into
 * the entry list, so it must not be kept across a change of that list.
 */
#include "model/TimelineClipboard.h"

#include "model/BlockResource.h"
#include "model/MediaFileBlock.h"
#include "model/TimelineBase.h"
#include "model/TrackBase.h"

TimelineClipboard::~TimelineClipboard() {
    Clear();
}

void TimelineClipboard::Clear() {
    for (Entry& entry : entries_) {
        for (BlockResource* block : entry.blocks) {
            delete block;
        }
    }
    entries_.clear();
    mediaFileCount_ = 0;
}

void TimelineClipboard::CopyFrom(const TimelineBase* timeline) {
    mediaFileCount_ = 0;
    if (timeline == nullptr) {
        return;
    }
    for (int i = 0; i < timeline->GetChildCount(); ++i) {
        auto* track = dynamic_cast<TrackBase*>(timeline->GetChild(i));
        if (track == nullptr) {
            continue;
        }
        Entry entry{track, track->GetTypeName(), {}};
        for (int j = 0; j < track->GetChildCount(); ++j) {
            auto* block = dynamic_cast<BlockResource*>(track->GetChild(j));
            if (block == nullptr || !block->HasStatusFlag(GIS_SELECTED)) {
                continue;
            }
            BlockResource* copy = block->Clone();
            if (copy == nullptr) {
                continue;
            }
            // TrackBase::AddBlock puts any block carrying this flag into the timeline's selection,
            // so the copy must not keep it.
            copy->ClearStatusFlag(GIS_SELECTED);
            entry.blocks.push_back(copy);
            // Reached only after Clone succeeded, so a clip that gave no copy is not counted.
            if (dynamic_cast<MediaFileBlock*>(block) != nullptr) {
                ++mediaFileCount_;
            }
        }
        if (!entry.blocks.empty()) {
            entries_.push_back(std::move(entry));
        }
    }
}

const TimelineClipboard::Entry* TimelineClipboard::At(size_t index) const {
    return index < entries_.size() ? &entries_[index] : nullptr;
}

TrackBase* TimelineClipboard::FindByTrackType(const std::string& typeName) const {
    for (const Entry& entry : entries_) {
        if (entry.trackTypeName == typeName) {
            return entry.track;
        }
    }
    return nullptr;
}
