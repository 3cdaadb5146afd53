/*
 * Keeps the editor's selected object, its property panel and the preview's transform frame in
 * step. Clicks from the timeline, the preview and selection notifications meet in
 * onUserClickObject, which compares the clip with the view's current selection and does the panel
 * work when they differ. The selection and the current panel are stored in the view, not here, so
 * clearing the view's selected object is how other methods force a full pass. Panels are shared
 * between clips and are detached, not deleted, when they leave the pane.
 */
#include "shell/EditorSelection.h"

#include <QLayout>

#include "bridge/LibraryNode.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "inspector/InspectorModuleTable.h"
#include "model/BlockResource.h"
#include "shell/EditorPlayback.h"
#include "shell/EditorPropertyPanels.h"
#include "shell/VE2ViewController.h"
#include "timeline/TimelineBookmarkWrapper.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/TimelineTrackWrapper.h"

EditorSelection::EditorSelection(VE2ViewController& view) : view_(view) {}

// Detaching the panel from its parent keeps it alive for the next clip that needs it.
// viewWillRemove comes first, while the panel is still in place. The view's pointer is cleared
// even when there was no panel.
void EditorSelection::removeCurrentPanel() {
    auto* panel = dynamic_cast<EditorPropertyPane*>(view_.curPropertyVC());
    if (panel != nullptr) {
        panel->viewWillRemove();
        if (QLayout* layout = view_.settingContainer()->layout()) {
            layout->removeWidget(panel);
        }
        panel->hide();
        panel->setParent(nullptr);
    }
    view_.setCurPropertyVC(nullptr);
}

void EditorSelection::showPanel(EditorPropertyPane* panel) {
    QWidget* container = view_.settingContainer();
    panel->setGeometry(container->rect());
    // The old panel leaves before the new one enters, otherwise both would share the container's
    // layout for a moment.
    removeCurrentPanel();
    panel->setParent(container);
    if (QLayout* layout = container->layout()) {
        layout->addWidget(panel);
    }
    // Qt hides a widget when its parent changes, so it has to be shown again.
    panel->show();
    view_.setCurPropertyVC(panel);
}

void EditorSelection::onUserClickObject(QObject* object) {
    MediaPlayerWrapper* player = view_.currPlayer();
    // Read before anything changes, so the last step depends on whether the frame was up when the
    // click came.
    const bool frameVisible = player != nullptr && player->isEditorVisible();
    if (object == nullptr && player != nullptr) {
        player->disableEditor();
        player->setUnchosen();
    }
    auto* clip = qobject_cast<TimelineClipData*>(object);
    view_.setUserSelectedMedia(qobject_cast<TimelineAVClip*>(object));
    // A marker leaves the panel and the selected object as they were; the selected media above has
    // already been updated.
    if (qobject_cast<TimelineBookmarkMirror*>(object) != nullptr) {
        return;
    }
    if (clip == nullptr) {
        removeCurrentPanel();
        view_.setUserSelectedObject(nullptr);
        return;
    }
    if (clip != view_.userSelectedObject()) {
        // Audio and video clips reload their values (0); other clips have the panel's views
        // rebuilt (1).
        const int reload = qobject_cast<TimelineAVClip*>(clip) != nullptr ? 0 : 1;
        // The inspector's wrapper classes (text, effects) are registered before the first wrapper.
        EnsureBuiltinInspectorModules();
        std::shared_ptr<PropertyMgrBaseWrapper> manager =
            PropertyMgrBaseWrapper::propertyMgrWithPlayer(view_.currPlayerShared(), clip);
        EditorPropertyPane* panel = PropertyPanelForClip(view_.app(), clip, manager.get());
        if (panel == nullptr) {
            // A clip without a panel leaves the pane empty.
            removeCurrentPanel();
        } else {
            // The panel gets the new clip's manager before it is reloaded or shown, so the reload
            // reads the new clip's values.
            panel->setMediaProperty(std::move(manager));
            // Two clips can share one panel. It then stays in the pane and is just reloaded.
            if (panel == view_.curPropertyVC()) {
                panel->reloadProperty(reload);
            } else {
                showPanel(panel);
                panel->forceReloadDurationOpt();
                panel->reloadProperty(reload);
            }
        }
        // Must precede the assignment below, which overwrites the previous selection this call
        // needs.
        view_.playback()->callPlayCellEndFor(view_.userSelectedObject());
        view_.setUserSelectedObject(clip);
    }
    // Also reached when the selected clip is clicked again, so a visible frame is pointed at the
    // clip either way.
    if (frameVisible && player != nullptr) {
        player->setChosenItem(dynamic_cast<BlockResource*>(clip->c_pointer()));
    }
}

