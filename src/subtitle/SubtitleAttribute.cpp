/*
 * Forwards calls on a clip's subtitle attribute to the one implementation chosen at construction
 * and tells listeners about trims and rotation changes. The implementation is changed first and
 * the listeners are called afterwards, so one that reads the attribute back meets the new state.
 * Copying goes through the implementation's Clone, and the new attribute owns the result.
 */
#include "subtitle/SubtitleAttribute.h"

#include <cmath>

#include "base/CLog.h"
#include "resource/SubtitleResource.h"
#include "resource/TextEffectConfig.h"
#include "subtitle/AssAttributeImpl.h"
#include "subtitle/MarkAttributeImpl.h"

namespace {

// A rotation change smaller than this is rounding, not an edit.
constexpr float kAngleEpsilon = 0.0002f;

// A null config selects the ASS implementation, which receives that null.
std::unique_ptr<SubtitleAttributeBase> makeImplementation(SubtitleResource* resource,
                                                          const TextEffectConfig* config) {
    if (config != nullptr && config->IsEditor()) {
        return std::make_unique<MarkAttributeImpl>(resource, config);
    }
    return std::make_unique<AssAttributeImpl>(resource, config);
}

}  // namespace

SubtitleAttribute::SubtitleAttribute(SubtitleResource* resource, const TextEffectConfig* config)
    : ObjectAttribute(resource), impl_(makeImplementation(resource, config)) {}

SubtitleAttribute::SubtitleAttribute(Resource* resource, const std::string& path)
    : ObjectAttribute(resource), impl_(std::make_unique<AssAttributeImpl>(resource, path)) {}

SubtitleAttribute::SubtitleAttribute(Resource* resource,
                                     std::unique_ptr<SubtitleAttributeBase> implementation)
    : ObjectAttribute(resource), impl_(std::move(implementation)) {}

SubtitleAttribute::SubtitleAttribute(const SubtitleAttribute& other)
    : ObjectAttribute(other), impl_(other.impl_->Clone()) {}

SubtitleAttribute::~SubtitleAttribute() {
    impl_.reset();  // the implementation goes before the listener records
}

rapidjson::Value SubtitleAttribute::Serialization(rapidjson::Document& doc) {
    return impl_->Serialization(doc);
}

int SubtitleAttribute::Deserialization(const rapidjson::Value& value) {
    return impl_->Deserialization(value);
}

bool SubtitleAttribute::Init() {
    return impl_->Init();
}

double SubtitleAttribute::GetDuration() {
    return impl_->GetDuration();
}

bool SubtitleAttribute::Cut(double startDeltaSec, double endDeltaSec) {
    // The implementation's result picks the notification: 2 when more than the timing changed, 1
    // for timing alone. Zero or a negative value notifies nobody and returns false.
    const int result = impl_->Cut(startDeltaSec, endDeltaSec);
    if (result == 2) {
        NotifyListeners(ATTRIBUTE_CHANGE_OTHER);  // the animations were shortened too
    } else if (result == 1) {
        NotifyListeners(ATTRIBUTE_CHANGE_TIMING);
    }
    return result > 0;
}

void SubtitleAttribute::StartCutLimit(double& minimumSec, double& maximumSec) {
    impl_->StartCutLimit(&minimumSec, &maximumSec);
}

void SubtitleAttribute::EndCutLimit(double& minimumSec, double& maximumSec) {
    impl_->EndCutLimit(&minimumSec, &maximumSec);
}

bool SubtitleAttribute::SetPlayDuration(double /*seconds*/) {
    return false;
}

ObjectAttribute* SubtitleAttribute::Clone() {
    return new SubtitleAttribute(*this);
}

void SubtitleAttribute::CopyFrom(const ObjectAttribute* other) {
    // The cast gives null for a null pointer as well as for another kind. Copying from itself is
    // skipped, and this method sends no notification.
    const auto* source = dynamic_cast<const SubtitleAttribute*>(other);
    if (source == nullptr) {
        FW_LOG(LOG_ERROR, "subtitle attribute: cannot copy from an attribute of another kind");
        return;
    }
    if (source != this) {
        impl_->CopyFrom(source->impl_.get());
    }
}

void* SubtitleAttribute::GetUI() {
    return impl_->GetUI();
}

bool SubtitleAttribute::CanDrag() {
    return impl_->CanDrag();
}

void SubtitleAttribute::notifyOnAngleChange(float before, float after) {
    // A plain difference with no wrap-around: 10 to 10.0001 stays silent, while 0 to 360 notifies.
    if (std::fabs(after - before) > kAngleEpsilon) {
        NotifyListeners(ATTRIBUTE_CHANGE_OTHER);
    }
}

void SubtitleAttribute::setFrameNotify(const SubtitleFrame& frame) {
    // An ASS document has no rotation of its own: its frame changes never notify.
    const float before = impl_->propertyType() == 2 ? impl_->angle() : frame.angle;
    // The old angle has to be read before this call replaces it. For property types other than 2
    // it was set to frame.angle, so the difference is 0.
    impl_->setFrame(frame);
    notifyOnAngleChange(before, frame.angle);
}

void SubtitleAttribute::setAngleNotify(float degrees) {
    // Read before setAngle overwrites it. The comparison uses the requested angle, not one read
    // back from the implementation.
    const float before = impl_->angle();
    impl_->setAngle(degrees);
    notifyOnAngleChange(before, degrees);
}

std::pair<float, float> SubtitleAttribute::setZoomFrame(const float* rect, int phase) {
    // Preset to 1, so an implementation that writes no factors reports no scaling.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // rect must hold four floats; null becomes an all-zero rectangle, and the phase is still
    // forwarded.
    const SubtitleRect r =
        rect != nullptr ? SubtitleRect{rect[0], rect[1], rect[2], rect[3]} : SubtitleRect{};
    impl_->setZoomFrame(r, phase, &scaleX, &scaleY);
    return {scaleX, scaleY};
}

bool SubtitleAttribute::hitTest(const float* point, SubtitleFrame* frame) {
    // point must hold two floats and is not tested for null, whereas frame may be null. On a miss,
    // frame is left untouched.
    if (!impl_->hitTest(point[0], point[1])) {
        return false;
    }
    if (frame != nullptr) {
        *frame = impl_->frame();
    }
    return true;
}
