#pragma once
// Audio-effect plug-in bundles for tests: staged bundles copied into a scratch folder as a careful
// installer leaves them, and the library's resources over every factory they offer.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audioeditor/AudioEffectManage.h"
#include "audioeditor/AudioEffectResource.h"

// Copies `<from>/<name>.component` of each name into `to`; files writable by the owner only.
inline void CopyAudioBundles(const std::string& from, const std::string& to, const std::vector<std::string>& names) {
    namespace fs = std::filesystem;
    for (const std::string& name : names) {
        fs::copy(from + "/" + name + ".component", to + "/" + name + ".component", fs::copy_options::recursive);
    }
    for (const auto& entry : fs::recursive_directory_iterator(to)) {
        fs::permissions(entry.path(), fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    }
}

// Loads the bundles in `folder` with `host` and wraps each factory in a resource, keyed by uuid.
// `resources` must be declared after `host`, so the effects go before the libraries close.
inline bool LoadAudioEffectResources(AudioEffectManage& host, const std::string& folder,
                                     std::map<std::string, std::unique_ptr<AudioEffectResource>>& resources) {
    host.setPluginPath(folder);
    return host.moduleLoad(
        [&resources](AudioEffectInfo* info, int, int, const char*) {
            if (info != nullptr) {
                auto resource = std::make_unique<AudioEffectResource>(info);
                resources[resource->GetUuid()] = std::move(resource);
            }
        },
        "en");
}
