#include "attr/BaseSpeed.h"

#include <cmath>

namespace {

const char* const kDurationKeys[6] = {"fileTotalDuration",    "fileCuttedStart",    "fileCuttedDuration",
                                      "handledTotalDuration", "handledCuttedStart", "handledCuttedDuration"};

}  // namespace

BaseSpeed::BaseSpeed(double durationSec)
    : fileTotalDuration_(durationSec),
      fileCuttedDuration_(durationSec),
      handledTotalDuration_(durationSec),
      handledCuttedDuration_(durationSec) {}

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

void BaseSpeed::ResetHandledLocked() {
    handledTotalDuration_ = fileTotalDuration_;
    handledCuttedStart_ = fileCuttedStart_;
    handledCuttedDuration_ = fileCuttedDuration_;
}

void BaseSpeed::CopyFrom(const BaseSpeed& other) {
    if (&other == this) {
        return;
    }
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
        object.AddMember(rapidjson::StringRef(kDurationKeys[i]), values[i], alloc);
    }
    return object;
}

rapidjson::Value BaseSpeed::Serialization(rapidjson::Document& document) const {
    std::lock_guard lock(mutex_);
    return SerializeDurationsLocked(document);
}

bool BaseSpeed::ReadDurations(const rapidjson::Value& value, const Durations& current, Durations& out) {
    if (!value.IsObject()) {
        return false;
    }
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
        values[i] = member->value.GetDouble();
    }
    out = Durations{values[0], values[1], values[2], values[3], values[4], values[5]};
    return true;
}

int BaseSpeed::Deserialization(const rapidjson::Value& value) {
    std::lock_guard lock(mutex_);
    Durations loaded;
    if (!ReadDurations(value, DurationsLocked(), loaded)) {
        return -1;
    }
    SetDurationsLocked(loaded);
    return 0;
}
