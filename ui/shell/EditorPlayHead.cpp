/*
 * Brings the player, the marker on the ruler and the time display to one time when the user steps,
 * seeks or changes the timeline. Most paths seek the player, call stateRecovery once no further
 * seek follows, move the marker unless the ruler holds it still, and refresh the display through
 * lazySeekOperation. The player, the widgets and the play state come from the host, and the ruler
 * from the timeline area. Delayed work goes through schedule, which drops it when this object is
 * gone.
 */
#include "shell/EditorPlayHead.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/TimeText.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "controls/MainProgressSilder.h"
#include "model/BlockResource.h"
#include "model/MainTimeline.h"
#include "shell/EditorTimelineArea.h"
#include "util/Localize.h"

namespace {

// The slider time saved when Shift went down; one for the process.
double g_shiftStartTime = -1.0;

QString TimecodeText(double ms, double rate) {
    // Converting NaN or infinity to an integer is undefined, so such a time shows as 0. Fractions
    // of a millisecond are cut off.
    const auto whole = std::isfinite(ms) ? static_cast<int64_t>(ms) : int64_t{0};
    return QString::fromStdString(MsToTimecode(whole, rate));
}

// The start of the frame the clocks name for `ms` (they name the nearest frame): a seek there shows
// the picture its label names, where the slider's own time could lie in the frame before.
double NamedFrameTime(double ms, double rate) {
    // Written as a negated comparison so that a NaN rate is caught too.
    if (!std::isfinite(ms) || !(rate > 0.0)) {
        return ms;
    }
    // At 25 frames per second 1010 ms is frame 25.25 and becomes 1000, while 1030 ms is frame
    // 25.75 and becomes 1040.
    return std::max(0.0, std::round(ms / 1000.0 * rate) * 1000.0 / rate);
}

}  // namespace

EditorServices EditorServices::standard() {
    EditorServices services;
    services.schedule = [](int ms, std::function<void()> task) {
        // With qApp as context the task runs in the application's thread.
        QTimer::singleShot(ms, qApp, std::move(task));
    };
    services.chooseFromMenu = [](QMenu& menu, QWidget* widget, const QPoint& pos) -> QAction* {
        return menu.exec(widget != nullptr ? widget->mapToGlobal(pos) : QCursor::pos());
    };
    // Asks the system for the keys held now. The modifiers kept from the last event would miss a
    // release that sent none, which is what the Shift check looks for.
    services.keyboardModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    return services;
}

EditorPlayHead::EditorPlayHead(EditorViewHost& host, EditorTimelineArea& area, EditorServices services)
    : host_(host), area_(area), services_(std::move(services)) {
    area_.setPlayHead(this);
}

EditorPlayHead::~EditorPlayHead() {
    // Another play-head may have registered with the area since; its registration must survive.
    if (area_.playHead() == this) {
        area_.setPlayHead(nullptr);
    }
}

bool EditorPlayHead::isPlaying() const {
    return host_.macState() == 1;
}

void EditorPlayHead::pauseIfPlaying() {
    // The host's state decides, not the player's, and it becomes 2 even when there is no player to
    // pause.
    if (isPlaying()) {
        if (MediaPlayerWrapper* player = host_.currPlayer()) {
            player->pause();
        }
        host_.setMacState(2);
    }
}

void EditorPlayHead::schedule(int ms, std::function<void()> task) {
    std::weak_ptr<int> alive = alive_;
    services_.schedule(ms, [alive, task = std::move(task)] {
        // Tasks may capture `this`, so the check has to come before the call. Task and destructor
        // both belong to the GUI thread, so the object cannot go away between the two.
        if (!alive.expired()) {
            task();
        }
    });
}

// ---- frame steps ----

void EditorPlayHead::onPrevFrameOperation() {
    frameStep(-1);
}

void EditorPlayHead::onNextFrameOperation() {
    frameStep(1);
}

void EditorPlayHead::frameStep(int frames) {
    // Pausing comes first, so that the step starts from a position that playback no longer moves.
    pauseIfPlaying();
    MediaPlayerWrapper* player = host_.currPlayer();
    if (player != nullptr && player->isTimelinePlayer()) {
        stepTimelinePlayHead(*player, frames);
    } else {
        // A clip or library item: the player steps from the picture it shows and its next time
        // report updates the display.
        if (MainProgressSilder* slider = host_.progressSlider()) {
            slider->setTag(kFrameStepSliderTag);
        }
        if (player != nullptr) {
            if (frames < 0) {
                player->prevFrame();
            } else {
                player->nextFrame();
            }
        }
    }
    host_.letWindowLoseFirstResponse();
}

