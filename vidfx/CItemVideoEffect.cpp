/*
 * Keeps the duration of one use of an effect and answers questions about the effect by asking its
 * filter, with empty or zero answers when there is none. Timing changes go out through
 * NotifyListeners, while a timeline refresh goes through the single registered callback. The
 * filter is not owned and has to outlive the item.
 */
#include "CItemVideoEffect.h"

#include <cmath>

#include "CVideoEffectFilter.h"

namespace {

constexpr double kMinimumSec = 0.04;  // an item keeps at least one frame at 25 fps

}  // namespace

CItemVideoEffect::CItemVideoEffect(CVideoEffectFilter* filter) : filter_(filter) {
    if (filter_ != nullptr) {
        durationSec_ = filter_->getDefaultDuration();
    }
}

CItemVideoEffect::~CItemVideoEffect() = default;

// A positive startCutSec shortens the item and a positive endCutSec lengthens it: 5 s cut by 1 and
// -1 becomes 3 s. Values are applied as given, so the two limit functions are to be asked first;
// each assumes that the other edge stays put.
bool CItemVideoEffect::Cut(double startCutSec, double endCutSec) {
    durationSec_ = durationSec_ - startCutSec + endCutSec;
    NotifyListeners(ATTRIBUTE_CHANGE_TIMING);
    return true;
}

// A 5 s item can lose up to 4.96 s at its start.
void CItemVideoEffect::StartCutLimit(double& minimumSec, double& maximumSec) {
    minimumSec = -2147483648.0;
    maximumSec = durationSec_ - kMinimumSec;
}

void CItemVideoEffect::EndCutLimit(double& minimumSec, double& maximumSec) {
    minimumSec = kMinimumSec - durationSec_;
    maximumSec = 2147483647.0;
}

bool CItemVideoEffect::SetPlayDuration(double seconds) {
    setDuration(seconds);
    return true;
}

void CItemVideoEffect::setDuration(double seconds) {
    durationSec_ = seconds;
    NotifyListeners(ATTRIBUTE_CHANGE_TIMING);
}

void CItemVideoEffect::CopyFrom(const ObjectAttribute* other) {
    const auto* item = dynamic_cast<const CItemVideoEffect*>(other);
    if (item == nullptr) {
        return;
    }
    const double before = durationSec_;
    durationSec_ = item->durationSec_;
    copy(item);
    // Comes last, so listeners find the duration and the values already copied; differences under
    // a microsecond count as none.
    if (std::fabs(durationSec_ - before) >= 0.000001) {
        NotifyListeners(ATTRIBUTE_CHANGE_TIMING);
    }
}

void* CItemVideoEffect::GetUI() { return filter_ != nullptr ? filter_->GetUI() : nullptr; }

// Holds one callback: a later registration replaces it, and a null func switches refreshing off.
void CItemVideoEffect::registerTimelineRefreshEvent(void* user, RefreshFunc func) {
    refreshUser_ = user;
    refreshFunc_ = func;
}

std::string CItemVideoEffect::getEffectId() { return filter_ != nullptr ? filter_->getId() : std::string(); }

int32_t CItemVideoEffect::getType() { return filter_ != nullptr ? filter_->getType() : 0; }

std::string CItemVideoEffect::getEffectName() { return filter_ != nullptr ? filter_->getName() : std::string(); }

std::string CItemVideoEffect::getEffectDescribe() {
    return filter_ != nullptr ? filter_->getDescribe() : std::string();
}

std::string CItemVideoEffect::getMixDescription() {
    return filter_ != nullptr ? filter_->getMixDescription() : std::string();
}

int CItemVideoEffect::getAttachedFrameCount() { return filter_ != nullptr ? filter_->getAttachedFrameCount() : 0; }

void CItemVideoEffect::RefreshTiemLine() {
    if (refreshFunc_ != nullptr) {
        refreshFunc_(refreshUser_);
    }
}
