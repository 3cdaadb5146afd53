#pragma once
// The property panels of the editor's right-hand pane, one shared panel per exact clip kind
// (TimelineClipKind). The inspector registers its panels here; a kind without a panel leaves the
// pane empty. GUI thread only.

#include <QWidget>

#include <memory>

#include "shell/EditorToolbar.h"

class PropertyMgrBaseWrapper;

// A panel: a widget the pane shows, fed with the selected clip's property manager.
class EditorPropertyPane : public QWidget, public EditorPropertyPanel {
public:
    using QWidget::QWidget;
    // The manager of the clip to show (null when the clip's kind has none).
    virtual void setMediaProperty(std::shared_ptr<PropertyMgrBaseWrapper> manager) = 0;
    // 1: rebuild the panel's views; 0: reload the values only; -1: everything.
    void reloadProperty(int which) override = 0;
    virtual void forceReloadDurationOpt() {}
    // Called just before the panel leaves the pane.
    virtual void viewWillRemove() {}
};

// Registers `panel` (not owned; it may be destroyed at any time) for clips of `clipKind`; null
// removes the kind's panel.
void RegisterPropertyPanel(int clipKind, EditorPropertyPane* panel);
// The panel for `clipKind`, or null.
EditorPropertyPane* PropertyPanelForKind(int clipKind);

class PropertyMgrBaseWrapper;
class TimelineClipMirror;
class VideoEditorAppWrapper;

// The pane for a clip: the panel registered for its kind, else the inspector's panel the clip needs
// (the inspector's panels are made for `app` on first use and registered with its core); null when
// the clip has none.
EditorPropertyPane* PropertyPanelForClip(VideoEditorAppWrapper* app, TimelineClipMirror* clip,
                                         const PropertyMgrBaseWrapper* wrapper);
