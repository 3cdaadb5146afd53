/*
 * Finds the pane that shows a clip's properties. A pane registered for the clip's exact kind wins;
 * otherwise the application's inspector set picks a panel, and an adapter widget wraps it so the
 * editor can treat both alike. The registry and the table of adapters are function-local statics
 * holding guarded pointers, so a widget destroyed elsewhere reads as null instead of dangling.
 */
#include "shell/EditorPropertyPanels.h"

#include <QPointer>
#include <QVBoxLayout>

#include <map>

#include "app/CMacApplication.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "bridge/TimelineMirror.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "inspector/InspectorPanelSet.h"
#include "inspector/MediaAttFoldViewController.h"

namespace {

// Built on the first call, so a registration made during static initialization finds the map
// ready.
std::map<int, QPointer<EditorPropertyPane>>& Panels() {
    static std::map<int, QPointer<EditorPropertyPane>> panels;
    return panels;
}

// The pane around one inspector panel. The panel belongs to the inspector's set: the pane gives
// it back (unparented) when it goes.
class InspectorPane : public EditorPropertyPane {
public:
    explicit InspectorPane(MediaAttBaseViewController* panel) : panel_(panel) {
        setObjectName(QStringLiteral("inspectorPane"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        panel->show();
    }
    // Adding the panel to the layout made it a child of this pane. Without the unparenting here,
    // QWidget's destructor would delete a panel the inspector's set still uses.
    ~InspectorPane() override {
        if (panel_ != nullptr) {
            panel_->hide();
            panel_->setParent(nullptr);
        }
    }
    MediaAttBaseViewController* panel() const { return panel_.data(); }
    void setMediaProperty(std::shared_ptr<PropertyMgrBaseWrapper> manager) override {
        if (panel_ != nullptr) {
            panel_->setMediaProperty(std::move(manager));
        }
    }
    void reloadProperty(int which) override {
        if (panel_ != nullptr) {
            panel_->reloadProperty(which);
        }
    }
    void forceReloadDurationOpt() override {
        if (panel_ != nullptr) {
            panel_->forceReloadDurationOpt();
        }
    }
    void viewWillRemove() override {
        if (panel_ != nullptr) {
            panel_->viewWillRemove();
        }
    }

private:
    // Turns null when the set deletes the panel first; the forwarding calls above then do nothing.
    QPointer<MediaAttBaseViewController> panel_;
};

// Gives one set per application wrapper: the set is made as a direct child on the first call and
// found by that parentage afterwards. `app` must not be null.
InspectorPanelSet* InspectorOf(VideoEditorAppWrapper* app) {
    if (auto* set = app->findChild<InspectorPanelSet*>(QString(), Qt::FindDirectChildrenOnly)) {
        return set;
    }
    QPointer<VideoEditorAppWrapper> held(app);
    // A child of the application wrapper: it goes after the wrapper's core, the last to look
    // panels up.
    return new InspectorPanelSet(
        [held]() -> CApplication* { return held != nullptr ? held->c_app() : nullptr; }, app);
}

}  // namespace

void RegisterPropertyPanel(int clipKind, EditorPropertyPane* panel) {
    if (panel == nullptr) {
        Panels().erase(clipKind);
        return;
    }
    Panels()[clipKind] = panel;
}

EditorPropertyPane* PropertyPanelForKind(int clipKind) {
    const auto it = Panels().find(clipKind);
    return it != Panels().end() ? it->second.data() : nullptr;
}

EditorPropertyPane* PropertyPanelForClip(VideoEditorAppWrapper* app, TimelineClipMirror* clip,
                                         const PropertyMgrBaseWrapper* wrapper) {
    if (clip == nullptr) {
        return nullptr;
    }
    // A registered pane that has been destroyed reads as null here, so its kind falls through to
    // the inspector.
    if (EditorPropertyPane* registered = PropertyPanelForKind(clip->clipKind())) {
        return registered;
    }
    if (app == nullptr) {
        return nullptr;
    }
    InspectorPanelSet* set = InspectorOf(app);
    MediaAttBaseViewController* panel = set->panelForClip(clip, wrapper);
    if (panel == nullptr) {
        return nullptr;
    }
    // One pane per panel of a set, forgotten with the set (which deletes the panes still alive).
    static std::map<const InspectorPanelSet*, std::map<MediaAttBaseViewController*, QPointer<InspectorPane>>> panes;
    // The hook is connected before the set's first entry is made, so it is connected once per set.
    // The address serves purely as a map key and is not dereferenced while the set is being
    // destroyed.
    if (panes.count(set) == 0) {
        QObject::connect(set, &QObject::destroyed, [key = static_cast<const void*>(set)] {
            panes.erase(static_cast<const InspectorPanelSet*>(key));
        });
    }
    QPointer<InspectorPane>& pane = panes[set][panel];
    // The second test covers a new panel allocated at a dead panel's address: the old pane's
    // guarded pointer is null by then, so it is not mistaken for the new panel's pane.
    if (pane == nullptr || pane->panel() != panel) {
        pane = new InspectorPane(panel);
        set->keepUntilEnd(pane);
    }
    return pane.data();
}