void EditorPlayHead::stepTimelinePlayHead(MediaPlayerWrapper& player, int frames) {
    // The play-head moves at once and the preview is sent after it: a press never waits for the
    // picture of the one before, so held keys move the play-head one frame per press however slowly
    // the pictures come (a seek replaces the seeks still queued; the preview skips to the latest).
    double rate = player.getVideoFrameRate();
    // Tries the player's rate, then the project's, then 25. The result must be finite and above 0,
    // because the frame length is computed from it and then used as a divisor.
    if (!(rate > 0.0) || !std::isfinite(rate)) {
        rate = host_.quickFrameRate();
    }
    if (!(rate > 0.0) || !std::isfinite(rate)) {
        rate = 25.0;
    }
    const double frameMs = 1000.0 / rate;
    const double marker = getMarkerLoctionInMsec();
    // Steps go on from the last step's frame while the play-head stands where that step left it (the
    // marker's place on the ruler gives its time back only to within a fraction of a frame; with
    // Shift held the marker stays behind).
    const bool continues = stepTarget_ >= 0.0 && std::fabs(marker - stepMarker_) < frameMs / 2.0;
    // A marker moved elsewhere by half a frame or more fails the test above, so stepping starts
    // again from the marker. Nothing has to reset stepTarget_ after other seeks.
    const double from = continues ? stepTarget_ : marker;
    const double frame = std::round(from / frameMs) + frames;
    // At 25 frames per second a frame is 40 ms: from 1010 a step forward rounds to frame 25, adds
    // one and gives 1040. A timeline of 1030 ms stops it at 1030, and a step back from there
    // rounds to frame 26 and gives 1000.
    const double target = std::clamp(frame * frameMs, 0.0, std::max(0.0, timelineDuration()));
    stepTarget_ = target;
    EditorTimelineRuler* ruler = area_.ruler();
    if (ruler == nullptr || !ruler->stillMarker()) {
        setMarkTime(target);
    }
    // Read back after the move, not copied from the target, because the next press compares it
    // with a marker time that went through the same conversion.
    stepMarker_ = getMarkerLoctionInMsec();
    player.seek(target);
    player.stateRecovery();
    lazySeekOperation(target, player.getTotalTime3());
}

// ---- time display ----

void EditorPlayHead::lazySeekOperation(double t) {
    MediaPlayerWrapper* player = host_.currPlayer();
    lazySeekOperation(t, player != nullptr ? player->getTotalTime3() : 0.0);
}

// Changes the display only; player and marker stay where they are. Each widget may be missing on
// its own, so each is tested separately.
void EditorPlayHead::lazySeekOperation(double t, double total) {
    const double rate = host_.quickFrameRate();
    const QString timeText = TimecodeText(t, rate);
    const QString totalText = TimecodeText(total, rate);
    if (QLabel* label = host_.playerTimeLabel()) {
        label->setText(timeText);
    }
    if (QLabel* label = host_.playerDurLabel()) {
        label->setText(totalText);
    }
    if (QLabel* label = host_.timelineDurationLabel()) {
        label->setText(
            LocalizedString(QStringLiteral("Duration:%@")).replace(QStringLiteral("%@"), totalText));
    }
    if (MainProgressSilder* slider = host_.progressSlider()) {
        slider->setMinValue(0.0);
        slider->setCurrValue(t);
        slider->setMaxValue(total);
    }
    if (EditorFullScreenDisplay* preview = host_.previewView()) {
        // The maximum comes before the minimum in this call.
        preview->setFullScreenMax(total, 0.0, t, rate);
    }
}

double EditorPlayHead::timelineDuration() const {
    TimelineWrapper* timeline = host_.timelineController();
    return timeline != nullptr ? timeline->duration() : 0.0;
}

double EditorPlayHead::getMarkerLoctionInMsec() const {
    TimelineWrapper* timeline = host_.timelineController();
    return timeline != nullptr ? timeline->pointerCurrentTime() : 0.0;
}

// ---- seeking from the seek bar ----

