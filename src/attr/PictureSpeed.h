#pragma once
// The speed model of a still picture: no speed; its length can be set freely by cutting.

#include "attr/BaseSpeed.h"

class PictureSpeed : public BaseSpeed {
public:
    explicit PictureSpeed(double durationSec);

    bool isPicture() const override { return true; }
    void StartCutLimit(double& minSec, double& maxSec) const override;
    void EndCutLimit(double& minSec, double& maxSec) const override;
    bool Cut(double startDeltaSec, double endDeltaSec) override;
    double constantSpeed() const override { return 1.0; }
    double speedAtFileTime(double fileTimeSec, double* nextFileTimeSec) override;
    double playTimeToFileTime(double playTimeSec) override { return playTimeSec; }
    double fileTimeToPlayTime(double fileTimeSec, bool) override { return fileTimeSec; }

    // The file times follow the picture's length.
    void syncFileDurations();
};
