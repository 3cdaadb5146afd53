/*
 * Builds the video export window for the editor view, runs the audio one, and tells whether either
 * is on screen. A video window is handed out behind the ExportWindow interface and belongs to the
 * caller, while the audio window lives only for the length of one call. ExportEditorWindows ties
 * both to its main window and track source, and passes the remaining requests to the other
 * factory, answering null or doing nothing when that is not set.
 */
#include "shell/ExportWindowOpeners.h"

#include <QApplication>

#include "library/ExportWndController.h"
#include "shell/WebService.h"

namespace {

class ExportWindowAdapter : public ExportWindow {
public:
    // The window is held by value, so it lives exactly as long as the adapter. It is also a child
    // of `parent`, so the adapter has to be destroyed before `parent` is.
    ExportWindowAdapter(TimelineWrapper* timeline, QWidget* parent) : window_(timeline, parent) {
        window_.setHardwareGuideLink(HardwareAccelerationGuideLink());
    }
    void setupWithExportSize(QSize size) override { window_.setupWithExportSize(QSizeF(size)); }
    void setPlayerFPS(VideoFPS fps) override { window_.setPlayerFPS(fps); }
    void setUserConfig(const QByteArray& config) override { window_.setUserConfig(config); }
    bool isExportable() const override { return window_.isExportable(); }
    void setExpType(int kind) override { window_.setExpType(kind); }
    void setExportWillStart(std::function<void()> block) override { window_.setExportWillStartBlock(std::move(block)); }
    void setExportDidEnd(std::function<void()> block) override { window_.setExportDidEndBlock(std::move(block)); }
    void showWindow() override { window_.showWindow(); }
    QByteArray getUserConfig() const override { return window_.getUserConfig(); }

private:
    NewExportWndController window_;
};

}  // namespace

std::unique_ptr<ExportWindow> MakeExportWindow(TimelineWrapper* timeline, QWidget* parent) {
    if (timeline == nullptr) {
        return nullptr;
    }
    return std::make_unique<ExportWindowAdapter>(timeline, parent);
}

bool IsExportWindow(const QWidget* window) {
    // qobject_cast answers null for a null pointer, so a null `window` gives false.
    return qobject_cast<const NewExportWndController*>(window) != nullptr ||
           qobject_cast<const ExportAudioWndController*>(window) != nullptr;
}

bool ExportWindowIsUp() {
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        // Visibility counts: a window that was made but not yet shown, or was hidden again, does
        // not hold up quitting.
        if (widget->isVisible() && IsExportWindow(widget)) {
            return true;
        }
    }
    return false;
}

void RunAudioExportWindow(TimelineWrapper* timeline, ExportAudioWndController::TrackSource tracks, QWidget* parent) {
    if (timeline == nullptr) {
        return;
    }
    // A local object is enough because showWindow returns only once the window has closed.
    ExportAudioWndController window(timeline, std::move(tracks), parent);
    window.showWindow();
}

void ExportEditorWindows::runSubEditor(TimelineWrapper* timeline, TimelineClipMirror* clip, int kind,
                                       QWidget* mainWindow) {
    if (others_ != nullptr) {
        others_->runSubEditor(timeline, clip, kind, mainWindow);
    }
}

std::unique_ptr<ConstantSpeedDialog> ExportEditorWindows::makeConstantSpeedDialog(double speed, double duration,
                                                                                  int minDuration, double frameRate) {
    return others_ != nullptr ? others_->makeConstantSpeedDialog(speed, duration, minDuration, frameRate) : nullptr;
}

std::unique_ptr<AudioEditorWindow> ExportEditorWindows::makeAudioEditor(TimelineClipMirror* clip, TLWRange range) {
    return others_ != nullptr ? others_->makeAudioEditor(clip, range) : nullptr;
}

std::unique_ptr<AudioRecorderWindow> ExportEditorWindows::makeAudioRecorder() {
    return others_ != nullptr ? others_->makeAudioRecorder() : nullptr;
}

std::unique_ptr<ExportWindow> ExportEditorWindows::makeExportWindow(TimelineWrapper* timeline) {
    // Reads mainWindow_ at the time of the call, so setMainWindow affects windows made afterwards.
    return MakeExportWindow(timeline, mainWindow_);
}

void ExportEditorWindows::runAudioExport(TimelineWrapper* timeline) {
    if (timeline == nullptr) {
        return;
    }
    // Calling an empty std::function throws, so without a maker an empty track source is passed on
    // instead.
    RunAudioExportWindow(timeline, tracks_ ? tracks_(timeline) : ExportAudioWndController::TrackSource(), mainWindow_);
}
