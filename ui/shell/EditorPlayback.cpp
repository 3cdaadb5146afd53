/*
 * Steers the view's current player and mirrors its condition in the view's macState: 1 while
 * playing, 2 when paused, 3 once the end is reached. The start commands first hand over a pending
 * edit, then seek, switch media or play. Time and state reports come back through onTimeChanged3
 * and onStateChanged, which drop those of a player that is no longer current. What plays besides
 * the timeline is wrapped in an EditorMediaObject, and a clip's play indication is looked up
 * through it on each call. Delayed steps go through schedule, which ties them to this object's
 * life.
 */
#include "shell/EditorPlayback.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSaveFile>
#include <QToolButton>

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/TimeText.h"
#include "bridge/AppConfWrapper.h"
#include "bridge/LibraryNode.h"
#include "bridge/ProjConfigWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "controls/RevealInFileManager.h"
#include "controls/MainProgressSilder.h"
#include "model/BlockBase.h"
#include "model/MainTimeline.h"
#include "resource/Resource.h"
#include "shell/EditorAlerts.h"
#include "shell/EditorGuides.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorToolbar.h"
#include "shell/VE2ViewController.h"
#include "timeline/TimelineClipData.h"
#include "util/Localize.h"

// Null when the held object has been destroyed or is no library node: qobject_cast passes a null
// pointer through as null.
Resource* EditorMediaObject::c_resource() const {
    if (const auto* node = qobject_cast<const ILibraryNode*>(object_.data())) {
        return dynamic_cast<Resource*>(node->c_resource());
    }
    return nullptr;
}

// Answers for a timeline clip only; anything else, a destroyed object included, gives null.
GraphicItem* EditorMediaObject::c_pointer() const {
    if (const auto* clip = qobject_cast<const TimelineClipMirror*>(object_.data())) {
        return clip->c_pointer();
    }
    return nullptr;
}

EditorPlayback::EditorPlayback(VE2ViewController& view, EditorServices services)
    : view_(view), services_(std::move(services)) {}

// Releasing alive_ here is what turns the tasks still waiting in schedule into no-ops.
EditorPlayback::~EditorPlayback() = default;

MediaPlayerWrapper* EditorPlayback::player() const {
    return view_.currPlayer();
}

// Reads the view's state, not the player's. A path that starts or pauses the player must therefore
// set macState as well, or the commands and reports below decide on a stale value.
bool EditorPlayback::isPlaying() const {
    return view_.macState() == 1;
}

// The task runs only if alive_ still exists when the delay is over, so it may capture this. It
// should fetch the player again, because the current player can change while it waits.
void EditorPlayback::schedule(int ms, std::function<void()> task) {
    std::weak_ptr<int> alive = alive_;
    services_.schedule(ms, [alive, task = std::move(task)] {
        if (!alive.expired()) {
            task();
        }
    });
}

void EditorPlayback::playAndTrack() {
    if (MediaPlayerWrapper* p = player()) {
        view_.setMacState(p->play() ? 1 : 2);
    }
}

bool EditorPlayback::isTimelinePlayer() const {
    MediaPlayerWrapper* p = player();
    return p != nullptr && p->isTimelinePlayer();
}

bool EditorPlayback::isClipPlayer() const {
    MediaPlayerWrapper* p = player();
    return p != nullptr && p->isClipPlayer();
}

// ---- commands ----

