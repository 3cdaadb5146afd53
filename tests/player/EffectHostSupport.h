#pragma once
// A host for loading effect libraries into the filter manager in tests: no folders, no settings, no
// editor, no built-in programs; catalogue entries are dropped and last one second. Tests that need
// the catalogue override its two calls.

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
