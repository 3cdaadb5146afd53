#include "shell/SubEditorWindows.h"

#include "subeditors/VESubWindowController.h"

void SubEditorWindows::runSubEditor(TimelineWrapper* timeline, TimelineClipMirror* clip, int kind,
                                    QWidget* mainWindow) {
    // Only the crop editor is built so far; a clip is needed.
    if (timeline == nullptr || clip == nullptr || kind != 1) {
        return;
    }
    std::unique_ptr<VESubWindowController> window =
        VESubWindowController::createSubEditorWith(timeline, clip, kind, mainWindow);
    window->showWindow();
}
