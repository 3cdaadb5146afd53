/*
 * Maps between file time and play time for a clip whose speed follows a curve. A constant speed is
 * handled by one division or multiplication; a varying one is walked step by step, starting from
 * nodes recorded during an earlier walk over the whole file. Whatever changes the curve has to
 * clear those nodes, and RecomputeLocked then refills them and derives the played lengths from the
 * file cut. Public methods take the mutex and hand over to the Locked helpers, which expect it
 * held. Models copied from each other share one curve until one of them needs to write.
 */
#include "attr/CubicSpeed.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/Base64.h"
#include "base/CLog.h"
#include "attr/CubicBezierUtil.h"

namespace {

// The walk's test for the last step, 0.100001 in timeConversion, is this value plus a tolerance;
// the two have to change together.
constexpr double kStepSec = 0.1;
// The least play time a cut may leave, used by both limit methods and by Cut itself.
constexpr double kShortestClipSec = 1.0 / 30.0;
constexpr double kMediaLengthRoomSec = 1.0;

// A curve owns a separate array of points, so it goes back through FreeSpeedCurve. A shared_ptr
// also runs its deleter on a null pointer it was given, which makes accepting null a requirement
// here.
struct CurveFree {
    void operator()(CubicCurve* curve) const { FreeSpeedCurve(curve); }
};
using CurvePtr = std::unique_ptr<CubicCurve, CurveFree>;

// The blob comes from malloc, which the default deleter of unique_ptr, a delete, does not match.
struct BlobFree {
    void operator()(uint8_t* blob) const { std::free(blob); }
};

// Zero, negative, tiny and NaN speeds all count as "not constant", so callers may divide by a
// speed that passes and walk the curve for one that does not.
bool IsConstant(double speed) {
    return speed > 0.0 && std::fabs(speed) >= 1e-6;
}

// Whole milliseconds, truncated, held within the range of the integer type.
template <typename Int>
Int ToWholeMs(double sec, double roundingMs = 0.0) {
    // With roundingMs 0.5, 1.9996 s gives 2000; without it, 1999.
    const double ms = sec * 1000.0 + roundingMs;
    // Written as a negated comparison so that NaN also ends here instead of reaching the cast,
    // where it would be undefined.
    if (!(ms > static_cast<double>(std::numeric_limits<Int>::min()))) {
        return std::numeric_limits<Int>::min();
    }
    // The largest int64_t rounds up to 2^63 as a double, which no longer fits the type, hence >=
    // and not >.
    if (ms >= static_cast<double>(std::numeric_limits<Int>::max())) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(ms);
}

}  // namespace

// The length is read back from the base class, which is initialised first. No curve is made here;
// CurveLocked does that from these two values.
CubicSpeed::CubicSpeed(double durationSec, float frameRate)
    : BaseSpeed(durationSec),
      initialDurationMs_(ToWholeMs<int32_t>(fileTotalDuration_)),
      initialFrameRate_(frameRate) {}

CubicSpeed::~CubicSpeed() = default;

// Callable from const methods because curve_ is mutable. If creation fails the result is null, and
// the next call tries again.
const CubicCurve* CubicSpeed::CurveLocked() const {
    if (curve_ == nullptr) {
        curve_.reset(CreateSpeedCurve(initialDurationMs_, initialFrameRate_), CurveFree());
    }
    return curve_.get();
}

// Takes ownership of the curve. Models that share the previous one keep it alive through their own
// references.
void CubicSpeed::SetCurveLocked(CubicCurve* curve) {
    curve_.reset(curve, CurveFree());
}

// Clones even when nobody shares the curve, so a pointer obtained from CurveLocked earlier may be
// dangling after this call.
CubicCurve* CubicSpeed::WritableCurveLocked() {
    CubicCurve* copy = CloneSpeedCurve(CurveLocked());
    if (copy != nullptr) {
        SetCurveLocked(copy);
    }
    return curve_.get();
}

float CubicSpeed::FrameRateLocked() const {
    // The rate a curve made now would take: the one it has, or the one the model was made with.
    return curve_ != nullptr ? curve_->fps : SpeedCurveFrameRate(initialFrameRate_);
}

