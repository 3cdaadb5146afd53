#pragma once
// A transition of the main video track. It lives in the track's transition list, not among its
// blocks, and sits at a junction: linked to the block before it (from-block) and after it
// (to-block). With both it is centred on the junction; with one it lies inside that block's end
// (from-block only) or start (to-block only).

#include <cstdint>
#include <utility>

#include "model/BlockCanTrime.h"

class AbleVideoTrackBlock;

class TransitionBlock : public BlockCanTrime {
public:
    static constexpr uint64_t kTypeId = 0x3e55a6c1c2c37f0bULL;

    explicit TransitionBlock(Resource* resource);
    // Links, occupant and drop targets empty; the saved duration is copied.
    TransitionBlock(const TransitionBlock& other);
    // Detaches the from-block's outgoing and the to-block's incoming link.
    ~TransitionBlock() override;

    uint64_t GetTypeid() const override { return kTypeId; }
    BlockResource* Clone() const override;
    void GetStartTrimLimits(double& minMs, double& maxMs) override;
    void GetEndTrimLimits(double& minMs, double& maxMs) override;
    bool Trim(double startDeltaMs, double endDeltaMs) override;

    // The links, without touching the blocks' side.
    AbleVideoTrackBlock* GetFromBlock() const { return fromBlock_; }
    // The clip a transition leaves from and the clip it leads into. The two sides always agree: a
    // clip named here that still names this transition as its out- (in-) transition lets go of it
    // when another clip, or none, takes its place, so no clip keeps naming a transition that may be
    // freed without telling it.
    void SetFromBlock(AbleVideoTrackBlock* block);
    AbleVideoTrackBlock* GetToBlock() const { return toBlock_; }
    void SetToBlock(AbleVideoTrackBlock* block);
    TransitionBlock* GetOccupant() const { return occupant_; }
    void SetOccupant(TransitionBlock* occupant) { occupant_ = occupant; }

    void SaveRange();
    // (saved start, saved duration); DBL_MAX until saved.
    std::pair<double, double> GetSavedRange() const { return {savedStartMs_, savedDurationMs_}; }
    void SetDropTargets(AbleVideoTrackBlock* from, AbleVideoTrackBlock* to);
    std::pair<AbleVideoTrackBlock*, AbleVideoTrackBlock*> GetDropTargets() const {
        return {dropFrom_, dropTo_};
    }

    // How far the transition may grow on each side without eating its neighbours' other transitions.
    double GetFreeRoom() const;

private:
    AbleVideoTrackBlock* fromBlock_ = nullptr;
    AbleVideoTrackBlock* toBlock_ = nullptr;
    TransitionBlock* occupant_ = nullptr;
    double savedDurationMs_;
    double savedStartMs_;
    AbleVideoTrackBlock* dropFrom_ = nullptr;
    AbleVideoTrackBlock* dropTo_ = nullptr;
};
