/*
 * Keeps the six durations of a clip's speed model, guards them with one mutex, and stores and
 * reloads them as JSON. Methods ending in Locked expect the caller to hold that mutex, while the
 * public methods here take it themselves, so one must not be called with it held. Operations on
 * two models lock both mutexes together. The curve and speed hooks have neutral defaults, which
 * derived models override when they have a speed to change.
 */
#include "attr/BaseSpeed.h"

#include <algorithm>
#include <cmath>

#include "base/CLog.h"

namespace {

// The order matches the fields of Durations, file values first and handled values last;
// ReadDurations picks the bound from the index. The spelling is part of the stored format: a
// renamed key would count as absent when older data is read.
const char* const kDurationKeys[6] = {"fileTotalDuration",    "fileCuttedStart",    "fileCuttedDuration",
                                      "handledTotalDuration", "handledCuttedStart", "handledCuttedDuration"};
// Cuts are taken within 1e-4 s of their limits, so a stored value may lie that much outside them.
constexpr double kDurationToleranceSec = 1e-3;

}  // namespace

// The other members copy fileTotalDuration_, which works because it is declared first and so
// initialised first. Both starts stay 0, which describes an untrimmed clip at normal speed.
BaseSpeed::BaseSpeed(double durationSec)
    : fileTotalDuration_(BoundedFileDuration(durationSec)),
      fileCuttedDuration_(fileTotalDuration_),
      handledTotalDuration_(fileTotalDuration_),
      handledCuttedDuration_(fileTotalDuration_) {}

double BaseSpeed::BoundedFileDuration(double durationSec) {
    if (durationSec >= 0.0 && durationSec <= kMaxFileDurationSec) {
        return durationSec;
    }
    // Not-a-number fails every comparison and ends up as 0, as does -1; 90000 s is held to 86400
    // s.
    const double bounded = durationSec > kMaxFileDurationSec ? kMaxFileDurationSec : 0.0;
    FW_LOG(LOG_WARN, "speed model: a file of %g s is held to %g s", durationSec, bounded);
    return bounded;
}

BaseSpeed::Durations BaseSpeed::DurationsLocked() const {
    return Durations{fileTotalDuration_,    fileCuttedStart_,    fileCuttedDuration_,
                     handledTotalDuration_, handledCuttedStart_, handledCuttedDuration_};
}

void BaseSpeed::SetDurationsLocked(const Durations& d) {
    fileTotalDuration_ = d.fileTotal;
    fileCuttedStart_ = d.fileCuttedStart;
    fileCuttedDuration_ = d.fileCuttedDuration;
    handledTotalDuration_ = d.handledTotal;
    handledCuttedStart_ = d.handledCuttedStart;
    handledCuttedDuration_ = d.handledCuttedDuration;
}

// The trim survives, as the cut is taken from the file side: handled values of 5, 1 and 2.5 s for
// a file of 10 s cut at 2 s for 5 s become 10, 2 and 5 s.
void BaseSpeed::ResetHandledLocked() {
    handledTotalDuration_ = fileTotalDuration_;
    handledCuttedStart_ = fileCuttedStart_;
    handledCuttedDuration_ = fileCuttedDuration_;
}

void BaseSpeed::CopyFrom(const BaseSpeed& other) {
    // Locking the same mutex twice below would be undefined behaviour.
    if (&other == this) {
        return;
    }
    // scoped_lock takes both mutexes without deadlock, even when two threads copy between the same
    // models in opposite directions.
    std::scoped_lock lock(mutex_, other.mutex_);
    SetDurationsLocked(other.DurationsLocked());
}

void BaseSpeed::reset() {
    std::lock_guard lock(mutex_);
    ResetHandledLocked();
}

void BaseSpeed::setConstantSpeed(double, const CubicCurve*) {}

