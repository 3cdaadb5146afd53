/*
 * Prepares new times for a clip from slider offsets or typed values and hands the result to the
 * property wrapper on apply. Slider moves start from the clip's current values, typed values from
 * the fields as last prepared. Both let the wrapper recalculate the three times together before
 * the fields are set. The tag and the time of the last apply decide what a later reload clears.
 */
#include "inspector/DurationPreparation.h"

#include <algorithm>
#include <chrono>

#include "bridge/PropertyMgrBaseWrapper.h"

namespace {

double SteadyNowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

DurationPreparation::DurationPreparation(std::function<double()> nowMs)
    : now_(nowMs ? std::move(nowMs) : std::function<double()>(&SteadyNowMs)) {}

double DurationPreparation::validateValue(double value, TLWRange range) {
    // The lower bound is applied last and so wins. With location 100 and length 400, 600 becomes
    // 500 and 50 becomes 100.
    return std::max(range.location, std::min(value, range.location + range.length));
}

void DurationPreparation::setFields(double s, double e, double d) {
    fields_ = {s, e, d};
}

void DurationPreparation::reload() {
    for (int row = 0; row < 3; ++row) {
        enabled_[static_cast<size_t>(row)] = wrapper_ != nullptr && wrapper_->enabledForTimeField(row);
        clip_[static_cast<size_t>(row)] = wrapper_ != nullptr ? wrapper_->timeValueForField(row) : 0.0;
        resets_[static_cast<size_t>(row)] = wrapper_ != nullptr && wrapper_->canResetTimeField(row);
    }
    modified_ = wrapper_ != nullptr && wrapper_->testChanges(PROPERTY_TEST_DURATION);
    // After an apply at 1000 ms, a reload at 1050 keeps the offsets and one at 1051 clears them.
    // The very low initial applyTime_ makes a slider move that was never applied count as stale.
    const bool staleSlider = tag_ == kTagSlider && now_() - applyTime_ > kKeepSlidersMs;
    if (tag_ == kTagIdle || staleSlider) {
        sliders_ = {};
        triangles_ = {};
        green_ = {};
    }
    setFields(clip_[0], clip_[1], clip_[2]);
}

void DurationPreparation::reloadOutside() {
    // The tag must be idle before reload() runs, since reload() decides by it whether to clear the
    // offsets.
    tag_ = kTagIdle;
    applyEnabled_ = false;
    reload();
}

void DurationPreparation::sliderMoved(int row, double offset) {
    tag_ = kTagSlider;
    applyEnabled_ = true;
    if (wrapper_ == nullptr) {
        return;
    }
    if (row >= kStart && row <= kDuration) {
        sliders_[static_cast<size_t>(row)] = offset;
    }
    const double s0 = wrapper_->timeValueForField(kStart);
    const double e0 = wrapper_->timeValueForField(kEnd);
    const double d0 = wrapper_->timeValueForField(kDuration);
    const TLWRange r0 = wrapper_->timeRangeForField(kStart);
    const TLWRange r1 = wrapper_->timeRangeForField(kEnd);
    const TLWRange r2 = wrapper_->timeRangeForField(kDuration);
    double s = s0;
    double e = e0;
    double d = d0;
    int changing = kStart;
    switch (row) {
        case kStart:
            s = validateValue(s0 + sliders_[0], r0);
            green_[0] = !(s == s0 && sliders_[0] == 0.0);
            green_[2] = !(s == s0 && sliders_[2] == 0.0);
            changing = kStart;
            break;
        case kEnd:
            // The end and duration sliders add up: a clip end of 5000 with offsets 200 and 300
            // gives 5500, then clamped. Starting from e0 and not from the field keeps repeated
            // moves from accumulating.
            e = validateValue(e0 + sliders_[1] + sliders_[2], r1);
            green_[1] = !(e == e0 && sliders_[1] == 0.0);
            green_[2] = !(e == e0 && sliders_[2] == 0.0);
            changing = kEnd;
            break;
        case kDuration:
            d = validateValue(d0 + sliders_[2] + sliders_[1], r2);
            green_[2] = !(d == d0 && sliders_[2] == 0.0);
            green_[1] = !(d == d0 && sliders_[1] == 0.0);
            changing = kDuration;
            break;
        default: break;
    }
    wrapper_->recalculateTimeFieldValue(&s, &e, &d, changing);
    setFields(s, e, d);
}

void DurationPreparation::typed(int row, double value) {
    tag_ = kTagTyped;
    applyEnabled_ = true;
    if (wrapper_ == nullptr) {
        return;
    }
    const TLWRange r0 = wrapper_->timeRangeForField(kStart);
    const TLWRange r1 = wrapper_->timeRangeForField(kEnd);
    const TLWRange r2 = wrapper_->timeRangeForField(kDuration);
    const double m = minDuration_;
    double s = fields_[0];
    double e = fields_[1];
    double d = fields_[2];
    double v = value;
    int changing = kStart;
    switch (row) {
        case kStart: {
            // At most e − m, inside R0.
            const double high = std::min(r0.location + r0.length, e - m);
            // With the end at 3000 and a minimum of 100, a typed 2950 becomes 2900.
            v = std::max(r0.location, std::min(v, high));
            s = v;
            green_[0] = true;
            green_[2] = true;
            changing = kStart;
            break;
        }
        case kEnd: {
            // At least s + m, inside R1.
            const double low = std::max(s + m, r1.location);
            v = std::min(std::max(v, low), r1.location + r1.length);
            // Repeated so that the minimum length wins when the range ends below low.
            v = std::max(v, low);
            e = v;
            green_[1] = true;
            green_[2] = true;
            changing = kEnd;
            break;
        }
        case kDuration:
            v = validateValue(v, r2);
            d = v;
            green_[2] = true;
            green_[1] = true;
            changing = kDuration;
            break;
        default: break;
    }
    wrapper_->recalculateTimeFieldValue(&s, &e, &d, changing);
    sliders_ = {};
    setFields(s, e, d);
}

void DurationPreparation::apply() {
    // The time and the offsets are taken before the wrapper call, so a reload during that call
    // finds the new time and cannot wipe the noted offsets.
    applyTime_ = now_();
    applyEnabled_ = false;
    const std::array<double, 3> noted = sliders_;
    if (wrapper_ != nullptr) {
        wrapper_->applyClipTimeChange(fields_[0], fields_[2]);
    }
    triangles_ = noted;
}

void DurationPreparation::resetRow(int row) {
    if (wrapper_ != nullptr && row >= kStart && row <= kDuration) {
        // The prepared fields are left alone; the restored time appears with the next reload.
        wrapper_->resetTimeField(row);
    }
}
