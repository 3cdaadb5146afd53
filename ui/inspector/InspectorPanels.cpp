/*
 * Decides what each kind of panel shows and how it resets, on top of the fold panel that builds,
 * lays out and reloads the modules. When modules are built, the panel's module order is walked and
 * acceptsCode is asked about each code, so a module needs both a place in the order and
 * acceptance. Reset all passes resetWithConfirmation a callback that casts the wrapper to the type
 * it can reset. The text and title panels also re-read their document on reloads, and all text
 * panels share one process-wide opener. MakeInspectorPanel picks the class for an edit type.
 */
#include "inspector/InspectorPanels.h"

#include <QPointer>
#include <QPushButton>

#include "bridge/AudioPropertyMgrWrapper.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "bridge/TimelineMirror.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/StackDiscloseViewController.h"

namespace {

bool In(std::initializer_list<int> codes, int code) {
    for (int c : codes) {
        if (c == code) {
            return true;
        }
    }
    return false;
}

// A missing wrapper and a wrapper without a clip both give CLIP_KIND_NONE, so callers can compare
// kinds without a null check of their own.
int ClipKindOf(const std::shared_ptr<PropertyMgrBaseWrapper>& wrapper) {
    const TimelineClipMirror* clip = wrapper != nullptr ? wrapper->clipData() : nullptr;
    return clip != nullptr ? clip->clipKind() : CLIP_KIND_NONE;
}

// One opener for the whole process, built on first use, so it can be registered before any text
// panel exists.
TextEditorViewController::AdvancedEditorOpener& InspectorPanelsOpener() {
    static TextEditorViewController::AdvancedEditorOpener opener;
    return opener;
}

}  // namespace

// ---- media family ----

bool MediaEditorViewController::acceptsCode(int code) const {
    // The range takes in both ends and relies on the numeric order of the module codes: a code
    // inserted between MODULE_APPEARANCE and MODULE_COLORS is accepted here without further
    // change.
    return (code >= MODULE_APPEARANCE && code <= MODULE_COLORS) ||
           In({MODULE_GREEN_SCREEN, MODULE_TRANSPARENCY, MODULE_OTHER_OPTIONS}, code);
}

// Resets picture and sound together. The true at the end makes the duration module refresh through
// reloadParamOutSide instead of reloadParams. Subclasses that do not override this, such as the
// picture panel, reset the same way.
void MediaEditorViewController::resetAllProperties() {
    resetWithConfirmation(
        [](PropertyMgrBaseWrapper& wrapper) {
            if (auto* video = dynamic_cast<VideoPropertyMgrWrapper*>(&wrapper)) {
                video->resetVideoNAudio();
            }
        },
        true);
}

// The base call has to come first, because it builds the modules; before it optionsModules() is
// empty on a first load. The folding belongs to that first load: modules made later by a forced
// rebuild do not pass through here.
void PureVideoEditorViewController::viewDidLoad() {
    MediaEditorViewController::viewDidLoad();
    for (StackDiscloseViewController* module : optionsModules()) {
        if (module->moduleCode() == MODULE_PITCH || module->moduleCode() == MODULE_AUDIO) {
            module->disclosure(false);
        }
    }
}

bool PureVideoOverlayEditorViewController::acceptsCode(int code) const {
    return In({0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 24, 25}, code);
}

// Calls resetVideo where the inherited version calls resetVideoNAudio, and the duration module is
// reloaded like the others.
void PureVideoOverlayEditorViewController::resetAllProperties() {
    resetWithConfirmation(
        [](PropertyMgrBaseWrapper& wrapper) {
            if (auto* video = dynamic_cast<VideoPropertyMgrWrapper*>(&wrapper)) {
                video->resetVideo();
            }
        },
        false);
}

bool PictureEditorViewController::acceptsCode(int code) const { return In({0, 1, 2, 8, 9, 11, 24, 25}, code); }

bool PictureOverlayEditorViewController::acceptsCode(int code) const {
    return In({0, 1, 2, 8, 9, 10, 11, 12, 24, 25}, code);
}

void PictureOverlayEditorViewController::resetAllProperties() {
    resetWithConfirmation(
        [](PropertyMgrBaseWrapper& wrapper) {
            if (auto* video = dynamic_cast<VideoPropertyMgrWrapper*>(&wrapper)) {
                video->resetVideo();
            }
        },
        false);
}

