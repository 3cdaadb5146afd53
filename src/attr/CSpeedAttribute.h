#pragma once
// The speed of one clip: a speed model (constant speed or speed curve) with a constant factor on
// top (`extraSpeed`, clip time x extraSpeed = model time), reverse play, how the audio follows
// the speed, and the clip's two audio speed filters.
//
// The user interface changes the factor, the flags and the model while the player and the audio
// filters read them: the factor and the flags are atomics, and the model's six durations are read
// from a copy in atomics that every change on the writing thread refreshes. The model's mappings
// guard themselves.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "attr/ISpeedAttribute.h"

class AudioSpeedBasic;
class AudioSpeedRateInterpolate;
class AudioSpeedTempoWrap;
class BaseSpeed;

class CSpeedAttribute : public ISpeedAttribute {
public:
    using ChangeCallback = std::function<void(uint64_t)>;
    using PermissionCallback = std::function<bool()>;
    using PreparationCallback = std::function<void()>;

    CSpeedAttribute(Resource* resource, bool isPicture, double durationSec, double frameRate);
    ~CSpeedAttribute() override;
    CSpeedAttribute& operator=(const CSpeedAttribute& other);

    rapidjson::Value Serialization(rapidjson::Document& doc) override;
    int Deserialization(const rapidjson::Value& value) override;

    bool Init() override { return true; }
    double GetDuration() override;
    bool Cut(double startDeltaSec, double endDeltaSec) override;
    void StartCutLimit(double& minimumSec, double& maximumSec) override;
    void EndCutLimit(double& minimumSec, double& maximumSec) override;
    bool SetPlayDuration(double seconds) override;
    ObjectAttribute* Clone() override;
    void CopyFrom(const ObjectAttribute* other) override;
    void* GetUI() override { return nullptr; }
    bool CanAdjustSpeed() override { return true; }
    bool CanDrag() override { return false; }

    bool setConstantSpeed(double speed) override;
    CubicCurve* speedCurveCopy() override;
    bool setSpeedCurve(const CubicCurve* curve) override;
    void releaseSpeedCurve(CubicCurve* curve) override;
    double clipTimeToFileTime(double clipSec, bool relative) override;
    double fileTimeToClipTime(double fileSec, bool relative) override;
    bool isSpeedChanged() override;
    void resetSpeed() override;
    bool isReversePlay() override { return reversePlay.load(); }
    bool setReversePlay(bool reverse, bool force) override;
    bool cancelReversePlay(bool force) override { return setReversePlay(false, force); }
    double speedRatio(bool withoutFactor) override;
    double durationInSpeedModel() override;
    double playDuration() override;
    void setAudioSpeedRate(bool followSpeed) override { audioSpeedRate.store(followSpeed); }
    bool isAudioSpeedRate() override { return audioSpeedRate.load(); }

    void setCallbacks(ChangeCallback change, PermissionCallback permission, PreparationCallback preparation);

    double getExtraSpeed() const { return extraSpeed.load(); }
    double getFileTotalDuration() const;
    double getFileCuttedStart() const;
    double getFileCuttedDuration() const;
    double getHandledTotalDuration() const;
    double getHandledCuttedStart() const;
    double getHandledCuttedDuration() const;
    // Model speed x factor; negative while the curve varies.
    double getConstantSpeed() const;
    bool isVariableSpeed() const;
    double playTimeToFileTime(double playSec);
    double fileTimeToPlayTime(double fileSec, bool fromCachedNode);
    void setCachedNode(double fileSec);
    // Speed of the curve step holding `fileSec`; the step's end is written to `nextFileSec`.
    double nextSpeedSegment(double& nextFileSec, double fileSec);
    double mapReverseTime(double fileSec) const;
    double mapReverseRangeStart(double startSec, double endSec) const;
    // The filter for the current audio choice, created on first request; owned by the attribute.
    AudioSpeedBasic* getAudioSpeedFilter();
    void releaseAudioSpeedFilters();

    const BaseSpeed* model() const { return model_.get(); }

    static constexpr double kMinimumDurationSec = 1.0 / 30.0;

private:
    CSpeedAttribute(const CSpeedAttribute& other);
    void copySettingsFrom(const CSpeedAttribute& other);
    void announce(uint64_t flags);
    bool lastsLongEnough();
    // Copies the model's durations for readers on other threads; called after every model change.
    void refreshDurations();

    std::unique_ptr<BaseSpeed> model_;
    std::atomic<double> extraSpeed{1.0};
    std::atomic<bool> reversePlay{false};
    std::atomic<bool> audioSpeedRate{false};
    std::atomic<double> fileTotalSec{0.0};
    std::atomic<double> fileCuttedStartSec{0.0};
    std::atomic<double> fileCuttedDurationSec{0.0};
    std::atomic<double> handledTotalSec{0.0};
    std::atomic<double> handledCuttedStartSec{0.0};
    std::atomic<double> handledCuttedDurationSec{0.0};
    ChangeCallback changeCallback;
    PermissionCallback permissionCallback;
    PreparationCallback preparationCallback;
    std::unique_ptr<AudioSpeedTempoWrap> tempoFilter;
    std::unique_ptr<AudioSpeedRateInterpolate> rateFilter;
};
