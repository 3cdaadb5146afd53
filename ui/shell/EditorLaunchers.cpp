/*
 * Opens the editor's secondary windows: the colour and speed editors, the audio editor, the
 * recorder and the exports. Requests arrive as notifications registered in observeRequests or as
 * direct calls. A launcher brings playback to rest, obtains its window through windows_, and once
 * the window has closed carries the result over to the timeline, the library or the project. A
 * null windows_ or a factory that returns no window means that no window opens. Results are read
 * after the show or run call returns, so those calls must block until the window is closed.
 */
#include "shell/EditorLaunchers.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "base/FileUtil.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/ProjConfigWrapper.h"
#include "bridge/SpeedPropertyMgrWrapper.h"
#include "bridge/TimelineMirror.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/LSegmentControl.h"
#include "controls/ModalRunner.h"
#include "library/VEResourceViewController.h"
#include "model/MainTimeline.h"
#include "shell/EditorAlerts.h"
#include "shell/EditorLibraryImport.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorObjectQueries.h"
#include "shell/EditorWindows.h"
#include "shell/VE2ViewController.h"
#include "util/Localize.h"
#include "util/NotificationCenter.h"

EditorLaunchers::EditorLaunchers(VE2ViewController& view) : view_(view) {}

void EditorLaunchers::observeRequests() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Gives null for a sender of another type. The curve speed and colour handlers then do
    // nothing, while the audio handler passes the null on and displayAudioEditor stops there.
    const auto clipOf = [](QObject* sender) { return qobject_cast<TimelineClipMirror*>(sender); };
    // Both notifications open the audio editor; the range to edit travels in their info map.
    for (const char* name : {"_TimelineClipResizeDidChange", "AudioClipRequestEditNotification"}) {
        center.observe(QString::fromLatin1(name), &view_, [this, clipOf](QObject* sender, const QVariantMap& info) {
            startupAudioEditor(clipOf(sender), info);
        });
    }
    center.observe(QStringLiteral("VideoClipRequestEditCurveSpeedNotification"), &view_,
                   [this, clipOf](QObject* sender, const QVariantMap&) {
                       if (TimelineClipMirror* clip = clipOf(sender)) {
                           startupVideoSpeedEditor(clip);
                       }
                   });
    center.observe(QStringLiteral("VideoClipRequestEditConstantSpeedNotification"), &view_,
                   [this](QObject*, const QVariantMap& info) {
                       // A missing or wrongly typed entry turns into an empty pointer, which
                       // startupVideoConstantSpeedSetter rejects before it touches playback.
                       startupVideoConstantSpeedSetter(
                           info.value(QString::fromLatin1(kSpeedWrapperKey)).value<std::shared_ptr<SpeedPropertyMgrWrapper>>());
                   });
    center.observe(QStringLiteral("VideoClipRequestEditColorNotification"), &view_,
                   [this, clipOf](QObject* sender, const QVariantMap&) {
                       if (TimelineClipMirror* clip = clipOf(sender)) {
                           startupColorEditor(clip);
                       }
                   });
}

void EditorLaunchers::makeReadyBeforeStartupSubEditor() {
    MediaPlayerWrapper* player = view_.currPlayer();
    if (player == nullptr) {
        return;
    }
    // A playing preview is paused and the view's state is updated with it; a resting one only has
    // its editing disabled.
    if (view_.isPlaying()) {
        player->pause();
        view_.setMacState(2);
    } else {
        player->disableEditor();
    }
}

void EditorLaunchers::startupSubEditor(int kind) {
    makeReadyBeforeStartupSubEditor();
    if (windows_ != nullptr) {
        windows_->runSubEditor(view_.timelineController(), view_.userSelectedMedia(), kind, view_.window());
    }
    // The player is asked for again and not kept from before the window, since it may have changed
    // while the window was open.
    if (MediaPlayerWrapper* player = view_.currPlayer()) {
        player->refreshFrame();
    }
}

void EditorLaunchers::startupColorEditor(TimelineClipMirror* clip) {
    makeReadyBeforeStartupSubEditor();
    if (windows_ != nullptr) {
        // The clip that sent the request takes precedence; the selected media is used only when no
        // clip was given.
        windows_->runSubEditor(view_.timelineController(), clip != nullptr ? clip : view_.userSelectedMedia(), kColor,
                               view_.window());
    }
    if (MediaPlayerWrapper* player = view_.currPlayer()) {
        player->refreshFrame();
    }
}

void EditorLaunchers::startupVideoSpeedEditor(TimelineClipMirror* clip) {
    makeReadyBeforeStartupSubEditor();
    TimelineClipMirror* target = clip != nullptr ? clip : view_.userSelectedMedia();
    if (windows_ != nullptr) {
        windows_->runSubEditor(view_.timelineController(), target, kSpeedCurve, view_.window());
    }
    // The clip's length may have changed.
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->setVisibleRegion(view_.timelineArea()->timelineVisibleRegion(), true);
    }
    view_.playHead()->datasourceChangeReset();
}

