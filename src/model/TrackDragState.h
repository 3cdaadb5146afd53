#pragma once
// The state of a drag of track headers: the dragged tracks with their positions at the begin, the
// tracks of the same kind they may move among, and where the run of dragged tracks stands now.
// The timeline's children list is rearranged in place while the pointer moves.

#include <cstdint>
#include <utility>
#include <vector>

class MainTimeline;
class TrackBase;

class TrackDragState {
public:
    using Record = std::pair<int, TrackBase*>;

    explicit TrackDragState(MainTimeline* timeline) : timeline_(timeline) {}

    // Notes a track of the dragged kind at index; a selected one is dragged.
    void AddCandidate(int index, TrackBase* track, bool dragged);
    // Moves the run of dragged tracks so that the anchor stands at the integer part of y, clamped
    // to the span of the kind. False when the move is refused (y negative, every track of the
    // kind dragged, or the anchor not dragged).
    bool Update(TrackBase* anchor, double y);

    const std::vector<Record>& GetRecords() const { return records_; }
    const std::vector<int>& GetCandidates() const { return candidates_; }
    bool IsMoved() const { return moved_; }
    int GetTargetIndex() const { return targetIndex_; }
    // Puts the dragged tracks back at their initial places; they end unmarked and selected.
    void Restore();
    void ClearRecords() { records_.clear(); }

private:
    MainTimeline* timeline_ = nullptr;
    std::vector<Record> records_;
    std::vector<int> candidates_;
    int targetIndex_ = -1;
    bool moved_ = false;
    uint32_t minimumIndex_ = 4294967295U;
    uint32_t maximumIndex_ = 0;
};
