// The speed of a media clip as the inspector and the speed-curve sub-editor see it.
#include "bridge/SpeedPropertyMgrWrapper.h"

#include <cmath>

#include "attr/CubicBezierUtil.h"
#include "attr/ISpeedAttribute.h"
#include "attr/MediaAttribute.h"
#include "base/CommandManager.h"
#include "bridge/ChangeAudioToneCommand.h"
#include "bridge/CurveEditorWrapper.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineMirror.h"
#include "bridge/TimelineWrapper.h"
#include "model/MainTimeline.h"

namespace {

// The played duration differs from the speed model's by more than this (seconds): the clip's
// duration was changed.
constexpr double kDurationTolerance = 1e-5;

// The clip a preview player binds: the block of a clip mirror, while the mirror lives.
class ClipMediaObject : public PlayerMediaObject {
public:
    explicit ClipMediaObject(TimelineClipMirror* clip) : clip_(clip) {}
    GraphicItem* c_pointer() const override {
        // The QPointer turns null when the mirror is destroyed, so a player that still holds this
        // object gets null here instead of a dangling clip.
        const TimelineClipMirror* clip = clip_.data();
        return clip != nullptr ? clip->c_pointer() : nullptr;
    }

private:
    QPointer<TimelineClipMirror> clip_;
};

}  // namespace

std::shared_ptr<SpeedPropertyMgrWrapper> SpeedPropertyMgrWrapper::create(std::shared_ptr<MediaPlayerWrapper> player,
                                                                         TimelineClipMirror* clip) {
    return makeWrapper<SpeedPropertyMgrWrapper>(std::move(player), clip);
}

// makeWrapper drops the wrapper when this returns false, so one that is handed out started with a
// speed attribute. The methods still test for null, because the attribute is looked up again on
// each call and the clip may have gone since.
bool SpeedPropertyMgrWrapper::init() {
    curvePointAutoSnap_ = true;
    return MediaPropertyMgrBaseWrapper::init() && c_speedAttribute() != nullptr;
}

ISpeedAttribute* SpeedPropertyMgrWrapper::c_speedAttribute() const {
    MediaAttribute* media = mediaAttribute();
    // The cast also gives null when the media attribute's speed object is null or of another type.
    return media != nullptr ? dynamic_cast<ISpeedAttribute*>(media->getSpeedAttribute()) : nullptr;
}

double SpeedPropertyMgrWrapper::constantSpeed() const {
    ISpeedAttribute* speed = c_speedAttribute();
    return speed != nullptr ? speed->speedRatio(true) : 0.0;
}

double SpeedPropertyMgrWrapper::averageSpeed() const {
    ISpeedAttribute* speed = c_speedAttribute();
    return speed != nullptr ? speed->speedRatio(false) : 0.0;
}

bool SpeedPropertyMgrWrapper::setConstantSpeed(double speed) {
    ISpeedAttribute* attribute = c_speedAttribute();
    // Written as !(speed > 0.0) so that NaN is refused together with zero and negative values;
    // isfinite then stops infinity.
    if (attribute == nullptr || !(speed > 0.0) || !std::isfinite(speed)) {
        return false;
    }
    // The attribute applies the speed before it answers whether the clip stays long enough; a
    // refused speed is taken back by restoring the curve as it was (which the clip's block follows).
    CubicCurve* before = attribute->speedCurveCopy();
    // Both values must be read before the new speed is applied, since comparing them afterwards is
    // the only way to tell a refused change from one that had no effect.
    const double oldPlay = attribute->playDuration();
    const double oldRatio = attribute->speedRatio(true);
    const bool accepted = attribute->setConstantSpeed(speed);
    const bool changed = attribute->playDuration() != oldPlay || attribute->speedRatio(true) != oldRatio;
    if (changed && !accepted && before != nullptr) {
        attribute->setSpeedCurve(before);
    }
    if (before != nullptr) {
        // The copy belongs to this method, so it is given back before the returns below and after
        // its last use in setSpeedCurve.
        attribute->releaseSpeedCurve(before);
    }
    if (!changed) {
        // The same speed again: nothing to refuse.
        return true;
    }
    // The old curve is already back in place here, so the clip's views are not told of a change.
    if (!accepted) {
        return false;
    }
    if (TimelineClipMirror* clip = clipData()) {
        clip->dataChanged();
    }
    return true;
}

double SpeedPropertyMgrWrapper::durationInSpeedModel(long type) const {
    ISpeedAttribute* speed = c_speedAttribute();
    if (speed == nullptr) {
        return 0.0;
    }
    // The speed model counts in seconds and the inspector in milliseconds: a playDuration of 3.5
    // gives 3500 for type 2. An unknown type gives 0.
    switch (type) {
        case 1:
            return speed->durationInSpeedModel() * 1000.0;
        case 2:
            return speed->playDuration() * 1000.0;
        default:
            return 0.0;
    }
}

bool SpeedPropertyMgrWrapper::reversePlaying() const {
    ISpeedAttribute* speed = c_speedAttribute();
    return speed != nullptr && speed->isReversePlay();
}