void EditorPlayHead::manualSeekToSliderTime() {
    MainProgressSilder* slider = host_.progressSlider();
    // Takes the slider's time as it is: no rounding to a frame and no new play start, unlike
    // onSliderSeekAction.
    silderSeekPlayer(slider != nullptr ? slider->currValue() : 0.0, false);
}

void EditorPlayHead::onSliderSeekAction(MainProgressSilder* slider, bool continues) {
    const double value = NamedFrameTime(slider != nullptr ? slider->currValue() : 0.0, host_.quickFrameRate());
    // The play start follows every drag event, not just the last one.
    host_.setPlayStartPos(value);
    silderSeekPlayer(value, continues);
}

void EditorPlayHead::seek(double t, bool continues) {
    silderSeekPlayer(t, continues);
}

void EditorPlayHead::silderSeekPlayer(double t, bool continues) {
    MediaPlayerWrapper* player = host_.currPlayer();
    if (player == nullptr) {
        return;
    }
    // Done for a timeline and for a clip or library item alike. The marker and the display below
    // concern the timeline only.
    player->seek(t);
    if (player->isTimelinePlayer()) {
        if (!isPlaying()) {
            lazySeekOperation(t, player->getTotalTime3());
        }
        // During a drag only the picture and, when not playing, the display follow. The marker
        // moves and the player recovers its state with the final call, so a drag must end with
        // `continues` false.
        if (continues) {
            return;
        }
        player->stateRecovery();
        EditorTimelineRuler* ruler = area_.ruler();
        if (ruler == nullptr || !ruler->stillMarker()) {
            setMarkTime(t);
        }
        return;
    }
    if (!continues) {
        player->stateRecovery();
    }
}

// ---- markers ----

void EditorPlayHead::markerSeek(double t, bool moreEvent) {
    MediaPlayerWrapper* player = host_.currPlayer();
    if (player == nullptr) {
        return;
    }
    if (!player->isTimelinePlayer()) {
        // The clip's playback and its cell's play state end before the timeline replaces the clip
        // in the player.
        host_.pausePlayback();
        host_.callPlayCellEnd();
        TimelineWrapper* timeline = host_.timelineController();
        player->setTimelineMedia(timeline != nullptr ? timeline->c_timeline() : nullptr, nullptr);
    }
    player->seek(t);
    if (!moreEvent) {
        player->stateRecovery();
    }
    if (!isPlaying()) {
        // The marker is not moved here; a caller that needs it moved calls setMarkTime.
        lazySeekOperation(t);
    }
}

void EditorPlayHead::setMarkTime(double t) {
    // The host stores a position along the ruler, not a time, so the area converts it first.
    host_.setCursorLocation(area_.positionForTime(t));
}

// ---- the timeline changed ----

void EditorPlayHead::datasourceChangeReset() {
    host_.callPlayCellEnd();
    // Kept for the end of the method, where a playing editor is paused. Playback does not resume
    // by itself after a change.
    const bool wasPlaying = isPlaying();
    MediaPlayerWrapper* player = host_.currPlayer();
    TimelineWrapper* timeline = host_.timelineController();
    if (player == nullptr) {
        return;
    }
    player->setTimelineMedia(timeline != nullptr ? timeline->c_timeline() : nullptr, nullptr);
    double time = getMarkerLoctionInMsec();
    const double duration = timelineDuration();
    // The timeline became shorter than the marker's time: with the marker at 10000 and a new
    // duration of 8000, everything goes back to 8000. In the other case the marker already stands
    // at the right time and only the player needs the seek, since it has just been given the
    // timeline again.
    if (time > duration) {
        time = duration;
        player->seek(time);
        player->stateRecovery();
        EditorTimelineRuler* ruler = area_.ruler();
        if (ruler == nullptr || !ruler->stillMarker()) {
            setMarkTime(time);
        }
    } else {
        player->seek(time);
        player->stateRecovery();
    }
    if (wasPlaying) {
        player->pause();
        host_.setMacState(2);
    }
    lazySeekOperation(time);
}

