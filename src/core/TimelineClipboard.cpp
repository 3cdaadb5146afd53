/*
 * Buffers a copy of the selected clips, grouped by the track they came from. CopyFrom empties the
 * buffer, walks tracks and clips in child order and stores clones in fresh entries; At and
 * FindByTrackType read them back until the next Clear.
 */
#include "core/TimelineClipboard.h"

#include "core/BlockResource.h"
#include "core/MainTimeline.h"
#include "core/MediaFileBlock.h"
#include "core/TrackBase.h"

TimelineClipboard::~TimelineClipboard() {
    Clear();
}

void TimelineClipboard::Clear() {
    entries_.clear();
    mediaCount_ = 0;
}

bool TimelineClipboard::CopyFrom(const MainTimeline& timeline) {
    Clear();
    for (int i = 0; i < timeline.GetChildCount(); ++i) {
        auto* track = dynamic_cast<TrackBase*>(timeline.GetChild(i));
        if (track == nullptr) {
            continue;
        }
        auto entry = std::make_unique<Entry>();
        entry->track = track;
        entry->trackTypeName = track->GetTypeName();
        for (int j = 0; j < track->GetChildCount(); ++j) {
            auto* block = dynamic_cast<BlockResource*>(track->GetChild(j));
            if (block == nullptr || !block->HasStatusFlag(GIS_SELECTED)) {
                continue;
            }
            entry->blocks.emplace_back(block->Clone());
            if (dynamic_cast<const MediaFileBlock*>(block) != nullptr) {
                ++mediaCount_;
            }
        }
        // A track without selected clips leaves no entry, so a non-empty entries_ means that at
        // least one clip was cloned.
        if (!entry->blocks.empty()) {
            entries_.push_back(std::move(entry));
        }
    }
    return !entries_.empty();
}

// Past the end, as with index 2 of two entries, the answer is null.
const TimelineClipboard::Entry* TimelineClipboard::At(size_t index) const {
    return index < entries_.size() ? entries_[index].get() : nullptr;
}

TrackBase* TimelineClipboard::FindByTrackType(const std::string& trackTypeName) const {
    for (const auto& entry : entries_) {
        if (entry->trackTypeName == trackTypeName) {
            return entry->track;
        }
    }
    return nullptr;
}
