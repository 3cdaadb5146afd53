#pragma once
// Puts transitions on many junctions of the main video track at once: beside the selected clips
// (mode 0), on every junction except the reference transition's own (mode 1), on the junctions
// before the reference (mode 2) or after it (mode 3). The kind is the reference's, or, with a
// random source, the favourites first in shuffled order and then kinds drawn from the whole list.
//
// Mode 4 takes transitions away instead: every transition of the main video track but the kept
// one (the reference, or none) is detached, and undo puts them back in their places.
//
// The command owns its random generator; a seed makes the draws repeatable.

#include <cstdint>
#include <random>
#include <vector>

#include "base/CBaseCommand.h"

class AbleVideoTrackBlock;
class GraphicItem;
class MainTimeline;
class Resource;
class TransitionBlock;
class VideoTrack;

class BatchTransitionCmd : public CBaseCommand {
public:
    // all = every transition kind, favourites = the kinds placed first; both empty without the
    // random source. The reference is the transition being edited (modes 1 to 3).
    BatchTransitionCmd(MainTimeline* timeline, const std::vector<Resource*>& all,
                       const std::vector<Resource*>& favourites, int mode, GraphicItem* reference);
    BatchTransitionCmd(MainTimeline* timeline, const std::vector<Resource*>& all,
                       const std::vector<Resource*>& favourites, int mode, GraphicItem* reference,
                       uint32_t seed);
    // Undone: deletes the transitions it made; applied: those it replaced or removed.
    ~BatchTransitionCmd() override;
    BatchTransitionCmd(const BatchTransitionCmd&) = delete;
    BatchTransitionCmd& operator=(const BatchTransitionCmd&) = delete;

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "batch transition"; }

    // Transitions shorter than this are not placed (ms).
    static constexpr double kMinTransitionMs = 40.0;
    // Removes the main track's transitions but the reference (which may be null: all of them).
    static constexpr int kModeRemove = 4;

    // The length each new transition asks for, in ms, before it is fitted to its neighbours; 0
    // (the default) asks for the reference's length (modes 1 to 3) or the kind's own (mode 0).
    // Set before the first run.
    void SetTransitionDuration(double ms) { transitionMs_ = ms; }

    struct Junction {
        AbleVideoTrackBlock* from = nullptr;
        AbleVideoTrackBlock* to = nullptr;
        TransitionBlock* transition = nullptr;
        TransitionBlock* previous = nullptr;
        // Where the removed transition was in the track's list (mode 4).
        int place = -1;
    };
    const std::vector<Junction>& GetJunctions() const { return records_; }
    const std::vector<Resource*>& GetShuffled() const { return shuffled_; }

private:
    void Shuffle();
    TransitionBlock* Pick(size_t& counter);
    // Sizes and places the transition on the junction; false when it does not fit.
    bool Fit(TransitionBlock* transition, AbleVideoTrackBlock* before, AbleVideoTrackBlock* after,
             double requestedMs) const;
    // Picks, fits and records one junction; a transition that does not fit is deleted.
    void PlaceOn(AbleVideoTrackBlock* before, AbleVideoTrackBlock* after, double requestedMs,
                 TransitionBlock* previous, size_t& counter);
    bool Plan();
    bool PlanRemoval(VideoTrack* main);

    std::vector<Junction> records_;
    std::vector<Resource*> all_;
    std::vector<Resource*> shuffled_;
    MainTimeline* timeline_ = nullptr;
    bool undone_ = false;
    int mode_ = 0;
    double transitionMs_ = 0.0;
    GraphicItem* reference_ = nullptr;
    std::mt19937 generator_;
};
