#pragma once
// The program's audio-effect host: the plug-in bundles of the application's plug-in folder, loaded
// with the engine's bundle host, each effect factory handed over as a library resource. The
// libraries stay open for the rest of the process: the resources, the library's effect nodes and
// the effect instances they made (a preview or an effect job may still hold one) can outlive the
// application object that owns this host, and their code lives in those libraries.

#include <memory>
#include <string>

#include "app/PluginFamilies.h"

class AudioEffectManage;

class AudioEffectBundleHost : public IAudioEffectHost {
public:
    AudioEffectBundleHost();
    ~AudioEffectBundleHost() override;
    void SetPluginPath(const std::string& path) override;
    void ModuleLoad(const Progress& progress, const std::string& language) override;

private:
    std::unique_ptr<AudioEffectManage> host_;
};
