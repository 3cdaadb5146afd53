/*
 * Keeps one process-wide map from module code to maker and fills it with the built-in modules.
 * Panels first call EnsureBuiltinInspectorModules and then ask for modules by code; the widgets
 * are created at that point, not at registration. A later registration under the same code
 * replaces the earlier one.
 */
#include "inspector/InspectorModuleTable.h"

#include <map>

#include "inspector/AppearanceOpt.h"
#include "inspector/AudioOpt.h"
#include "inspector/ColorsOpt.h"
#include "inspector/CompositingOpt.h"
#include "inspector/DenoiseOpt.h"
#include "inspector/EffectPropertyWrapper.h"
#include "inspector/EffectScopeOpt.h"
#include "inspector/FishEyeOpt.h"
#include "inspector/GreenScreenOpt.h"
#include "inspector/OverlayInOutOpt.h"
#include "inspector/PitchOpt.h"
#include "inspector/PlaySpeedOpt.h"
#include "inspector/PropertyDurationOpt.h"
#include "inspector/ReverseOpt.h"
#include "inspector/TextOptionBase.h"
#include "inspector/TransformOpt.h"
#include "inspector/TransitionOpt.h"
#include "inspector/VideoEffectOpt.h"

namespace {

// A function-local static is built on first use, so a registration works even if it runs during
// the static initialisation of another source file.
std::map<int, InspectorModuleMaker>& Makers() {
    static std::map<int, InspectorModuleMaker> makers;
    return makers;
}

}  // namespace

void RegisterInspectorModule(int code, InspectorModuleMaker maker) {
    // An empty maker is never stored, so a code found in the map can always be called and
    // HasInspectorModule need only count keys.
    if (!maker) {
        Makers().erase(code);
        return;
    }
    Makers()[code] = std::move(maker);
}

bool HasInspectorModule(int code) { return Makers().count(code) != 0; }

StackDiscloseViewController* MakeInspectorModule(int code, int panelIndex) {
    // Uses find because operator[] would insert an empty maker for an unknown code, and
    // HasInspectorModule would then report it as present.
    const auto it = Makers().find(code);
    if (it == Makers().end()) {
        return nullptr;
    }
    // A copy: a maker may register others.
    const InspectorModuleMaker maker = it->second;
    // Should the maker replace or remove its own code while it runs, only the map's entry is
    // destroyed, not the function being executed.
    return maker(panelIndex);
}

void RegisterBuiltinInspectorModules() {
    RegisterDurationOption();
    RegisterInspectorModule(MODULE_TRANSFORM, [](int) -> StackDiscloseViewController* { return new TransformOpt(); });
    RegisterInspectorModule(MODULE_AUDIO, [](int) -> StackDiscloseViewController* { return new AudioOpt(); });
    RegisterInspectorModule(MODULE_PLAY_SPEED, [](int) -> StackDiscloseViewController* { return new PlaySpeedOpt(); });
    RegisterInspectorModule(MODULE_REVERSE, [](int) -> StackDiscloseViewController* { return new ReverseOpt(); });
    RegisterInspectorModule(MODULE_APPEARANCE, [](int) -> StackDiscloseViewController* { return new AppearanceOpt(); });
    RegisterInspectorModule(MODULE_AUDIO_EDITOR, [](int) -> StackDiscloseViewController* { return new AudioEditorOpt(); });
    RegisterInspectorModule(MODULE_PITCH, [](int) -> StackDiscloseViewController* { return new PitchOpt(); });
    RegisterInspectorModule(MODULE_OVERLAY_IN_OUT, [](int) -> StackDiscloseViewController* { return new OverlayInOutOpt(); });
    RegisterInspectorModule(MODULE_DENOISE, [](int) -> StackDiscloseViewController* { return new DenoiseOpt(); });
    // The picture panels (edit types 4 and 5) take the form without deinterlacing.
    RegisterInspectorModule(MODULE_OTHER_OPTIONS, [](int panelIndex) -> StackDiscloseViewController* {
        if (panelIndex == 4 || panelIndex == 5) {
            return new PictureOtherOptionsOpt();
        }
        return new VideoOtherOptionsOpt();
    });
    RegisterVideoEffectOption();
    RegisterEffectScopeOption();
    RegisterTransitionOption();
    RegisterCompositingOptions();
    RegisterGreenScreenOption();
    RegisterColorsOption();
    RegisterFishEyeOption();
    EffectPropertyWrapper::registerWithFactory();
    RegisterTextOptions();
}

// The static's initialiser runs on the first call only. A maker registered after that call keeps
// its place, while one registered earlier under a built-in code is replaced by it.
void EnsureBuiltinInspectorModules() {
    static const bool registered = [] {
        RegisterBuiltinInspectorModules();
        return true;
    }();
    (void)registered;
}
