#pragma once
// The start and length of every block on one track, kept by a command to put them back exactly
// when it is undone or redone: undoing by re-packing a track lands each block within rounding of
// where it was, and the saved values make the project read exactly as it did.

#include <vector>

class BlockBase;
class GraphicItem;

class SavedBlockTimes {
public:
    void Save(GraphicItem* track);
    // Puts back the saved times of the blocks still on `track` that are within rounding of them,
    // then updates the track's length and puts back the saved one if it is within rounding of it.
    void Restore(GraphicItem* track) const;
    bool IsEmpty() const { return saved_.empty(); }

private:
    struct Times {
        BlockBase* block;
        double startMs;
        double durationMs;
    };
    std::vector<Times> saved_;
    double trackLengthMs_ = -1.0;
};