// Needs both mutexes held. Nodes, cached node and digest all derive from the curve, so they travel
// with it and the copy can map times without a new walk.
void CubicSpeed::CopyCurveStateLocked(const CubicSpeed& other) {
    // A model whose curve was never made plays at 1x: the copy makes the same default curve
    // when it needs one.
    curve_ = other.curve_;
    initialDurationMs_ = other.initialDurationMs_;
    initialFrameRate_ = other.initialFrameRate_;
    fileToPlayNodes_ = other.fileToPlayNodes_;
    playToFileNodes_ = other.playToFileNodes_;
    cachedNode_ = other.cachedNode_;
    curveHash_ = other.curveHash_;
    curveHashValid_ = other.curveHashValid_;
}

void CubicSpeed::CopyFrom(const BaseSpeed& other) {
    // Locking the same mutex twice below would be undefined, so copying onto itself has to leave
    // first.
    if (&other == this) {
        return;
    }
    // Takes both mutexes with deadlock avoidance: two models may be copied into each other from
    // two threads at once.
    std::scoped_lock lock(mutex_, MutexOf(other));
    SetDurationsLocked(DurationsOf(other));
    if (const auto* cubic = dynamic_cast<const CubicSpeed*>(&other)) {
        CopyCurveStateLocked(*cubic);
    }
}

double CubicSpeed::ConstantSpeedLocked() const {
    // The default curve is 1x throughout: a model that never needed its curve does not make it
    // to learn that (a curve is some kilobytes, and every clip has a model).
    return curve_ == nullptr ? 1.0 : GetCurveConstantSpeed(curve_.get());
}

// Walks file time forward from start, adding up play time, and holds the speed sampled at the
// beginning of a step for that whole step. At speed 2, a step of 0.1 s of file adds 0.05 s of
// play. With record set it ignores targetSec, goes to the end of the file and returns the total;
// otherwise it stops in the step that contains the target and interpolates there. It never walks
// backwards: a target before start is extrapolated with the speed at start.
double CubicSpeed::timeConversion(double targetSec, bool record, Direction direction, Node start,
                                  double* outSpeed, double* outNextFileSec) {
    double f = start.fileSec;
    double p = start.playSec;
    for (int step = 0;; ++step) {
        const double speed = GetCurveSpeedAt(CurveLocked(), static_cast<float>(f * 1000.0));
        assert(speed > 0.0 && "v > 0");
        if (outSpeed) {
            *outSpeed = speed;
        }
        // Every tenth step is one second of file time when start is the beginning of the file, as
        // in RecomputeLocked. Both maps get the same pair, so either direction can start from it.
        if (record && step % 10 == 0) {
            fileToPlayNodes_[f] = p;
            playToFileNodes_[p] = f;
        }
        const double remaining = fileTotalDuration_ - f;
        // The tolerance absorbs rounding in the summed steps, so that no sliver of a step follows.
        // A 2.55 s file ends with a step of 0.05 s from 2.5; an empty file ends in its first step.
        const bool last = remaining < 0.100001;
        const double stepSec = last ? remaining : kStepSec;
        const double nextF = f + stepSec;
        const double nextP = p + stepSec / speed;
        if (outNextFileSec) {
            *outNextFileSec = nextF;
        }
        if (record) {
            if (last) {
                return direction == Direction::FileToPlay ? nextP : nextF;
            }
        } else if (direction == Direction::PlayToFile) {
            // Interpolates within the step: with p = 1.0, speed 2 and a target of 1.02, the result
            // is f + 0.04.
            if (nextP > targetSec - 1e-6) {
                return f + (targetSec - p) * speed;
            }
            // A target past the end of the file is held at the end.
            if (last) {
                return nextF;
            }
        } else {
            bool done = nextF > targetSec - 1e-6;
            // For a target of 0.3, the step from 0.2 to 0.3 already reaches it, but would report
            // 0.3 as the next time and a caller stepping along would not advance. The walk goes on
            // to the step from 0.3 and reports 0.4. At the end of the file there is no further
            // step, so it stops there.
            if (done && outNextFileSec) {
                // Walk on until the reported next time lies after the target.
                done = nextF - targetSec >= 1e-6 || std::fabs(nextF - fileTotalDuration_) < 1e-6;
            }
            if (done) {
                return p + (targetSec - f) / speed;
            }
            if (last) {
                return nextP;
            }
        }
        f = nextF;
        p = nextP;
    }
}

