/*
 * Keeps one played length in seconds and carries it through JSON, trimming and copying.
 * Deserialization, Cut and CopyFrom write the field first and notify listeners afterwards, so a
 * listener that asks for the duration gets the new value.
 */
#include "DemoAttribute.h"

#include "base/JsonMember.h"

DemoAttribute::DemoAttribute(Resource* resource, double durationSec)
    : ObjectAttribute(resource), durationSec_(durationSec) {}

rapidjson::Value DemoAttribute::Serialization(rapidjson::Document& doc) {
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("version", 0, doc.GetAllocator());
    object.AddMember("duration", durationSec_, doc.GetAllocator());
    return object;
}

int DemoAttribute::Deserialization(const rapidjson::Value& value) {
    const rapidjson::Value* duration = FindJsonMember(value, "duration");
    // Missing, non-numeric, zero and negative durations are refused before the field is touched,
    // so a failed read keeps the old length and notifies nobody.
    if (duration == nullptr || !duration->IsNumber() || duration->GetDouble() <= 0.0) {
        return -1;
    }
    durationSec_ = duration->GetDouble();
    NotifyListeners(ATTRIBUTE_CHANGE_TIMING);
    return 0;
}

bool DemoAttribute::Cut(double startDeltaSec, double endDeltaSec) {
    // Both deltas move an edge along the time axis: 4.0 s with a start delta of 1.0 and an end
    // delta of -0.5 leaves 2.5 s.
    const double duration = durationSec_ - startDeltaSec + endDeltaSec;
    if (duration <= 0.0) {
        return false;
    }
    durationSec_ = duration;
    NotifyListeners(ATTRIBUTE_CHANGE_TIMING);
    return true;
}

void DemoAttribute::StartCutLimit(double& minimumSec, double& maximumSec) {
    minimumSec = 0.0;
    maximumSec = durationSec_;
}

void DemoAttribute::EndCutLimit(double& minimumSec, double& maximumSec) {
    minimumSec = -durationSec_;
    maximumSec = 0.0;
}

void DemoAttribute::CopyFrom(const ObjectAttribute* other) {
    // Null or another attribute type fails the cast, which leaves this object unchanged and sends
    // no notification.
    if (const auto* demo = dynamic_cast<const DemoAttribute*>(other)) {
        durationSec_ = demo->durationSec_;
        NotifyListeners(ATTRIBUTE_CHANGE_TIMING);
    }
}
