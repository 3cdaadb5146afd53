/*
 * Save cuts a track's blocks into runs, writes each run's starts as offsets from a base, and takes
 * over the equal run of the previous Save on the same thread where there is one. Restore adds base
 * and offset again and hands the times to the blocks that are still children of the track. The
 * counting methods read only the stored runs.
 */
#include "edit/SavedBlockTimes.h"

#include <cstdint>
#include <unordered_map>

#include "model/BlockBase.h"
#include "model/TrackBase.h"

namespace {

// About one block in 32 ends a run; no run is longer than 128 blocks.
constexpr size_t kLongestRun = 128;

// Looks at the address alone, never into the block, so a given block ends its run wherever it
// stands on the track.
bool EndsRun(const BlockBase* block) {
    auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block));
    bits = (bits >> 4) * 0x9E3779B97F4A7C15ULL;
    return (bits >> 59) == 0;
}

}  // namespace

void SavedBlockTimes::Save(GraphicItem* track) {
    // The runs of the last track saved on this thread, by their first block: the next record of
    // the same track shares those it did not change.
    thread_local std::unordered_map<const BlockBase*, std::shared_ptr<const Run>> lastRuns;

    runs_.clear();
    trackLengthMs_ = -1.0;
    if (track == nullptr) {
        return;
    }
    if (const auto* base = dynamic_cast<const TrackBase*>(track)) {
        trackLengthMs_ = base->GetLength();
    }
    std::vector<BlockBase*> blocks;
    blocks.reserve(static_cast<size_t>(track->GetChildCount()));
    for (int i = 0; i < track->GetChildCount(); ++i) {
        if (auto* block = dynamic_cast<BlockBase*>(track->GetChild(i))) {
            blocks.push_back(block);
        }
    }
    std::unordered_map<const BlockBase*, std::shared_ptr<const Run>> made;
    size_t first = 0;
    while (first < blocks.size()) {
        size_t end = first;
        // The ending block belongs to its run, so each pass takes at least one block and the outer
        // loop moves on.
        while (end < blocks.size() && end - first < kLongestRun) {
            if (EndsRun(blocks[end++])) {
                break;
            }
        }
        // Starts kept from the first block's where each comes back exactly, else as they are.
        double baseMs = blocks[first]->GetStart();
        for (size_t i = first; i < end; ++i) {
            const double startMs = blocks[i]->GetStart();
            // Starts 1000, 1500 and 2000 give base 1000 and offsets 0, 500 and 1000; moved as a
            // whole to 3000 they give the same offsets and so an equal run. If one start fails
            // this test, base 0 makes the offsets the starts themselves.
            if (baseMs + (startMs - baseMs) != startMs) {
                baseMs = 0.0;
                break;
            }
        }
        Run run;
        run.reserve(end - first);
        for (size_t i = first; i < end; ++i) {
            run.push_back({blocks[i], blocks[i]->GetStart() - baseMs, blocks[i]->GetDuration()});
        }
        // The comparison covers block addresses, offsets and durations but not the base, which is
        // why a shifted run still matches.
        const auto last = lastRuns.find(blocks[first]);
        std::shared_ptr<const Run> kept = last != lastRuns.end() && *last->second == run
                                              ? last->second
                                              : std::make_shared<const Run>(std::move(run));
        made.emplace(blocks[first], kept);
        runs_.push_back({std::move(kept), baseMs});
        first = end;
    }
    runs_.shrink_to_fit();
    // Replaces the whole map, so the next Save on this thread can share only with the runs of this
    // one.
    lastRuns = std::move(made);
}

void SavedBlockTimes::Restore(GraphicItem* track) const {
    if (track == nullptr) {
        return;
    }
    std::unordered_set<const GraphicItem*> children;
    children.reserve(static_cast<size_t>(track->GetChildCount()));
    for (int i = 0; i < track->GetChildCount(); ++i) {
        children.insert(track->GetChild(i));
    }
    for (const Piece& piece : runs_) {
        for (const Times& saved : *piece.run) {
            // Checked by address before the pointer is used, as a saved block may have been
            // deleted since.
            if (children.count(saved.block) != 0) {
                saved.block->RestoreSavedTimes(piece.baseMs + saved.offsetMs, saved.durationMs);
            }
        }
    }
    if (auto* base = dynamic_cast<TrackBase*>(track)) {
        base->UpdateLength(nullptr);
        // A negative length means Save had no TrackBase to read one from.
        if (trackLengthMs_ >= 0.0) {
            base->RestoreSavedLength(trackLengthMs_);
        }
    }
}

size_t SavedBlockTimes::BlockCount() const {
    size_t count = 0;
    for (const Piece& piece : runs_) {
        count += piece.run->size();
    }
    return count;
}

size_t SavedBlockTimes::HeldBytes(std::unordered_set<const void*>& counted) const {
    size_t bytes = runs_.capacity() * sizeof(runs_[0]);
    for (const Piece& piece : runs_) {
        // A run shared by several records is counted only for the first that meets it.
        if (counted.insert(piece.run.get()).second) {
            bytes += sizeof(Run) + piece.run->capacity() * sizeof(Times);
        }
    }
    return bytes;
}
