#include "inspector/InspectorModuleTable.h"

#include <map>

#include "inspector/AudioOpt.h"
#include "inspector/EffectPropertyWrapper.h"
#include "inspector/EffectScopeOpt.h"
#include "inspector/PropertyDurationOpt.h"
#include "inspector/TransformOpt.h"
#include "inspector/TransitionOpt.h"
#include "inspector/VideoEffectOpt.h"

namespace {

std::map<int, InspectorModuleMaker>& Makers() {
    static std::map<int, InspectorModuleMaker> makers;
    return makers;
}

}  // namespace

void RegisterInspectorModule(int code, InspectorModuleMaker maker) {
    if (!maker) {
        Makers().erase(code);
        return;
    }
    Makers()[code] = std::move(maker);
}

bool HasInspectorModule(int code) { return Makers().count(code) != 0; }

StackDiscloseViewController* MakeInspectorModule(int code, int panelIndex) {
    const auto it = Makers().find(code);
    if (it == Makers().end()) {
        return nullptr;
    }
    // A copy: a maker may register others.
    const InspectorModuleMaker maker = it->second;
    return maker(panelIndex);
}

void RegisterBuiltinInspectorModules() {
    RegisterDurationOption();
    RegisterInspectorModule(MODULE_TRANSFORM, [](int) -> StackDiscloseViewController* { return new TransformOpt(); });
    RegisterInspectorModule(MODULE_AUDIO, [](int) -> StackDiscloseViewController* { return new AudioOpt(); });
    RegisterVideoEffectOption();
    RegisterEffectScopeOption();
    RegisterTransitionOption();
    EffectPropertyWrapper::registerWithFactory();
}

void EnsureBuiltinInspectorModules() {
    static const bool registered = [] {
        RegisterBuiltinInspectorModules();
        return true;
    }();
    (void)registered;
}
