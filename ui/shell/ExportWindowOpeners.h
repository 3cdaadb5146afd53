#pragma once
// The export windows as the editor view opens them through its window factory: the video export
// window behind the factory's ExportWindow interface, and the audio export window run over the
// timeline's usable audio tracks. The program's EditorWindowFactory answers makeExportWindow and
// runAudioExport with these.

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
