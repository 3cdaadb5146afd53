#pragma once
// Base of every timeline track: a block of unbounded duration whose children are the clips.
// It keeps its content length (the end of its last clip) and its position among the tracks.
// Clip placement, persistence and the timeline side of the length arrive with the timeline.

#include "core/BlockBase.h"

class TrackBase : public BlockBase {
public:
    TrackBase();

    // -1 means append.
    virtual int GetInsertIndex(BlockBase* block);
    virtual int GetInsertIndexAt(double startMs);
    // With a block ending past the length, takes that end; else the largest end of the clips.
    virtual void UpdateLength(BlockBase* block);

    int GetIndex() const { return index_; }
    // Fires GIET_MOVE when the index changes.
    void SetIndex(int index);
    double GetLength() const { return lengthMs_; }
    bool IsLengthDirty() const { return lengthDirty_; }
    void SetLengthDirty(bool dirty) { lengthDirty_ = dirty; }

protected:
    double LargestChildEnd() const;
    void StoreLength(double lengthMs);

private:
    int index_ = -1;
    double lengthMs_ = 0.0;
    bool lengthDirty_ = false;
};
