#pragma once
// The export windows as the editor view opens them through its window factory: the video export
// window behind the factory's ExportWindow interface, and the audio export window run over the
// timeline's usable audio tracks. The program's EditorWindowFactory answers makeExportWindow and
// runAudioExport with these; ExportEditorWindows is such a factory, handing every other window to
// the factory of the modules that build them.

#include <memory>

#include "library/AudioExportWndController.h"
#include "shell/EditorWindows.h"

class QWidget;
class TimelineWrapper;

// The export window over `timeline` (null: none), a child of `parent`, with the hardware guide
// link of the user's language.
std::unique_ptr<ExportWindow> MakeExportWindow(TimelineWrapper* timeline, QWidget* parent = nullptr);

// Runs the audio export window over `timeline` until it closes. `tracks` answers the timeline's
// usable audio tracks, e.g. AudioExportTracksOf<TimelineTrackWrapper>(*timeline) where the
// timeline's track wrappers are at hand.
void RunAudioExportWindow(TimelineWrapper* timeline, ExportAudioWndController::TrackSource tracks,
                          QWidget* parent = nullptr);

// Whether an export window (video or audio) is on screen: the program neither quits nor closes its
// main window while one is up, as its export reads the project that quitting would close.
bool ExportWindowIsUp();
// Whether `window` is one of the export windows (video or audio).
bool IsExportWindow(const QWidget* window);

// A window factory that opens the export windows itself and asks `others` (when set) for the rest.
class ExportEditorWindows : public EditorWindowFactory {
public:
    // The audio export window's track list for a timeline.
    using TrackSourceMaker = std::function<ExportAudioWndController::TrackSource(TimelineWrapper*)>;

    // `others` and `mainWindow` are not owned (both may be null).
    explicit ExportEditorWindows(TrackSourceMaker tracks, EditorWindowFactory* others = nullptr,
                                 QWidget* mainWindow = nullptr)
        : tracks_(std::move(tracks)), others_(others), mainWindow_(mainWindow) {}
    void setOthers(EditorWindowFactory* others) { others_ = others; }
    void setMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }

    void runSubEditor(TimelineWrapper* timeline, TimelineClipMirror* clip, int kind, QWidget* mainWindow) override;
    std::unique_ptr<ConstantSpeedDialog> makeConstantSpeedDialog(double speed, double duration, int minDuration,
                                                                 double frameRate) override;
    std::unique_ptr<AudioEditorWindow> makeAudioEditor(TimelineClipMirror* clip, TLWRange range) override;
    std::unique_ptr<AudioRecorderWindow> makeAudioRecorder() override;
    std::unique_ptr<ExportWindow> makeExportWindow(TimelineWrapper* timeline) override;
    void runAudioExport(TimelineWrapper* timeline) override;

private:
    TrackSourceMaker tracks_;
    EditorWindowFactory* others_ = nullptr;
    QWidget* mainWindow_ = nullptr;
};