bool SubtitleFileEditorViewController::acceptsCode(int code) const { return In({0, 1}, code); }

// ---- audio ----

bool AudioEditorViewController::acceptsCode(int code) const { return In({0, 1, 4, 5, 6, 13}, code); }

void AudioEditorViewController::resetAllProperties() {
    resetWithConfirmation(
        [](PropertyMgrBaseWrapper& wrapper) {
            if (auto* audio = dynamic_cast<AudioPropertyMgrWrapper*>(&wrapper)) {
                audio->resetAudio();
            }
        },
        true);
}

// Skips the confirmation and the undo bracket of resetAllProperties. The reload runs even when the
// wrapper is not an audio one, and mode 0 keeps the existing modules and refreshes their values.
void AudioEditorViewController::performOperation(QObject* sender) {
    if (sender == nullptr || sender != static_cast<QObject*>(resetAllPropertyButton())) {
        return;
    }
    if (auto* audio = dynamic_cast<AudioPropertyMgrWrapper*>(mediaProperty().get())) {
        audio->resetAudio();
    }
    reloadProperty(0);
}

// ---- effect ----

bool EffectEditorViewController::acceptsCode(int code) const {
    // The answer depends on the current clip, so the wrapper must be set before the modules are
    // built, and a change in these conditions shows only after a rebuild. Example: a transition
    // with property items can get appearance, duration, video effect and transition, but not the
    // scope module, which needs CLIP_KIND_VIDEO_EFFECT.
    if (code == MODULE_APPEARANCE || code == MODULE_DURATION) {
        return true;
    }
    // A sideways cast: the interface is not a base of PropertyMgrBaseWrapper, so it is found only
    // when the concrete wrapper inherits both. A null wrapper gives null here too.
    const auto* effect = dynamic_cast<const InspectorEffectWrapper*>(mediaProperty().get());
    const int kind = ClipKindOf(mediaProperty());
    switch (code) {
        case MODULE_VIDEO_EFFECT: return effect != nullptr && effect->hasPropertyItems();
        case MODULE_EFFECT_SCOPE: return kind == CLIP_KIND_VIDEO_EFFECT && effect != nullptr && effect->hasScopeTracks();
        case MODULE_TRANSITION: return kind == CLIP_KIND_TRANS;
        default: return false;
    }
}

// ---- text ----

bool TextEditorViewController::acceptsCode(int code) const { return In({0, 1, 17, 18}, code); }

// Differs from the base builder in that one code can yield several modules. With subModuleCount_
// at 3, MODULE_SUBTITLE_TEXT becomes three modules in a row with dialogue indexes 0, 1 and 2; with
// 0 it yields none.
std::vector<StackDiscloseViewController*> TextEditorViewController::buildOptionsModules() {
    std::vector<StackDiscloseViewController*> modules;
    QPointer<TextEditorViewController> self(this);
    for (int code : submodulesOrder()) {
        if (!acceptsCode(code)) {
            continue;
        }
        if (code == MODULE_SUBTITLE_TEXT) {
            for (int i = 0; i < subModuleCount_; ++i) {
                if (StackDiscloseViewController* module = makeModule(code)) {
                    module->setDialogIndex(i);
                    modules.push_back(module);
                }
            }
            continue;
        }
        StackDiscloseViewController* module = makeModule(code);
        if (module == nullptr) {
            continue;
        }
        if (code == MODULE_TEXT_EDITOR) {
            // The module keeps this callback, so it holds the panel weakly and does nothing once
            // the panel is gone.
            module->setOpBlock([self](int index) {
                if (self != nullptr) {
                    self->onAdvanceActionDialogIndex(index);
                }
            });
        }
        modules.push_back(module);
    }
    return modules;
}

void TextEditorViewController::setMediaProperty(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) {
    // Compared before the base call stores the new wrapper; afterwards the two would be equal. The
    // dialogue count must also be set first, since the base call may load the view and build one
    // module per dialogue. On a loaded view the new count takes effect at the next rebuild.
    refreshRequest_ = wrapper != mediaProperty();
    const auto* document = dynamic_cast<const InspectorDocumentWrapper*>(wrapper.get());
    subModuleCount_ = document != nullptr ? document->nbDialog() : 0;
    MediaAttFoldViewController::setMediaProperty(std::move(wrapper));
}