void EditorLaunchers::startupVideoConstantSpeedSetter(const std::shared_ptr<SpeedPropertyMgrWrapper>& wrapper) {
    if (!wrapper) {
        return;
    }
    makeReadyBeforeStartupSubEditor();
    if (windows_ == nullptr) {
        return;
    }
    // An object without this number counts as 0, and a fraction is cut off: 33.9 becomes 33.
    const int minDuration =
        static_cast<int>(ObjectNumber(wrapper->clipData(), "allowedMinDuration").value_or(0.0));
    std::unique_ptr<ConstantSpeedDialog> dialog = windows_->makeConstantSpeedDialog(
        wrapper->constantSpeed(), wrapper->durationInSpeedModel(1), minDuration, view_.quickFrameRate());
    if (!dialog) {
        return;
    }
    CurrentModalRunner().runModal(dialog->dialog());
    const double speed = dialog->speedValue();
    // A speed of 0 or less applies nothing, so neither of the two applyAttributeChanged calls is
    // made.
    if (speed > 0) {
        // The two applyAttributeChanged calls enclose the change and must stay a pair: the closing
        // one also runs when the speed was refused, and is told so through accepted.
        wrapper->applyAttributeChanged(false);
        // A refused speed (the clip would be too short) records no step.
        const bool accepted = wrapper->setConstantSpeed(speed);
        wrapper->applyAttributeChanged(true, accepted);
    }
}

void EditorLaunchers::startupAudioEditor(TimelineClipMirror* clip, const QVariantMap& info) {
    // A missing key reads as 0, so a request without times opens the editor with the range 0, 0.
    const double start = info.value(QStringLiteral("_TimelineClipDeltaTimeStart")).toDouble();
    const double duration = info.value(QStringLiteral("_TimelineClipDeltaTimeDuration")).toDouble();
    displayAudioEditor(clip, TLWMakeRange(start, duration));
}

void EditorLaunchers::displayAudioEditor(TimelineClipMirror* clip, TLWRange range) {
    makeReadyBeforeStartupSubEditor();
    if (windows_ == nullptr || clip == nullptr) {
        return;
    }
    std::unique_ptr<AudioEditorWindow> editor = windows_->makeAudioEditor(clip, range);
    if (!editor) {
        return;
    }
    // The clip can be deleted while the editor window is open; the guard then turns null and the
    // replacement below is skipped.
    QPointer<TimelineClipMirror> guard(clip);
    editor->setAudioEffectList(view_.app()->audioEffect());
    editor->showWindow(view_.window());
    // The timeline changes only if the clip still exists, an export took place and it named a
    // file. Closing the editor without exporting leaves the clip as it was.
    if (guard != nullptr && editor->exported() && !editor->exportedFile().isEmpty()) {
        if (TimelineWrapper* timeline = view_.timelineController()) {
            timeline->replaceAudioClip(guard, editor->exportedFile(), editor->audioClipTags());
        }
    }
}

void EditorLaunchers::displayAudioRecorder() {
    view_.playHead()->forceRefreshTimeLine();
    view_.pausePlayback();
    if (windows_ == nullptr) {
        return;
    }
    std::unique_ptr<AudioRecorderWindow> recorder = windows_->makeAudioRecorder();
    if (!recorder) {
        return;
    }
    recorder->setPlayPosition(view_.playHead()->getMarkerLoctionInMsec());
    // Forgets the start of an earlier recording, so that it cannot be handed to the library along
    // with the new file.
    recordStartMs_.reset();
    QPointer<VE2ViewController> view(&view_);
    recorder->setStateBlock([this, view](bool started, double ms) {
        // Checked before anything else because both branches below use the view.
        if (view == nullptr) {
            return;
        }
        if (started) {
            // Kept for audioRecorderFinalSavePath, which passes it to the library pane after the
            // recorder has closed. Playback starts from the same position, so the timeline runs
            // along with the recording.
            recordStartMs_ = ms;
            view->setPlayStartPos(ms);
            view->startPlayTimelineHelper(ms, true);
        } else {
            view->pausePlayback();
        }
    });
    recorder->showWindow();
    const QString path = recorder->finalSavePath();
    // An empty path or one without a file behind it means there is no recording to take over, and
    // that is no error.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        // The import runs from the event loop 250 ms later, after this function has returned and
        // the recorder window is gone. With the view as context, the call is dropped if the view
        // is destroyed in between.
        QTimer::singleShot(250, &view_, [this, path] { audioRecorderFinalSavePath(path); });
    }
}

QString FreeFileName(const QString& folder, const QString& name) {
    const QDir dir(folder);
    QString candidate = dir.filePath(name);
    const QFileInfo info(name);
    // For "take.one.wav" the base is "take.one" and the suffix ".wav", so only the last extension
    // is split off and the number goes in front of it.
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    // With "take.wav" present the result is "take-2.wav", then "take-3.wav" if that is taken too.
    // exists() follows links and reports false for one whose target is gone, so links are tested
    // separately. The name is free only at the moment of the check, which is why the caller
    // retries.
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n) {
        candidate = dir.filePath(QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix));
    }
    return candidate;
}

