// The audio settings of a media clip.
#include "bridge/AudioPropertyMgrWrapper.h"

#include <algorithm>
#include <cmath>

#include "attr/MediaAttribute.h"
#include "attr/audioproperty/IAudioAttribute.h"

namespace {

constexpr double kMaxFadeSeconds = 10.0;
// Allowed distance from the neutral value before a volume or fade counts as changed; it absorbs
// the rounding of the float volume.
constexpr double kAudioTolerance = 1e-4;

}  // namespace

std::shared_ptr<AudioPropertyMgrWrapper> AudioPropertyMgrWrapper::create(std::shared_ptr<MediaPlayerWrapper> player,
                                                                         TimelineClipMirror* clip) {
    return makeWrapper<AudioPropertyMgrWrapper>(std::move(player), clip);
}

// Looked up anew on each call and not kept, so the other methods test the result each time. The
// cast also gives null when the attribute is of another kind.
IAudioAttribute* AudioPropertyMgrWrapper::c_audioAttribute() const {
    MediaAttribute* media = mediaAttribute();
    return media != nullptr ? dynamic_cast<IAudioAttribute*>(media->getAudioAttribute()) : nullptr;
}

// Asks the media attribute directly, so the answer does not depend on c_audioAttribute finding
// anything.
bool AudioPropertyMgrWrapper::audioEnabled() const {
    MediaAttribute* media = mediaAttribute();
    return media != nullptr && media->isAudioEnabled();
}

bool AudioPropertyMgrWrapper::mute() const {
    IAudioAttribute* audio = c_audioAttribute();
    return audio != nullptr && audio->isMute();
}

// Makes no updatePlayer call of its own, unlike the volume and fade setters.
void AudioPropertyMgrWrapper::setMute(bool mute) {
    if (IAudioAttribute* audio = c_audioAttribute()) {
        audio->setMute(mute);
    }
}

double AudioPropertyMgrWrapper::volume() const {
    IAudioAttribute* audio = c_audioAttribute();
    return audio != nullptr ? static_cast<double>(audio->getVolume()) : 0.0;
}

void AudioPropertyMgrWrapper::setVolume(double volume) {
    if (IAudioAttribute* audio = c_audioAttribute()) {
        // The engine keeps a float, so 0.1 reads back as about 0.1000000015; compare volumes with
        // a tolerance.
        audio->setVolume(static_cast<float>(volume));
    }
    updatePlayer(false);
}

double AudioPropertyMgrWrapper::fadeIn() const {
    IAudioAttribute* audio = c_audioAttribute();
    return audio != nullptr ? audio->getFadeIn() : 0.0;
}

// The value is passed on without being held to fadeInMax here. Since the other fade may be
// shortened, read fadeOut again afterwards.
void AudioPropertyMgrWrapper::setFadeIn(double seconds) {
    if (IAudioAttribute* audio = c_audioAttribute()) {
        audio->setFadeIn(seconds);
    }
    updatePlayer(false);
}

double AudioPropertyMgrWrapper::fadeOut() const {
    IAudioAttribute* audio = c_audioAttribute();
    return audio != nullptr ? audio->getFadeOut() : 0.0;
}

void AudioPropertyMgrWrapper::setFadeOut(double seconds) {
    if (IAudioAttribute* audio = c_audioAttribute()) {
        audio->setFadeOut(seconds);
    }
    updatePlayer(false);
}

double AudioPropertyMgrWrapper::fadeInMax() const {
    const TimelineClipMirror* clip = clipData();
    // The clip's duration is in milliseconds: 4000 gives 4.0 seconds, while 25000 gives 25.0 and
    // is cut to 10.0.
    return clip != nullptr ? std::min(clip->duration() * 0.001, kMaxFadeSeconds) : 0.0;
}

double AudioPropertyMgrWrapper::fadeOutMax() const {
    return fadeInMax();
}

double AudioPropertyMgrWrapper::pitch() const {
    IAudioAttribute* audio = c_audioAttribute();
    return audio != nullptr ? audio->getPitch() : 0.0;
}

void AudioPropertyMgrWrapper::setPitch(double pitch) {
    if (IAudioAttribute* audio = c_audioAttribute()) {
        audio->setPitch(pitch);
    }
}

int AudioPropertyMgrWrapper::pitchType() const {
    IAudioAttribute* audio = c_audioAttribute();
    // The 0 for a clip without audio is also the number of the free type, so this value alone does
    // not tell the two apart.
    return audio != nullptr ? audio->getPitchType() : 0;
}

void AudioPropertyMgrWrapper::setPitchType(int type) {
    if (IAudioAttribute* audio = c_audioAttribute()) {
        audio->setPitchType(type);
    }
}

void AudioPropertyMgrWrapper::resetPitch() {
    setPitchType(1);
}

// Works on the attribute directly instead of through setVolume and the fade setters, which would
// call updatePlayer once each.
void AudioPropertyMgrWrapper::resetAudio() {
    if (IAudioAttribute* audio = c_audioAttribute()) {
        audio->setMute(false);
        audio->setFadeOut(0.0);
        audio->setFadeIn(0.0);
        audio->setVolume(1.0f);
        resetPitch();
    }
    resetSpeed();
}

// Reports whether a module differs from its neutral state. For the pitch and audio kinds a clip
// without audio answers false at once, without asking the base class; otherwise the base class
// decides when nothing here has changed.
bool AudioPropertyMgrWrapper::testChanges(unsigned kind) {
    IAudioAttribute* audio = c_audioAttribute();
    switch (kind) {
        case PROPERTY_TEST_PITCH:
            if (audio == nullptr) {
                return false;
            }
            // Compared exactly, unlike the volume: a ratio of 1.00001 counts as changed.
            if (audio->getPitch() != 1.0) {
                return true;
            }
            return SpeedPropertyMgrWrapper::testChanges(kind);
        case PROPERTY_TEST_AUDIO:
            if (audio == nullptr) {
                return false;
            }
            // With the tolerance of 0.0001 a volume of 1.00005 is unchanged and 1.001 is changed.
            // Fades need no absolute value, as only lengths above zero matter.
            if (audio->isMute() || std::fabs(static_cast<double>(audio->getVolume()) - 1.0) > kAudioTolerance ||
                audio->getFadeIn() > kAudioTolerance || audio->getFadeOut() > kAudioTolerance) {
                return true;
            }
            return SpeedPropertyMgrWrapper::testChanges(kind);
        default:
            return SpeedPropertyMgrWrapper::testChanges(kind);
    }
}
