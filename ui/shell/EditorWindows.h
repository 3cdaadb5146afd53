#pragma once
// The windows the editor view starts and waits for: the sub-editors (crop, motion, colour, speed
// curve), the constant-speed dialog, the audio editor, the voice-over recorder and the video and
// audio export windows. Each comes from its own module; the editor view reaches them through this
// factory, and a missing factory (or a factory that answers null) opens nothing.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "bridge/LibraryNode.h"
#include "encoder/ExportSettings.h"
#include "util/TLWRange.h"

class QDialog;
class QWidget;
class TimelineClipMirror;
class TimelineWrapper;

// The constant-speed dialog: a modal dialog that leaves the chosen speed (0 or less: cancelled).
class ConstantSpeedDialog {
public:
    virtual ~ConstantSpeedDialog() = default;
    virtual QDialog& dialog() = 0;
    virtual double speedValue() const = 0;
};

// The audio editor's window on one clip; after it closes, whether it exported and what.
class AudioEditorWindow {
public:
    virtual ~AudioEditorWindow() = default;
    virtual void setAudioEffectList(const LibraryNodeList& effects) = 0;
    // Runs until the window closes.
    virtual void showWindow(QWidget* mainWindow) = 0;
    virtual bool exported() const = 0;
    virtual QString exportedFile() const = 0;
    virtual std::vector<double> audioClipTags() const = 0;
};

// The voice-over recorder: the play-head time it starts from, and a state block told when a
// recording starts (true, with its time in ms) and stops (false).
class AudioRecorderWindow {
public:
    virtual ~AudioRecorderWindow() = default;
    virtual void setPlayPosition(double ms) = 0;
    virtual void setStateBlock(std::function<void(bool started, double ms)> block) = 0;
    // Runs until the window closes.
    virtual void showWindow() = 0;
    // The recorded file; empty when nothing was recorded.
    virtual QString finalSavePath() const = 0;
};

// The video export window.
class ExportWindow {
public:
    virtual ~ExportWindow() = default;
    virtual void setupWithExportSize(QSize size) = 0;
    virtual void setPlayerFPS(VideoFPS fps) = 0;
    virtual void setUserConfig(const QByteArray& config) = 0;
    // Whether the timeline has anything to export.
    virtual bool isExportable() const = 0;
    virtual void setExpType(int kind) = 0;
    // Called just before encoding starts.
    virtual void setExportWillStart(std::function<void()> block) = 0;
    // Called whenever an encoding ends (done, stopped or failed), while the window may stay open.
    virtual void setExportDidEnd(std::function<void()> block) = 0;
    // Runs until the window closes.
    virtual void showWindow() = 0;
    // The export settings the window ends with (null: none).
    virtual QByteArray getUserConfig() const = 0;
};

class EditorWindowFactory {
public:
    virtual ~EditorWindowFactory() = default;
    // Runs the sub-editor of `kind` (1 crop, 2 motion, 3 colour, 4 speed curve) on `clip` until it
    // closes.
    virtual void runSubEditor(TimelineWrapper* timeline, TimelineClipMirror* clip, int kind, QWidget* mainWindow) = 0;
    virtual std::unique_ptr<ConstantSpeedDialog> makeConstantSpeedDialog(double speed, double duration,
                                                                         int minDuration, double frameRate) = 0;
    virtual std::unique_ptr<AudioEditorWindow> makeAudioEditor(TimelineClipMirror* clip, TLWRange range) = 0;
    virtual std::unique_ptr<AudioRecorderWindow> makeAudioRecorder() = 0;
    virtual std::unique_ptr<ExportWindow> makeExportWindow(TimelineWrapper* timeline) = 0;
    // Runs the audio export window until it closes.
    virtual void runAudioExport(TimelineWrapper* timeline) = 0;
};
