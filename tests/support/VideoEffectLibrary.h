#pragma once
// The built video-effect library (FW_VIDFX_LIBRARY, set by the test target) loaded into the
// process-wide filter manager the way the application loads it: every filter gets a catalogue
// entry (a library resource) whose attribute maker asks the manager for a new item. Needs the
// compile context to exist; loads once per process (the manager keeps the host and the filters
// keep their resources).

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/BuildPlace.h"
#include "effectapi/IVideoEffectFilter.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/ShaderCompiler.h"
#include "resource/VideoEffectResource.h"
#include "support/BareEffectHost.h"

namespace fwtest {

class CatalogueEffectHost : public BareEffectHost {
public:
    void addCatalogueEntry(IVideoEffectFilter* filter, const VideoEffectCatalogueEntry& entry) override {
        auto resource = std::make_unique<VideoEffectResource>(entry.id, entry.name, entry.describe, entry.imagePath,
                                                              entry.typeName, entry.defaultDurationSec);
        resource->SetAttributeMaker([](const std::string& effectId, double) -> ObjectAttribute* {
            return CVideoFilterMgr::instance().createItemVideoEffect(effectId);
        });
        filter->setEffectRes(resource.get());
        entries[entry.id] = std::move(resource);
    }
    double catalogueDuration(void* effectResource) override {
        return static_cast<VideoEffectResource*>(effectResource)->GetDuration();
    }

    std::map<std::string, std::unique_ptr<VideoEffectResource>> entries;
};

// The library's catalogue entry of `effectId`, the library staged under `folder` on first use (null
// when the library does not load or lacks the effect).
inline VideoEffectResource* VideoEffectLibraryEntry(const std::string& folder, const std::string& effectId) {
    static CatalogueEffectHost host;
    if (host.entries.empty()) {
        std::filesystem::create_directories(folder + "/VideoEffect");
        std::filesystem::copy_file(FW_VIDFX_LIBRARY, folder + "/VideoEffect/libvidfx.so",
                                   std::filesystem::copy_options::overwrite_existing);
        // Loading compiles the library's programs in the compile context.
        ShaderCompiler::instance().makeCurrent();
        CVideoFilterMgr::instance().loadPlugins(&host, folder + "/VideoEffect");
        ShaderCompiler::instance().doneCurrent();
    }
    const auto found = host.entries.find(effectId);
    return found != host.entries.end() ? found->second.get() : nullptr;
}

}  // namespace fwtest
