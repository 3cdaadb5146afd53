#pragma once
// Base of every library entry that blocks refer to (media files, effects, titles, subtitles).
// Keeps the blocks that refer to it (users) and those placed on the timeline (in-use blocks),
// and raises GIET_RESOURCE_USED / GIET_RESOURCE_UNUSED as the in-use set fills and empties.
//
// Blocks hold plain pointers: a resource must outlive every block that refers to it.

#include <mutex>
#include <set>

#include "model/GraphicItem.h"

class BlockBase;
class BlockResource;
class ObjectAttribute;

class Resource : public GraphicItem {
public:
    // A null or empty uuid makes a new one.
    explicit Resource(const char* uuid);
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    bool IsUnused() override { return IsUnreferenced(); }
    bool IsOffTimeline() override { return IsUnusedOnTimeline(); }
    // No block refers to the resource.
    virtual bool IsUnreferenced();
    // No referring block sits in a track of a timeline while still showing this resource.
    virtual bool IsUnusedOnTimeline();

    virtual void SetDefaultDuration(double seconds);
    // The natural duration of a new block of this resource, in seconds.
    virtual double GetDuration() = 0;
    // A new attribute for a block of this resource, owned by the caller; null when it cannot be made.
    virtual ObjectAttribute* GetAttribute() = 0;
    virtual bool IsInUse();
    virtual void AddReference(BlockResource* block);
    virtual void RemoveReference(BlockResource* block);
    // How many blocks refer to the resource.
    size_t GetReferenceCount();
    virtual bool IsTimeBased() { return true; }

    // Called by tracks when a block of this resource is placed on or taken off the timeline.
    // Events are raised under the in-use lock: watchers must not call these two back.
    void AddUsingBlock(BlockBase* block);
    void RemoveUsingBlock(BlockBase* block);
    // Makes this resource the target of every block that referred to `other`.
    void TakeOverBlocks(Resource* other);

private:
    std::mutex usersMutex_;
    std::set<BlockResource*> users_;
    std::mutex inUseMutex_;
    std::set<BlockBase*> inUseBlocks_;
};
