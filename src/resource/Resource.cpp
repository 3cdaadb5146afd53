/*
 * Tracks two separate sets of blocks for a library resource, those that refer to it and those in
 * use, each guarded by its own mutex. Changes to the in-use set raise their events while that
 * mutex is held. TakeOverBlocks copies the other resource's sets and then merges them into this
 * one's.
 */
#include "resource/Resource.h"

#include "model/BlockResource.h"

Resource::Resource(const char* uuid) {
    SetUuidFromCString(uuid);
}

bool Resource::IsUnreferenced() {
    std::lock_guard<std::mutex> guard(usersMutex_);
    return users_.empty();
}

bool Resource::IsUnusedOnTimeline() {
    std::lock_guard<std::mutex> guard(usersMutex_);
    for (BlockResource* block : users_) {
        GraphicItem* track = block->GetParent();
        // A block counts when its track has a parent and it still shows this resource; a block in
        // no track, or in a track with no parent, is passed over.
        if (track != nullptr && track->GetParent() != nullptr && block->GetResource() == this) {
            return false;
        }
    }
    return true;
}

void Resource::SetDefaultDuration(double /*seconds*/) {}

bool Resource::IsInUse() {
    std::lock_guard<std::mutex> guard(inUseMutex_);
    return !inUseBlocks_.empty();
}

void Resource::AddReference(BlockResource* block) {
    std::lock_guard<std::mutex> guard(usersMutex_);
    users_.insert(block);
}

void Resource::RemoveReference(BlockResource* block) {
    std::lock_guard<std::mutex> guard(usersMutex_);
    users_.erase(block);
}

size_t Resource::GetReferenceCount() {
    std::lock_guard<std::mutex> guard(usersMutex_);
    return users_.size();
}

void Resource::AddUsingBlock(BlockBase* block) {
    std::lock_guard<std::mutex> guard(inUseMutex_);
    inUseBlocks_.insert(block);
    // The first block raises the event; a second makes the size 2 and raises nothing.
    if (inUseBlocks_.size() == 1) {
        NotifyEvent(nullptr, GIET_RESOURCE_USED);
    }
}

void Resource::RemoveUsingBlock(BlockBase* block) {
    std::lock_guard<std::mutex> guard(inUseMutex_);
    inUseBlocks_.erase(block);
    if (inUseBlocks_.empty()) {
        NotifyEvent(nullptr, GIET_RESOURCE_UNUSED);
    }
}

void Resource::TakeOverBlocks(Resource* other) {
    if (other == nullptr || other == this) {
        return;
    }
    // Work on copies, so that this function does not hold the locks of both resources at once; two
    // opposite takeovers could otherwise wait on each other.
    std::set<BlockResource*> otherUsers;
    {
        std::lock_guard<std::mutex> guard(other->usersMutex_);
        otherUsers = other->users_;
    }
    std::set<BlockBase*> otherInUse;
    {
        std::lock_guard<std::mutex> guard(other->inUseMutex_);
        otherInUse = other->inUseBlocks_;
    }
    {
        std::lock_guard<std::mutex> guard(usersMutex_);
        for (BlockResource* block : otherUsers) {
            block->SetResource(this);
            users_.insert(block);
        }
    }
    std::lock_guard<std::mutex> guard(inUseMutex_);
    for (BlockBase* block : otherInUse) {
        inUseBlocks_.insert(block);
        if (inUseBlocks_.size() == 1) {
            NotifyEvent(nullptr, GIET_RESOURCE_USED);
        }
    }
}