// Finds the last node at or before timeSec; with nodes at 0, 1 and 2, a time of 1.7 starts from 1.
// With no nodes the walk starts at the beginning of the file.
CubicSpeed::Node CubicSpeed::getBackwardNode(const std::map<double, double>& nodes, double timeSec,
                                             bool keyIsFile) const {
    auto toNode = [keyIsFile](const std::pair<const double, double>& entry) {
        return keyIsFile ? Node{entry.first, entry.second} : Node{entry.second, entry.first};
    };
    if (nodes.empty()) {
        return Node{};
    }
    // Node keys are sums of steps and carry rounding errors, so a node up to a microsecond past
    // the time still counts as reached.
    auto it = nodes.upper_bound(timeSec + 1e-6);
    if (it == nodes.begin()) {
        // Before the first node: map through the first node.
        FW_LOG(LOG_DEBUG, "Speed node map doesn't contains value smaller than %lf", timeSec);
        return toNode(*nodes.begin());
    }
    --it;
    return toNode(*it);
}

// Negative times become 0. A constant speed also maps times beyond the end of the file, while the
// walk stops at the total play length.
double CubicSpeed::FileToPlayLocked(double fileSec) {
    fileSec = std::max(fileSec, 0.0);
    const double c = ConstantSpeedLocked();
    if (IsConstant(c)) {
        return fileSec / c;
    }
    return timeConversion(fileSec, false, Direction::FileToPlay,
                          getBackwardNode(fileToPlayNodes_, fileSec, true), nullptr, nullptr);
}

double CubicSpeed::PlayToFileLocked(double playSec) {
    playSec = std::max(playSec, 0.0);
    const double c = ConstantSpeedLocked();
    if (IsConstant(c)) {
        return playSec * c;
    }
    return timeConversion(playSec, false, Direction::PlayToFile,
                          getBackwardNode(playToFileNodes_, playSec, false), nullptr, nullptr);
}

// Derives the played lengths from the file cut. With the cut at 2 s for 6 s and speed 2, the
// played start is 1 s and the length 8 / 2 - 1 = 3 s. Callers clear the node maps first, since
// recording only adds or overwrites entries.
void CubicSpeed::RecomputeLocked() {
    const double c = ConstantSpeedLocked();
    if (IsConstant(c)) {
        handledTotalDuration_ = fileTotalDuration_ / c;
        handledCuttedStart_ = fileCuttedStart_ / c;
        handledCuttedDuration_ = (fileCuttedStart_ + fileCuttedDuration_) / c - handledCuttedStart_;
    } else {
        // This walk has to come first: it records the nodes from which the two mappings below
        // start.
        handledTotalDuration_ =
            timeConversion(fileTotalDuration_, true, Direction::FileToPlay, Node{}, nullptr, nullptr);
        handledCuttedStart_ = FileToPlayLocked(fileCuttedStart_);
        handledCuttedDuration_ =
            FileToPlayLocked(fileCuttedStart_ + fileCuttedDuration_) - handledCuttedStart_;
    }
    curveHashValid_ = false;
}

const std::array<uint8_t, 16>& CubicSpeed::CurveHashLocked() const {
    if (!curveHashValid_) {
        GetSpeedCurveHash(CurveLocked(), curveHash_.data());
        curveHashValid_ = true;
    }
    return curveHash_;
}

// A given curve wins over speedFactor. The nodes go first because they describe the old curve, and
// for a constant speed they stay empty.
void CubicSpeed::setConstantSpeed(double speedFactor, const CubicCurve* curve) {
    std::lock_guard lock(mutex_);
    fileToPlayNodes_.clear();
    playToFileNodes_.clear();
    if (curve) {
        // The frame rate is the clip's own (its media's): a curve from elsewhere brings its points.
        const float frameRate = FrameRateLocked();
        CubicCurve* own = WritableCurveLocked();
        CopySpeedCurveValue(curve, own);
        // Restores the rate read before the copy, in case the copied values include one.
        own->fps = frameRate;
    } else if (speedFactor > 0.0) {
        SetCurveConstantSpeed(WritableCurveLocked(), speedFactor);
    }
    RecomputeLocked();
}

