/*
 * Keeps the timing of one clip: it converts between seconds on the clip, in the speed model and in
 * the source file, and applies the edits behind those conversions. Clip time times extraSpeed
 * gives model time, which the model turns into file time. A speed edit or a cut changes the model
 * or the factor first, then refreshDurations copies the model's lengths into the atomics, and only
 * then does announce tell the listener, which may read the new lengths at once. Reverse play is a
 * mirror at the file's total length. A copy carries the speed settings but neither the callbacks
 * nor the audio filters.
 */
#include "attr/CSpeedAttribute.h"

#include <cmath>

#include "attr/BaseSpeed.h"
#include "attr/CubicSpeed.h"
#include "attr/PictureSpeed.h"
#include "attr/audiospeed/AudioSpeedRateInterpolate.h"
#include "attr/audiospeed/AudioSpeedTempoWrap.h"
#include "base/JsonMember.h"
#include "attr/CubicBezierUtil.h"

namespace {

constexpr double kSpeedEpsilon = 1e-6;
constexpr double kCopyFrameRate = 25.0;
// Rounding room when a cut lands exactly on the shortest length.
constexpr double kLengthToleranceSec = 1e-9;

// The class chosen here is what later permits the static_cast to PictureSpeed in Cut and
// SetPlayDuration, so isPicture() must be true for that class alone.
std::unique_ptr<BaseSpeed> makeModel(bool isPicture, double durationSec, double frameRate) {
    if (isPicture) {
        return std::make_unique<PictureSpeed>(durationSec);
    }
    return std::make_unique<CubicSpeed>(durationSec, static_cast<float>(frameRate));
}

}  // namespace

CSpeedAttribute::CSpeedAttribute(Resource* resource, bool isPicture, double durationSec, double frameRate)
    : ISpeedAttribute(resource), model_(makeModel(isPicture, durationSec, frameRate)) {
    refreshDurations();
}

CSpeedAttribute::CSpeedAttribute(const CSpeedAttribute& other)
    : ISpeedAttribute(other),
      model_(makeModel(other.model_->isPicture(), other.model_->getFileTotalDuration(), kCopyFrameRate)) {
    // Atomics cannot be copied, so each value is loaded and stored by hand. The callbacks stay
    // empty, which keeps a clone silent until setCallbacks is called on it.
    model_->CopyFrom(*other.model_);
    extraSpeed.store(other.extraSpeed.load());
    reversePlay.store(other.reversePlay.load());
    audioSpeedRate.store(other.audioSpeedRate.load());
    refreshDurations();
}

// The filters were given a pointer to this attribute, so they go while the model and the durations
// still exist.
CSpeedAttribute::~CSpeedAttribute() {
    releaseAudioSpeedFilters();
}

// Goes through CopyFrom, so unlike the copy constructor an assignment can announce a change to
// this object's own listener.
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
    return GetDuration() >= kMinimumDurationSec;
}

