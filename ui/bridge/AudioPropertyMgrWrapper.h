#pragma once
// The audio settings of a media clip (mute, volume, fades, pitch) for the inspector's audio and
// pitch modules. A clip without an audio attribute reads as silent defaults (0, false) and ignores
// every setter; the volume and fade setters still refresh the preview. Fades are seconds.

#include "bridge/SpeedPropertyMgrWrapper.h"

class IAudioAttribute;

class AudioPropertyMgrWrapper : public SpeedPropertyMgrWrapper {
public:
    // Null when the clip has no speed attribute.
    static std::shared_ptr<AudioPropertyMgrWrapper> create(std::shared_ptr<MediaPlayerWrapper> player,
                                                           TimelineClipMirror* clip);

    // Null when the clip has no audio attribute.
    IAudioAttribute* c_audioAttribute() const;
    bool audioEnabled() const;
    TimelineClipMirror* audioClip() const { return clipData(); }

    bool mute() const;
    void setMute(bool mute);
    // A gain factor, 1 unchanged.
    double volume() const;
    void setVolume(double volume);
    // Setting one fade shortens the other when together they would exceed the clip.
    double fadeIn() const;
    void setFadeIn(double seconds);
    double fadeOut() const;
    void setFadeOut(double seconds);
    // The clip's duration in seconds, at most 10.
    double fadeInMax() const;
    double fadeOutMax() const;
    // A frequency ratio; setPitch makes the pitch type 0 (free).
    double pitch() const;
    void setPitch(double pitch);
    // 1 unchanged, 2 to 6 preset ratios (0.7, 1.5, 1.6, 0.5, 2.0); other types keep the ratio.
    int pitchType() const;
    void setPitchType(int type);
    // Pitch type 1.
    void resetPitch();
    // Unmuted, no fades, volume 1, pitch type 1; then the speed back to 1 (also without audio).
    void resetAudio();

    bool testChanges(unsigned kind) override;

protected:
    using SpeedPropertyMgrWrapper::SpeedPropertyMgrWrapper;
    friend class PropertyMgrBaseWrapper;
};
