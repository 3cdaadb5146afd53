/*
 * Declares an attribute whose whole own state is one length in seconds, which the trimming,
 * copying and JSON methods share. It has no UI object and refuses speed changes.
 */
#pragma once
// The demo clip's attribute: a played duration and a trim window, persisted as JSON.

#include "attr/ObjectAttribute.h"

class DemoAttribute : public ObjectAttribute {
public:
    DemoAttribute(Resource* resource, double durationSec);

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;

    bool Init() override { return true; }
    double GetDuration() override { return durationSec_; }
    bool Cut(double startDeltaSec, double endDeltaSec) override;
    void StartCutLimit(double& minimumSec, double& maximumSec) override;
    void EndCutLimit(double& minimumSec, double& maximumSec) override;
    ObjectAttribute* Clone() override { return new DemoAttribute(*this); }
    void CopyFrom(const ObjectAttribute* other) override;
    void* GetUI() override { return nullptr; }
    bool CanAdjustSpeed() override { return false; }

private:
    // Private, so code outside the class copies through Clone, which returns a new heap object as
    // a raw pointer that the caller receives.
    DemoAttribute(const DemoAttribute& other) = default;

    double durationSec_ = 0.0;
};