void EditorPlayHead::datasourceChangeResetWithAdd() {
    // Must run first, so that the player has the timeline with the new clip before it seeks to
    // that clip's start.
    datasourceChangeReset();
    TimelineWrapper* timeline = host_.timelineController();
    TimelineClipMirror* clip = timeline != nullptr ? timeline->recentAddData() : nullptr;
    if (clip == nullptr) {
        return;
    }
    EditorTimelineRuler* ruler = area_.ruler();
    // With the marker held still, the position set by the reset stays and the new clip's start is
    // not shown.
    if (ruler == nullptr || !ruler->stillMarker()) {
        const double start = clip->start();
        host_.setCursorLocation(area_.positionForTime(start));
        if (MediaPlayerWrapper* player = host_.currPlayer()) {
            player->seek(start);
            player->stateRecovery();
        }
        lazySeekOperation(start);
    }
    const TimelineTrackMirror* track = clip->track();
    const int type = track != nullptr ? track->type() : TRACK_KIND_NONE;
    if (type != TRACK_KIND_SUBTITLE && type != TRACK_KIND_OVERLAY) {
        return;
    }
    // The preview shows the editing frame of the new title or overlay once it drew the clip.
    QPointer<TimelineClipMirror> added(clip);
    // The clip can be deleted during the delay, which the QPointer shows as null. The player is
    // fetched again when the task runs, because it may have changed too.
    schedule(kEditingFrameDelayMs, [this, added] {
        MediaPlayerWrapper* player = host_.currPlayer();
        if (player == nullptr || added.isNull() || isPlaying()) {
            return;  // no editing frame over a play begun since
        }
        player->enableTransEditor();
        // The cast gives null when the clip's object is not a BlockResource, and that null is
        // passed on.
        player->setChosenItem(dynamic_cast<BlockResource*>(added->c_pointer()));
    });
}

void EditorPlayHead::resetTimeline() {
    datasourceChangeReset();
}

void EditorPlayHead::forceRefreshTimeLine() {
    MainProgressSilder* slider = host_.progressSlider();
    // Read before the calls below can change the slider. This refresh returns to the seek bar's
    // time, not the marker's, and leaves marker and labels alone.
    const double value = slider != nullptr ? slider->currValue() : 0.0;
    host_.callPlayCellEnd();
    pauseIfPlaying();
    MediaPlayerWrapper* player = host_.currPlayer();
    if (player == nullptr) {
        return;
    }
    TimelineWrapper* timeline = host_.timelineController();
    player->setTimelineMedia(timeline != nullptr ? timeline->c_timeline() : nullptr, nullptr);
    player->seek(value);
    player->stateRecovery();
}

// ---- Shift holds the marker ----

double EditorPlayHead::shiftStartTime() {
    return g_shiftStartTime;
}

void EditorPlayHead::flagsChanged(Qt::KeyboardModifiers modifiers) {
    MediaPlayerWrapper* player = host_.currPlayer();
    const bool timelinePlayer = player != nullptr && player->isTimelinePlayer();
    MainProgressSilder* slider = host_.progressSlider();
    const double sliderTime = slider != nullptr ? slider->currValue() : 0.0;
    EditorTimelineRuler* ruler = area_.ruler();
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        // Each call with Shift held saves the time again, including those from the repeated check.
        // Without the timeline player, -1 keeps the release below from moving the marker.
        g_shiftStartTime = timelinePlayer ? sliderTime : -1.0;
        if (ruler != nullptr) {
            ruler->setStillMarker(true);
        }
        // Checks again later: a release while the editor had no focus sends no key event.
        const int generation = ++shiftCheckGeneration_;
        // Only the newest check acts, as any later call raises the counter. A check that still
        // finds Shift held comes back through this branch and schedules the next, so a single
        // chain runs until the release.
        schedule(kShiftCheckDelayMs, [this, generation] {
            if (generation == shiftCheckGeneration_) {
                checkShiftRelease();
            }
        });
        return;
    }
    if (ruler != nullptr) {
        ruler->setStillMarker(false);
    }
    // The marker catches up when the slider has moved by more than 1 ms: saved at 2000 and now at
    // 3500, it jumps to 3500. A smaller difference leaves it in place.
    if (g_shiftStartTime > 0.0 && timelinePlayer && std::fabs(sliderTime - g_shiftStartTime) > 1.0) {
        setMarkTime(sliderTime);
    }
    // Makes the check still waiting do nothing.
    ++shiftCheckGeneration_;
}

void EditorPlayHead::checkShiftRelease() {
    // Without a modifier service this counts as a release, which ends the chain of checks.
    flagsChanged(services_.keyboardModifiers ? services_.keyboardModifiers() : Qt::KeyboardModifiers());
}
