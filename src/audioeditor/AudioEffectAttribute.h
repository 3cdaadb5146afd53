#pragma once
// The attribute of an audio-effect item: owns one effect instance. It has no duration, cuts,
// speed or saved form; its editor is the effect's own panel.

#include "attr/ObjectAttribute.h"

class AudioEffect;

class AudioEffectAttribute : public ObjectAttribute {
public:
    // Takes ownership of `effect` (may be null).
    explicit AudioEffectAttribute(AudioEffect* effect, Resource* resource = nullptr);
    ~AudioEffectAttribute() override;

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;
    bool Init() override { return true; }
    double GetDuration() override { return 0.0; }
    bool Cut(double /*startDeltaSec*/, double /*endDeltaSec*/) override { return false; }
    void StartCutLimit(double& /*minimumSec*/, double& /*maximumSec*/) override {}
    void EndCutLimit(double& /*minimumSec*/, double& /*maximumSec*/) override {}
    bool SetPlayDuration(double /*seconds*/) override { return false; }
    ObjectAttribute* Clone() override { return nullptr; }
    void CopyFrom(const ObjectAttribute* /*other*/) override {}
    // A new panel of the effect (a QWidget*, owned by the caller), or null.
    void* GetUI() override;
    bool CanAdjustSpeed() override { return false; }
    bool CanDrag() override { return false; }

    AudioEffect* effect;
};