// Constant speeds are compared by value and two varying curves by digest; a constant never equals
// a varying one. The model itself, or a model of another class, answers false.
bool CubicSpeed::isCurveDifferent(const BaseSpeed& other) const {
    const auto* cubic = dynamic_cast<const CubicSpeed*>(&other);
    if (!cubic || cubic == this) {
        return false;
    }
    std::scoped_lock lock(mutex_, MutexOf(other));
    const double a = ConstantSpeedLocked();
    const double b = cubic->ConstantSpeedLocked();
    const bool aConstant = IsConstant(a);
    const bool bConstant = IsConstant(b);
    if (aConstant && bConstant) {
        return std::fabs(a - b) >= 1e-6;
    }
    if (aConstant != bConstant) {
        return true;
    }
    return CurveHashLocked() != cubic->CurveHashLocked();
}

// The caller owns the clone and releases it with FreeSpeedCurve.
CubicCurve* CubicSpeed::cloneCurve() const {
    std::lock_guard lock(mutex_);
    return CloneSpeedCurve(CurveLocked());
}

// Limits are changes in play seconds. With a played start of 2 and a length of 5, the start may
// move from -2 to about 4.967. Cut checks against the same bounds, so both places have to agree.
void CubicSpeed::StartCutLimit(double& minSec, double& maxSec) const {
    std::lock_guard lock(mutex_);
    minSec = -handledCuttedStart_;
    maxSec = handledCuttedDuration_ - kShortestClipSec;
}

// With a played total of 10, a start of 2 and a length of 5, the end may move from about -4.967 to
// 3.
void CubicSpeed::EndCutLimit(double& minSec, double& maxSec) const {
    std::lock_guard lock(mutex_);
    minSec = kShortestClipSec - handledCuttedDuration_;
    maxSec = handledTotalDuration_ - (handledCuttedStart_ + handledCuttedDuration_);
}

// The deltas are in play time. A refused cut returns false before anything has changed.
bool CubicSpeed::Cut(double startDeltaSec, double endDeltaSec) {
    {
        std::lock_guard lock(mutex_);
        if (!WithinLimit(startDeltaSec, -handledCuttedStart_, handledCuttedDuration_ - kShortestClipSec) ||
            !WithinLimit(endDeltaSec, kShortestClipSec - handledCuttedDuration_,
                         handledTotalDuration_ - (handledCuttedStart_ + handledCuttedDuration_))) {
            return false;
        }
        handledCuttedStart_ += startDeltaSec;
        // Moving the start later shortens the clip: start 2, length 5 with deltas 1 and -0.5 gives
        // start 3, length 3.5, so the end goes from 7 to 6.5.
        handledCuttedDuration_ += endDeltaSec - startDeltaSec;
        // The file cut is mapped through the old curve and its nodes, so this has to precede
        // ValidateCurveDuration, which may change the curve.
        fileCuttedStart_ = PlayToFileLocked(handledCuttedStart_);
        fileCuttedDuration_ =
            PlayToFileLocked(handledCuttedStart_ + handledCuttedDuration_) - fileCuttedStart_;
        ValidateCurveDuration(WritableCurveLocked(), ToWholeMs<int64_t>(fileCuttedStart_),
                              ToWholeMs<int64_t>(fileCuttedDuration_));
    }
    // Rebuilds nodes and played lengths for the new cut. It locks the mutex itself, which is why
    // the block above ends first.
    setConstantSpeed(-1.0, nullptr);
    return true;
}

void CubicSpeed::ResetCurveLocked() {
    ResetHandledLocked();
    CubicCurve* fresh = CreateSpeedCurve(ToWholeMs<int32_t>(fileTotalDuration_), FrameRateLocked());
    if (fresh) {
        SetCurveLocked(fresh);
    }
    // The fresh curve is not shared with any model yet, so it can be changed in place; only the
    // fallback to the existing curve needs a private copy.
    ValidateCurveDuration(fresh != nullptr ? fresh : WritableCurveLocked(), ToWholeMs<int64_t>(fileCuttedStart_),
                          ToWholeMs<int64_t>(fileCuttedDuration_));
    fileToPlayNodes_.clear();
    playToFileNodes_.clear();
}