void EditorPlayback::startPlayTimelineHelper(double t, bool timelinePlayer) {
    // The flag says whether the player already holds the timeline; false makes this method put the
    // timeline back first. For t, 0.0 is a real seek to the start, while -1.0 leaves the position
    // alone, since only values above -0.001 count.
    view_.handOverPendingEdit();
    MediaPlayerWrapper* p = player();
    if (p == nullptr) {
        return;
    }
    // Has to come before setTimelineMedia: the clip is found through the player's current media
    // and could no longer be reached after the switch.
    callPlayCellEnd();
    p->disableEditor();
    if (timelinePlayer) {
        if (!isPlaying()) {
            if (t > kNoSeek) {
                seekToTime(t);
            }
            playAndTrack();
        } else if (t > kNoSeek) {
            // Playback goes on from there.
            seekToTime(t);
        }
        return;
    }
    // A clip or library item was playing: back to the timeline, then play a moment later.
    if (isPlaying()) {
        p->pause();
        view_.setMacState(2);
    }
    TimelineWrapper* timeline = view_.timelineController();
    // A null media object means the timeline itself is shown, not a clip or library item.
    p->setTimelineMedia(timeline != nullptr ? timeline->c_timeline() : nullptr, nullptr);
    if (t > kNoSeek) {
        seekToTime(t);
    }
    // The player is looked up again when the delay ends; if there is none by then, macState stays
    // as it is.
    schedule(kSwitchPlayDelayMs, [this] {
        if (MediaPlayerWrapper* later = player()) {
            later->play();
            view_.setMacState(1);
        }
    });
}

void EditorPlayback::startPlayTimeline() {
    view_.handOverPendingEdit();
    if (player() == nullptr) {
        return;
    }
    if (!isTimelinePlayer()) {
        // The player holds a clip or library item, so the marker is not consulted: the timeline
        // resumes at the last play start.
        startPlayTimelineHelper(view_.playStartPos(), false);
        return;
    }
    if (isPlaying()) {
        // Jumps back to where the play started.
        startPlayTimelineHelper(view_.playStartPos(), true);
        return;
    }
    EditorPlayHead* head = view_.playHead();
    const double marker = head->getMarkerLoctionInMsec();
    const double duration = head->timelineDuration();
    // With a duration of 10000 ms, a marker beyond 10050 does nothing, one below 9950 plays from
    // where it stands, and one from 9950 to 10050 counts as the end and restarts from the play
    // start.
    if (marker > duration + kEndTolerance) {
        return;
    }
    if (marker < duration - kEndTolerance) {
        // Remembered so that pressing play again during playback jumps back to this point.
        view_.setPlayStartPos(marker);
        startPlayTimelineHelper(-1.0, true);
        return;
    }
    // At the end: from the play start again.
    const double start = view_.playStartPos();
    // Marker and slider are moved by hand because onTimeChanged3 normally ignores time reports
    // until macState is 1, and the seek comes before the play.
    head->setMarkTime(start);
    view_.progressSlider()->setCurrValue(start);
    startPlayTimelineHelper(start, true);
}

void EditorPlayback::startPlaySelection() {
    view_.handOverPendingEdit();
    QObject* selected = view_.userSelectedObject();
    MediaPlayerWrapper* p = player();
    if (selected == nullptr || p == nullptr) {
        return;
    }
    const auto* holding = dynamic_cast<const EditorMediaObject*>(p->getMediaObject().get());
    // The same object is already loaded: it is rewound and played without setting the media again.
    // A destroyed object reads as null and so never matches the selection.
    if (!p->isTimelinePlayer() && holding != nullptr && holding->object() == selected) {
        p->seek(0.0);
        p->stateRecovery();
        playAndTrack();
        return;
    }
    if (isPlaying()) {
        p->pause();
        view_.setMacState(2);
    }
    TimelineWrapper* timeline = view_.timelineController();
    // The timeline is passed along with the selected object, so both reach the player in one call.
    p->setTimelineMedia(timeline != nullptr ? timeline->c_timeline() : nullptr,
                        std::make_shared<EditorMediaObject>(selected));
    p->seek(0.0);
    p->stateRecovery();
    playAndTrack();
}

void EditorPlayback::restartPlayback() {
    view_.handOverPendingEdit();
    MediaPlayerWrapper* p = player();
    if (p == nullptr) {
        return;
    }
    if (p->isTimelinePlayer()) {
        p->seek(0.0);
        p->stateRecovery();
        playAndTrack();
        return;
    }
    // 0.0 lies above kNoSeek, so the timeline is sought to its start after the switch and before
    // the delayed play.
    startPlayTimelineHelper(0.0, false);
}

void EditorPlayback::pausePlayback() {
    if (isPlaying()) {
        if (MediaPlayerWrapper* p = player()) {
            p->pause();
        }
        view_.setMacState(2);
    }
}

