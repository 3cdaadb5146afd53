#pragma once
// The part of a block that may stand on the main video track (media files, pictures, titles):
// the transition ending at the block's start (in-transition) and the one starting at its end
// (out-transition). It keeps the links consistent while the owner is moved, trimmed or moved to
// another track. Links are never stored; the main video track derives them after reading.

#include <rapidjson/document.h>

class BlockBase;
class GraphicItem;
class TransitionBlock;

class AbleVideoTrackBlock {
public:
    explicit AbleVideoTrackBlock(BlockBase* owner);
    // Deletes a linked transition that left the timeline with the owner (its parent is the owner).
    virtual ~AbleVideoTrackBlock();
    AbleVideoTrackBlock(const AbleVideoTrackBlock&) = delete;
    AbleVideoTrackBlock& operator=(const AbleVideoTrackBlock&) = delete;

    // Writes an empty object; reads nothing.
    virtual rapidjson::Value Serialization(rapidjson::Document& doc);
    virtual int Deserialization(const rapidjson::Value& value);

    BlockBase* GetOwner() const { return owner_; }
    TransitionBlock* GetInTransition() const { return inTransition_; }
    TransitionBlock* GetOutTransition() const { return outTransition_; }
    // False for null; makes the owner the transition's to-block.
    bool SetInTransition(TransitionBlock* transition);
    // False for null; makes the owner the transition's from-block and records the offset.
    bool SetOutTransition(TransitionBlock* transition);
    void DetachInTransition();
    void DetachOutTransition();
    void UpdateOutTransitionOffset();
    double GetOutTransitionOffset() const { return outTransitionOffsetMs_; }

    // The duration of the owner that its transitions cover.
    double GetTransitionShare() const;

private:
    static void OnOwnerParentChanged(GraphicItem* item, void* data, int event, void* user);
    static void OnOwnerMoved(GraphicItem* item, void* data, int event, void* user);
    void HandleParentChange(GraphicItem* oldParent);

    BlockBase* owner_ = nullptr;
    TransitionBlock* inTransition_ = nullptr;
    TransitionBlock* outTransition_ = nullptr;
    double outTransitionOffsetMs_ = -1.0;
};
