/*
 * Keeps a library entry for one effect or transition, whose attributes are built by a maker
 * function handed in later. The duration is atomic and the maker sits behind a mutex, so both can
 * be replaced while other threads use them.
 */
#include "resource/VideoEffectResource.h"

#include <cmath>
#include <utility>

#include "base/CLog.h"

namespace {

// Shorter than this is no duration at all.
constexpr double kShortestDurationSec = 0.000001;

}  // namespace

VideoEffectResource::VideoEffectResource(const std::string& id, const std::string& name,
                                         const std::string& describe, const std::string& imagePath,
                                         const std::string& typeName, double defaultDurationSec)
    : EffectResource(id.c_str()), durationSec_(defaultDurationSec), defaultDurationSec_(defaultDurationSec) {
    SetTitle(name);
    SetDescribe(describe);
    SetImage(imagePath);
    SetTypeName(typeName);
}

uint64_t VideoEffectResource::GetTypeid() const {
    if (GetTypeName() == kEffectTypeName) {
        return kEffectTypeId;
    }
    if (GetTypeName() == kTransitionTypeName) {
        return kTransitionTypeId;
    }
    return 0;
}

void VideoEffectResource::SetDefaultDuration(double seconds) {
    // An infinite value falls back to the default as well.
    durationSec_.store(std::isfinite(seconds) && seconds >= kShortestDurationSec ? seconds
                                                                                 : defaultDurationSec_);
}

void VideoEffectResource::SetAttributeMaker(AttributeMaker maker) {
    std::lock_guard lock(makerMutex_);
    maker_ = std::move(maker);
}

ObjectAttribute* VideoEffectResource::GetAttribute() {
    // The maker is copied under the lock and called after its release, so a slow maker, or one
    // that installs another maker, does not block on this mutex.
    AttributeMaker maker;
    {
        std::lock_guard lock(makerMutex_);
        maker = maker_;
    }
    if (!maker) {
        FW_LOG(LOG_WARN, "no effect library makes the effect %s", GetUuid().c_str());
        return nullptr;
    }
    return maker(GetUuid(), GetDuration());
}