void CubicSpeed::reset() {
    std::lock_guard lock(mutex_);
    ResetCurveLocked();
}

void CubicSpeed::reverse() {
    std::lock_guard lock(mutex_);
    ResetCurveLocked();
    // In a 10 s file, a cut from 2 to 5 becomes one from 5 to 8. The curve was reset before, so
    // the played values below are worked out with the new curve.
    fileCuttedStart_ = fileTotalDuration_ - (fileCuttedStart_ + fileCuttedDuration_);
    handledCuttedStart_ = FileToPlayLocked(fileCuttedStart_);
    handledCuttedDuration_ = FileToPlayLocked(fileCuttedStart_ + fileCuttedDuration_) - handledCuttedStart_;
    // ResetCurveLocked fitted the curve to the cut before mirroring; the window has moved since.
    ValidateCurveDuration(WritableCurveLocked(), ToWholeMs<int64_t>(fileCuttedStart_),
                          ToWholeMs<int64_t>(fileCuttedDuration_));
}

double CubicSpeed::constantSpeed() const {
    std::lock_guard lock(mutex_);
    return ConstantSpeedLocked();
}

// Keeps a starting node for later fileTimeToPlayTime calls with fromCachedNode, sparing them the
// map lookup. A constant speed needs no node, so the cached one is left alone.
void CubicSpeed::setCachedNode(double fileTimeSec) {
    std::lock_guard lock(mutex_);
    if (!IsConstant(ConstantSpeedLocked())) {
        cachedNode_ = getBackwardNode(fileToPlayNodes_, std::max(fileTimeSec, 0.0), true);
    }
}

// Returns the speed of the step containing the time, and through nextFileTimeSec where that step
// ends: 1.25 s gives the speed sampled at 1.2 and a next time of 1.3. With a constant speed
// nextFileTimeSec is not written.
double CubicSpeed::speedAtFileTime(double fileTimeSec, double* nextFileTimeSec) {
    std::lock_guard lock(mutex_);
    const double c = ConstantSpeedLocked();
    if (IsConstant(c)) {
        return c;
    }
    fileTimeSec = std::max(fileTimeSec, 0.0);
    double speed = 1.0;
    double next = 0.0;
    timeConversion(fileTimeSec, false, Direction::FileToPlay,
                   getBackwardNode(fileToPlayNodes_, fileTimeSec, true), &speed, &next);
    if (nextFileTimeSec) {
        *nextFileTimeSec = next;
    }
    return speed;
}

double CubicSpeed::playTimeToFileTime(double playTimeSec) {
    std::lock_guard lock(mutex_);
    return PlayToFileLocked(playTimeSec);
}

double CubicSpeed::fileTimeToPlayTime(double fileTimeSec, bool fromCachedNode) {
    std::lock_guard lock(mutex_);
    if (!fromCachedNode) {
        return FileToPlayLocked(fileTimeSec);
    }
    fileTimeSec = std::max(fileTimeSec, 0.0);
    const double c = ConstantSpeedLocked();
    if (IsConstant(c)) {
        return fileTimeSec / c;
    }
    // Results are as near as the cached node: a long way from it means many steps, and a time
    // before it is extrapolated.
    return timeConversion(fileTimeSec, false, Direction::FileToPlay, cachedNode_, nullptr, nullptr);
}

rapidjson::Value CubicSpeed::Serialization(rapidjson::Document& document) const {
    auto& alloc = document.GetAllocator();
    std::lock_guard lock(mutex_);
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("version", 0, alloc);
    object.AddMember("baseData", SerializeDurationsLocked(document), alloc);
    int32_t size = 0;
    std::unique_ptr<uint8_t, BlobFree> blob(SerializeSpeedCurve(CurveLocked(), &size));
    // A failed serialization is stored as empty text, which Deserialization reads as "no curve
    // stored".
    const std::string text = blob ? Base64Encode(blob.get(), static_cast<size_t>(size)) : std::string();
    object.AddMember(
        "curve", rapidjson::Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), alloc), alloc);
    return object;
}

