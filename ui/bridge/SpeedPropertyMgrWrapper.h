#pragma once
// The speed of a media clip: a constant speed or a speed curve, reverse playback and the audio
// tone (whether the audio's pitch follows the speed), for the inspector's speed, reverse and
// duration modules and the speed-curve sub-editor. Durations here are ms; the attribute works in
// seconds. The base of the audio and video wrappers, so every media clip's wrapper carries its
// speed.

#include "bridge/MediaPropertyMgrBaseWrapper.h"

struct CubicCurve;
class CurveEditorWrapper;
class ISpeedAttribute;

class SpeedPropertyMgrWrapper : public MediaPropertyMgrBaseWrapper {
public:
    // Null when the clip has no speed attribute.
    static std::shared_ptr<SpeedPropertyMgrWrapper> create(std::shared_ptr<MediaPlayerWrapper> player,
                                                           TimelineClipMirror* clip);

    ISpeedAttribute* c_speedAttribute() const;
    // The speed ratio without the constant speed factor a duration change may set.
    double constantSpeed() const;
    // The ratio with that factor.
    double averageSpeed() const;
    // Makes the speed model a constant speed and posts the clip's change. False, and the clip
    // keeps its speed, when the attribute refuses (the clip would last less than 1/30 s) or the
    // speed is not above 0.
    bool setConstantSpeed(double speed);
    // 1: the duration under the speed model alone; 2: the played duration (ms); 0 for other types.
    double durationInSpeedModel(long type) const;
    bool reversePlaying() const;
    // Whether the reverse state changed. Without force the attribute refuses while the clip has
    // crop key frames or its speed is not 1; with force it clears them and resets the speed first.
    bool setReversePlayingStatus(bool reverse, bool force);
    bool enableAudioTone() const;
    // The audio-tone switch as one step of the curve editor's undo stack.
    void changeAudioTone(bool tone, CurveEditorWrapper* curveEditor);
    // Speed 1, then forward playback without force; refreshes the preview and posts the change.
    void resetSpeed();
    // A copy of the speed curve owned by the caller (free it with FreeSpeedCurve); null for a
    // picture or without attribute.
    CubicCurve* speedCurveCopy() const;
    // The attribute copies `curve`; the preview player is bound to the clip again.
    void syncSpeedCurve(const CubicCurve* curve);

    bool testChanges(unsigned kind) override;
    // Field 2 while the played duration differs from the speed model's.
    bool canResetTimeField(int field) override;
    // Fields 1 and 2: back to the speed model's duration.
    void resetTimeField(int field) override;

    // Canvas state, kept for the canvas only.
    bool curveLocked() const { return curveLocked_; }
    void setCurveLocked(bool locked) { curveLocked_ = locked; }
    bool curvePointAutoSnap() const { return curvePointAutoSnap_; }
    void setCurvePointAutoSnap(bool snap) { curvePointAutoSnap_ = snap; }

protected:
    using MediaPropertyMgrBaseWrapper::MediaPropertyMgrBaseWrapper;
    friend class PropertyMgrBaseWrapper;
    bool init() override;

private:
    bool curveLocked_ = false;
    bool curvePointAutoSnap_ = true;
};