void EditorPlayback::stopResetPlaybackAction() {
    pausePlayback();
    resetPlaybackState2Beginning();
    callPlayCellEnd();
}

void EditorPlayback::stopRefreshPlaybackAction() {
    pausePlayback();
    view_.playHead()->datasourceChangeReset();
}

void EditorPlayback::resetPlaybackState2Beginning() {
    MediaPlayerWrapper* p = player();
    view_.playerTimeLabel()->setText(QStringLiteral("00:00:00.00"));
    const double total = p != nullptr ? p->getTotalTime3() : 0.0;
    // Converting an infinite or NaN length to an integer is undefined in C++, so such a length is
    // shown as 0.
    const auto whole = std::isfinite(total) ? static_cast<int64_t>(total) : int64_t{0};
    // In frames, as the play-head's clocks show it.
    view_.playerDurLabel()->setText(QString::fromStdString(MsToTimecode(whole, view_.quickFrameRate())));
    view_.progressSlider()->setCurrValue(0.0);
    // Set before the seeks below, so that time reports they cause are not taken for playback.
    view_.setMacState(2);
    if (p == nullptr) {
        return;
    }
    // The timeline returns to the marker, whereas a clip or library item returns to its own
    // beginning.
    if (p->isTimelinePlayer()) {
        seekToMarkLocation();
    } else {
        p->seek(0.0);
        p->stateRecovery();
    }
    p->pause();
}

void EditorPlayback::seekToMarkLocation() {
    seekToTime(view_.playHead()->getMarkerLoctionInMsec());
}

void EditorPlayback::seekToTime(double t) {
    if (MediaPlayerWrapper* p = player()) {
        // Seeks made directly on the player in this class are followed by stateRecovery; keep the
        // two together in this order.
        p->seek(t);
        p->stateRecovery();
    }
}

void EditorPlayback::playerVolumeChanged(double volume) {
    if (MediaPlayerWrapper* p = player()) {
        p->setVolume(volume);
    }
    view_.app()->setNeedSaveProject(true);
}

QString EditorPlayback::FreeSnapshotPath(const QString& folder, const QString& stamp) {
    const QDir dir(folder);
    QString path = dir.filePath(stamp + QStringLiteral(".png"));
    // If "a.png" and "a 2.png" exist, n = 2 finds a taken name and n = 3 yields "a 3.png". The
    // name is only tested, not reserved, so the caller should write soon after.
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = dir.filePath(QStringLiteral("%1 %2.png").arg(stamp).arg(n));
    }
    return path;
}

QString EditorPlayback::playerSnapshotClicked() {
    pausePlayback();
    MediaPlayerWrapper* p = player();
    if (p == nullptr) {
        return {};
    }
    VideoEditorAppWrapper* app = view_.app();
    ProjConfigWrapper* settings = app->projSetting();
    // Without project settings the size is Qt's invalid QSize, -1 by -1, and is handed on as such.
    const QSize resolution = settings != nullptr ? settings->resolution() : QSize();
    const QImage image = p->takeScreenshot(QSizeF(resolution));
    // No picture ends the command quietly; the alert below is for pictures that exist but cannot
    // be saved.
    if (image.isNull()) {
        return {};
    }
    AppConfWrapper* config = app->appSetting();
    QString folder;
    if (snapshotFolder) {
        folder = snapshotFolder();
    } else if (config != nullptr) {
        folder = config->getConfigureValue(QStringLiteral("ProjectSnapshotPath"), 2).toString();
    }
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    // An empty reason means that all went well so far. Each later step runs only while it is
    // empty, so the alert shows the first failure and nothing is written after one.
    QString reason;
    QString path;
    QByteArray png;
    {
        // Encoding into memory first means that a failure here leaves the disk untouched. The
        // inner block closes the buffer before png is used.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            reason = LocalizedString(QStringLiteral("The picture could not be encoded."));
        }
    }
    if (reason.isEmpty() && folder.isEmpty()) {
        reason = LocalizedString(QStringLiteral("No snapshot folder is set."));
    }
    if (reason.isEmpty() && !QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        reason = LocalizedString(QStringLiteral("The folder \"%1\" could not be created.")).arg(folder);
    }
    if (reason.isEmpty()) {
        path = FreeSnapshotPath(folder, stamp);
        // QSaveFile writes to a temporary file and gives it the final name in commit, so a write
        // that breaks off leaves no partial picture under path.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
            reason = file.errorString();
            file.cancelWriting();
        }
    }
    if (!reason.isEmpty()) {
        ShowEditorAlert(&view_, LocalizedString(QStringLiteral("The snapshot could not be saved.")), reason);
        return {};
    }
    if (config != nullptr && config->getConfigureValue(QStringLiteral("GeneralOpenOutputFolder"), 1).toBool()) {
        RevealInFileManager(view_.window(), {path});
    }
    return path;
}

