#pragma once
// The timing of one clip before and after its speed change. File times are positions in the media
// file, handled times positions on the clip after the model's speed, both in seconds. The speed
// attribute owns one model; players, audio filters and export reach it through that attribute.

#include <rapidjson/document.h>

#include <mutex>

struct CubicCurve;

class BaseSpeed {
public:
    // The longest file a model describes (a day). A varying speed is integrated over the whole
    // file, so a longer one, from a damaged probe or project, is held to this bound or refused.
    static constexpr double kMaxFileDurationSec = 24.0 * 60.0 * 60.0;
    // Handled (played) lengths may stretch a file by slow motion, down to a hundredth of its speed.
    static constexpr double kMaxHandledDurationSec = kMaxFileDurationSec * 100.0;

    // A duration that is not a number, negative or beyond kMaxFileDurationSec is held within
    // [0, kMaxFileDurationSec], with a log line.
    explicit BaseSpeed(double durationSec);
    virtual ~BaseSpeed() = default;
    BaseSpeed(const BaseSpeed&) = delete;
    BaseSpeed& operator=(const BaseSpeed&) = delete;

    virtual void CopyFrom(const BaseSpeed& other);
    virtual bool isPicture() const = 0;
    // Handled values become the file values again.
    virtual void reset();
    virtual void setConstantSpeed(double speedFactor, const CubicCurve* curve);
    virtual bool isDifferent(const BaseSpeed& other) const;
    virtual bool isCurveDifferent(const BaseSpeed& other) const;
    // A copy of the speed curve for the caller to free, or null.
    virtual CubicCurve* cloneCurve() const;
    // Limits of the cut deltas, in handled seconds.
    virtual void StartCutLimit(double& minSec, double& maxSec) const = 0;
    virtual void EndCutLimit(double& minSec, double& maxSec) const = 0;
    virtual bool Cut(double startDeltaSec, double endDeltaSec) = 0;
    virtual void reverse();
    // The constant speed factor, or -1 when the speed varies.
    virtual double constantSpeed() const = 0;
    virtual void setCachedNode(double fileTimeSec);
    virtual double speedAtFileTime(double fileTimeSec, double* nextFileTimeSec) = 0;
    virtual double playTimeToFileTime(double playTimeSec) = 0;
    virtual double fileTimeToPlayTime(double fileTimeSec, bool fromCachedNode) = 0;
    virtual rapidjson::Value Serialization(rapidjson::Document& document) const;
    // -1 when the value is not a well-formed stored model (nothing changes then), else 0.
    virtual int Deserialization(const rapidjson::Value& value);

    double getFileTotalDuration() const { return fileTotalDuration_; }
    double getFileCuttedStart() const { return fileCuttedStart_; }
    double getFileCuttedDuration() const { return fileCuttedDuration_; }
    double getHandledTotalDuration() const { return handledTotalDuration_; }
    double getHandledCuttedStart() const { return handledCuttedStart_; }
    double getHandledCuttedDuration() const { return handledCuttedDuration_; }

protected:
    struct Durations {
        double fileTotal = 0.0;
        double fileCuttedStart = 0.0;
        double fileCuttedDuration = 0.0;
        double handledTotal = 0.0;
        double handledCuttedStart = 0.0;
        double handledCuttedDuration = 0.0;
    };

    // Callers hold the mutex (of both models where two are involved).
    Durations DurationsLocked() const;
    void SetDurationsLocked(const Durations& d);
    void ResetHandledLocked();
    static bool WithinLimit(double value, double minValue, double maxValue);
    // Reads the six durations; false (and nothing read, logged) when the value is malformed or a
    // duration lies outside its bound: file durations within [0, maxFileSec] (at most a day),
    // handled ones within [0, kMaxHandledDurationSec].
    static bool ReadDurations(const rapidjson::Value& value, const Durations& current, Durations& out,
                              double maxFileSec = kMaxFileDurationSec);
    static double BoundedFileDuration(double durationSec);
    rapidjson::Value SerializeDurationsLocked(rapidjson::Document& document) const;
    // Access to another model's lock and values for derived models copying or comparing two.
    static std::mutex& MutexOf(const BaseSpeed& model) { return model.mutex_; }
    static Durations DurationsOf(const BaseSpeed& model) { return model.DurationsLocked(); }

    double fileTotalDuration_ = 0.0;
    double fileCuttedStart_ = 0.0;
    double fileCuttedDuration_ = 0.0;
    double handledTotalDuration_ = 0.0;
    double handledCuttedStart_ = 0.0;
    double handledCuttedDuration_ = 0.0;
    mutable std::mutex mutex_;
};
