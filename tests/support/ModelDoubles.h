/*
 * Stands in for a media resource, its attribute and an effect resource, so model code can run
 * without real media. A fake media resource hands out attributes that start with its duration;
 * from then on each attribute keeps its own duration, which cuts and play-duration changes alter
 * and report to listeners. Tests steer the answers through public fields and read back what the
 * model asked for.
 */
#pragma once
// Test doubles for the model: a concrete resource and a media attribute with settable answers.

#include <cstdint>
#include <string>

#include "attr/MediaAttribute.h"
#include "resource/EffectResource.h"
#include "resource/Resource.h"

class FakeMediaAttribute : public MediaAttribute {
public:
    FakeMediaAttribute(Resource* resource, double durationSec)
        : MediaAttribute(resource), durationSec_(durationSec) {}
    // Clone goes through this copy, so a clone also takes over the cut limits, acceptCut and
    // cutCalls, whereas CopyFrom transfers just duration and label.
    FakeMediaAttribute(const FakeMediaAttribute& other) = default;

    bool Init() override { return true; }
    double GetDuration() override { return durationSec_; }
    // Both deltas are relative to the current ends: with 10 s, Cut(1, -2) leaves 10 + (-2 - 1) = 7
    // s. The limits reported below are not enforced here.
    bool Cut(double startDeltaSec, double endDeltaSec) override {
        // Counted before the refusal check, so refused cuts show up too.
        ++cutCalls;
        if (!acceptCut) {
            return false;
        }
        durationSec_ += endDeltaSec - startDeltaSec;
        NotifyListeners(ATTRIBUTE_CHANGE_TIMING);
        return true;
    }
    void StartCutLimit(double& minimumSec, double& maximumSec) override {
        minimumSec = startMinSec;
        maximumSec = startMaxSec;
    }
    void EndCutLimit(double& minimumSec, double& maximumSec) override {
        minimumSec = endMinSec;
        maximumSec = endMaxSec;
    }
    bool SetPlayDuration(double seconds) override {
        lastPlayDurationSec = seconds;
        durationSec_ = seconds;
        NotifyListeners(ATTRIBUTE_CHANGE_TIMING);
        return true;
    }
    ObjectAttribute* Clone() override { return new FakeMediaAttribute(*this); }
    // A null or foreign attribute fails the cast and changes nothing; listeners are not notified
    // either way.
    void CopyFrom(const ObjectAttribute* other) override {
        if (const auto* fake = dynamic_cast<const FakeMediaAttribute*>(other)) {
            durationSec_ = fake->durationSec_;
            label = fake->label;
        }
    }
    void* GetUI() override { return nullptr; }
    bool CanAdjustSpeed() override { return true; }

    bool setType(int type) override {
        type_ = type;
        return true;
    }
    int getType() override { return type_; }
    bool setVideoIndex(int) override { return true; }
    int getVideoIndex() override { return 0; }
    bool setVideoEnabled(bool) override { return true; }
    bool isVideoEnabled() override { return true; }
    bool setAudioIndex(int) override { return true; }
    int getAudioIndex() override { return -1; }
    bool setAudioEnabled(bool) override { return true; }
    bool isAudioEnabled() override { return false; }
    ObjectAttribute* getVideoAttribute() override { return nullptr; }
    ObjectAttribute* getAudioAttribute() override { return nullptr; }
    ObjectAttribute* getSpeedAttribute() override { return nullptr; }

    // Only the label is written, so a round trip does not restore the duration. Passing the
    // allocator copies the text into the document, which keeps the value valid after label
    // changes.
    rapidjson::Value Serialization(rapidjson::Document& doc) override {
        rapidjson::Value object(rapidjson::kObjectType);
        object.AddMember("label", rapidjson::Value(label.c_str(), doc.GetAllocator()), doc.GetAllocator());
        return object;
    }
    // The checks run before the assignment, so a rejected value returns -1 with the label
    // untouched.
    int Deserialization(const rapidjson::Value& value) override {
        if (!value.IsObject() || !value.HasMember("label") || !value["label"].IsString()) {
            return -1;
        }
        label = value["label"].GetString();
        return 0;
    }

    // Lets a test report a change as the real attributes do.
    void Announce(uint64_t flags) { NotifyListeners(flags); }
    // Changes the duration silently; follow with Announce when listeners should hear of it.
    void SetDurationSec(double seconds) { durationSec_ = seconds; }

    bool acceptCut = true;
    int cutCalls = 0;
    double startMinSec = 0.0;
    double startMaxSec = 0.0;
    double endMinSec = 0.0;
    double endMaxSec = 0.0;
    // Stays negative until SetPlayDuration is called.
    double lastPlayDurationSec = -1.0;
    std::string label = "fake";

private:
    double durationSec_ = 0.0;
    int type_ = 3;
};

class FakeResource : public Resource {
public:
    FakeResource(const char* uuid, double durationSec, const std::string& typeName = "FakeMediaResource",
                 uint64_t typeId = 0x1234)
        : Resource(uuid), durationSec_(durationSec), typeId_(typeId) {
        SetTypeName(typeName);
    }

    uint64_t GetTypeid() const override { return typeId_; }
    double GetDuration() override { return durationSec_; }
    // Each call allocates a new attribute and keeps no pointer to it, so releasing it falls to the
    // caller.
    ObjectAttribute* GetAttribute() override {
        if (!canMakeAttribute) {
            return nullptr;
        }
        return new FakeMediaAttribute(this, durationSec_);
    }

    bool canMakeAttribute = true;

private:
    double durationSec_ = 0.0;
    uint64_t typeId_ = 0;
};

class FakeEffectResource : public EffectResource {
public:
    explicit FakeEffectResource(const char* uuid) : EffectResource(uuid) { SetTypeName("FakeEffect"); }
    uint64_t GetTypeid() const override { return 0x5678; }
    double GetDuration() override { return 5.0; }
    ObjectAttribute* GetAttribute() override { return nullptr; }
};
