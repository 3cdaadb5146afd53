#include "attr/CSpeedAttribute.h"

#include <cmath>

#include "attr/BaseSpeed.h"
#include "attr/CubicSpeed.h"
#include "attr/PictureSpeed.h"
#include "attr/audiospeed/AudioSpeedRateInterpolate.h"
#include "attr/audiospeed/AudioSpeedTempoWrap.h"
#include "core/JsonMember.h"
#include "timeline/CubicBezierUtil.h"

namespace {

constexpr double kSpeedEpsilon = 1e-6;
constexpr double kCopyFrameRate = 25.0;

std::unique_ptr<BaseSpeed> makeModel(bool isPicture, double durationSec, double frameRate) {
    if (isPicture) {
        return std::make_unique<PictureSpeed>(durationSec);
    }
    return std::make_unique<CubicSpeed>(durationSec, frameRate);
}

}  // namespace

CSpeedAttribute::CSpeedAttribute(Resource* resource, bool isPicture, double durationSec, double frameRate)
    : ISpeedAttribute(resource), model_(makeModel(isPicture, durationSec, frameRate)) {}

CSpeedAttribute::CSpeedAttribute(const CSpeedAttribute& other)
    : ISpeedAttribute(other),
      model_(makeModel(other.model_->isPicture(), other.model_->getFileTotalDuration(), kCopyFrameRate)) {
    model_->CopyFrom(other.model_.get());
    extraSpeed.store(other.extraSpeed.load());
    reversePlay.store(other.reversePlay.load());
    audioSpeedRate.store(other.audioSpeedRate.load());
}

CSpeedAttribute::~CSpeedAttribute() {
    releaseAudioSpeedFilters();
}

CSpeedAttribute& CSpeedAttribute::operator=(const CSpeedAttribute& other) {
    if (this != &other) {
        CopyFrom(&other);
    }
    return *this;
}

void CSpeedAttribute::setCallbacks(ChangeCallback change, PermissionCallback permission,
                                   PreparationCallback preparation) {
    changeCallback = std::move(change);
    permissionCallback = std::move(permission);
    preparationCallback = std::move(preparation);
}

void CSpeedAttribute::announce(uint64_t flags) {
    if (changeCallback) {
        changeCallback(flags);
    }
}

bool CSpeedAttribute::lastsLongEnough() {
    return model_->getHandledCuttedDuration() / extraSpeed.load() >= kMinimumDurationSec;
}

rapidjson::Value CSpeedAttribute::Serialization(rapidjson::Document& doc) {
    auto& alloc = doc.GetAllocator();
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("version", 0, alloc);
    object.AddMember("reversePlay", reversePlay.load(), alloc);
    object.AddMember("Speed", model_->Serialization(doc), alloc);
    object.AddMember("extraSpeed", extraSpeed.load(), alloc);
    object.AddMember("audioSpeedRate", audioSpeedRate.load(), alloc);
    return object;
}

int CSpeedAttribute::Deserialization(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    if (const auto* reverse = FindJsonMember(value, "reversePlay"); reverse != nullptr && reverse->IsBool()) {
        reversePlay.store(reverse->GetBool());
    }
    if (const auto* speed = FindJsonMember(value, "Speed"); speed != nullptr) {
        model_->Deserialization(*speed);
    }
    // A factor that is not a positive number would stop or reverse time: it is ignored.
    if (const auto* extra = FindJsonMember(value, "extraSpeed"); extra != nullptr && extra->IsNumber() &&
                                                                 std::isfinite(extra->GetDouble()) &&
                                                                 extra->GetDouble() > 0.0) {
        extraSpeed.store(extra->GetDouble());
    }
    if (const auto* rate = FindJsonMember(value, "audioSpeedRate"); rate != nullptr && rate->IsBool()) {
        audioSpeedRate.store(rate->GetBool());
    }
    return 0;
}

double CSpeedAttribute::GetDuration() {
    return model_->getHandledCuttedDuration() / extraSpeed.load();
}