void EditorPlayback::showRefLines() {
    // The guides' button follows the player (EditorGuides::showRefLines).
    MediaPlayerWrapper* p = player();
    if (p != nullptr && p->isHiddenLines()) {
        p->showLines();
    }
}

// ---- the player's reports ----

void EditorPlayback::onTimeChanged3(MediaPlayerWrapper* reporter, double current, double total) {
    if (reporter != player()) {
        return;
    }
    MainProgressSilder* slider = view_.progressSlider();
    // While paused, a time report counts only if a frame step has tagged the slider. The tag is
    // cleared after the report, so one step lets one report through.
    if (!isPlaying() && slider->tag() != EditorPlayHead::kFrameStepSliderTag) {
        return;
    }
    onTimeChangedHelper(current, total);
    slider->setTag(0);
}

void EditorPlayback::onTimeChangedHelper(double current, double total) {
    view_.playHead()->lazySeekOperation(current, total);
    if (isTimelinePlayer()) {
        // A ruler that holds its marker still keeps it in place; the time display is updated all
        // the same.
        const EditorTimelineRuler* ruler = view_.timelineArea()->ruler();
        if (ruler == nullptr || !ruler->stillMarker()) {
            view_.playHead()->setMarkTime(current);
        }
        return;
    }
    // A time of 2500 in a clip of 10000 gives 0.25; an unknown length of 0 gives 0.0 instead of a
    // division by zero.
    callPlayCellUpdate(total > 0.0 ? current / total : 0.0);
}

void EditorPlayback::onStateChanged(MediaPlayerWrapper* reporter, int state) {
    if (reporter != player()) {
        return;
    }
    switch (state) {
        case 0:
            view_.setMacState(1);
            callPlayCellStart();
            break;
        case 1:
            // Only a running playback becomes paused: a report of 1 that follows the end must not
            // replace state 3.
            if (isPlaying()) {
                view_.setMacState(2);
            }
            break;
        case 2:
            if (isTimelinePlayer()) {
                // The player may report its end from inside one of its own calls (a new timeline
                // set on it): the seek waits for the next pass of the event loop. A player that
                // gave its timeline up (to an export, which puts it back and seeks when it ends)
                // is not sought: its length of 0 would stand as the timeline's duration meanwhile.
                schedule(0, [this] {
                    // Everything is asked anew because the media may have changed since the
                    // report. A player length of 0 is accepted only if the timeline is empty too:
                    // 0 against a timeline of 8000 ms means the player does not hold it, so no
                    // seek is made.
                    MediaPlayerWrapper* p = player();
                    TimelineWrapper* timeline = view_.timelineController();
                    const bool holdsTimeline =
                        p != nullptr && (p->getTotalTime3() > 0.0 || timeline == nullptr || timeline->duration() <= 0.0);
                    if (isTimelinePlayer() && holdsTimeline) {
                        view_.playHead()->manualSeekToSliderTime();
                    }
                });
            }
            view_.setMacState(3);
            break;
        default:
            break;
    }
    MainPlayerViewContianer* preview = view_.previewContainer();
    // Reaching the end leaves full screen; otherwise the full-screen controls are told whether
    // playback is running.
    if (view_.macState() == 3 && preview->isFullScreenPlayed()) {
        preview->setFullScreenExit();
    } else {
        preview->setFullScreenState(isPlaying());
    }
}