void EditorLaunchers::audioRecorderFinalSavePath(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    const QString folder = view_.app()->projectBundlePath();
    const QString name = QFileInfo(path).fileName();
    bool moved = false;
    if (!folder.isEmpty() && !name.isEmpty()) {
        QString target;
        // A name taken meanwhile is skipped; MoveFile never replaces an existing file.
        for (int attempt = 0; attempt < 100 && !moved; ++attempt) {
            target = FreeFileName(folder, name);
            moved = MoveFile(path.toStdString(), target.toStdString());
            // If the target still does not exist, the move did not fail over a taken name, and
            // another name would not help. The loop ends and the alert follows.
            if (!moved && !QFileInfo::exists(target)) {
                break;
            }
        }
        if (moved) {
            EditorLibraryPane* pane = view_.libraryPane();
            pane->switchResourceContainerToIndex(0);
            // Set silently because the pane has already been switched in the line above; the
            // segment only has to show it.
            view_.resourceSegment()->setSelectedIndexSilently(0);
            // The flag and the start position are set before LoadRecording, so they are in place
            // when the file reaches the library.
            pane->setAutoAddRecordFile(true);
            pane->setRecordStart(recordStartMs_);
            libraryimport::LoadRecording(pane->mResourceVC(), target);
            return;
        }
    }
    // Reached when there is no project folder or the move failed. The alert shows the recorder's
    // own path so that the user can look for the file there.
    ShowEditorAlert(&view_, LocalizedString(QStringLiteral("The recording could not be moved into the project folder.")),
                    QDir::toNativeSeparators(path));
}

void EditorLaunchers::exportVideo() {
    exportHelper(1);
}

void EditorLaunchers::exportHelper(int kind) {
    view_.pausePlayback();
    if (windows_ == nullptr) {
        return;
    }
    TimelineWrapper* timeline = view_.timelineController();
    std::unique_ptr<ExportWindow> window = windows_->makeExportWindow(timeline);
    if (!window) {
        return;
    }
    ProjConfigWrapper* settings = view_.app()->projSetting();
    if (settings != nullptr) {
        window->setupWithExportSize(settings->resolution());
        window->setPlayerFPS(settings->frameRate());
        window->setUserConfig(settings->exportProfileData());
    }
    // Tested before the player is touched, so this early return needs no restorePreview.
    if (!window->isExportable()) {
        ShowEditorAlert(&view_, LocalizedString(QStringLiteral("No resource!")),
                        LocalizedString(QStringLiteral("There is no resources in your project to create a video. "
                                                       "Please import media files to the timeline first.")));
        return;
    }
    window->setExpType(kind);
    // The callbacks check this guard instead of using view_, because the view could be destroyed
    // while the export window is open.
    QPointer<VE2ViewController> view(&view_);
    window->setExportWillStart([view] {
        if (view != nullptr && view->currPlayer() != nullptr) {
            view->currPlayer()->resetOnly();
        }
    });
    // The preview gives its resources to the encoder while it runs: the timeline and the play-head's
    // frame come back as soon as the encoding ends, while the window may still be open (stopped,
    // failed), and again once it closed.
    const auto restorePreview = [view, timeline] {
        if (view == nullptr) {
            return;
        }
        if (MediaPlayerWrapper* player = view->currPlayer(); player != nullptr && timeline != nullptr) {
            player->setTimelineMedia(static_cast<GraphicItem*>(timeline->c_timeline()), nullptr);
        }
        view->playHead()->manualSeekToSliderTime();
    };
    window->setExportDidEnd(restorePreview);
    if (MediaPlayerWrapper* player = view_.currPlayer()) {
        player->setUnchosen();
    }
    window->showWindow();
    // Needed also when the window was closed without encoding: the player's selection was dropped
    // above and the preview has to be set up again.
    restorePreview();
    // Fetched again because the earlier pointer dates from before the window ran.
    settings = view_.app()->projSetting();
    const QByteArray config = window->getUserConfig();
    // The settings chosen are kept with the project and written with its next save; an export itself
    // changes nothing of the project, so it leaves nothing to save.
    if (settings != nullptr && !config.isNull() && config != settings->exportProfileData()) {
        // A null configuration or one equal to the stored one is not written, so closing the
        // window without a change leaves the settings alone.
        settings->setExportProfileData(config);
    }
}

void EditorLaunchers::exportAudio() {
    view_.pausePlayback();
    if (windows_ == nullptr) {
        return;
    }
    TimelineWrapper* timeline = view_.timelineController();
    if (MediaPlayerWrapper* player = view_.currPlayer()) {
        // As in the video export, the selection is dropped before the export takes over.
        player->setUnchosen();
    }
    windows_->runAudioExport(timeline);
    if (MediaPlayerWrapper* player = view_.currPlayer(); player != nullptr && timeline != nullptr) {
        // There are no start and end callbacks here, so the timeline goes back to the player once,
        // after runAudioExport returns, and the play-head then seeks so that its frame is shown
        // again.
        player->setTimelineMedia(static_cast<GraphicItem*>(timeline->c_timeline()), nullptr);
    }
    view_.playHead()->manualSeekToSliderTime();
}