bool CSpeedAttribute::Cut(double startDeltaSec, double endDeltaSec) {
    const double before = GetDuration();
    const double after = before - startDeltaSec + endDeltaSec;
    // A cut that would leave less than the shortest clip, or that the model refuses, changes
    // nothing: no new factor, no announcement.
    if (!(after >= kMinimumDurationSec)) {
        return false;
    }
    const double factor = extraSpeed.load();
    if (!model_->Cut(startDeltaSec * factor, endDeltaSec * factor)) {
        return false;
    }
    if (model_->isPicture()) {
        static_cast<PictureSpeed*>(model_.get())->syncFileDurations();
    } else {
        extraSpeed.store(model_->getHandledCuttedDuration() / after);
    }
    announce(ATTRIBUTE_CHANGE_OTHER);
    return true;
}

void CSpeedAttribute::StartCutLimit(double& minimumSec, double& maximumSec) {
    model_->StartCutLimit(minimumSec, maximumSec);
    const double factor = extraSpeed.load();
    minimumSec /= factor;
    maximumSec /= factor;
}

void CSpeedAttribute::EndCutLimit(double& minimumSec, double& maximumSec) {
    model_->EndCutLimit(minimumSec, maximumSec);
    const double factor = extraSpeed.load();
    minimumSec /= factor;
    maximumSec /= factor;
}

bool CSpeedAttribute::SetPlayDuration(double seconds) {
    if (!(seconds > 0.0)) {
        return false;  // no length means no speed
    }
    if (model_->isPicture()) {
        model_->Cut(0.0, seconds - model_->getHandledCuttedDuration());
        static_cast<PictureSpeed*>(model_.get())->syncFileDurations();
    } else {
        extraSpeed.store(model_->getHandledCuttedDuration() / seconds);
    }
    announce(ATTRIBUTE_CHANGE_TIMING);
    return true;
}

ObjectAttribute* CSpeedAttribute::Clone() {
    return new CSpeedAttribute(*this);
}

void CSpeedAttribute::CopyFrom(const ObjectAttribute* other) {
    const auto* source = dynamic_cast<const CSpeedAttribute*>(other);
    if (source == nullptr || source == this) {
        return;
    }
    uint64_t code = ATTRIBUTE_CHANGE_TIMING;
    bool changed = true;
    if (source->extraSpeed.load() == extraSpeed.load() && source->reversePlay.load() == reversePlay.load() &&
        !model_->isCurveDifferent(source->model_.get())) {
        code = ATTRIBUTE_CHANGE_OTHER;
        changed = model_->isDifferent(source->model_.get());
    }
    model_->CopyFrom(source->model_.get());
    extraSpeed.store(source->extraSpeed.load());
    reversePlay.store(source->reversePlay.load());
    audioSpeedRate.store(source->audioSpeedRate.load());
    if (changed) {
        announce(code);
    }
}

bool CSpeedAttribute::setConstantSpeed(double speed) {
    if (std::fabs(speed - model_->constantSpeed()) < kSpeedEpsilon) {
        return false;
    }
    if (speed > 0.0) {
        model_->setConstantSpeed(speed, nullptr);
        announce(ATTRIBUTE_CHANGE_TIMING);
    }
    return lastsLongEnough();
}

CubicCurve* CSpeedAttribute::speedCurveCopy() {
    return model_->cloneCurve();
}

bool CSpeedAttribute::setSpeedCurve(const CubicCurve* curve) {
    model_->setConstantSpeed(-1.0, curve);
    announce(ATTRIBUTE_CHANGE_TIMING);
    return lastsLongEnough();
}

void CSpeedAttribute::releaseSpeedCurve(CubicCurve* curve) {
    FreeSpeedCurve(curve);
}

double CSpeedAttribute::clipTimeToFileTime(double clipSec, bool relative) {
    const double factor = extraSpeed.load();
    double t = clipSec;
    if (relative) {
        t += model_->getHandledCuttedStart() / factor;
    }
    double f = model_->playTimeToFileTime(t * factor);
    if (reversePlay.load()) {
        f = model_->getFileTotalDuration() - f;
    }
    return f;
}

double CSpeedAttribute::fileTimeToClipTime(double fileSec, bool relative) {
    const double factor = extraSpeed.load();
    double f = fileSec;
    if (reversePlay.load()) {
        f = model_->getFileTotalDuration() - f;
    }
    double t = model_->fileTimeToPlayTime(f, false) / factor;
    if (relative) {
        t -= model_->getHandledCuttedStart() / factor;
    }
    return t;
}

