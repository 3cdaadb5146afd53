#include "audioeditor/AudioEffectBundleHost.h"

#include <vector>

#include "audioeditor/AudioEffectManage.h"
#include "audioeditor/AudioEffectResource.h"

AudioEffectBundleHost::AudioEffectBundleHost() : host_(std::make_unique<AudioEffectManage>()) {}

AudioEffectBundleHost::~AudioEffectBundleHost() {
    // Kept, never closed: code of these libraries may still run for objects that outlive the host.
    static auto* kept = new std::vector<std::unique_ptr<AudioEffectManage>>();
    kept->push_back(std::move(host_));
}

void AudioEffectBundleHost::SetPluginPath(const std::string& path) {
    host_->setPluginPath(path);
}

void AudioEffectBundleHost::ModuleLoad(const Progress& progress, const std::string& language) {
    bool goOn = true;
    host_->moduleLoad(
        [&progress, &goOn](AudioEffectInfo* info, int current, int total, const char* folder) {
            Resource* effect = info != nullptr ? new AudioEffectResource(info) : nullptr;
            if (!goOn) {
                delete effect;  // the application stopped listening: nothing is handed over
                return;
            }
            goOn = progress(effect, current, total, folder);
        },
        language);
}
