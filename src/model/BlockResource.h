#pragma once
// A block that shows a library resource and carries the per-block attribute the resource made.
// The block owns the attribute unless the attribute is marked kept; it never owns the resource.

#include <memory>

#include <rapidjson/document.h>

#include "model/BlockBase.h"

class ObjectAttribute;
class Resource;

class BlockResource : public BlockBase {
public:
    // Maps a moment of the block's media file (seconds) to the time inside the block (seconds,
    // negative for a moment before the block's cut); -1 when the block has no such mapping. By
    // default the block's speed attribute maps (its cut, speed and direction); setting null puts
    // that back.
    using FileTimeMapping = double (*)(BlockResource* block, double fileTimeSec);

    // Duration and title come from the resource; the block registers as its user.
    explicit BlockResource(Resource* resource);
    // Same resource (registered again); the attribute is a clone without listeners.
    BlockResource(const BlockResource& other);
    ~BlockResource() override;

    virtual BlockResource* Clone() const = 0;
    void Clear() override;
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;

    Resource* GetResource() const { return resource_; }
    void SetResource(Resource* resource) { resource_ = resource; }
    ObjectAttribute* GetAttribute() const { return attribute_; }
    void SetAttribute(ObjectAttribute* attribute) { attribute_ = attribute; }

    // Creates the attribute when missing and makes this block its only listener and its owner.
    bool InitAttribute();
    bool CanAdjustSpeed() const;
    // Switches to another resource and attribute; the old attribute stays with the caller.
    void ChangeResource(Resource* resource, ObjectAttribute* attribute);
    void CopyAttributeFrom(const ObjectAttribute* attribute);
    // The attribute's listener: follows its duration and turns its flags into block events.
    void OnAttributeChanged(uint64_t flags);
    // Every media marker (a resource bookmark with its media moment) moves to where the block now
    // shows that moment: after a speed change, a reverse or a trim.
    void FollowBookmarkFileTimes();
    void SyncAttributeDuration(double durationMs);

    static void SetFileTimeMapping(FileTimeMapping mapping);
    static FileTimeMapping GetFileTimeMapping();

    // Maps a time inside the block (seconds from its start) to the moment of its media file
    // (seconds); negative when the block has no such mapping. By default the block's speed
    // attribute maps; setting null puts that back.
    using TimelineTimeMapping = double (*)(BlockResource* block, double blockTimeSec);
    static void SetTimelineTimeMapping(TimelineTimeMapping mapping);
    static TimelineTimeMapping GetTimelineTimeMapping();

private:
    static void AttributeListenerCallback(void* user, uint64_t flags);
    void DeleteAttribute();
    void UpdateTrackLength();

    ObjectAttribute* attribute_ = nullptr;
    Resource* resource_ = nullptr;
    // The stored "attribute" of a block whose resource gave none (its file is missing): written
    // back unchanged, so nothing the project held is lost.
    std::shared_ptr<const rapidjson::Document> storedAttribute_;
};
