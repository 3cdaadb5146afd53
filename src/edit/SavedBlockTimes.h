#pragma once
// The start and length of every block on one track, kept by a command to put them back exactly
// when it is undone or redone: undoing by re-packing a track lands each block within rounding of
// where it was, and the saved values make the project read exactly as it did.
//
// Every trim and split keeps two of these for the whole track, and the undo history keeps a
// thousand commands, so the times are kept in runs of neighbouring blocks that are shared between
// records: a run whose blocks and times are those of a run of the last saved track is taken over
// rather than copied, and an edit costs its record only the runs it changed. Runs end after a block
// chosen by its address, so a block put in or taken out changes one run, not every run after it,
// and a run's starts are kept from its first block's, which the record keeps: a run moved along
// the track whole (everything after a trim on the main track) is still shared. Each start is
// checked to come back exactly from the two. Runs are values (never changed once made) and never
// read their blocks, which may be gone.

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

class BlockBase;
class GraphicItem;

class SavedBlockTimes {
public:
    void Save(GraphicItem* track);
    // Puts back the saved times of the blocks still on `track` that are within rounding of them,
    // then updates the track's length and puts back the saved one if it is within rounding of it.
    void Restore(GraphicItem* track) const;
    bool IsEmpty() const { return runs_.empty(); }
    size_t BlockCount() const;
    // The bytes of this record's runs not yet in `counted` (which takes them in), with its list of
    // runs: summed over many records, what they hold together.
    size_t HeldBytes(std::unordered_set<const void*>& counted) const;

private:
    struct Times {
        BlockBase* block;
        double offsetMs;  // from the run's base
        double durationMs;
        bool operator==(const Times&) const = default;
    };
    using Run = std::vector<Times>;
    struct Piece {
        std::shared_ptr<const Run> run;
        double baseMs;
    };
    std::vector<Piece> runs_;
    double trackLengthMs_ = -1.0;
};
