/*
 * Creates the inspector panels, owns them and enters them in the application's editor table, where
 * subtitle attributes and panelForClip look them up by edit type. The constructor sets up the
 * lookup and the modules before it makes the first panel. The destructor takes the panels out of
 * the table before they are destroyed. The application may be absent; the set then answers from
 * its own map.
 */
#include "inspector/InspectorPanelSet.h"

#include "app/CApplication.h"
#include "app/EditorRegistry.h"
#include "app/VideoEffectLoader.h"
#include "attr/CMediaAttribute.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "bridge/TimelineMirror.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/InspectorPanels.h"
#include "model/BlockResource.h"
#include "subtitle/SubtitleEditorLookup.h"

namespace {

// The subtitle attributes find their panels in the core's table.
class CoreEditorLookup : public ISubtitleEditorLookup {
public:
    void* GetEditor(CApplication* application, int editType) const override {
        return application != nullptr ? application->GetEditor(editType) : nullptr;
    }
};

// The table stores void pointers and panelForClip casts them back to MediaAttBaseViewController.
// The conversion to that base must come first, since a derived pointer may hold a different
// address and the cast back would then be wrong.
void* AsRegistered(MediaAttBaseViewController* panel) { return static_cast<void*>(panel); }

}  // namespace

// Transitions and video effects share the universal type whatever their resource is. For other
// clips the media attribute decides, and -1 means there is no clip, block or media attribute to
// ask.
int InspectorEditTypeOfClip(const TimelineClipMirror* clip) {
    if (clip == nullptr) {
        return -1;
    }
    const int kind = clip->clipKind();
    if (kind == CLIP_KIND_TRANS || kind == CLIP_KIND_VIDEO_EFFECT) {
        return ApplicationEffectHost::kUniversalEditorType;
    }
    auto* block = dynamic_cast<BlockResource*>(clip->c_pointer());
    auto* media = block != nullptr ? dynamic_cast<CMediaAttribute*>(block->GetAttribute()) : nullptr;
    return media != nullptr ? media->GetEditType() : -1;
}

InspectorPanelSet::InspectorPanelSet(std::function<CApplication*()> application, QObject* parent)
    : QObject(parent), application_(std::move(application)) {
    static const CoreEditorLookup lookup;
    SetSubtitleEditorLookup(&lookup);
    EnsureBuiltinInspectorModules();
    CApplication* app = application_ ? application_() : nullptr;
    for (int type : EditorCreationOrder()) {
        std::unique_ptr<MediaAttFoldViewController> made(MakeInspectorPanel(type, GetSubmodulesOrder(type)));
        if (app != nullptr) {
            // A type without a panel is registered as null, which clears an older entry. Moving
            // the unique_ptr below does not move the panel, so the registered address stays valid.
            app->RegisterEditor(type, made != nullptr ? AsRegistered(made.get()) : nullptr);
        }
        if (made != nullptr) {
            panels_[type] = std::move(made);
        }
    }
}

void InspectorPanelSet::keepUntilEnd(QWidget* widget) { kept_.emplace_back(widget); }

InspectorPanelSet::~InspectorPanelSet() {
    // QPointer turns null when its widget is destroyed elsewhere, so a widget that is already
    // gone, or was added twice, is not deleted again.
    for (const QPointer<QWidget>& widget : kept_) {
        delete widget.data();
    }
    CApplication* app = application_ ? application_() : nullptr;
    for (const auto& [type, panel] : panels_) {
        // Only entries that still point to this set's panel are cleared; an editor registered
        // since then under the same type stays.
        if (app != nullptr && app->GetEditor(type) == AsRegistered(panel.get())) {
            app->RegisterEditor(type, nullptr);
        }
    }
}

MediaAttFoldViewController* InspectorPanelSet::panel(int editType) const {
    const auto it = panels_.find(editType);
    return it != panels_.end() ? it->second.get() : nullptr;
}

MediaAttBaseViewController* InspectorPanelSet::panelForClip(TimelineClipMirror* clip,
                                                            const PropertyMgrBaseWrapper* wrapper) const {
    if (clip == nullptr) {
        return nullptr;
    }
    if (wrapper != nullptr) {
        if (MediaAttBaseViewController* named = wrapper->propertyUIIns()) {
            return named;
        }
    }
    const int type = InspectorEditTypeOfClip(clip);
    if (type < 0) {
        return nullptr;
    }
    CApplication* app = application_ ? application_() : nullptr;
    // With an application its table has the last word: a replaced editor is returned, and a null
    // entry gives null without falling back to panels_.
    if (app != nullptr) {
        return static_cast<MediaAttBaseViewController*>(app->GetEditor(type));
    }
    return panel(type);
}