void TextEditorViewController::viewDidLoad() {
    MediaAttFoldViewController::viewDidLoad();
    refreshRequest_ = true;
}

void TextEditorViewController::reloadProperty(int mode) {
    // refreshRequest_ lets the first reload after a new wrapper or a view load skip re-reading the
    // document. Example: after setMediaProperty with another wrapper, the first reloadProperty(0)
    // only refreshes the modules and clears the flag, and the second one re-reads the document as
    // well.
    if (mode == 0 && !refreshRequest_) {
        reloadAssDocument();
    }
    MediaAttFoldViewController::reloadProperty(mode);
    refreshRequest_ = false;
}

// The order matters: the document is read anew, then the modules take their dialogues from it, and
// the preview is redrawn last. The local shared pointer keeps the wrapper alive throughout.
void TextEditorViewController::reloadAssDocument() {
    const std::shared_ptr<PropertyMgrBaseWrapper> wrapper = mediaProperty();
    if (auto* document = dynamic_cast<InspectorDocumentWrapper*>(wrapper.get())) {
        document->reload();
    }
    for (StackDiscloseViewController* module : optionsModules()) {
        module->reloadDialog();
    }
    if (wrapper != nullptr) {
        wrapper->updatePlayer(false);
    }
}

void TextEditorViewController::viewWillRemove() { MediaAttFoldViewController::viewWillRemove(); }

void TextEditorViewController::SetAdvancedEditorOpener(AdvancedEditorOpener opener) { InspectorPanelsOpener() = std::move(opener); }

bool TextEditorViewController::HasAdvancedEditor() { return static_cast<bool>(InspectorPanelsOpener()); }

void TextEditorViewController::onAdvanceActionDialogIndex(int index) {
    if (!InspectorPanelsOpener() || mediaProperty() == nullptr) {
        return;
    }
    if (const auto& player = mediaProperty()->mediaPlayer()) {
        player->pause();
    }
    QPointer<TextEditorViewController> self(this);
    // Runs a copy, so registering another opener while the editor is open does not destroy the
    // function being executed. The panel may also be deleted meanwhile, hence the weak pointer
    // checked before the re-read.
    const AdvancedEditorOpener opener = InspectorPanelsOpener();
    opener(*this, index);
    if (self != nullptr) {
        reloadAssDocument();
    }
}

// ---- title ----

bool MarkEditorViewController::acceptsCode(int code) const { return In({0, 1, 19, 20, 21, 22, 23}, code); }

// The wrapper is shared and may outlive the panel, so the title handle is let go here explicitly.
// The property is still reachable because it lives in the base class, which is destroyed later.
MarkEditorViewController::~MarkEditorViewController() {
    if (auto* title = dynamic_cast<InspectorDocumentWrapper*>(mediaProperty().get())) {
        title->reset();
    }
}

void MarkEditorViewController::reloadProperty(int mode) {
    // Taken anew on every reload, whatever the mode, and before the base call so that the modules
    // read from the fresh handle.
    if (auto* title = dynamic_cast<InspectorDocumentWrapper*>(mediaProperty().get())) {
        title->reload();
    }
    MediaAttFoldViewController::reloadProperty(mode);
}

// ---- the factory ----

MediaAttFoldViewController* MakeInspectorPanel(int editType, const std::vector<int>& moduleOrder) {
    // The built-in modules must be registered before a panel looks them up. The panel itself
    // builds its modules later, when its view loads, so the order set below is in place by then.
    EnsureBuiltinInspectorModules();
    MediaAttFoldViewController* panel = nullptr;
    switch (editType) {
        case 0: panel = new MediaEditorViewController(); break;
        case 1: panel = new PureVideoEditorViewController(); break;
        case 2: panel = new PureVideoOverlayEditorViewController(); break;
        case 3: panel = new AudioEditorViewController(); break;
        case 4: panel = new PictureEditorViewController(); break;
        case 5: panel = new PictureOverlayEditorViewController(); break;
        case 6: panel = new EffectEditorViewController(); break;
        case 8: panel = new TextEditorViewController(); break;
        case 9: panel = new MarkEditorViewController(); break;
        case 10: panel = new SubtitleFileEditorViewController(); break;
        default: return nullptr;
    }
    panel->setSubmodulesOrder(moduleOrder);
    return panel;
}
