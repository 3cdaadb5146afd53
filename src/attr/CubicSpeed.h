#pragma once
// The speed model of video and audio files: the speed follows a speed curve over file time. For a
// curve that varies, play time is the integral of 1 / speed in 0.1 s steps of file time; nodes of
// the running totals are kept once per second so a mapping starts from the nearest earlier node.

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "attr/BaseSpeed.h"

class CubicSpeed : public BaseSpeed {
public:
    CubicSpeed(double durationSec, float frameRate);
    ~CubicSpeed() override;

    void CopyFrom(const BaseSpeed& other) override;
    bool isPicture() const override { return false; }
    // Back to 1x over the whole file, keeping the cut.
    void reset() override;
    // Sets a constant speed (speedFactor > 0), or copies the given curve; -1 and null only recompute.
    void setConstantSpeed(double speedFactor, const CubicCurve* curve) override;
    bool isCurveDifferent(const BaseSpeed& other) const override;
    CubicCurve* cloneCurve() const override;
    void StartCutLimit(double& minSec, double& maxSec) const override;
    void EndCutLimit(double& minSec, double& maxSec) const override;
    bool Cut(double startDeltaSec, double endDeltaSec) override;
    // Plays the clip backwards: the cut is mirrored in the file and the speed goes back to 1x.
    void reverse() override;
    double constantSpeed() const override;
    void setCachedNode(double fileTimeSec) override;
    double speedAtFileTime(double fileTimeSec, double* nextFileTimeSec) override;
    double playTimeToFileTime(double playTimeSec) override;
    double fileTimeToPlayTime(double fileTimeSec, bool fromCachedNode) override;
    rapidjson::Value Serialization(rapidjson::Document& document) const override;
    int Deserialization(const rapidjson::Value& value) override;

    // Copies of the node maps, for inspection.
    std::map<double, double> fileToPlayNodes() const;
    std::map<double, double> playToFileNodes() const;

private:
    struct Node {
        double fileSec = 0.0;
        double playSec = 0.0;
    };
    enum class Direction { FileToPlay, PlayToFile };

    // All of these run with the mutex held.
    double ConstantSpeedLocked() const;
    const std::array<uint8_t, 16>& CurveHashLocked() const;
    double timeConversion(double targetSec, bool record, Direction direction, Node start, double* outSpeed,
                          double* outNextFileSec);
    Node getBackwardNode(const std::map<double, double>& nodes, double timeSec, bool keyIsFile) const;
    double FileToPlayLocked(double fileSec);
    double PlayToFileLocked(double playSec);
    void RecomputeLocked();
    void CopyCurveStateLocked(const CubicSpeed& other);
    void ResetCurveLocked();
    // The curve, made at the first use: a model read from a file takes the stored curve instead,
    // so that the default one is never made for it.
    const CubicCurve* CurveLocked() const;
    // The curve to change: a private copy first, since copies of the model share the curve they
    // were copied with (a copy for the player costs no curve); the curve once shared is never
    // written again.
    CubicCurve* WritableCurveLocked();
    void SetCurveLocked(CubicCurve* curve);
    float FrameRateLocked() const;

    mutable std::shared_ptr<CubicCurve> curve_;
    int32_t initialDurationMs_ = 0;  // the length (whole ms) and rate the default (1x) curve is made with
    float initialFrameRate_ = 0.0f;
    // Digest of the curve's points, made when a comparison first needs it after a change.
    mutable std::array<uint8_t, 16> curveHash_{};
    mutable bool curveHashValid_ = false;
    std::map<double, double> fileToPlayNodes_;
    std::map<double, double> playToFileNodes_;
    Node cachedNode_;
};