bool SpeedPropertyMgrWrapper::setReversePlayingStatus(bool reverse, bool force) {
    ISpeedAttribute* speed = c_speedAttribute();
    if (speed == nullptr || speed->isReversePlay() == reverse) {
        return false;
    }
    speed->setReversePlay(reverse, force);
    // The attribute may decline the switch, so its state is read back; true is returned, and the
    // clip notified, only when the direction really changed.
    if (speed->isReversePlay() != reverse) {
        return false;
    }
    if (TimelineClipMirror* clip = clipData()) {
        clip->dataChanged();
    }
    return true;
}

bool SpeedPropertyMgrWrapper::enableAudioTone() const {
    ISpeedAttribute* speed = c_speedAttribute();
    return speed != nullptr && speed->isAudioSpeedRate();
}

void SpeedPropertyMgrWrapper::changeAudioTone(bool tone, CurveEditorWrapper* curveEditor) {
    ISpeedAttribute* speed = c_speedAttribute();
    // An unchanged tone returns early, so the curve editor's undo stack gets no step without
    // effect.
    if (speed == nullptr || curveEditor == nullptr || speed->isAudioSpeedRate() == tone) {
        return;
    }
    // The command sits on the curve editor's stack and can outlive this wrapper. A weak pointer
    // keeps it from prolonging the wrapper's life, and the refresh is skipped once the wrapper is
    // gone.
    std::weak_ptr<PropertyMgrBaseWrapper> weak = weak_from_this();
    curveEditor->undoManager()->Call(new ChangeAudioToneCommand(speed, tone, [weak] {
        if (auto self = weak.lock()) {
            self->updatePlayer(false);
            if (TimelineClipMirror* clip = self->clipData()) {
                clip->dataChanged();
            }
        }
    }));
}

// Opens no edit bracket itself, so a caller that wants an undo step runs it inside
// changeAttribute.
void SpeedPropertyMgrWrapper::resetSpeed() {
    if (ISpeedAttribute* speed = c_speedAttribute()) {
        speed->resetSpeed();
        speed->setReversePlay(false, false);
    }
    updatePlayer(false);
    if (TimelineClipMirror* clip = clipData()) {
        clip->dataChanged();
    }
}

CubicCurve* SpeedPropertyMgrWrapper::speedCurveCopy() const {
    ISpeedAttribute* speed = c_speedAttribute();
    // The caller has to give the copy back through the attribute's releaseSpeedCurve, as
    // setConstantSpeed does.
    return speed != nullptr ? speed->speedCurveCopy() : nullptr;
}

void SpeedPropertyMgrWrapper::syncSpeedCurve(const CubicCurve* curve) {
    ISpeedAttribute* speed = c_speedAttribute();
    if (speed == nullptr || curve == nullptr) {
        return;
    }
    // The curve is applied even without a preview. The player is bound to the clip again only when
    // it has an instance and the clip's track has a timeline wrapper. Unlike the other setters,
    // this one does not call dataChanged.
    speed->setSpeedCurve(curve);
    TimelineWrapper* tl = timeline();
    if (mediaPlayer() != nullptr && mediaPlayer()->PlayerInst() != nullptr && tl != nullptr) {
        mediaPlayer()->setTimelineMedia(tl->c_timeline(), std::make_shared<ClipMediaObject>(clipData()));
    }
}

bool SpeedPropertyMgrWrapper::testChanges(unsigned kind) {
    ISpeedAttribute* speed = c_speedAttribute();
    switch (kind) {
        case PROPERTY_TEST_DURATION:
            // With a model duration of 4.0 s and a played one of 3.5 s the difference of 0.5
            // counts as a change; 4.0 against 4.000001 stays within the tolerance and does not.
            return speed != nullptr &&
                   std::fabs(speed->durationInSpeedModel() - speed->playDuration()) > kDurationTolerance;
        case PROPERTY_TEST_REVERSE:
            // Reverse play alone settles the answer; otherwise the base class still decides.
            if (speed != nullptr && speed->isReversePlay()) {
                return true;
            }
            return MediaPropertyMgrBaseWrapper::testChanges(kind);
        case PROPERTY_TEST_PLAY_SPEED:
            return speed != nullptr && speed->isSpeedChanged();
        default:
            return MediaPropertyMgrBaseWrapper::testChanges(kind);
    }
}

bool SpeedPropertyMgrWrapper::canResetTimeField(int field) {
    return field == TIME_FIELD_DURATION && testChanges(PROPERTY_TEST_DURATION);
}

void SpeedPropertyMgrWrapper::resetTimeField(int field) {
    ISpeedAttribute* speed = c_speedAttribute();
    const TimelineClipMirror* clip = clipData();
    if (speed == nullptr || clip == nullptr || (field != TIME_FIELD_END && field != TIME_FIELD_DURATION)) {
        return;
    }
    // The start stays put, so resetting the end and resetting the duration are the same edit: a
    // clip starting at 2000 ms with a model duration of 4 s is given 4000 ms and ends at 6000.
    applyClipTimeChange(clip->start(), speed->durationInSpeedModel() * 1000.0);
}
