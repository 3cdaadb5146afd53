#pragma once
// The state of a drop of library items (a MainBlockArray of temporary clips) onto the timeline.
// The array stands on its target track like a clip while the pointer moves; destroying the state
// takes it off again and deletes a track made for the drop that the timeline no longer holds.

#include "model/BlockOperate.h"

class MainBlockArray;
class MainTimeline;
class MainTrackBase;
class TrackBase;

class AddResourceBlocks : public BlockOperate {
public:
    AddResourceBlocks(MainTimeline* timeline, MainBlockArray* array) : timeline_(timeline), array_(array) {}
    ~AddResourceBlocks() override;

    // y is the pointer's track position, t the wanted start of the array (ms, not negative).
    bool Move(double y, double t);

    TrackBase* GetTargetTrack() const { return targetTrack_; }
    MainBlockArray* GetArray() const { return array_; }
    MainTrackBase* GetNewTrack() const { return newTrack_; }
    void SetNewTrack(MainTrackBase* track) { newTrack_ = track; }
    // The drop is being recorded: the array is the command's business from now on.
    void DetachArray() { array_ = nullptr; }

private:
    MainTimeline* timeline_ = nullptr;
    TrackBase* targetTrack_ = nullptr;
    MainBlockArray* array_ = nullptr;
    MainTrackBase* newTrack_ = nullptr;
};