void CSpeedAttribute::refreshDurations() {
    fileTotalSec.store(model_->getFileTotalDuration());
    fileCuttedStartSec.store(model_->getFileCuttedStart());
    fileCuttedDurationSec.store(model_->getFileCuttedDuration());
    handledTotalSec.store(model_->getHandledTotalDuration());
    handledCuttedStartSec.store(model_->getHandledCuttedStart());
    handledCuttedDurationSec.store(model_->getHandledCuttedDuration());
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

// A member that is absent or of the wrong type keeps its present value and the result is still 0;
// only a value that is not an object gives -1. Nothing is announced.
int CSpeedAttribute::Deserialization(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    if (const auto* reverse = FindJsonMember(value, "reversePlay"); reverse != nullptr && reverse->IsBool()) {
        reversePlay.store(reverse->GetBool());
    }
    if (const auto* speed = FindJsonMember(value, "Speed"); speed != nullptr) {
        model_->Deserialization(*speed);
        refreshDurations();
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
    return handledCuttedDurationSec.load() / extraSpeed.load();
}

// The deltas are clip seconds: a positive start delta takes time away, a positive end delta adds
// it. With 10 model seconds and a factor of 2 the clip lasts 5 s; Cut(1, 0) makes `after` 4 and
// asks the model to cut 2.
bool CSpeedAttribute::Cut(double startDeltaSec, double endDeltaSec) {
    const double factor = extraSpeed.load();
    const double after = model_->getHandledCuttedDuration() / factor - startDeltaSec + endDeltaSec;
    // A cut that would leave less than the shortest clip, or that the model refuses, changes
    // nothing: no new factor (which would divide by a length of zero or below), no announcement.
    if (!(after >= kMinimumDurationSec - kLengthToleranceSec)) {
        // The negated comparison brings a NaN length here too.
        return false;
    }
    if (!model_->Cut(startDeltaSec * factor, endDeltaSec * factor)) {
        return false;
    }
    if (model_->isPicture()) {
        static_cast<PictureSpeed*>(model_.get())->syncFileDurations();
    } else {
        // Worked out from the length the model really ended with, so that the clip lasts `after`:
        // 8 model seconds for 4 s keep the factor at 2, while 8.1 would give 2.025.
        extraSpeed.store(model_->getHandledCuttedDuration() / after);
    }
    refreshDurations();
    announce(ATTRIBUTE_CHANGE_OTHER);
    return true;
}

void CSpeedAttribute::StartCutLimit(double& minimumSec, double& maximumSec) {
    model_->StartCutLimit(minimumSec, maximumSec);
    // The model's limits are model seconds; dividing by the factor gives clip seconds, the unit in
    // which Cut takes its deltas.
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

// A picture reaches the wanted length by moving the end of its model, so 5 s to 8 s is a cut of
// +3. A video keeps its cut and changes only the factor: 10 model seconds played in 4 s need 2.5.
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
    refreshDurations();
    announce(ATTRIBUTE_CHANGE_TIMING);
    return true;
}

ObjectAttribute* CSpeedAttribute::Clone() {
    return new CSpeedAttribute(*this);
}

// The two sides are compared before anything is copied, because afterwards they are equal. A
// different factor, direction or curve is a timing change; with those alike, only a remaining
// difference in the model is announced, with the weaker flag. A change of audioSpeedRate alone is
// copied silently.
void CSpeedAttribute::CopyFrom(const ObjectAttribute* other) {
    const auto* source = dynamic_cast<const CSpeedAttribute*>(other);
    if (source == nullptr || source == this) {
        return;
    }
    uint64_t code = ATTRIBUTE_CHANGE_TIMING;
    bool changed = true;
    if (source->extraSpeed.load() == extraSpeed.load() && source->reversePlay.load() == reversePlay.load() &&
        !model_->isCurveDifferent(*source->model_)) {
        code = ATTRIBUTE_CHANGE_OTHER;
        changed = model_->isDifferent(*source->model_);
    }
    model_->CopyFrom(*source->model_);
    extraSpeed.store(source->extraSpeed.load());
    reversePlay.store(source->reversePlay.load());
    audioSpeedRate.store(source->audioSpeedRate.load());
    refreshDurations();
    if (changed) {
        announce(code);
    }
}

// False means either that the model already has this speed or that the clip is now shorter than
// the minimum; in the second case the new speed is in force and announced all the same. A speed of
// zero or below changes nothing.
bool CSpeedAttribute::setConstantSpeed(double speed) {
    if (std::fabs(speed - model_->constantSpeed()) < kSpeedEpsilon) {
        return false;
    }
    if (speed > 0.0) {
        model_->setConstantSpeed(speed, nullptr);
        refreshDurations();
        announce(ATTRIBUTE_CHANGE_TIMING);
    }
    return lastsLongEnough();
}

CubicCurve* CSpeedAttribute::speedCurveCopy() {
    return model_->cloneCurve();
}

bool CSpeedAttribute::setSpeedCurve(const CubicCurve* curve) {
    // A negative constant speed goes with a curve, and isVariableSpeed recognises the curve by it.
    model_->setConstantSpeed(-1.0, curve);
    refreshDurations();
    announce(ATTRIBUTE_CHANGE_TIMING);
    return lastsLongEnough();
}

void CSpeedAttribute::releaseSpeedCurve(CubicCurve* curve) {
    FreeSpeedCurve(curve);
}

// A relative time counts from the start of the cut, so that start is added first, in clip seconds.
// With a factor of 2 and a cut starting at model second 4, relative second 3 becomes 5 on the clip
// and 10 in the model. If the model maps this to file second 10, reverse play in a 60 s file gives
// 50.
double CSpeedAttribute::clipTimeToFileTime(double clipSec, bool relative) {
    const double factor = extraSpeed.load();
    double t = clipSec;
    if (relative) {
        t += handledCuttedStartSec.load() / factor;
    }
    double f = model_->playTimeToFileTime(t * factor);
    if (reversePlay.load()) {
        f = fileTotalSec.load() - f;
    }
    return f;
}

// Undoes clipTimeToFileTime step by step from the other end: mirror, model, factor, start of the
// cut. The example there runs back from 50 to 10, 5 and 3.
double CSpeedAttribute::fileTimeToClipTime(double fileSec, bool relative) {
    const double factor = extraSpeed.load();
    double f = fileSec;
    if (reversePlay.load()) {
        f = fileTotalSec.load() - f;
    }
    double t = model_->fileTimeToPlayTime(f, false) / factor;
    if (relative) {
        t -= handledCuttedStartSec.load() / factor;
    }
    return t;
}

// The product decides, so a model speed of 2 with a factor of 0.5 is no change. A curve, with its
// negative constant speed, counts as changed.
bool CSpeedAttribute::isSpeedChanged() {
    return std::fabs(model_->constantSpeed() * extraSpeed.load() - 1.0) >= kSpeedEpsilon;
}

void CSpeedAttribute::resetSpeed() {
    // Has to be read before the reset, which wipes out what it compares.
    const bool changed = isSpeedChanged();
    extraSpeed.store(1.0);
    model_->reset();
    refreshDurations();
    if (changed || model_->isPicture()) {
        announce(ATTRIBUTE_CHANGE_TIMING);
    }
}

// Asking for the present direction must return early: model_->reverse() is not told a direction,
// so an extra call would turn the model against the flag. Without a permission callback the switch
// is allowed. A refusal ends the call unless `force` is set, and then the preparation callback
// runs before anything is switched.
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
    refreshDurations();
    reversePlay.store(reverse);
    announce(ATTRIBUTE_CHANGE_TIMING);
    return true;
}

double CSpeedAttribute::speedRatio(bool withoutFactor) {
    const double ratio = fileCuttedDurationSec.load() / handledCuttedDurationSec.load();
    return withoutFactor ? ratio : ratio * extraSpeed.load();
}

double CSpeedAttribute::durationInSpeedModel() {
    return handledCuttedDurationSec.load();
}

double CSpeedAttribute::playDuration() {
    return handledCuttedDurationSec.load() / extraSpeed.load();
}

double CSpeedAttribute::getFileTotalDuration() const {
    return fileTotalSec.load();
}

double CSpeedAttribute::getFileCuttedStart() const {
    return fileCuttedStartSec.load();
}

double CSpeedAttribute::getFileCuttedDuration() const {
    return fileCuttedDurationSec.load();
}

double CSpeedAttribute::getHandledTotalDuration() const {
    return handledTotalSec.load() / extraSpeed.load();
}

double CSpeedAttribute::getHandledCuttedStart() const {
    return handledCuttedStartSec.load() / extraSpeed.load();
}

double CSpeedAttribute::getHandledCuttedDuration() const {
    return handledCuttedDurationSec.load() / extraSpeed.load();
}

double CSpeedAttribute::getConstantSpeed() const {
    return model_->constantSpeed() * extraSpeed.load();
}

bool CSpeedAttribute::isVariableSpeed() const {
    return model_->constantSpeed() < kSpeedEpsilon;
}

// Does not mirror for reverse play as clipTimeToFileTime does; mapReverseTime is the separate step
// for that.
double CSpeedAttribute::playTimeToFileTime(double playSec) {
    return model_->playTimeToFileTime(playSec * extraSpeed.load());
}

double CSpeedAttribute::fileTimeToPlayTime(double fileSec, bool fromCachedNode) {
    return model_->fileTimeToPlayTime(fileSec, fromCachedNode) / extraSpeed.load();
}

void CSpeedAttribute::setCachedNode(double fileSec) {
    model_->setCachedNode(fileSec);
}

// Only the speed is scaled by the factor; nextFileSec is file time, which the factor does not
// touch.
double CSpeedAttribute::nextSpeedSegment(double& nextFileSec, double fileSec) {
    return model_->speedAtFileTime(fileSec, &nextFileSec) * extraSpeed.load();
}

double CSpeedAttribute::mapReverseTime(double fileSec) const {
    return reversePlay.load() ? fileTotalSec.load() - fileSec : fileSec;
}

// Mirroring swaps the two ends, so the mirrored range starts where the given one ended: 10 to 12
// in a 60 s file begins at 48.
double CSpeedAttribute::mapReverseRangeStart(double startSec, double endSec) const {
    return reversePlay.load() ? fileTotalSec.load() - endSec : startSec;
}

// Each filter is made once and kept when the audio choice changes, so switching back returns the
// same object. The pointer is good until releaseAudioSpeedFilters or the destructor runs.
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
