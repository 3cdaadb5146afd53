#pragma once
// Base of every per-block attribute set (media, subtitle, effect, audio-effect attributes).
// Durations, cuts and limits are in seconds. The owning block listens to changes.

#include <cstdint>
#include <memory>
#include <vector>

#include "attr/AttributeListener.h"
#include "base/CDataPersistence.h"

class GraphicItem;
class Resource;

class ObjectAttribute : public CDataPersistence {
public:
    explicit ObjectAttribute(Resource* resource);
    ~ObjectAttribute() override;

    // The base writes an empty object and reads anything as success.
    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;

    virtual bool Init() = 0;
    virtual double GetDuration() = 0;
    // startDelta > 0 shortens the clip at its start; endDelta > 0 lengthens it at its end.
    virtual bool Cut(double startDeltaSec, double endDeltaSec) = 0;
    virtual void StartCutLimit(double& minimumSec, double& maximumSec) = 0;
    virtual void EndCutLimit(double& minimumSec, double& maximumSec) = 0;
    virtual bool SetPlayDuration(double seconds);
    // A new attribute with the same settings; the caller owns it.
    virtual ObjectAttribute* Clone() = 0;
    virtual void CopyFrom(const ObjectAttribute* other) = 0;
    // The inspector editor for this attribute (opaque, not owned).
    virtual void* GetUI() = 0;
    virtual bool CanAdjustSpeed() = 0;
    virtual bool CanDrag();

    void AddListener(AttributeListener::Callback callback, void* user);
    void ClearListeners();
    size_t GetListenerCount() const { return listeners_.size(); }

    Resource* GetResource() const { return resource_; }
    GraphicItem* GetOwner() const { return owner_; }
    void SetOwner(GraphicItem* owner) { owner_ = owner; }
    // While kept, the owning block does not delete the attribute.
    bool IsKept() const { return kept_; }
    void SetKept(bool kept) { kept_ = kept; }
    // Set while a player holds the attribute: the owning block then leaves its end of life to the
    // player.
    bool IsHeldByPlayer() const { return heldByPlayer_; }
    void SetHeldByPlayer(bool held) { heldByPlayer_ = held; }

protected:
    // Copies resource, owner and the listener records; kept starts false.
    ObjectAttribute(const ObjectAttribute& other);
    ObjectAttribute& operator=(const ObjectAttribute&) = delete;

    // Calls every listener in the order they were added.
    void NotifyListeners(uint64_t flags);

private:
    Resource* resource_ = nullptr;
    GraphicItem* owner_ = nullptr;
    std::vector<std::unique_ptr<AttributeListener>> listeners_;
    bool kept_ = false;
    bool heldByPlayer_ = false;
};
