/*
 * Makes the editor windows that are opened from the editor view. The small adapter classes each
 * hold one concrete controller and pass the calls of an abstract window interface on to it, so the
 * caller works with the interface alone. The make functions hand ownership to the caller, while
 * runSubEditor() keeps its window to itself and gives nothing back.
 */
#include "shell/SubEditorWindows.h"

#include "audioeditor/ARAudioRecorderWindowController.h"
#include "audioeditor/LAudioEditorController.h"
#include <QApplication>

#include "subeditors/VESubWindowController.h"
#include "subeditors/speed/AVPlayerSpeedUpdateController.h"

namespace {

// The audio editor's window as the editor view runs it.
class AudioEditorWindowOnClip : public AudioEditorWindow {
public:
    // Takes a share in the clip, so the source lives at least as long as the controller needs it
    // here. The range stays in milliseconds and only changes its type.
    AudioEditorWindowOnClip(std::shared_ptr<AudioEditorClip> clip, TLWRange rangeMs)
        : controller_(std::make_unique<LAudioEditorController>(std::move(clip),
                                                               LMakeRange(rangeMs.location, rangeMs.length))) {}
    void setAudioEffectList(const LibraryNodeList& effects) override { controller_->setAudioEffectList(effects); }
    void showWindow(QWidget* mainWindow) override { controller_->showWindow(mainWindow); }
    bool exported() const override { return controller_->exported(); }
    QString exportedFile() const override { return controller_->exportedFile(); }
    std::vector<double> audioClipTags() const override { return controller_->audioClipTags(); }

private:
    std::unique_ptr<LAudioEditorController> controller_;
};

// The voice-over recorder as the editor view runs it (centred over the active window).
class AudioRecorderWindowOnEditor : public AudioRecorderWindow {
public:
    void setPlayPosition(double ms) override { window_.setPlayPosition(ms); }
    // The block is moved on to the controller, and this adapter keeps no copy.
    void setStateBlock(std::function<void(bool, double)> block) override { window_.setStateChange(std::move(block)); }
    void showWindow() override { window_.showWindow(); }
    QString finalSavePath() const override { return window_.finalSavePath(); }

private:
    ARAudioRecorderWindowController window_;
};

// The constant-speed dialog, centred on the window that is active when it is made.
class ConstantSpeedDialogOnClip : public ConstantSpeedDialog {
public:
    ConstantSpeedDialogOnClip(double speed, double duration, int minDuration, double frameRate)
        : dialog_(speed, duration, minDuration, frameRate) {
        // Asked while the dialog is still hidden: once shown, it could be the active window
        // itself.
        dialog_.positionOver(QApplication::activeWindow());
    }
    // Refers to a member, so it is valid only while this object lives.
    QDialog& dialog() override { return dialog_; }
    double speedValue() const override { return dialog_.speedValue(); }

private:
    AVPlayerSpeedUpdateController dialog_;
};

}  // namespace

std::unique_ptr<ConstantSpeedDialog> SubEditorWindows::makeConstantSpeedDialog(double speed, double duration,
                                                                               int minDuration, double frameRate) {
    return std::make_unique<ConstantSpeedDialogOnClip>(speed, duration, minDuration, frameRate);
}

void SubEditorWindows::runSubEditor(TimelineWrapper* timeline, TimelineClipMirror* clip, int kind,
                                    QWidget* mainWindow) {
    // The crop, motion, colour and speed-curve editors are built so far; a clip is needed.
    if (timeline == nullptr || clip == nullptr || kind < 1 || kind > 4) {
        return;
    }
    std::unique_ptr<VESubWindowController> window =
        VESubWindowController::createSubEditorWith(timeline, clip, kind, mainWindow);
    // The controller belongs to this function and is destroyed as soon as showWindow() returns, so
    // no result can be read from it later.
    window->showWindow();
}

std::unique_ptr<AudioEditorWindow> SubEditorWindows::makeAudioEditor(TimelineClipMirror* clip, TLWRange range) {
    std::shared_ptr<AudioEditorClip> source = MakeTimelineAudioClip(clip);
    // No audio source could be made from the clip; the caller must test for null before using the
    // editor.
    if (source == nullptr) {
        return nullptr;
    }
    return std::make_unique<AudioEditorWindowOnClip>(std::move(source), range);
}

std::unique_ptr<AudioRecorderWindow> SubEditorWindows::makeAudioRecorder() {
    // Unlike the audio editor this needs no clip, so it has no null result.
    return std::make_unique<AudioRecorderWindowOnEditor>();
}
