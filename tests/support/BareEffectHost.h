#pragma once
// An effect-library host for tests that load a library straight into the filter manager: no
// folders, no settings, no editor, English, and a catalogue that keeps nothing. A test overrides
// what its library needs (usually the catalogue).

#include <string>

#include "gl/IVideoEffectHost.h"

class BareEffectHost : public IVideoEffectHost {
public:
    std::string language() override { return "en"; }
    std::string pluginPath() override { return ""; }
    std::string userPluginPath() override { return ""; }
    bool userPluginsEnabled() override { return false; }
    std::string bundlePath() override { return ""; }
    std::string resourcePath() override { return ""; }
    std::string picturesPath() override { return ""; }
    std::string appDataPath() override { return ""; }
    std::string projectFolder() override { return ""; }
    void* universalEditor() override { return nullptr; }
    void compileBuiltinPrograms() override {}
    void startLutManager() override {}
    void addCatalogueEntry(IVideoEffectFilter* /*filter*/, const VideoEffectCatalogueEntry& /*entry*/) override {}
    double catalogueDuration(void* /*effectResource*/) override { return 1.0; }
};