// Parses and checks everything into locals, then applies it under one final lock. The mutex is not
// held while the curve is decoded, so other callers need not wait for that.
int CubicSpeed::Deserialization(const rapidjson::Value& value) {
    if (!value.IsObject()) {
        return -1;
    }
    const auto base = value.FindMember("baseData");
    if (base == value.MemberEnd()) {
        FW_LOG(LOG_ERROR, "%p: speed model without \"baseData\"", static_cast<void*>(this));
        return -1;
    }
    Durations loaded;
    {
        std::lock_guard lock(mutex_);
        // A model made for a probed file knows how long that file is: a stored length beyond it
        // (a second of room for probes that round differently) is not the same file.
        const double maxFileSec =
            fileTotalDuration_ > 0.0 ? fileTotalDuration_ + kMediaLengthRoomSec : kMaxFileDurationSec;
        if (!ReadDurations(base->value, DurationsLocked(), loaded, maxFileSec)) {
            return -1;
        }
    }
    // The stored curve is checked before anything changes, so a bad one leaves the model as it was.
    CurvePtr storedCurve;
    const auto curveMember = value.FindMember("curve");
    if (curveMember != value.MemberEnd()) {
        if (!curveMember->value.IsString()) {
            FW_LOG(LOG_ERROR, "%p: speed curve is not a string", static_cast<void*>(this));
            return -1;
        }
        const std::string text(curveMember->value.GetString(), curveMember->value.GetStringLength());
        if (!text.empty()) {
            std::vector<uint8_t> blob;
            // The size limit keeps the cast to int32_t below from overflowing.
            if (!Base64DecodeString(text, blob) || blob.size() > static_cast<size_t>(INT32_MAX)) {
                FW_LOG(LOG_ERROR, "%p: speed curve is not Base64 text", static_cast<void*>(this));
                return -1;
            }
            float frameRate = 0.0f;
            {
                std::lock_guard lock(mutex_);
                frameRate = FrameRateLocked();
            }
            // Rounds to the nearest millisecond, so that a length a hair under 2 s does not become
            // 1999 ms.
            storedCurve.reset(CreateSpeedCurve(ToWholeMs<int32_t>(loaded.fileTotal, 0.5), frameRate));
            if (!storedCurve || DeserializeSpeedCurve(storedCurve.get(), blob.data(),
                                                      static_cast<int32_t>(blob.size())) != 0) {
                FW_LOG(LOG_ERROR, "%p: stored speed curve refused; the clip keeps its curve",
                       static_cast<void*>(this));
                return -1;
            }
        }
    }
    std::lock_guard lock(mutex_);
    SetDurationsLocked(loaded);
    if (storedCurve) {
        // The stored curve becomes the model's, at the model's own frame rate: the same values a
        // copy into the curve it had gives (both hold the same number of point records), without
        // making or filling a second one. The curve it had, if one was made, goes.
        storedCurve->fps = FrameRateLocked();
        SetCurveLocked(storedCurve.release());
        fileToPlayNodes_.clear();
        playToFileNodes_.clear();
        RecomputeLocked();
        // The played lengths were stored from the same curve: within rounding they stand as
        // stored, so that a project read and written again keeps every time to the last bit.
        // Only lengths that are really not the curve's give way to the recomputed ones.
        constexpr double kRoundingSec = 1e-6;
        const auto near = [](double a, double b) { return std::fabs(a - b) <= kRoundingSec; };
        // All three lengths have to match; if one is off, the recomputed set stands as a whole and
        // stored and recomputed values are never mixed.
        if (near(handledTotalDuration_, loaded.handledTotal) && near(handledCuttedStart_, loaded.handledCuttedStart) &&
            near(handledCuttedDuration_, loaded.handledCuttedDuration)) {
            handledTotalDuration_ = loaded.handledTotal;
            handledCuttedStart_ = loaded.handledCuttedStart;
            handledCuttedDuration_ = loaded.handledCuttedDuration;
        }
    }
    return 0;
}

// Empty for a constant speed, as only the recording walk in RecomputeLocked adds nodes.
std::map<double, double> CubicSpeed::fileToPlayNodes() const {
    std::lock_guard lock(mutex_);
    return fileToPlayNodes_;
}

std::map<double, double> CubicSpeed::playToFileNodes() const {
    std::lock_guard lock(mutex_);
    return playToFileNodes_;
}
