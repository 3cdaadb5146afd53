#pragma once
// Changes how long a clip plays by changing its speed. Off the main video track the start may
// move with the start delta; on it the clip keeps its start and the track closes up behind it.
// The transitions at the two ends of a main-track clip are refitted: a longer clip carries its
// out-transition along, a clip too short for both transitions shares its new length between them
// in proportion (never less than 40 ms each when both exist).

#include <utility>

#include "edit/MainTimelineCommand.h"

class BlockResource;
class ObjectAttribute;

class SetPlayDurationCmd : public MainTimelineCommand {
public:
    // Shortest share a refit leaves to either transition when both exist (ms).
    static constexpr double kMinShareMs = 40.0;

    // Deltas in ms, positive = later. The clip's attribute is copied now for the undo.
    SetPlayDurationCmd(MainTimeline* timeline, BlockResource* block, double startDeltaMs, double endDeltaMs);
    ~SetPlayDurationCmd() override;

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "set play duration"; }

    double GetNewStartMs() const { return newStartMs_; }
    double GetNewDurationMs() const { return newDurationMs_; }

private:
    using Range = std::pair<double, double>;  // start, duration (ms)

    bool IsOnMainTrack() const;
    void CollectConnects();
    void PlanTransitions();
    void PlaceTransitions(const Range& in, const Range& out);

    BlockResource* block_ = nullptr;
    double oldStartMs_ = 0.0;
    double newStartMs_ = 0.0;
    double newDurationMs_ = 0.0;
    ObjectAttribute* savedAttribute_ = nullptr;
    Range inBefore_{0.0, 0.0};
    Range outBefore_{0.0, 0.0};
    Range inAfter_{0.0, 0.0};
    Range outAfter_{0.0, 0.0};
};
