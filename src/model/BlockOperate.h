#pragma once
// Base of the states of a running block gesture (a drag of selected clips or a drop of library
// items): the indexes of the tracks that may receive the dragged items.

#include <vector>

class BlockOperate {
public:
    BlockOperate() = default;
    virtual ~BlockOperate();
    BlockOperate(const BlockOperate&) = delete;
    BlockOperate& operator=(const BlockOperate&) = delete;

    std::vector<int>& GetCandidates() { return candidates_; }

protected:
    // The candidate track nearest to the pointer's track position y (track i spans [i, i + 1));
    // a later candidate wins a tie. -1 when there is no candidate.
    int NearestCandidate(double y, int trackCount) const;

    std::vector<int> candidates_;
};
