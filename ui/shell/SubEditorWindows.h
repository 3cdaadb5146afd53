#pragma once
// The editor view's opener of the sub-editor windows: runs the sub-editor window of a kind on a clip
// until it closes, and makes the audio editor's window on an audio clip and the voice-over recorder. The other windows of the
// factory are left to other openers (null here).

#include "shell/EditorWindows.h"

class SubEditorWindows : public EditorWindowFactory {
public:
    void runSubEditor(TimelineWrapper* timeline, TimelineClipMirror* clip, int kind, QWidget* mainWindow) override;
    std::unique_ptr<ConstantSpeedDialog> makeConstantSpeedDialog(double speed, double duration, int minDuration,
                                                                 double frameRate) override;
    std::unique_ptr<AudioEditorWindow> makeAudioEditor(TimelineClipMirror* clip, TLWRange range) override;
    std::unique_ptr<AudioRecorderWindow> makeAudioRecorder() override;
    std::unique_ptr<ExportWindow> makeExportWindow(TimelineWrapper*) override { return nullptr; }
    void runAudioExport(TimelineWrapper*) override {}
};