bool BaseSpeed::isDifferent(const BaseSpeed& other) const {
    if (&other == this) {
        return false;
    }
    // Both sets are copied under the locks, which are released before isCurveDifferent runs.
    // std::mutex is not recursive, so an override that locks the models again would otherwise
    // hang. The values are compared exactly, so a rounding difference counts as a change.
    Durations a;
    Durations b;
    {
        std::scoped_lock lock(mutex_, other.mutex_);
        a = DurationsLocked();
        b = other.DurationsLocked();
    }
    if (a.fileTotal != b.fileTotal || a.fileCuttedStart != b.fileCuttedStart ||
        a.fileCuttedDuration != b.fileCuttedDuration || a.handledTotal != b.handledTotal ||
        a.handledCuttedStart != b.handledCuttedStart || a.handledCuttedDuration != b.handledCuttedDuration) {
        return true;
    }
    return isCurveDifferent(other);
}

bool BaseSpeed::isCurveDifferent(const BaseSpeed&) const {
    return false;
}

CubicCurve* BaseSpeed::cloneCurve() const {
    return nullptr;
}

void BaseSpeed::reverse() {}

void BaseSpeed::setCachedNode(double) {}

bool BaseSpeed::WithinLimit(double value, double minValue, double maxValue) {
    return minValue - value < 1e-4 && value - maxValue < 1e-4;
}

rapidjson::Value BaseSpeed::SerializeDurationsLocked(rapidjson::Document& document) const {
    auto& alloc = document.GetAllocator();
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("version", 0, alloc);
    const double values[6] = {fileTotalDuration_,    fileCuttedStart_,    fileCuttedDuration_,
                              handledTotalDuration_, handledCuttedStart_, handledCuttedDuration_};
    for (int i = 0; i < 6; ++i) {
        // StringRef stores the pointer without copying the text, which is valid because the keys
        // have static storage.
        object.AddMember(rapidjson::StringRef(kDurationKeys[i]), values[i], alloc);
    }
    return object;
}

rapidjson::Value BaseSpeed::Serialization(rapidjson::Document& document) const {
    std::lock_guard lock(mutex_);
    return SerializeDurationsLocked(document);
}

bool BaseSpeed::ReadDurations(const rapidjson::Value& value, const Durations& current, Durations& out,
                              double maxFileSec) {
    if (!value.IsObject()) {
        return false;
    }
    // Callers can tighten the file bound but not raise it above a day.
    maxFileSec = std::min(maxFileSec, kMaxFileDurationSec);
    double values[6] = {current.fileTotal,    current.fileCuttedStart,    current.fileCuttedDuration,
                        current.handledTotal, current.handledCuttedStart, current.handledCuttedDuration};
    for (int i = 0; i < 6; ++i) {
        const auto member = value.FindMember(kDurationKeys[i]);
        if (member == value.MemberEnd()) {
            continue;  // an absent member keeps the current value
        }
        if (!member->value.IsNumber() || !std::isfinite(member->value.GetDouble())) {
            return false;
        }
        const double bound = i < 3 ? maxFileSec : kMaxHandledDurationSec;
        const double stored = member->value.GetDouble();
        // A value inside the tolerance is kept as stored, not clamped, so a start of -0.0005 s is
        // taken over as it is.
        if (stored < -kDurationToleranceSec || stored > bound + kDurationToleranceSec) {
            FW_LOG(LOG_ERROR, "speed model refused: stored \"%s\" of %g s lies outside 0 .. %g s",
                   kDurationKeys[i], stored, bound);
            return false;
        }
        values[i] = stored;
    }
    // Written only after the six values have passed, so a refusal leaves out untouched.
    out = Durations{values[0], values[1], values[2], values[3], values[4], values[5]};
    return true;
}

int BaseSpeed::Deserialization(const rapidjson::Value& value) {
    std::lock_guard lock(mutex_);
    // Reading into a local copy keeps the model unchanged when a value is refused; the lock spans
    // the read of the current values and the write of the new ones.
    Durations loaded;
    if (!ReadDurations(value, DurationsLocked(), loaded)) {
        return -1;
    }
    SetDurationsLocked(loaded);
    return 0;
}
