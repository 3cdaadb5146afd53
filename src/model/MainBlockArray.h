#pragma once
// The group of library items dragged onto the main timeline. Dragged effects and transitions get
// the application's default durations; over the main video track the array remembers the junction
// at which a dragged transition would go.

#include <cstdint>

#include "model/BlockArray.h"

class AbleVideoTrackBlock;

class MainBlockArray : public BlockArray {
public:
    static constexpr uint64_t kTypeId = 0x9d3f5d543c8edf4eULL;

    MainBlockArray();
    // Silences every watcher of the array and its blocks before they go.
    ~MainBlockArray() override;

    uint64_t GetTypeid() const override { return kTypeId; }
    bool AddChild(GraphicItem* item) override;

    // The duration (ms) of the dragged transition's resource; 0 when the array holds no transitions.
    double GetTransitionDuration() const;
    // True for an empty array or one of still pictures only.
    bool IsAllImages() const;

    void SetJunction(AbleVideoTrackBlock* from, AbleVideoTrackBlock* to);
    AbleVideoTrackBlock* GetFromBlock() const { return fromBlock_; }
    AbleVideoTrackBlock* GetToBlock() const { return toBlock_; }

    // Default durations (ms) given to dragged effects and transitions; 5000 until the application
    // sets them from the user's preferences. Values that are not positive are ignored.
    static void SetDefaultDurationsMs(double videoEffectMs, double transitionMs);

private:
    AbleVideoTrackBlock* fromBlock_ = nullptr;
    AbleVideoTrackBlock* toBlock_ = nullptr;
};