bool CSpeedAttribute::isSpeedChanged() {
    return std::fabs(model_->constantSpeed() * extraSpeed.load() - 1.0) >= kSpeedEpsilon;
}

void CSpeedAttribute::resetSpeed() {
    const bool changed = isSpeedChanged();
    extraSpeed.store(1.0);
    model_->reset();
    if (changed || model_->isPicture()) {
        announce(ATTRIBUTE_CHANGE_TIMING);
    }
}

bool CSpeedAttribute::setReversePlay(bool reverse, bool force) {
    if (reversePlay.load() == reverse) {
        return true;
    }
    if (permissionCallback && !permissionCallback()) {
        if (!force) {
            return false;
        }
        if (preparationCallback) {
            preparationCallback();
        }
    }
    model_->reverse();
    reversePlay.store(reverse);
    announce(ATTRIBUTE_CHANGE_TIMING);
    return true;
}

double CSpeedAttribute::speedRatio(bool withoutFactor) {
    const double ratio = model_->getFileCuttedDuration() / model_->getHandledCuttedDuration();
    return withoutFactor ? ratio : ratio * extraSpeed.load();
}

double CSpeedAttribute::durationInSpeedModel() {
    return model_->getHandledCuttedDuration();
}

double CSpeedAttribute::playDuration() {
    return model_->getHandledCuttedDuration() / extraSpeed.load();
}

double CSpeedAttribute::getFileTotalDuration() const {
    return model_->getFileTotalDuration();
}

double CSpeedAttribute::getFileCuttedStart() const {
    return model_->getFileCuttedStart();
}

double CSpeedAttribute::getFileCuttedDuration() const {
    return model_->getFileCuttedDuration();
}

double CSpeedAttribute::getHandledTotalDuration() const {
    return model_->getHandledTotalDuration() / extraSpeed.load();
}

double CSpeedAttribute::getHandledCuttedStart() const {
    return model_->getHandledCuttedStart() / extraSpeed.load();
}

double CSpeedAttribute::getHandledCuttedDuration() const {
    return model_->getHandledCuttedDuration() / extraSpeed.load();
}

double CSpeedAttribute::getConstantSpeed() const {
    return model_->constantSpeed() * extraSpeed.load();
}

bool CSpeedAttribute::isVariableSpeed() const {
    return model_->constantSpeed() < kSpeedEpsilon;
}

double CSpeedAttribute::playTimeToFileTime(double playSec) {
    return model_->playTimeToFileTime(playSec * extraSpeed.load());
}

double CSpeedAttribute::fileTimeToPlayTime(double fileSec, bool fromCachedNode) {
    return model_->fileTimeToPlayTime(fileSec, fromCachedNode) / extraSpeed.load();
}

void CSpeedAttribute::setCachedNode(double fileSec) {
    model_->setCachedNode(fileSec);
}

double CSpeedAttribute::nextSpeedSegment(double& nextFileSec, double fileSec) {
    return model_->speedAtFileTime(fileSec, &nextFileSec) * extraSpeed.load();
}

double CSpeedAttribute::mapReverseTime(double fileSec) const {
    return reversePlay.load() ? model_->getFileTotalDuration() - fileSec : fileSec;
}

double CSpeedAttribute::mapReverseRangeStart(double startSec, double endSec) const {
    return reversePlay.load() ? model_->getFileTotalDuration() - endSec : startSec;
}

AudioSpeedBasic* CSpeedAttribute::getAudioSpeedFilter() {
    if (audioSpeedRate.load()) {
        if (!rateFilter) {
            rateFilter = std::make_unique<AudioSpeedRateInterpolate>();
            rateFilter->setSpeedAttribute(this);
        }
        return rateFilter.get();
    }
    if (!tempoFilter) {
        tempoFilter = std::make_unique<AudioSpeedTempoWrap>();
        tempoFilter->setSpeedAttribute(this);
    }
    return tempoFilter.get();
}

void CSpeedAttribute::releaseAudioSpeedFilters() {
    tempoFilter.reset();
    rateFilter.reset();
}