void EditorPlayback::onExportAvalibleChanged(MediaPlayerWrapper* reporter) {
    // A null reporter stands for the current player, which allows a refresh without a report.
    MediaPlayerWrapper* p = reporter != nullptr ? reporter : player();
    if (p == nullptr) {
        return;
    }
    const bool streams = p->haveVideo() || p->haveAudio();
    EditorToolbar* toolbar = view_.toolbar();
    const auto enable = [](QWidget* widget, bool on) {
        if (widget != nullptr) {
            widget->setEnabled(on);
        }
    };
    enable(toolbar->button(QStringLiteral("exportButton")), streams);
    enable(view_.opStartPlayButton(), streams);
    enable(view_.opRestartButton(), streams);
    enable(view_.opNextFrameButton(), streams);
    enable(view_.opPreFrameButton(), streams);
    enable(toolbar->button(QStringLiteral("opExportAudioButton")), p->haveAudio());
    // Stays enabled during playback even if the streams are gone, so that playback can still be
    // paused.
    enable(view_.opPauseButton(), streams || isPlaying());
}

void EditorPlayback::onAspectChanged() {
    // The work waits for the next pass of the event loop, by which time the view may have been
    // destroyed; hence the weak pointer besides the check in schedule.
    QPointer<VE2ViewController> view(&view_);
    schedule(0, [this, view] {
        if (view == nullptr) {
            return;
        }
        if (MediaPlayerWrapper* p = player()) {
            p->refreshAspectRatio();
        }
        if (EditorGuides* guides = view_.guides()) {
            guides->updatePreviewRuler();
        }
    });
}

void EditorPlayback::onFullScreenExited() {
    view_.restorePreviewLayout();
}

bool EditorPlayback::fsStartState() const {
    return isPlaying();
}

void EditorPlayback::fsPlayStateChange() {
    MediaPlayerWrapper* p = player();
    if (p == nullptr) {
        return;
    }
    if (isPlaying()) {
        p->pause();
        view_.setMacState(2);
    } else {
        p->play();
        view_.setMacState(1);
    }
}

void EditorPlayback::fsProgressChange(double time, bool more) {
    view_.playHead()->seek(time, more);
}

void EditorPlayback::fsPlayItemChange(int item) {
    // 1 steps to the next frame; any other value steps back.
    if (item == 1) {
        view_.playHead()->onNextFrameOperation();
    } else {
        view_.playHead()->onPrevFrameOperation();
    }
}

// ---- the play indication of a clip ----

namespace {

// Null in timeline mode, for a library item and for a clip that has been destroyed, so the three
// callers below need no mode check of their own.
TimelineClipData* PlayingClip(MediaPlayerWrapper* player) {
    if (player == nullptr || !player->isClipPlayer()) {
        return nullptr;
    }
    const auto* media = dynamic_cast<const EditorMediaObject*>(player->getMediaObject().get());
    return media != nullptr ? qobject_cast<TimelineClipData*>(media->object()) : nullptr;
}

}  // namespace

void EditorPlayback::callPlayCellStart() {
    if (TimelineClipData* clip = PlayingClip(player())) {
        clip->setPlayState(1);
        clip->setPlayProgress(0.0);
    }
}

void EditorPlayback::callPlayCellUpdate(double fraction) {
    if (TimelineClipData* clip = PlayingClip(player())) {
        clip->setPlayProgress(fraction);
    }
}

void EditorPlayback::callPlayCellEnd() {
    if (TimelineClipData* clip = PlayingClip(player())) {
        clip->setPlayState(0);
        clip->setPlayProgress(0.0);
    }
}

// Clears a clip that the player no longer holds, which callPlayCellEnd cannot find. If the player
// still holds the clip, its indication is left alone.
void EditorPlayback::callPlayCellEndFor(QObject* object) {
    auto* clip = qobject_cast<TimelineClipData*>(object);
    MediaPlayerWrapper* p = player();
    const auto* media = p != nullptr ? dynamic_cast<const EditorMediaObject*>(p->getMediaObject().get()) : nullptr;
    if (clip == nullptr || (media != nullptr && media->object() == clip)) {
        return;
    }
    clip->setPlayState(0);
    clip->setPlayProgress(0.0);
}
