#pragma once
// The windows the editor view opens on a clip or on the whole project, and what it does around
// them: the player is paused (or its editing frame hidden) before a sub-editor opens, the preview
// and the timeline are brought back afterwards, and a window's result is applied: the constant
// speed as one undo step, the audio editor's exported file in place of the clip's audio, a
// recording moved into the project folder, imported and dropped at the time recording started,
// and export settings stored in the project. Owned by the editor view.

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "util/TLWRange.h"

class EditorWindowFactory;
class QObject;
class SpeedPropertyMgrWrapper;
class TimelineClipMirror;
class VE2ViewController;

class EditorLaunchers {
public:
    // The user-information key of "VideoClipRequestEditConstantSpeedNotification" that holds the
    // clip's speed wrapper (a std::shared_ptr<SpeedPropertyMgrWrapper>).
    static constexpr const char* kSpeedWrapperKey = "speedWrapper";
    // The sub-editor kinds.
    enum : int { kCrop = 1, kMotion = 2, kColor = 3, kSpeedCurve = 4 };

    explicit EditorLaunchers(VE2ViewController& view);
    EditorLaunchers(const EditorLaunchers&) = delete;
    EditorLaunchers& operator=(const EditorLaunchers&) = delete;

    // The windows (not owned; null: none can open).
    void setWindows(EditorWindowFactory* windows) { windows_ = windows; }
    EditorWindowFactory* windows() const { return windows_; }
    // Observes the clips' requests for the audio, speed, constant-speed and colour editors.
    void observeRequests();

    void makeReadyBeforeStartupSubEditor();
    // Crop, motion or colour editor on the selected clip (the toolbar's buttons).
    void startupSubEditor(int kind);
    // `clip` null: the selected clip.
    void startupColorEditor(TimelineClipMirror* clip);
    void startupVideoSpeedEditor(TimelineClipMirror* clip);
    void startupVideoConstantSpeedSetter(const std::shared_ptr<SpeedPropertyMgrWrapper>& wrapper);
    // `info` may hold "_TimelineClipDeltaTimeStart" and "_TimelineClipDeltaTimeDuration" (ms).
    void startupAudioEditor(TimelineClipMirror* clip, const QVariantMap& info);
    void displayAudioEditor(TimelineClipMirror* clip, TLWRange range);
    void displayAudioRecorder();
    // Moves the recording into the project folder (under a free name when its name is taken) and
    // imports it to be dropped at the play start; a failed move is shown and the file kept.
    void audioRecorderFinalSavePath(const QString& path);
    void exportVideo();
    // Export kinds 1 (the ordinary video export), 2 and 3.
    void exportHelper(int kind);
    void exportAudio();

private:
    VE2ViewController& view_;
    EditorWindowFactory* windows_ = nullptr;
    // Where the last recording started (the take is placed there, whatever the play-head does
    // until its import ends).
    std::optional<double> recordStartMs_;
};

// The free path for `name` in `folder`: "<folder>/<name>", else "<base>-2.<ext>", "-3", ...
QString FreeFileName(const QString& folder, const QString& name);
