/*
 * Registers a callback that opens the full text editor for one line of a subtitle clip. The
 * callback walks from the panel's media property to its clip, track and timeline, builds the
 * sub-editor window on them, fills its view controller and then shows the window.
 */
#include "shell/TextEditorOpener.h"

#include "bridge/SubtitleDocPropertyMgrWrapper.h"
#include "bridge/TimelineMirror.h"
#include "app/CMacApplication.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "inspector/InspectorPanels.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/text/JTextAnimateView.h"
#include "subeditors/text/JTextEditViewController.h"

void InstallTextEditorOpener() {
    TextEditorViewController::SetAdvancedEditorOpener([](TextEditorViewController& panel, int dialogIndex) {
        auto document = std::dynamic_pointer_cast<SubtitleDocPropertyMgrWrapper>(panel.mediaProperty());
        TimelineClipMirror* clip = document != nullptr ? document->clipData() : nullptr;
        TimelineTrackMirror* track = clip != nullptr ? clip->track() : nullptr;
        TimelineWrapper* timeline = track != nullptr ? track->timeline() : nullptr;
        // Each step above passes null on, so this one test covers a property of another type, no
        // clip, no track and no timeline.
        if (timeline == nullptr) {
            return;
        }
        std::unique_ptr<VESubWindowController> window =
            VESubWindowController::createSubEditorWith(timeline, clip, 5, panel.window());
        window->setAlertPos(28);
        // The editor must be filled before showWindow; a window with a different view controller
        // is dropped unshown when the unique_ptr goes out of scope.
        auto* editor = dynamic_cast<JTextEditViewController*>(window->getViewController());
        if (editor == nullptr) {
            return;
        }
        // The animation tiles' pictures come from the running program's resources (the install tree
        // it was started with), before the line's tiles are made.
        if (VideoEditorAppWrapper* app = timeline->app(); app != nullptr && app->c_app() != nullptr) {
            editor->animationCollection()->setAnimateIconFolder(
                QString::fromStdString(app->c_app()->GetPluginDataPath()) + QStringLiteral("/plugins/animate_icons"));
        }
        editor->setDocument(document);
        editor->setDialogue(document->getDialogProperty(dialogIndex));
        window->showWindow(document->label());
    });
}
