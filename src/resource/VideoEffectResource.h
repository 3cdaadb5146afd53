#pragma once
// The library entry of one video effect or transition: the effect's id is the uuid, its name the
// title. A new use of the entry lasts `GetDuration` seconds: the effect's own default until the
// application's default duration for effects or transitions is handed over (SetDefaultDuration).
//
// The attribute of a timeline block of the entry is made by the effect library that offers the
// effect; the library hands its maker to the entry. Without one (or for an id the library does
// not know) no attribute can be made.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "resource/EffectResource.h"

class VideoEffectResource : public EffectResource {
public:
    static constexpr uint64_t kEffectTypeId = 0xfc8246d4b3691273ULL;
    static constexpr uint64_t kTransitionTypeId = 0xc4f46b938baa7936ULL;
    static constexpr const char* kEffectTypeName = "VideoEffectResource";
    static constexpr const char* kTransitionTypeName = "VideoTransiResource";

    // A new attribute (owned by the caller) for a block of the effect `effectId` lasting
    // `durationSec`, or null when no loaded effect has that id.
    using AttributeMaker = std::function<ObjectAttribute*(const std::string& effectId, double durationSec)>;

    VideoEffectResource(const std::string& id, const std::string& name, const std::string& describe,
                        const std::string& imagePath, const std::string& typeName, double defaultDurationSec);

    // kEffectTypeId or kTransitionTypeId by the type name, 0 for any other name.
    uint64_t GetTypeid() const override;
    // The duration of new uses; a value below 0.000001 s (or not a number) restores the default.
    void SetDefaultDuration(double seconds) override;
    double GetDuration() override { return durationSec_.load(); }
    double GetDefaultDuration() const { return defaultDurationSec_; }
    ObjectAttribute* GetAttribute() override;

    void SetAttributeMaker(AttributeMaker maker);

private:
    std::atomic<double> durationSec_{0.0};
    double defaultDurationSec_ = 0.0;
    std::mutex makerMutex_;
    AttributeMaker maker_;
};