void EditorSelection::onUserClickResourceObject(QObject* item) {
    view_.playback()->callPlayCellEndFor(view_.userSelectedObject());
    view_.setUserSelectedObject(item);
}

void EditorSelection::onUserDoubleClickObject(QObject* object) {
    view_.playback()->callPlayCellEnd();
    if (qobject_cast<ILibraryNode*>(object) != nullptr) {
        // Clearing the selection first makes the resource click pass null as the old selection;
        // playback was already ended above.
        view_.setUserSelectedObject(nullptr);
        onUserClickResourceObject(object);
    } else if (object != view_.userSelectedObject()) {
        onUserClickObject(object);
    }
    view_.playback()->startPlaySelection();
}

void EditorSelection::mediaClipSelectStateDidChanged(QObject* object, bool forceReload) {
    const auto* clip = qobject_cast<TimelineClipMirror*>(object);
    if (clip == nullptr || !clip->selectedState()) {
        return;
    }
    // With the selection cleared, onUserClickObject sees a different object and goes through the
    // whole panel branch even for the clip already shown.
    if (forceReload) {
        view_.setUserSelectedObject(nullptr);
    }
    onUserClickObject(object);
}

TimelineClipData* EditorSelection::clipForBlock(const BlockResource* block) const {
    TimelineWrapper* timeline = view_.timelineController();
    if (block == nullptr || timeline == nullptr) {
        return nullptr;
    }
    for (const auto& track : timeline->tracks()) {
        if (const auto* wrapper = dynamic_cast<const TimelineTrackWrapper*>(track.get())) {
            if (TimelineClipData* clip = wrapper->clipOfBlock(block)) {
                return clip;
            }
        }
    }
    return nullptr;
}

void EditorSelection::onFileChoosed(BlockResource* block, bool menu) {
    MediaPlayerWrapper* player = view_.currPlayer();
    // A block whose clip is gone meanwhile counts as a click on nothing.
    TimelineClipData* clip = clipForBlock(block);
    // The frame goes away, but the selected object and its panel stay.
    if (clip == nullptr) {
        if (player != nullptr) {
            player->disableEditor();
        }
        return;
    }
    // If this already leads back here through the clip's selection notification, the call below
    // finds the clip selected and skips the panel work.
    if (selectClipAlone) {
        selectClipAlone(clip);
    }
    onUserClickObject(clip);
    const TimelineTrackMirror* track = clip->track();
    if (!menu || track == nullptr || track->type() == TRACK_KIND_VIDEO) {
        return;
    }
    // Bit n enables the menu entry answered as n in the switch below. A clip that can move up but
    // not down gives 1 + 2 = 3.
    const int mask = (clip->canBringToFront() ? 1 : 0) | (clip->canBringForward() ? 2 : 0) |
                     (clip->canSendBackward() ? 4 : 0) | (clip->canSendToBack() ? 8 : 0);
    // The clip may be destroyed before the menu answers; the guarded pointer then reads null.
    QPointer<TimelineClipData> held(clip);
    const int chosen = view_.previewContainer()->showOrderMenu(mask);
    if (held.isNull()) {
        return;
    }
    switch (chosen) {
        case 0: held->bringToFront(); break;
        case 1: held->bringForward(); break;
        case 2: held->sendBackward(); break;
        case 3: held->sendToBack(); break;
        default: break;
    }
}

void EditorSelection::showGeomotryEditor() {
    MediaPlayerWrapper* player = view_.currPlayer();
    if (player != nullptr && !view_.isPlaying()) {
        player->enableTransEditor();
    }
}

void EditorSelection::hiddenGeomotryEditor() {
    MediaPlayerWrapper* player = view_.currPlayer();
    if (player != nullptr && player->isEditorVisible()) {
        player->disableEditor();
    }
}

void EditorSelection::showFrameEditor() {
    MediaPlayerWrapper* player = view_.currPlayer();
    if (player == nullptr) {
        return;
    }
    if (view_.isPlaying()) {
        player->pause();
    }
    // Second press of the toggle: the frame is hidden and the selection is not consulted.
    if (player->isEditorVisible()) {
        player->disableEditor();
        return;
    }
    auto* clip = qobject_cast<TimelineClipData*>(view_.userSelectedObject());
    if (clip == nullptr) {
        return;
    }
    // The frame's target is set before the frame is enabled, so it does not come up on an earlier
    // item.
    player->setChosenItem(dynamic_cast<BlockResource*>(clip->c_pointer()));
    player->enableTransEditor();
    // Moves keyboard focus to the preview, so key presses go there while the frame is up.
    if (QWidget* hold = view_.previewContainer()->holdView()) {
        hold->setFocus(Qt::OtherFocusReason);
    }
}
