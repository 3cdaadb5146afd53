#pragma once
// One camera key frame of the motion editor: a flag on the motion ruler and the value of one row of
// its key-frame list. It holds a copy of the key frame as it was when the editor last read it (the
// crop rectangle, smoothing, rotation, hold) with the limits the row's controls need; the key frame
// itself lives in the clip's crop, and a tag never writes back to it.
//
// Times are clip times (ms from the start of the clip's valid range); durations are lengths. The
// rectangle's origin is the crop's centre and its size the crop's size, in pixels.

#include <QRectF>
#include <QString>

#include "timeline/LTimelineRulerTag.h"

class CameraPosTag : public LTimelineRulerTag {
public:
    // A tag at `timeMs`, drawn in "295ed9" and, when selected, in "00ff59"; everything else zero.
    explicit CameraPosTag(double timeMs = 0.0);

    // Position in the editor's list of tags, from 0 (the ruler shows index + 1).
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame) { frame_ = frame; }
    bool smooth() const { return smooth_; }
    void setSmooth(bool smooth) { smooth_ = smooth; }
    // The range the key frame may be moved in (clip ms).
    double minTime() const { return minTime_; }
    void setMinTime(double ms) { minTime_ = ms; }
    double maxTime() const { return maxTime_; }
    void setMaxTime(double ms) { maxTime_ = ms; }
    // The hold and its maximum (ms).
    double duration() const { return duration_; }
    void setDuration(double ms) { duration_ = ms; }
    double maxDuration() const { return maxDuration_; }
    void setMaxDuration(double ms) { maxDuration_ = ms; }
    // Rotation and its limits (degrees).
    double degree() const { return degree_; }
    void setDegree(double degrees) { degree_ = degrees; }
    double minDegree() const { return minDegree_; }
    void setMinDegree(double degrees) { minDegree_ = degrees; }
    double maxDegree() const { return maxDegree_; }
    void setMaxDegree(double degrees) { maxDegree_ = degrees; }

    // "<class>: <address> <selected as 0 or 1>".
    virtual QString description() const;

private:
    int index_ = 0;
    QString name_;
    QRectF frame_;
    bool smooth_ = false;
    double minTime_ = 0.0;
    double maxTime_ = 0.0;
    double duration_ = 0.0;
    double maxDuration_ = 0.0;
    double degree_ = 0.0;
    double minDegree_ = 0.0;
    double maxDegree_ = 0.0;
};
